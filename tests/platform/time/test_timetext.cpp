#include "platform/time/TimeText.h"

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
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        // Newer region data: a narrow no-break space before the marker, which takes the region's case.
        row("en_US", "h:mm:ss\u202FAp", "1:05:09\u202FPM");
#else
        row("en_US", "h:mm:ss AP", "1:05:09 PM");
#endif
        row("de_DE", "HH:mm:ss", "13:05:09");
        row("fi_FI", "H.mm.ss", "13.05.09");
        row("ja_JP", "H時mm分ss秒", "13時05分09秒");
        row("zh_CN", "HH:mm:ss", "13:05:09");          // zone in front
        row("es_ES", "H:mm:ss", "13:05:09");           // zone in brackets
        row("bg_BG", "H:mm:ss 'ч'.", "13:05:09 ч.");   // quoted literal kept
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        row("zh_TW", "Aph:mm:ss", "下午1:05:09");        // the marker first
        row("ko_KR", "Ap h시 m분 s초", "오후 1시 5분 9초");
#else
        row("zh_TW", "h:mm:ss", "13:05:09");           // zone in square brackets, unknown day period
        row("ko_KR", "AP h시 m분 s초", "오후 1시 5분 9초");
#endif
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

    // Formatted once an hour where that gives the same texts: each is the region's own text of its time.
    void textsOfTheDayAreTheFormattedTexts_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char* locale : {"C", "en_US", "ko_KR", "ja_JP", "ar_EG", "fa_IR", "hi_IN", "my_MM"})
            QTest::newRow(locale) << QString::fromLatin1(locale);
    }

    void textsOfTheDayAreTheFormattedTexts()
    {
        QFETCH(QString, locale);
        const QLocale l(locale);
        const QStringList texts = timeTextsOfTheDay(l);
        QCOMPARE(texts.size(), 24 * 60);
        for (int hour = 0; hour < 24; ++hour) {
            for (int minute = 0; minute < 60; ++minute)
                QCOMPARE(texts.at(hour * 60 + minute), timeText(QTime(hour, minute, minute), l));
        }
    }

    // The clock's formatter, which formats once a minute, gives timeText() for every second.
    void formatterGivesTheTimeTextOfEachSecond_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char* locale : {"C", "en_US", "fi_FI", "ja_JP", "bg_BG", "ko_KR", "ar_EG", "fa_IR", "hi_IN"})
            QTest::newRow(locale) << QString::fromLatin1(locale);
    }

    void formatterGivesTheTimeTextOfEachSecond()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        TimeTextFormat format;
        for (const int start : {0, 9 * 3600 + 58 * 60, 12 * 3600 - 60, 13 * 3600 + 4 * 60, 86400 - 120}) {
            for (int s = start; s < start + 180 && s < 86400; ++s) {
                const QString expected = timeText(QTime::fromMSecsSinceStartOfDay(s * 1000), QLocale(locale));
                if (format.text(s) != expected)
                    QFAIL(qPrintable(QStringLiteral("%1 at second %2 of the day").arg(expected).arg(s)));
            }
        }
        QLocale::setDefault(QLocale::c());
        QCOMPARE(format.text(3 * 3600 + 7), QStringLiteral("03:00:07")); // a new default locale is followed
    }

    // The region's format changed in the system's settings, under the same locale (Windows): the texts
    // follow from the next minute on, and the change is told once.
    void formatterFollowsAFormatChangeWithinAMinute()
    {
        static QString regionFormat;
        regionFormat = QStringLiteral("HH:mm:ss");
        TimeTextFormat format([](const QLocale&) { return regionFormat; });
        const int afternoon = 13 * 3600 + 5 * 60;
        QCOMPARE(format.text(afternoon + 9), QStringLiteral("13:05:09"));
        QVERIFY(!format.takeFormatChange());

        regionFormat = QStringLiteral("h:mm:ss AP");
        QCOMPARE(format.text(afternoon + 60), QStringLiteral("1:06:00 PM"));
        QVERIFY(format.takeFormatChange());
        QVERIFY(!format.takeFormatChange());
        QCOMPARE(format.text(afternoon + 61), QStringLiteral("1:06:01 PM"));
        QVERIFY(!format.takeFormatChange());
    }

    // What a user types against what the clock shows at 13:05:09 (and 01:05:09): the no-break spaces of the
    // region as an ordinary space, the marker in any case, and nothing that makes another time.
    void typedTextMatchesTheShownText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("fires");
        const QTime pm(13, 5, 9);
        const QTime am(1, 5, 9);
        const auto row = [](const char* name, const char* locale, QTime time, const QString& typed, bool fires) {
            QTest::newRow(name) << QString::fromLatin1(locale) << time << typed << fires;
        };
        row("en_US ordinary space", "en_US", pm, QStringLiteral("1:05:09 PM"), true);
        row("en_US narrow no-break space", "en_US", pm, QStringLiteral("1:05:09\u202FPM"), true);
        row("en_US no-break space", "en_US", pm, QStringLiteral("1:05:09\u00A0PM"), true);
        row("en_US am", "en_US", am, QStringLiteral("1:05:09 am"), true);
        row("en_US AM", "en_US", am, QStringLiteral("1:05:09 AM"), true);
        row("en_US Am", "en_US", am, QStringLiteral("1:05:09 Am"), true);
        row("en_US pm", "en_US", pm, QStringLiteral("1:05:09 pm"), true);
        row("en_US the other marker", "en_US", pm, QStringLiteral("1:05:09 AM"), false);
        row("en_US a digit differs", "en_US", pm, QStringLiteral("1:05:08 PM"), false);
        row("en_US the hour differs", "en_US", pm, QStringLiteral("11:05:09 PM"), false);
        row("en_US no space", "en_US", pm, QStringLiteral("1:05:09PM"), false);
        row("en_US two spaces", "en_US", pm, QStringLiteral("1:05:09  PM"), false);
        row("en_US a tab", "en_US", pm, QStringLiteral("1:05:09\tPM"), false);
        row("de_DE 24-hour", "de_DE", pm, QStringLiteral("13:05:09"), true);
        row("de_DE a digit differs", "de_DE", pm, QStringLiteral("13:05:19"), false);
        row("de_DE another separator", "de_DE", pm, QStringLiteral("13.05.09"), false);
        row("C 24-hour", "C", am, QStringLiteral("01:05:09"), true);
        row("ko_KR marker first", "ko_KR", pm, QStringLiteral("오후 1시 5분 9초"), true);
        row("ko_KR the other marker", "ko_KR", pm, QStringLiteral("오전 1시 5분 9초"), false);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        // Newer region data puts Taiwan's marker first, with no space.
        row("zh_TW marker first", "zh_TW", pm, QStringLiteral("下午1:05:09"), true);
        row("zh_TW the other marker", "zh_TW", pm, QStringLiteral("上午1:05:09"), false);
#else
        row("zh_TW 24-hour", "zh_TW", pm, QStringLiteral("13:05:09"), true);
#endif
        row("zh_TW a digit differs", "zh_TW", pm, timeText(QTime(13, 5, 8), QLocale(QStringLiteral("zh_TW"))), false);
    }

    void typedTextMatchesTheShownText()
    {
        QFETCH(QString, locale);
        QFETCH(QTime, time);
        QFETCH(QString, typed);
        QFETCH(bool, fires);
        const QLocale l(locale);
        const QString shown = timeText(time, l);
        QCOMPARE(timeTextMatches(typed, shown), fires);
        // A text stored as the clock showed it, with whichever space, fires when typed is shown.
        QCOMPARE(timeTextMatches(shown, typed), fires);
        // The editor reads the same texts as this time, and no other text as it.
        QCOMPARE(timeOfTypedText(typed, l) == time, fires);
        // The way to type it is one that fires.
        QVERIFY(timeTextMatches(typedTimeText(shown), shown));
        QVERIFY(!typedTimeText(shown).contains(QChar(0x202F)) && !typedTimeText(shown).contains(QChar(0x00A0)));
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
