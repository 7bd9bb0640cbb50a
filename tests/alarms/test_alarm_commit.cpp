/*
 * Checks what OK in the alarm editor writes to the store and hands to the clock's table. The tests
 * prepare a store, open the editor, change controls where needed and click OK; then the stored
 * texts and the table's slots are compared, mostly through one common form, SlotValues. Tests that
 * expect armed slots to be disarmed first load and arm the table, because a table that was never
 * armed would pass them. The sound choice is left out of SlotValues and has its own test.
 */
#include "AlarmsTestSupport.h"

using namespace qmbbd;
using namespace qmbbd::test;

namespace {

using Writes = QList<QPair<QString, QString>>;

// These families are written slot by slot, all six for slot 1 before slot 2; the other four go
// family by family, ten slots at a time.
const char* const sixPerSlot[] = {"ALARM_%1_TICKBOX",          "ALARM_%1_NAME_TEXTBOX",
                                  "ALARM_%1_TIME_TEXTBOX",     "ALARM_%1_MESSAGE_TEXTBOX",
                                  "ALARM_%1_RUN_COMMAND_TICKBOX", "ALARM_%1_RUN_COMMAND_TEXTBOX"};

// The 103 keys in the order OK writes them, the placement again at the end from the close.
QStringList commitOrder()
{
    // 2 placement keys, the master, 6 x 10 and 4 x 10 make 103 different keys; Left and Top come
    // twice, so the list has 105 entries.
    QStringList keys = {QStringLiteral("ALARM-SETTINGS-Left"), QStringLiteral("ALARM-SETTINGS-Top"),
                        QStringLiteral("ENABLE_ALARMS_TICKBOX")};
    for (int n = 1; n <= 10; ++n) {
        for (const char* family : sixPerSlot)
            keys.append(key(family, n));
    }
    for (const char* family :
         {"ALARM_%1_DISPLAY_MESSAGE_TICKBOX", "ALARM_%1_MESSAGE_AUTO_CLOSE_TICKBOX", "RUN_HIDDEN_%1_TICKBOX",
          "ALARM_%1_SOUND_TICKBOX"}) {
        for (int n = 1; n <= 10; ++n)
            keys.append(key(family, n));
    }
    keys.append(QStringLiteral("ALARM-SETTINGS-Left"));
    keys.append(QStringLiteral("ALARM-SETTINGS-Top"));
    return keys;
}

// What slot n holds, in the store's texts.
struct SlotValues
{
    QString tick, name, time, display, message, run, command, autoClose, runHidden;
};

// The values are given by position, so their order must be that of SlotValues, and tableSlot() has
// to keep the same one. A key that is not in the store gives a null string.
SlotValues storedSlot(const Editor& e, int n)
{
    return {e.stored(key("ALARM_%1_TICKBOX", n)),
            e.stored(key("ALARM_%1_NAME_TEXTBOX", n)),
            e.stored(key("ALARM_%1_TIME_TEXTBOX", n)),
            e.stored(key("ALARM_%1_DISPLAY_MESSAGE_TICKBOX", n)),
            e.stored(key("ALARM_%1_MESSAGE_TEXTBOX", n)),
            e.stored(key("ALARM_%1_RUN_COMMAND_TICKBOX", n)),
            e.stored(key("ALARM_%1_RUN_COMMAND_TEXTBOX", n)),
            e.stored(key("ALARM_%1_MESSAGE_AUTO_CLOSE_TICKBOX", n)),
            e.stored(key("RUN_HIDDEN_%1_TICKBOX", n))};
}

QString check(bool ticked)
{
    return ticked ? QStringLiteral("1") : QStringLiteral("0");
}

SlotValues tableSlot(const AlarmSlot& s)
{
    return {check(s.enabled), s.name,    s.time,          check(s.displayMessage), s.message,
            check(s.runCommand), s.command, check(s.autoClose), check(s.runHidden)};
}

// A failing QCOMPARE leaves only this helper: the failure is recorded, but the calling test goes
// on with its next slot.
void compareSlot(const SlotValues& actual, const SlotValues& expected)
{
    QCOMPARE(actual.tick, expected.tick);
    QCOMPARE(actual.name, expected.name);
    QCOMPARE(actual.time, expected.time);
    QCOMPARE(actual.display, expected.display);
    QCOMPARE(actual.message, expected.message);
    QCOMPARE(actual.run, expected.run);
    QCOMPARE(actual.command, expected.command);
    QCOMPARE(actual.autoClose, expected.autoClose);
    QCOMPARE(actual.runHidden, expected.runHidden);
}

// A store where every alarm key holds its own value, slots ticked and unticked alike.
void fillStore(Editor& e, bool master)
{
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), check(master));
    for (int n = 1; n <= 10; ++n) {
        // The different divisors give the slots different mixes of ticks: slot 3 has its tick and
        // display on and run off, slot 4 has all of them off, slot 5 has tick, run, auto close and
        // Run Hidden on.
        e.put(key("ALARM_%1_TICKBOX", n), check(n % 2 == 1));
        e.put(key("ALARM_%1_NAME_TEXTBOX", n), key("name %1", n));
        e.put(key("ALARM_%1_TIME_TEXTBOX", n), QStringLiteral("%1:15:00").arg(n, 2, 10, QLatin1Char('0')));
        e.put(key("ALARM_%1_DISPLAY_MESSAGE_TICKBOX", n), check(n % 3 == 0));
        e.put(key("ALARM_%1_MESSAGE_TEXTBOX", n), key("message %1", n));
        e.put(key("ALARM_%1_RUN_COMMAND_TICKBOX", n), check(n % 4 == 1));
        e.put(key("ALARM_%1_RUN_COMMAND_TEXTBOX", n), key("/usr/bin/true %1", n));
        e.put(key("ALARM_%1_MESSAGE_AUTO_CLOSE_TICKBOX", n), check(n % 5 == 0));
        // On for slots 5 and 9 only. Slot 1 runs its command without hiding it, so run and Run
        // Hidden are not always equal.
        e.put(key("RUN_HIDDEN_%1_TICKBOX", n), check(n % 4 == 1 && n > 4));
        e.put(key("ALARM_%1_SOUND_TICKBOX", n), check(n % 3 != 1));
    }
}

} // namespace

// A slot whose name ends in _data supplies the rows for the test of the same name without it.
// Every test builds its own Editor, so no store or table carries over.
class AlarmCommitTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unchangedFreshStoreWritesDefaultsInOrder();
    void unchangedStoreWritesItsOwnValues_data();
    void unchangedStoreWritesItsOwnValues();
    void everythingChanged();
    void textsAsTyped();
    void masterOffCommitsEveryTickAsZero();
    void tickedSlotUnderMasterOffStaysDisarmed();
    void untickedSlotIsDisarmedAtOnce();
    void autoCloseFromNotificationIsOverwritten();
    void masterStoredOffByAnotherCopyArmsNothing();
    void longStoredTextsSurviveAnUnchangedOk_data();
    void longStoredTextsSurviveAnUnchangedOk();
    void okClosesAndDeletesTheWindow();
    void soundChoiceIsCommitted_data();
    void soundChoiceIsCommitted();
};

void AlarmCommitTest::unchangedFreshStoreWritesDefaultsInOrder()
{
    Editor e;
    e.open();
    e.ok()->click();

    // An untouched OK still writes everything, so defaults become stored values. Nothing comes
    // before Left, because a master switch that is off writes nothing while loading.
    QCOMPARE(e.fakes.store.writtenKeys(), commitOrder());
    QCOMPARE(e.fakes.store.values.size(), 103);
    QCOMPARE(e.stored(QStringLiteral("ALARM-SETTINGS-Left")), QStringLiteral("1000"));
    QCOMPARE(e.stored(QStringLiteral("ALARM-SETTINGS-Top")), QStringLiteral("1000"));
    QCOMPARE(e.stored(QStringLiteral("ENABLE_ALARMS_TICKBOX")), QStringLiteral("0"));
    const SlotValues defaults{QStringLiteral("0"), QStringLiteral("Alarm Name"), QStringLiteral("00:00:00"),
                              QStringLiteral("0"), QStringLiteral("Display Message"), QStringLiteral("0"),
                              QStringLiteral("Run Command"), QStringLiteral("0"), QStringLiteral("0")};
    for (int n = 1; n <= 10; ++n) {
        compareSlot(storedSlot(e, n), defaults);
        compareSlot(tableSlot(e.table.slot(n)), defaults);
        QVERIFY(!e.table.slot(n).armed);
        QCOMPARE(e.table.slot(n).number, QString::number(n));
    }
}

void AlarmCommitTest::unchangedStoreWritesItsOwnValues_data()
{
    QTest::addColumn<bool>("master");
    QTest::newRow("master on") << true;
    QTest::newRow("master off") << false;
}

void AlarmCommitTest::unchangedStoreWritesItsOwnValues()
{
    QFETCH(bool, master);
    Editor e;
    fillStore(e, master);
    e.put(QStringLiteral("ALARM-SETTINGS-Left"), QStringLiteral("3000"));
    e.put(QStringLiteral("ALARM-SETTINGS-Top"), QStringLiteral("450"));
    const auto before = e.fakes.store.values;
    e.open();
    e.ok()->click();

    // With the master stored as 1, loading has already written that key once, so the first entry
    // is left out; what follows is OK's own list.
    QCOMPARE(e.fakes.store.writtenKeys().mid(master ? 1 : 0), commitOrder());
    // Equality covers the placement and sound keys too, which storedSlot() does not read.
    QCOMPARE(e.fakes.store.values, before);
    for (int n = 1; n <= 10; ++n) {
        compareSlot(tableSlot(e.table.slot(n)), storedSlot(e, n));
        QCOMPARE(e.table.slot(n).armed, master && n % 2 == 1);
    }
    QCOMPARE(e.table.alarmsEnabled, master);
}

void AlarmCommitTest::everythingChanged()
{
    Editor e;
    fillStore(e, false);
    e.open();
    // The master has to go first: the slot ticks are disabled while it is off, and click() on a
    // disabled button does nothing.
    e.master()->click();
    for (int n = 1; n <= 10; ++n) {
        const SlotControls c = e.slot(n);
        // The odd slots are stored ticked; clicking them as well would switch them off.
        if (!c.tick->isChecked())
            c.tick->click();
        c.name->setText(key("renamed %1", n));
        c.time->setText(QStringLiteral("23:59:%1").arg(n, 2, 10, QLatin1Char('0')));
        c.display->click();
        // This turns run off for slots 1, 5 and 9 and on for the others. Where it goes off, the
        // command box is greyed, and the test leaves both texts as they were stored.
        c.run->click();
        if (c.run->isChecked()) {
            c.message->setText(key("new message %1", n));
            c.command->setText(key("touch /tmp/%1", n));
        }
        c.autoClose->click();
        // In slot 5 the run click has just cleared and disabled Run Hidden, so this click does
        // nothing and 0 is committed. In slot 2 it is enabled and goes from 0 to 1.
        c.runHidden->click();
    }
    e.ok()->click();

    QCOMPARE(e.stored(QStringLiteral("ENABLE_ALARMS_TICKBOX")), QStringLiteral("1"));
    for (int n = 1; n <= 10; ++n) {
        const bool display = n % 3 != 0;
        const bool run = n % 4 != 1;
        const bool runHidden = run; // the run rule cleared it where the run tick went off
        const SlotValues expected{QStringLiteral("1"),
                                  key("renamed %1", n),
                                  QStringLiteral("23:59:%1").arg(n, 2, 10, QLatin1Char('0')),
                                  check(display),
                                  run ? key("new message %1", n) : key("message %1", n),
                                  check(run),
                                  run ? key("touch /tmp/%1", n) : key("/usr/bin/true %1", n),
                                  check(n % 5 != 0),
                                  check(runHidden)};
        compareSlot(storedSlot(e, n), expected);
        compareSlot(tableSlot(e.table.slot(n)), expected);
        QVERIFY(e.table.slot(n).armed);
    }
}

void AlarmCommitTest::textsAsTyped()
{
    Editor e;
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
    e.put(QStringLiteral("ALARM_6_TICKBOX"), QStringLiteral("1"));
    e.put(QStringLiteral("ALARM_6_DISPLAY_MESSAGE_TICKBOX"), QStringLiteral("1"));
    e.put(QStringLiteral("ALARM_6_RUN_COMMAND_TICKBOX"), QStringLiteral("1"));
    e.open();
    const SlotControls c = e.slot(6);
    for (QLineEdit* box : {c.name, c.message, c.command})
        box->clear();
    // Typing then replaces the default 00:00:00 instead of adding to a box that is already full at
    // eight characters.
    c.time->selectAll();
    QTest::keyClicks(c.time, QStringLiteral("7:30 "));
    e.ok()->click();

    for (const char* family : {"ALARM_%1_NAME_TEXTBOX", "ALARM_%1_MESSAGE_TEXTBOX", "ALARM_%1_RUN_COMMAND_TEXTBOX"}) {
        // A missing key would also read as an empty string, so the key's presence is checked
        // first: an emptied box is stored, not dropped.
        QVERIFY(e.fakes.store.values.contains(key(family, 6)));
        QCOMPARE(e.stored(key(family, 6)), QString());
    }
    QCOMPARE(e.stored(QStringLiteral("ALARM_6_TIME_TEXTBOX")), QStringLiteral("7:30 "));
    const AlarmSlot& s = e.table.slot(6);
    QCOMPARE(s.name, QString());
    QCOMPARE(s.message, QString());
    QCOMPARE(s.command, QString());
    QCOMPARE(s.time, QStringLiteral("7:30 "));
    // Arming looks at the switches and not at the text: 7:30 with its trailing space is not a time
    // the clock shows, yet the slot is armed.
    QVERIFY(s.armed);
}

void AlarmCommitTest::masterOffCommitsEveryTickAsZero()
{
    Editor e;
    fillStore(e, true);
    e.table.load(e.fakes.store);
    e.table.applyArmingRule();
    e.open();
    e.master()->click();
    e.ok()->click();
    for (int n = 1; n <= 10; ++n) {
        QCOMPARE(e.stored(key("ALARM_%1_TICKBOX", n)), QStringLiteral("0"));
        QVERIFY(!e.table.slot(n).enabled);
        QVERIFY(!e.table.slot(n).armed);
        QCOMPARE(e.table.slot(n).name, key("name %1", n));
    }
    QCOMPARE(e.stored(QStringLiteral("ENABLE_ALARMS_TICKBOX")), QStringLiteral("0"));
}

void AlarmCommitTest::tickedSlotUnderMasterOffStaysDisarmed()
{
    Editor e;
    e.put(QStringLiteral("ALARM_2_TICKBOX"), QStringLiteral("1"));
    e.open();
    // The stored tick is shown although the master is off, but the user cannot change it. It is
    // switching the master off in the editor that clears the ticks, not loading it as off, so OK
    // writes this 1 back.
    QVERIFY(e.slot(2).tick->isChecked());
    QVERIFY(!e.slot(2).tick->isEnabled());
    e.ok()->click();
    QCOMPARE(e.stored(QStringLiteral("ALARM_2_TICKBOX")), QStringLiteral("1"));
    QVERIFY(e.table.slot(2).enabled);
    QVERIFY(!e.table.slot(2).armed);
}

void AlarmCommitTest::untickedSlotIsDisarmedAtOnce()
{
    Editor e;
    fillStore(e, true);
    e.table.load(e.fakes.store);
    e.table.applyArmingRule();
    QVERIFY(e.table.slot(3).armed);
    e.open();
    e.slot(3).tick->click();
    QVERIFY(e.table.slot(3).armed); // only OK hands the slot to the clock
    // Slot 4 is stored unticked, so this click switches it on; slot 5 is left alone and has to
    // stay armed through the same OK.
    e.slot(4).tick->click();
    e.ok()->click();
    QVERIFY(!e.table.slot(3).armed);
    QVERIFY(e.table.slot(4).armed);
    QVERIFY(e.table.slot(5).armed);
}

void AlarmCommitTest::autoCloseFromNotificationIsOverwritten()
{
    Editor e;
    e.put(QStringLiteral("ALARM_3_MESSAGE_AUTO_CLOSE_TICKBOX"), QStringLiteral("0"));
    e.put(QStringLiteral("ALARM_8_MESSAGE_AUTO_CLOSE_TICKBOX"), QStringLiteral("1"));
    e.open();
    // Notification windows of slots 3 and 8 close while the editor is open and store their choice.
    e.fakes.store.write(QStringLiteral("ALARM_3_MESSAGE_AUTO_CLOSE_TICKBOX"), QStringLiteral("1"));
    // Both stored values are now the reverse of what the editor loaded. OK writes the editor's
    // ticks without taking these in, so slot 3 returns to 0 and slot 8 to 1.
    e.fakes.store.write(QStringLiteral("ALARM_8_MESSAGE_AUTO_CLOSE_TICKBOX"), QStringLiteral("0"));
    e.ok()->click();
    QCOMPARE(e.stored(QStringLiteral("ALARM_3_MESSAGE_AUTO_CLOSE_TICKBOX")), QStringLiteral("0"));
    QCOMPARE(e.stored(QStringLiteral("ALARM_8_MESSAGE_AUTO_CLOSE_TICKBOX")), QStringLiteral("1"));
    QVERIFY(!e.table.slot(3).autoClose);
    QVERIFY(e.table.slot(8).autoClose);
}

void AlarmCommitTest::masterStoredOffByAnotherCopyArmsNothing()
{
    Editor e;
    fillStore(e, true);
    e.table.load(e.fakes.store);
    e.table.applyArmingRule();
    QVERIFY(e.table.slot(3).armed);
    // Another running copy switched the alarms off; this clock still holds them on.
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("0"));
    e.open();
    QVERIFY(!e.master()->isChecked());
    e.ok()->click();
    // OK must hand over the master along with the slots: slot 3 is still ticked, and would be
    // armed again under the table's old value.
    QVERIFY(!e.table.alarmsEnabled);
    for (int n = 1; n <= 10; ++n)
        QVERIFY2(!e.table.slot(n).armed, qPrintable(key("slot %1", n)));
    QCOMPARE(e.stored(QStringLiteral("ENABLE_ALARMS_TICKBOX")), QStringLiteral("0"));
}

void AlarmCommitTest::longStoredTextsSurviveAnUnchangedOk_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    // Eleven characters, where the time box in the C locale takes eight. If the text were cut
    // while loading, OK would write back the cut text.
    QTest::newRow("12-hour time") << "ALARM_%1_TIME_TEXTBOX"
                                  << "10:30:00 PM";
    QTest::newRow("time longer than any of the clock") << "ALARM_%1_TIME_TEXTBOX"
                                                       << "10:30:00 in the evening";
    // Longer than the 32767 characters a QLineEdit takes by default; with that limit the box alone
    // could not carry the text from loading to OK.
    const QString huge = QString(40000, QLatin1Char('x'));
    QTest::newRow("name") << "ALARM_%1_NAME_TEXTBOX" << huge;
    QTest::newRow("message") << "ALARM_%1_MESSAGE_TEXTBOX" << huge;
    QTest::newRow("command") << "ALARM_%1_RUN_COMMAND_TEXTBOX" << (QStringLiteral("echo ") + huge);
}

void AlarmCommitTest::longStoredTextsSurviveAnUnchangedOk()
{
    QFETCH(QString, family);
    QFETCH(QString, text);
    Editor e;
    const QString k = key(qPrintable(family), 4);
    e.put(k, text);
    e.open();
    e.ok()->click();
    QCOMPARE(e.stored(k), text);
}

void AlarmCommitTest::okClosesAndDeletesTheWindow()
{
    Editor e;
    e.put(QStringLiteral("ALARM-SETTINGS-Left"), QStringLiteral("1500"));
    e.put(QStringLiteral("ALARM-SETTINGS-Top"), QStringLiteral("2250"));
    e.open();
    e.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(e.window));
    // From here the log holds only what the click causes, so first() is OK's first write.
    e.fakes.store.writes.clear();
    QTest::mouseClick(e.ok(), Qt::LeftButton);
    // The window is hidden at once, but its deletion may wait for the event loop, hence the
    // retrying check at the end.
    QVERIFY(!e.window->isVisible());
    const Writes writes = e.fakes.store.writes;
    QCOMPARE(writes.first(), (QPair<QString, QString>{QStringLiteral("ALARM-SETTINGS-Left"), QStringLiteral("1500")}));
    QCOMPARE(writes.at(1), (QPair<QString, QString>{QStringLiteral("ALARM-SETTINGS-Top"), QStringLiteral("2250")}));
    QCOMPARE(writes.mid(writes.size() - 2), writes.mid(0, 2));
    QTRY_VERIFY(e.window.isNull());
}

void AlarmCommitTest::soundChoiceIsCommitted_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("clickSound");
    QTest::addColumn<bool>("clickSlotOff");
    QTest::addColumn<QString>("written");
    // A null string stands for no stored key. Sound then counts as on, unlike the other ticks,
    // whose default is 0.
    QTest::newRow("no stored choice") << QString() << false << false << QStringLiteral("1");
    QTest::newRow("stored 0 kept") << QStringLiteral("0") << false << false << QStringLiteral("0");
    QTest::newRow("unticked by the user") << QString() << true << false << QStringLiteral("0");
    QTest::newRow("ticked by the user") << QStringLiteral("0") << true << false << QStringLiteral("1");
    // Switching the slot off clears display, run and auto close, but must leave sound as it was.
    QTest::newRow("slot switched off keeps it") << QStringLiteral("1") << false << true << QStringLiteral("1");
}

void AlarmCommitTest::soundChoiceIsCommitted()
{
    QFETCH(QString, stored);
    QFETCH(bool, clickSound);
    QFETCH(bool, clickSlotOff);
    QFETCH(QString, written);
    Editor e;
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
    e.put(QStringLiteral("ALARM_7_TICKBOX"), QStringLiteral("1"));
    if (!stored.isNull())
        e.put(QStringLiteral("ALARM_7_SOUND_TICKBOX"), stored);
    e.open();
    const SlotControls c = e.slot(7);
    if (clickSound)
        c.sound->click();
    if (clickSlotOff)
        c.tick->click();
    e.ok()->click();
    QCOMPARE(e.stored(QStringLiteral("ALARM_7_SOUND_TICKBOX")), written);
    // Slot 6 is off and has no stored choice, yet OK writes its default of 1.
    QCOMPARE(e.stored(QStringLiteral("ALARM_6_SOUND_TICKBOX")), QStringLiteral("1"));
}

// The test class has Q_OBJECT inside a .cpp, so moc's output for it is included below; without it
// the class has no meta-object code to link.
QTEST_MAIN(AlarmCommitTest)
#include "test_alarm_commit.moc"
