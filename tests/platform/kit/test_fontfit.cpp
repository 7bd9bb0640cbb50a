#include "platform/kit/Controls.h"
#include "platform/kit/FontFit.h"

#include <QFontMetricsF>
#include <QtTest>
#include <algorithm>

using namespace qmbbd;

// The font is given the largest size in which every text fits, whether or not the font kerns or joins
// the characters of the texts.
class TestFontFit : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() { installDesignFonts(); }

    void largestSizeInWhichEveryTextFits_data()
    {
        QTest::addColumn<bool>("kerning");
        QTest::addColumn<QStringList>("texts");
        const auto list = [](std::initializer_list<const char*> texts) {
            QStringList result;
            for (const char* text : texts)
                result.append(QString::fromLatin1(text));
            return result;
        };
        QTest::newRow("digits") << false << list({"00:00:00", "11:11:11", "23:59:59", "20:48:37"});
        // A font that kerns, where a text is narrower than its letters side by side.
        QTest::newRow("kerned AV") << true << list({"AVAVAVAV", "00:00"});
        QTest::newRow("kerned LT") << true << list({"LTLTLTLT"});
        // Arabic letters, whose joined forms are not their forms alone.
        QTest::newRow("joined letters") << false
                                        << QStringList{QStringLiteral(u"\u0635\u0628\u0627\u062d\u0627\u064b 12:00"),
                                                       QStringLiteral(u"\u0645\u0633\u0627\u0621\u064b 09:59")};
    }

    void largestSizeInWhichEveryTextFits()
    {
        QFETCH(bool, kerning);
        QFETCH(QStringList, texts);
        QFont font = designFont(QStringLiteral("Arial"), 26.25, true);
        font.setKerning(kerning);
        const qreal width = 100;
        const auto fits = [&](const QFont& candidate) {
            const QFontMetricsF metrics(candidate);
            return std::all_of(texts.begin(), texts.end(),
                               [&](const QString& text) { return textWidth(metrics, text) <= width; });
        };
        const QFont fitted = fontForTexts(font, texts, width);
        QVERIFY(fitted.pointSizeF() < 26.25);
        QVERIFY(fits(fitted));
        QFont larger = fitted;
        larger.setPointSizeF(fitted.pointSizeF() + 0.25);
        QVERIFY(!fits(larger));
    }
};

QTEST_MAIN(TestFontFit)
#include "test_fontfit.moc"
