/*
 * Checks the typed layer over the settings store: how stored text becomes a tick, a colour, a
 * placement in twips or plain text, and how such values are written back. The table-driven tests
 * put one text under one key in a MemoryStore, set the default locale, then compare the result.
 * The reading tests for numbers also count the lines on standard error, which separates a value
 * that was understood from one that was refused and replaced by the key's default. Rows under
 * de_DE pin that the regional setting neither breaks reading nor leaks into what is written.
 */
#include "support/StderrCapture.h"
#include "support/Fakes.h"
#include "store/TypedSettings.h"

#include <QLocale>
#include <QTest>

using namespace qmbbd;
using qmbbd::test::MemoryStore;
using qmbbd::test::StderrCapture;

namespace {

// Puts `stored` under the key (or leaves it absent when null) in a store under `locale`.
struct Fixture
{
    MemoryStore store;
    // A null `stored` inserts nothing, so a read gets the key's default; an empty but non-null
    // text is inserted and counts as present.
    explicit Fixture(const Key& key, const QString& stored, const QString& locale)
    {
        QLocale::setDefault(QLocale(locale));
        if (!stored.isNull())
            store.values.insert(key.name, stored);
    }
    // The default locale is global to the process. Resetting it in the destructor also covers a
    // failed QCOMPARE, which returns early from the test function.
    ~Fixture() { QLocale::setDefault(QLocale::c()); }
};

// Null, not merely empty: Fixture tests isNull() to leave the key out of the store.
const QString absent;

} // namespace

class TestTypedSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so that tests without a Fixture do not depend on the region
    // of the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // A box is ticked only when the number rounds to 1. Rows expecting false from a readable value
    // either start from a ticked default or expect no line on standard error, so a fallback to the
    // default cannot pass for the right answer.
    void check_data()
    {
        QTest::addColumn<bool>("defaultTicked");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("stderrLines");
        QTest::newRow("1") << false << QStringLiteral("1") << QStringLiteral("C") << true << 0;
        QTest::newRow("0 over default 1") << true << QStringLiteral("0") << QStringLiteral("C") << false << 0;
        QTest::newRow("absent, default 0") << false << absent << QStringLiteral("C") << false << 0;
        QTest::newRow("absent, default 1") << true << absent << QStringLiteral("C") << true << 0;
        QTest::newRow("2") << false << QStringLiteral("2") << QStringLiteral("C") << false << 0;
        QTest::newRow("-5") << true << QStringLiteral("-5") << QStringLiteral("C") << false << 0;
        QTest::newRow("-1") << true << QStringLiteral("-1") << QStringLiteral("C") << false << 0;
        QTest::newRow("spaces around 1") << false << QStringLiteral(" 1 ") << QStringLiteral("C") << true << 0;
        QTest::newRow("1.0") << false << QStringLiteral("1.0") << QStringLiteral("C") << true << 0;
        QTest::newRow("1.4 rounds to 1") << false << QStringLiteral("1.4") << QStringLiteral("C") << true << 0;
        QTest::newRow("1.5 rounds to 2") << false << QStringLiteral("1.5") << QStringLiteral("C") << false << 0;
        // Halves go to the even neighbour: 0.5 gives 0 here and 1.5 gives 2 above. Rounding halves
        // up would give 1 and tick the box.
        QTest::newRow("0.5 rounds to 0") << true << QStringLiteral("0.5") << QStringLiteral("C") << false << 0;
        QTest::newRow("1e99 clamps, not 1") << false << QStringLiteral("1e99") << QStringLiteral("C") << false << 0;
        // 65537 is 65536 + 1, so cutting it to 16 bits would leave 1 and tick the box.
        QTest::newRow("65537 clamps, does not wrap to 1") << false << QStringLiteral("65537") << QStringLiteral("C")
                                                          << false << 0;
        QTest::newRow("1,0 under de_DE") << false << QStringLiteral("1,0") << QStringLiteral("de_DE") << true << 0;
        // The point groups digits in German; dropping it as a separator would read 10 and leave
        // the box unticked.
        QTest::newRow("1.0 under de_DE") << false << QStringLiteral("1.0") << QStringLiteral("de_DE") << true << 0;
        QTest::newRow("abc, default 1") << true << QStringLiteral("abc") << QStringLiteral("C") << true << 1;
        QTest::newRow("abc, default 0") << false << QStringLiteral("abc") << QStringLiteral("C") << false << 1;
        QTest::newRow("empty, default 1") << true << QStringLiteral("") << QStringLiteral("C") << true << 1;
        // Qt's own number parsing accepts "inf" and "nan", yet both must count as unreadable here:
        // default value, one line.
        QTest::newRow("inf") << true << QStringLiteral("inf") << QStringLiteral("C") << true << 1;
        QTest::newRow("nan") << false << QStringLiteral("nan") << QStringLiteral("C") << false << 1;
        // The whole text has to be a number; reading just the leading digit would give 1 and a
        // tick.
        QTest::newRow("1abc") << false << QStringLiteral("1abc") << QStringLiteral("C") << false << 1;
    }

    void check()
    {
        QFETCH(bool, defaultTicked);
        QFETCH(QString, stored);
        QFETCH(QString, locale);
        QFETCH(bool, ticked);
        QFETCH(int, stderrLines);
        // The two keys differ in their built-in default, ticked for the first and unticked for the
        // second, as the "absent" rows confirm.
        const Key key = defaultTicked ? keys::alwaysOnTopForClock() : keys::alarmTick(3);
        Fixture f(key, stored, locale);
        // Capture has to start before the read, since lines written earlier would not reach its
        // file.
        StderrCapture err;
        QCOMPARE(readCheck(f.store, key), ticked);
        QCOMPARE(err.lineCount(), stderrLines);
        // One read per call, under exactly this key.
        QCOMPARE(f.store.reads, QStringList{key.name});
    }

    // Colours are whole numbers from 0 to 16777215 (24 bits). Unlike ticks and placements, a
    // number out of range is not clamped: it is refused, with the default and one line.
    void colour_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("stderrLines");
        // CLOCK_FORECOLOR, default 65280.
        QTest::newRow("absent") << absent << 65280 << 0;
        QTest::newRow("0") << QStringLiteral("0") << 0 << 0;
        QTest::newRow("255") << QStringLiteral("255") << 255 << 0;
        QTest::newRow("white") << QStringLiteral("16777215") << 16777215 << 0;
        // The rounded value equals the default, so it is the count of 0 lines that shows the text
        // was really read.
        QTest::newRow("65280.4") << QStringLiteral("65280.4") << 65280 << 0;
        QTest::newRow("spaces") << QStringLiteral(" 255 ") << 255 << 0;
        // Hexadecimal FF between the &H prefix and the closing & is 255.
        QTest::newRow("text form") << QStringLiteral("&H000000FF&") << 255 << 0;
        // 16777216 is 2 to the power of 24, the first number that no longer fits.
        QTest::newRow("above 24 bits") << QStringLiteral("16777216") << 65280 << 1;
        QTest::newRow("negative") << QStringLiteral("-5") << 65280 << 1;
        QTest::newRow("system colour") << QStringLiteral("-2147483633") << 65280 << 1;
        QTest::newRow("1e99") << QStringLiteral("1e99") << 65280 << 1;
        QTest::newRow("abc") << QStringLiteral("abc") << 65280 << 1;
        QTest::newRow("empty") << QStringLiteral("") << 65280 << 1;
    }

    void colour()
    {
        QFETCH(QString, stored);
        QFETCH(int, colour);
        QFETCH(int, stderrLines);
        const Key key = keys::clockForeColour();
        Fixture f(key, stored, QStringLiteral("C"));
        StderrCapture err;
        QCOMPARE(readColour(f.store, key), colour);
        QCOMPARE(err.lineCount(), stderrLines);
        QCOMPARE(f.store.reads, QStringList{key.name});
    }

    // Readable numbers beyond the limit clamp silently, while unreadable text gives the default
    // and one line. Fractions survive reading; they are rounded only on writing.
    void placement_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<float>("twips");
        QTest::addColumn<int>("stderrLines");
        // CLOCK-MAIN-Width, default 3495.
        QTest::newRow("absent") << absent << QStringLiteral("C") << 3495.0f << 0;
        QTest::newRow("absent under de_DE") << absent << QStringLiteral("de_DE") << 3495.0f << 0;
        QTest::newRow("whole") << QStringLiteral("4000") << QStringLiteral("C") << 4000.0f << 0;
        QTest::newRow("negative") << QStringLiteral("-300") << QStringLiteral("C") << -300.0f << 0;
        QTest::newRow("C decimal point") << QStringLiteral("1000.5") << QStringLiteral("C") << 1000.5f << 0;
        QTest::newRow("regional comma") << QStringLiteral("1000,5") << QStringLiteral("de_DE") << 1000.5f << 0;
        // Under de_DE both forms mean a fraction; treating the point as a group separator would
        // give 10005.
        QTest::newRow("C point under de_DE") << QStringLiteral("1000.5") << QStringLiteral("de_DE") << 1000.5f << 0;
        // The limit of 16777216 is 2 to the power of 24, up to which a float holds every whole
        // number exactly.
        QTest::newRow("huge clamps") << QStringLiteral("1e99") << QStringLiteral("C") << 16777216.0f << 0;
        QTest::newRow("huge negative clamps") << QStringLiteral("-1e30") << QStringLiteral("C") << -16777216.0f << 0;
        QTest::newRow("abc") << QStringLiteral("abc") << QStringLiteral("C") << 3495.0f << 1;
        QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("C") << 3495.0f << 1;
        // The comma is a decimal sign only where the region says so; under C the text is refused
        // rather than read as 1000 or 10005.
        QTest::newRow("comma under C") << QStringLiteral("1000,5") << QStringLiteral("C") << 3495.0f << 1;
        QTest::newRow("inf") << QStringLiteral("inf") << QStringLiteral("C") << 3495.0f << 1;
    }

    void placement()
    {
        QFETCH(QString, stored);
        QFETCH(QString, locale);
        QFETCH(float, twips);
        QFETCH(int, stderrLines);
        const Key key = placements::clockMain().width();
        Fixture f(key, stored, locale);
        StderrCapture err;
        QCOMPARE(readPlacement(f.store, key), twips);
        QCOMPARE(err.lineCount(), stderrLines);
    }

    // Text is passed on as stored, without trimming, and a present empty text must not be replaced
    // by the default "Alarm Name".
    void textIsUnchanged_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << absent << QStringLiteral("Alarm Name");
        QTest::newRow("present empty stays empty") << QStringLiteral("") << QStringLiteral("");
        QTest::newRow("spaces kept") << QStringLiteral("  x  ") << QStringLiteral("  x  ");
    }

    void textIsUnchanged()
    {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        Fixture f(keys::alarmName(1), stored, QStringLiteral("C"));
        QCOMPARE(readText(f.store, keys::alarmName(1)), text);
    }

    // The written form is whole digits with an optional minus sign, whatever the region, so a file
    // written under one region can be read under another.
    void placementsAreWrittenAsWholeTwips_data()
    {
        QTest::addColumn<float>("twips");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("written");
        QTest::newRow("whole") << 1000.0f << QStringLiteral("C") << QStringLiteral("1000");
        QTest::newRow("fraction rounds") << 1000.4f << QStringLiteral("C") << QStringLiteral("1000");
        QTest::newRow("negative") << -15.0f << QStringLiteral("C") << QStringLiteral("-15");
        // Regional formatting would give 1.234.567 here.
        QTest::newRow("no separators under de_DE") << 1234567.0f << QStringLiteral("de_DE") << QStringLiteral("1234567");
        QTest::newRow("no comma under de_DE") << 99.6f << QStringLiteral("de_DE") << QStringLiteral("100");
        QTest::newRow("huge clamps") << 1e30f << QStringLiteral("C") << QStringLiteral("16777216");
    }

    void placementsAreWrittenAsWholeTwips()
    {
        QFETCH(float, twips);
        QFETCH(QString, locale);
        QFETCH(QString, written);
        const Key key = placements::clockMain().left();
        Fixture f(key, absent, locale);
        writePlacement(f.store, key, twips);
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(f.store.writes, (QList<QPair<QString, QString>>{{key.name, written}}));
        // What is written reads back as the same whole number under any region.
        QCOMPARE(readPlacement(f.store, key), written.toFloat());
    }

    // MemoryStore keeps writes in order, so this also shows that ticking and then unticking gives
    // two writes, not one merged result.
    void checksAndColoursAreWrittenAsDecimalText()
    {
        MemoryStore store;
        writeCheck(store, keys::alarmTick(2), true);
        writeCheck(store, keys::alarmTick(2), false);
        writeColour(store, keys::clockBackColour(), 16777215);
        // Clearing a name is still a write. Qt compares null and empty strings as equal, so the
        // last pair below does not tell which of the two reached the store.
        writeText(store, keys::alarmName(2), QString());
        QCOMPARE(store.writes, (QList<QPair<QString, QString>>{{QStringLiteral("ALARM_2_TICKBOX"), QStringLiteral("1")},
                                                                {QStringLiteral("ALARM_2_TICKBOX"), QStringLiteral("0")},
                                                                {QStringLiteral("CLOCK_BACKCOLOR"), QStringLiteral("16777215")},
                                                                {QStringLiteral("ALARM_2_NAME_TEXTBOX"), QString()}}));
    }
};

// Starts a QCoreApplication without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestTypedSettings)
#include "test_typedsettings.moc"
