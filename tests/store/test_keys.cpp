/*
 * Checks the catalogue of settings keys against a second list built here by hand. That list is the
 * single source for the expected names and for the table that drives the per-key test, so a new
 * key has to be entered in it as well as in the catalogue. The remaining tests call the key
 * functions directly, for the one name that has two defaults and for the numbering of the alarm
 * slots.
 */
#include "store/Keys.h"

#include <QSet>
#include <QTest>

using namespace qmbbd;

// Lets KeyKind be a column type in the test table, which passes its values through Qt's meta-type
// system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(qmbbd::KeyKind)

namespace {

struct Expected
{
    QString name;
    KeyKind kind;
    QString defaultText;
};

// The catalogue as the design tables give it, and the keys added beyond them, spelled out independently
// of Keys.cpp.
QList<Expected> designCatalogue()
{
    // The list adds up to 179: 15 windows with 4 keys each make 60, then come 9 single keys, and
    // 11 families of 10 slots make 110.
    QList<Expected> all;
    struct Window
    {
        QString prefix;
        int left, top, width, height;
    };
    QList<Window> windows = {
        {QStringLiteral("CLOCK-MAIN"), 1000, 1000, 3495, 1230},
        {QStringLiteral("MAIN-SETTINGS"), 1000, 1000, 8505, 2130},
        {QStringLiteral("COLORS-WINDOW"), 1000, 1000, 9240, 3570},
        {QStringLiteral("ALARM-SETTINGS"), 1000, 1000, 13680, 8355},
        {QStringLiteral("ALARM-TEST-NOTIFICATION-MESSAGE"), 1000, 1000, 8745, 3420},
    };
    // The five fixed windows are joined by one notification window per alarm slot, all ten with
    // the same default placement as the test notification.
    for (int n = 1; n <= 10; ++n)
        windows.append({QStringLiteral("ALARM_%1-NOTIFICATION-MESSAGE").arg(n), 1000, 1000, 8745, 3420});
    for (const Window& w : windows) {
        // Defaults are kept as text, the form in which a store holds them: the first window gives
        // "CLOCK-MAIN-Left" with "1000".
        all.append({w.prefix + QStringLiteral("-Left"), KeyKind::Placement, QString::number(w.left)});
        all.append({w.prefix + QStringLiteral("-Top"), KeyKind::Placement, QString::number(w.top)});
        all.append({w.prefix + QStringLiteral("-Width"), KeyKind::Placement, QString::number(w.width)});
        all.append({w.prefix + QStringLiteral("-Height"), KeyKind::Placement, QString::number(w.height)});
    }

    // This is the default that the clock uses. The settings window reads the same name with "0",
    // which has a test of its own below, so the name appears only once here.
    all.append({QStringLiteral("AlwaysOnTop_TICKBOX"), KeyKind::Check, QStringLiteral("1")});
    all.append({QStringLiteral("AlwaysOnTopTimer_TICKBOX"), KeyKind::Check, QStringLiteral("0")});
    all.append({QStringLiteral("CLOCK_FORECOLOR"), KeyKind::Colour, QStringLiteral("65280")});
    all.append({QStringLiteral("CLOCK_BACKCOLOR"), KeyKind::Colour, QStringLiteral("0")});
    all.append({QStringLiteral("MANUAL_TEXT_COLOR_TICKBOX"), KeyKind::Check, QStringLiteral("0")});
    all.append({QStringLiteral("MANUAL_BACKGROUND_COLOR_TICKBOX"), KeyKind::Check, QStringLiteral("0")});
    all.append({QStringLiteral("ENTER_TEXT_COLOR_TEXTBOX"), KeyKind::Text, QStringLiteral("&H0000FF00&")});
    all.append({QStringLiteral("ENTER_BACKGROUND_COLOR_TEXTBOX"), KeyKind::Text, QStringLiteral("&H00000000&")});
    all.append({QStringLiteral("ENABLE_ALARMS_TICKBOX"), KeyKind::Check, QStringLiteral("0")});

    // The "%1" is a place for the slot number, filled in by the loop below:
    // "RUN_HIDDEN_%1_TICKBOX" with n = 10 becomes "RUN_HIDDEN_10_TICKBOX". Kind and default are
    // the same for all ten slots.
    const QList<Expected> families = {
        {QStringLiteral("ALARM_%1_TICKBOX"), KeyKind::Check, QStringLiteral("0")},
        {QStringLiteral("ALARM_%1_NAME_TEXTBOX"), KeyKind::Text, QStringLiteral("Alarm Name")},
        {QStringLiteral("ALARM_%1_TIME_TEXTBOX"), KeyKind::Text, QStringLiteral("00:00:00")},
        {QStringLiteral("ALARM_%1_DISPLAY_MESSAGE_TICKBOX"), KeyKind::Check, QStringLiteral("0")},
        {QStringLiteral("ALARM_%1_MESSAGE_TEXTBOX"), KeyKind::Text, QStringLiteral("Display Message")},
        {QStringLiteral("ALARM_%1_RUN_COMMAND_TICKBOX"), KeyKind::Check, QStringLiteral("0")},
        {QStringLiteral("ALARM_%1_RUN_COMMAND_TEXTBOX"), KeyKind::Text, QStringLiteral("Run Command")},
        {QStringLiteral("ALARM_%1_MESSAGE_AUTO_CLOSE_TICKBOX"), KeyKind::Check, QStringLiteral("0")},
        {QStringLiteral("RUN_HIDDEN_%1_TICKBOX"), KeyKind::Check, QStringLiteral("0")},
        {QStringLiteral("ALARM_%1_SOUND_TICKBOX"), KeyKind::Check, QStringLiteral("1")},
        // Beyond the design: the notification window's snooze choice.
        {QStringLiteral("ALARM_%1_SNOOZE_MINUTES_COMBOBOX"), KeyKind::Text, QStringLiteral("10")},
    };
    for (const Expected& family : families) {
        for (int n = 1; n <= 10; ++n)
            all.append({family.name.arg(n), family.kind, family.defaultText});
    }
    return all;
}

} // namespace

class TestKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void catalogueHoldsExactlyTheDesignKeys()
    {
        const std::vector<Key>& catalogue = keyCatalogue();
        // The design's 159, the ten sound ticks and the ten snooze choices.
        QCOMPARE(int(catalogue.size()), 179);
        QSet<QString> names;
        for (const Key& key : catalogue)
            names.insert(key.name);
        // The same number for the set as for the list means that no name occurs twice. Comparing
        // the two sets afterwards finds a key that is missing on one side even when the totals
        // agree.
        QCOMPARE(names.size(), 179);
        QSet<QString> expected;
        for (const Expected& e : designCatalogue())
            expected.insert(e.name);
        QCOMPARE(names, expected);
    }

    void everyKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<KeyKind>("kind");
        QTest::addColumn<QString>("defaultText");
        // Each key is a row named after itself, so a failure names the key and the other rows
        // still run.
        for (const Expected& e : designCatalogue())
            QTest::newRow(qPrintable(e.name)) << e.name << e.kind << e.defaultText;
    }

    void everyKey()
    {
        QFETCH(QString, name);
        QFETCH(KeyKind, kind);
        QFETCH(QString, defaultText);
        const std::vector<Key>& catalogue = keyCatalogue();
        const auto it = std::find_if(catalogue.begin(), catalogue.end(), [&](const Key& k) { return k.name == name; });
        // QVERIFY2 returns from the function when it fails, so the end iterator is never
        // dereferenced below.
        QVERIFY2(it != catalogue.end(), qPrintable(name));
        QCOMPARE(it->kind, kind);
        QCOMPARE(it->defaultText, defaultText);
    }

    // Two Key values share one name and differ in their default. As long as nothing is stored
    // under it, the clock therefore takes the setting as "1" and the settings window as "0"; a
    // stored value is common to both.
    void alwaysOnTopDefaultDependsOnTheReader()
    {
        QCOMPARE(keys::alwaysOnTopForClock().name, QStringLiteral("AlwaysOnTop_TICKBOX"));
        QCOMPARE(keys::alwaysOnTopForSettings().name, QStringLiteral("AlwaysOnTop_TICKBOX"));
        QCOMPARE(keys::alwaysOnTopForClock().defaultText, QStringLiteral("1"));
        QCOMPARE(keys::alwaysOnTopForSettings().defaultText, QStringLiteral("0"));
        QCOMPARE(keys::alwaysOnTopForSettings().kind, KeyKind::Check);
    }

    // Slots 1 and 10 are the two ends of the range, and 10 also shows that a two-digit number goes
    // in whole. The alarm keys put an underscore after the number, while the notification windows
    // put a hyphen there.
    void slotFamiliesUseTheirOwnNumber()
    {
        QCOMPARE(keys::alarmTick(1).name, QStringLiteral("ALARM_1_TICKBOX"));
        QCOMPARE(keys::alarmRunHidden(10).name, QStringLiteral("RUN_HIDDEN_10_TICKBOX"));
        QCOMPARE(keys::alarmSnoozeMinutes(10).name, QStringLiteral("ALARM_10_SNOOZE_MINUTES_COMBOBOX"));
        QCOMPARE(placements::slotNotification(10).height().name, QStringLiteral("ALARM_10-NOTIFICATION-MESSAGE-Height"));
        QCOMPARE(placements::slotNotification(1).left().name, QStringLiteral("ALARM_1-NOTIFICATION-MESSAGE-Left"));
        QCOMPARE(placements::clockMain().top().name, QStringLiteral("CLOCK-MAIN-Top"));
    }
};

QTEST_GUILESS_MAIN(TestKeys)
#include "test_keys.moc"
