#include "platform/TimeSource.h"

#include <QtTest>

using namespace qmbbd;

// The clock's text: the regional long time format without its zone field, whole seconds.
class TestTimeText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void longFormatWithoutZone_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        const auto row = [](const char* locale, const char* format, const char* text) {
            QTest::newRow(locale) << QString::fromLatin1(locale) << QString::fromUtf8(format)
                                  << QString::fromUtf8(text);
        };
        row("C", "HH:mm:ss", "13:05:09");
        row("en_US", "h:mm:ss AP", "1:05:09 PM");
        row("de_DE", "HH:mm:ss", "13:05:09");
        row("fi_FI", "H.mm.ss", "13.05.09");
        row("ja_JP", "H時mm分ss秒", "13時05分09秒");
        row("zh_CN", "HH:mm:ss", "13:05:09");          // zone in front
        row("es_ES", "H:mm:ss", "13:05:09");           // zone in brackets
        row("bg_BG", "H:mm:ss 'ч'.", "13:05:09 ч.");   // quoted literal kept
        row("zh_TW", "h:mm:ss", "13:05:09");           // zone in square brackets, unknown day period
        row("ko_KR", "AP h시 m분 s초", "오후 1시 5분 9초");
    }

    void longFormatWithoutZone()
    {
        QFETCH(QString, locale);
        QFETCH(QString, format);
        QFETCH(QString, text);
        const QLocale l(locale);
        QCOMPARE(longTimeFormat(l), format);
        QCOMPARE(timeText(QTime(13, 5, 9, 870), l), text);
    }

    void textsOfTheDay_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("longest");
        QTest::newRow("C") << QStringLiteral("C") << 8;
        QTest::newRow("en_US") << QStringLiteral("en_US") << 11;
        QTest::newRow("ko_KR: one-digit minutes") << QStringLiteral("ko_KR") << 14;
        QTest::newRow("fa_IR") << QStringLiteral("fa_IR") << 8;
    }

    // Every hour with every minute: each length and width a text of the day can take.
    void textsOfTheDay()
    {
        QFETCH(QString, locale);
        QFETCH(int, longest);
        const QLocale l(locale);
        const QStringList texts = timeTextsOfTheDay(l);
        QCOMPARE(texts.size(), 24 * 60);
        QCOMPARE(texts.first(), timeText(QTime(0, 0, 0), l));
        QCOMPARE(texts.last(), timeText(QTime(23, 59, 59), l));
        QCOMPARE(longestTimeText(l), longest);
        const auto longestText = std::max_element(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
            return a.size() < b.size();
        });
        QCOMPARE(int(longestText->size()), longest);
    }

    void midnightAndNoonUnderC()
    {
        QCOMPARE(timeText(QTime(0, 0, 0), QLocale::c()), QStringLiteral("00:00:00"));
        QCOMPARE(timeText(QTime(12, 0, 0), QLocale::c()), QStringLiteral("12:00:00"));
        QCOMPARE(timeText(QTime(23, 59, 59, 999), QLocale::c()), QStringLiteral("23:59:59"));
    }
};

QTEST_GUILESS_MAIN(TestTimeText)
#include "test_timetext.moc"
