/*
 * Checks the point size that the clock window gives its time label as the locale changes. Each
 * test sets the default QLocale, builds a ClockWindow on fake services and loads it, then reads
 * the label's font back. The table-driven test measures the day's texts against the label's width.
 * The other two switch the locale on a loaded window, once with a LocaleChange event and once with
 * only a new tick of the fake time.
 */
#include "clock/ClockWindow.h"
#include "clock/TimeLabelFont.h"
#include "platform/TimeSource.h"
#include "platform/kit/Controls.h"
#include "platform/time/TimeText.h"
#include "support/Fakes.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace qmbbd;
using namespace qmbbd::test;

// The time label shows every text of the day whole, in the designed box, in every region.
class TestTimeLabelFont : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() { installDesignFonts(); }
    // Runs after each test and each data row, even a failed one, so a region can't leak into the
    // next. The tests that expect 26.25 right after load() rely on this.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void widestTextOfTheDayFits_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<bool>("designSize");
        // Latin 24-hour texts fit the designed size; 12-hour texts, CJK characters and other
        // scripts' digits may need a smaller one.
        QTest::newRow("C") << QStringLiteral("C") << true;
        QTest::newRow("en_US") << QStringLiteral("en_US") << false;
        QTest::newRow("en_GB") << QStringLiteral("en_GB") << true;
        QTest::newRow("de_DE") << QStringLiteral("de_DE") << true;
        QTest::newRow("fr_FR") << QStringLiteral("fr_FR") << true;
        QTest::newRow("ja_JP") << QStringLiteral("ja_JP") << false;
        QTest::newRow("zh_TW") << QStringLiteral("zh_TW") << false;
        QTest::newRow("ar_EG") << QStringLiteral("ar_EG") << false;
        QTest::newRow("fa_IR") << QStringLiteral("fa_IR") << false;
        QTest::newRow("hi_IN") << QStringLiteral("hi_IN") << false;
    }

    void widestTextOfTheDayFits()
    {
        QFETCH(QString, region);
        QFETCH(bool, designSize);
        // Must come before the window is built and loaded, as the font is read straight after
        // load() with no event or tick between.
        QLocale::setDefault(QLocale(region));
        FakeServices fakes;
        ClockWindow clock(fakes.services());
        clock.load();
        const QLabel* label = clock.timeLabel();
        QCOMPARE(label->geometry(), QRect(64, 8, 157, 45));

        const QFont font = label->font();
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QVERIFY(font.bold());
        QVERIFY(font.pointSizeF() <= 26.25);
        // False only permits a smaller size, it doesn't demand one: such a row also passes at
        // 26.25 if its texts fit.
        if (designSize)
            QCOMPARE(font.pointSizeF(), 26.25);
        const QFontMetricsF metrics(font);
        const int width = label->contentsRect().width();
        for (int hour = 0; hour < 24; ++hour) {
            for (int minute = 0; minute < 60; ++minute) {
                // The minute doubles as the second, so 1440 texts such as 13:05:05 stand for the
                // day's 86400.
                const QString text = timeText(QTime(hour, minute, minute), QLocale());
                // Glyphs can reach past their advance, so the larger of the two widths has to fit.
                const qreal wide =
                    std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).width());
                if (wide > width)
                    QFAIL(qPrintable(
                        QStringLiteral("%1 is %2 px wide in a %3 px label").arg(text).arg(wide).arg(width)));
            }
        }
        // Not smaller than it needs to be: a quarter point more would not fit.
        if (!designSize && font.pointSizeF() < 26.25) {
            QFont larger = font;
            larger.setPointSizeF(font.pointSizeF() + 0.25);
            const QFontMetricsF more(larger);
            const QStringList texts = timeTextsOfTheDay(QLocale());
            QVERIFY(std::any_of(texts.begin(), texts.end(), [&](const QString& text) {
                // One text over the limit is enough. The limit leaves 4 px of slack: with 155 px
                // of contents, a text of 152 px already counts as too wide.
                return std::max(more.horizontalAdvance(text), more.boundingRect(text).width()) > width - 4;
            }));
        }
    }

    void chosenAgainWhenTheRegionChanges()
    {
        FakeServices fakes;
        ClockWindow clock(fakes.services());
        clock.load();
        QCOMPARE(clock.timeLabel()->font().pointSizeF(), 26.25);

        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        // QLocale::setDefault() sends widgets no event, so the test delivers one itself.
        // sendEvent() returns after it is handled, so the font can be read at once.
        QEvent change(QEvent::LocaleChange);
        QApplication::sendEvent(&clock, &change);
        const qreal twelveHour = clock.timeLabel()->font().pointSizeF();
        QVERIFY(twelveHour < 26.25);
        QCOMPARE(clock.timeLabel()->font(), timeLabelFont(clock.timeLabel(), QLocale()));

        QLocale::setDefault(QLocale::c());
        // Going back to 24-hour texts proves that the size also grows again.
        QApplication::sendEvent(&clock, &change);
        QCOMPARE(clock.timeLabel()->font().pointSizeF(), 26.25);
    }

    // A format that changes with no event (the region's settings on Windows) is chosen again at the tick
    // that first shows a text in it.
    void chosenAgainWhenTheFormatChangesUnannounced()
    {
        FakeServices fakes;
        ClockWindow clock(fakes.services());
        clock.load();
        fakes.time.set(QTime(13, 5, 59));
        clock.showTime();
        QCOMPARE(clock.timeLabel()->font().pointSizeF(), 26.25);

        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        fakes.time.set(QTime(13, 6, 0));
        clock.showTime();
        QCOMPARE(typedTimeText(clock.timeLabel()->text()), QStringLiteral("1:06:00 PM"));
        QVERIFY(clock.timeLabel()->font().pointSizeF() < 26.25);
        QCOMPARE(clock.timeLabel()->font(), timeLabelFont(clock.timeLabel(), QLocale()));
    }
};

QTEST_MAIN(TestTimeLabelFont)
#include "test_time_label_font.moc"
