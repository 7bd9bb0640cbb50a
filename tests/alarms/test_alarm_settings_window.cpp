/*
 * Drives the alarm editor window and checks its layout, what it shows after loading, and how its
 * controls react. The master, the slot tick and the display and run ticks each have a rule that
 * enables or greys controls; where two rules touch the same control, the one that ran last
 * decides. SlotLook says which controls are enabled and checkTicks() which are ticked, because
 * loading can leave a box ticked but greyed. The master reaches the store and table at once, while
 * slot changes wait for OK. The firing hint is tested both as a function and as the time box's
 * tooltip.
 */
#include "AlarmsTestSupport.h"

#include "alarms/FiringHint.h"
#include "platform/TimeSource.h"
#include "platform/kit/Twips.h"
#include "platform/time/TimeText.h"

#include <QApplication>
#include <QLabel>
#include <QTimeZone>

using namespace qmbbd;
using namespace qmbbd::test;

namespace {

// What one slot shows right after loading.
struct SlotLook
{
    // Follows the master alone: a slot that is on can still have its own tick greyed.
    bool tickEnabled;
    bool group; // name and time boxes usable; display and run ticks enabled
    bool message;
    bool command;
    bool runHidden;
    bool autoClose;
};

// s, d and r go to the slot, display and run ticks. Texts and sound are not stored, so the editor
// shows their defaults unless the test puts them in.
void storeSlot(Editor& e, int n, int s, int d, int r, int autoClose, int runHidden)
{
    e.put(key("ALARM_%1_TICKBOX", n), QString::number(s));
    e.put(key("ALARM_%1_DISPLAY_MESSAGE_TICKBOX", n), QString::number(d));
    e.put(key("ALARM_%1_RUN_COMMAND_TICKBOX", n), QString::number(r));
    e.put(key("ALARM_%1_MESSAGE_AUTO_CLOSE_TICKBOX", n), QString::number(autoClose));
    e.put(key("RUN_HIDDEN_%1_TICKBOX", n), QString::number(runHidden));
}

void checkLook(const SlotControls& c, const SlotLook& look)
{
    QCOMPARE(c.tick->isEnabled(), look.tickEnabled);
    // isUsable() ends the run when a box is in a mixed state, so this also checks that enabling,
    // locking and colour change together.
    QCOMPARE(isUsable(c.name), look.group);
    QCOMPARE(isUsable(c.time), look.group);
    QCOMPARE(c.display->isEnabled(), look.group);
    QCOMPARE(c.run->isEnabled(), look.group);
    QCOMPARE(isUsable(c.message), look.message);
    QCOMPARE(isUsable(c.command), look.command);
    QCOMPARE(c.runHidden->isEnabled(), look.runHidden);
    QCOMPARE(c.autoClose->isEnabled(), look.autoClose);
    // The Sound tick goes with Auto Close, by the slot rule.
    QCOMPARE(c.sound->isEnabled(), look.autoClose);
    // No rule greys the number badge, so it must be enabled and unlocked in each look.
    QVERIFY(c.badge->isEnabled());
    QVERIFY(!c.badge->isReadOnly());
}

// Sound is left out: it starts ticked where nothing is stored, and has its own tests.
void checkTicks(const SlotControls& c, bool s, bool d, bool r, bool autoClose, bool runHidden)
{
    QCOMPARE(c.tick->isChecked(), s);
    QCOMPARE(c.display->isChecked(), d);
    QCOMPARE(c.run->isChecked(), r);
    QCOMPARE(c.autoClose->isChecked(), autoClose);
    QCOMPARE(c.runHidden->isChecked(), runHidden);
}

// A slot left at its defaults under master M.
SlotLook untouched(bool m)
{
    // The master frees the slot's own tick and Run Hidden. The rest waits for the slot, so a new
    // slot offers Run Hidden before it is even switched on.
    return {m, false, false, false, m, false};
}

QRect design(int x, int y, int w, int h)
{
    return twipsRect(x, y, w, h);
}

} // namespace

// Lets QTest keep a SlotLook in a data column. The macro specialises a Qt template, so it has to
// stand outside every namespace.
Q_DECLARE_METATYPE(SlotLook)

class AlarmSettingsWindowTest : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void windowDesign();
    void slotLayout_data();
    void slotLayout();
    void freshStoreShowsCreationState();
    void okHoldsTheFocus();
    void loadingReadsInOrder();
    void stateAfterLoading_data();
    void stateAfterLoading();
    void masterOnEnablesSlotsAndReachesClockAtOnce();
    void masterOffUnticksEverySlotAndDisarms();
    void slotOffCascadesThroughDisplayAndRun();
    void slotOnEnablesRunHiddenAndAutoClose();
    void runHiddenFollowsTheLastRule();
    void timeBoxTakesAnyTextUpToEight();
    void timeBoxTakesEveryTextOfTheRegion_data();
    void timeBoxTakesEveryTextOfTheRegion();
    void firingHint_data();
    void firingHint();
    void firingHintSaysWhichSwitchIsOff_data();
    void firingHintSaysWhichSwitchIsOff();
    void firingHintAcrossDaylightSaving_data();
    void firingHintAcrossDaylightSaving();
    void firingHintFollowsTyping();
    void commandHintsFollowTyping();
    void firingHintIsReadFreshWithTheTimeBox();
    void firingHintSaysUntilWhenSnoozed();
    void snoozeDroppedByTheEditor_data();
    void snoozeDroppedByTheEditor();
    void closeBoxKeepsOnlyMasterAndPlacement_data();
    void closeBoxKeepsOnlyMasterAndPlacement();
    void focusFollowsEachSlotFromItsTick();
    void testButtonOpensTestWindowOverEditor();
    void soundTickLoadsTheStoredChoice_data();
    void soundTickLoadsTheStoredChoice();
    void soundTickKeepsItsChoiceThroughTheSlotRule();
};

void AlarmSettingsWindowTest::windowDesign()
{
    Editor e;
    e.open();
    AlarmSettingsWindow* w = e.window;
    QCOMPARE(w->objectName(), QStringLiteral("QM_BBD_ALARM_SETTINGS"));
    QCOMPARE(w->windowTitle(), QStringLiteral("QM-BBD - V3 - ALARM SETTINGS"));
    QCOMPARE(w->windowModality(), Qt::ApplicationModal);
    QVERIFY(w->isWindow());
    QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    // The designed client area (13590 x 7980 twips) inside the default outer size.
    QCOMPARE(w->frameGeometry().topLeft(), design(1000, 1000, 0, 0).topLeft());
    // size() is the client area without the frame, while frameGeometry() above starts at the outer
    // corner.
    QCOMPARE(w->size(), design(0, 0, 13590, 7980).size());

    const struct
    {
        const char* name;
        const char* text;
        QRect place;
    } titles[] = {
        {"QM_BBD_TITLE_1", "QUILLOW-MARSHEN", design(120, 120, 2175, 315)},
        {"QM_BBD_TITLE_2", "BIM-BAM-DIAL", design(2400, 120, 2775, 315)},
        {"QM_BIM_BAM_DIAL_TITLE_2", "QM-BBD - V3", design(8040, 120, 2295, 315)},
        {"ALARM_SETTINGS_LABEL", "ALARM SETTINGS", design(10440, 120, 3015, 315)},
    };
    for (const auto& t : titles) {
        auto* label = control<QLabel>(w, QString::fromLatin1(t.name));
        QCOMPARE(label->text(), QString::fromLatin1(t.text));
        QCOMPARE(label->geometry(), t.place);
        QCOMPARE(textColour(label), green);
        QCOMPARE(backgroundColour(label), black);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
    }

    QCheckBox* master = e.master();
    QCOMPARE(master->text(), QStringLiteral("Enable Alarms"));
    QCOMPARE(master->geometry(), design(5520, 120, 2415, 255));
    QCOMPARE(master->font().family(), QStringLiteral("Arial Black"));
    QCOMPARE(master->font().pointSizeF(), 11.25);
    QVERIFY(master->font().bold());

    auto* test = control<QPushButton>(w, QStringLiteral("TEST_ALARM_WINDOW_BUTTON"));
    QCOMPARE(test->text(), QStringLiteral("Test Alarm Notification Window"));
    QCOMPARE(test->geometry(), design(2160, 7320, 3015, 495));
    QCOMPARE(e.ok()->text(), QStringLiteral("OK"));
    QCOMPARE(e.ok()->geometry(), design(9120, 7320, 2655, 495));

    // Six horizontal separators across the window and one vertical between the columns.
    QList<QRect> lines;
    // QLabel is a QFrame too, so the shape decides which of the children are lines. Direct
    // children only, as the slots' own controls sit deeper in their groups.
    for (const QFrame* f : w->findChildren<QFrame*>(Qt::FindDirectChildrenOnly)) {
        if (f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine)
            lines.append(f->geometry());
    }
    QCOMPARE(lines.size(), 7);
    // Each line is 30 twips high and centred on y, so the one at 480 covers 465 to 495. They are
    // 1320 apart, the height of one slot row.
    for (int y : {480, 1800, 3120, 4440, 5760, 7080})
        QVERIFY2(lines.contains(design(120, y - 15, 13320, 30)), qPrintable(QString::number(y)));
    QVERIFY(lines.contains(design(6825, 480, 30, 6600)));
}

void AlarmSettingsWindowTest::slotLayout_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // Slots 1 to 5 go down the left column and 6 to 10 down the right. Rows are 1320 twips apart
    // from 600, so slot 8, third on the right, is at 600 + 2 x 1320 = 3240.
    QTest::newRow("1, top left") << 1 << 120 << 600;
    QTest::newRow("5, bottom left") << 5 << 120 << 5880;
    QTest::newRow("6, top right") << 6 << 6960 << 600;
    QTest::newRow("8, right") << 8 << 6960 << 3240;
    QTest::newRow("10, bottom right") << 10 << 6960 << 5880;
}

void AlarmSettingsWindowTest::slotLayout()
{
    QFETCH(int, slot);
    QFETCH(int, x);
    QFETCH(int, y);
    Editor e;
    e.open();
    const SlotControls c = e.slot(slot);
    // The controls sit in their slot's group; their places are the window's.
    const auto place = [&e](const QWidget* control) {
        // geometry() would be relative to the group, so the corner is mapped to the window; only
        // the size is taken as it is.
        return QRect(control->mapTo(e.window.data(), QPoint(0, 0)), control->size());
    };
    QCOMPARE(place(c.display), design(x + 3360, y, 1575, 255));
    QCOMPARE(place(c.autoClose), design(x + 5400, y, 1095, 255));
    QCOMPARE(place(c.tick), design(x + 120, y + 240, 255, 375));
    QCOMPARE(place(c.name), design(x + 600, y + 240, 1575, 285));
    QCOMPARE(place(c.time), design(x + 2280, y + 240, 975, 285));
    QCOMPARE(place(c.message), design(x + 3360, y + 240, 3135, 285));
    QCOMPARE(place(c.badge), design(x, y + 600, 495, 495));
    QCOMPARE(place(c.run), design(x + 600, y + 600, 1575, 255));
    QCOMPARE(place(c.runHidden), design(x + 2280, y + 600, 1215, 255));
    QCOMPARE(place(c.sound), design(x + 3600, y + 600, 1095, 255));
    QCOMPARE(place(c.command), design(x + 600, y + 840, 5895, 285));

    const struct
    {
        const char* text;
        QRect place;
    } labels[] = {{"Enable", design(x, y, 495, 255)},
                  {"Name", design(x + 600, y, 855, 255)},
                  {"Time", design(x + 2280, y, 495, 255)}};
    // The captions are searched by text and place together, because the same three texts come back
    // in the other slots.
    for (const auto& l : labels) {
        bool found = false;
        for (const QLabel* label : e.window->findChildren<QLabel*>())
            found = found || (label->text() == QString::fromLatin1(l.text) && place(label) == l.place);
        QVERIFY2(found, l.text);
    }

    QCOMPARE(c.display->text(), QStringLiteral("Display Message"));
    QCOMPARE(c.autoClose->text(), QStringLiteral("Auto Close"));
    QCOMPARE(c.tick->text(), QString());
    QCOMPARE(c.run->text(), QStringLiteral("Run Command"));
    QCOMPARE(c.runHidden->text(), QStringLiteral("Run Hidden"));
    QCOMPARE(c.sound->text(), QStringLiteral("Sound"));
    QCOMPARE(c.badge->text(), QString::number(slot));
    QCOMPARE(c.badge->alignment(), Qt::AlignCenter);
    QCOMPARE(textColour(c.badge), yellow);
    QCOMPARE(backgroundColour(c.badge), black);
    QCOMPARE(c.badge->font().family(), QStringLiteral("Arial Black"));
    QCOMPARE(c.badge->font().pointSizeF(), 14.25);
    QVERIFY(c.badge->font().bold());
    QCOMPARE(c.time->alignment(), Qt::AlignCenter);
    // Eight characters hold 23:59:59 in the C locale; the limit changes with the region.
    QCOMPARE(c.time->maxLength(), 8);
    for (const QLineEdit* box : {c.name, c.time, c.message, c.command}) {
        QCOMPARE(box->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(box->font().pointSizeF(), 8.25);
        QVERIFY(box->font().bold());
    }
}

void AlarmSettingsWindowTest::freshStoreShowsCreationState()
{
    Editor e;
    e.open();
    QVERIFY(!e.master()->isChecked());
    QVERIFY(e.master()->isEnabled());
    for (int n = 1; n <= 10; ++n) {
        const SlotControls c = e.slot(n);
        checkLook(c, untouched(false));
        checkTicks(c, false, false, false, false, false);
        QCOMPARE(c.name->text(), QStringLiteral("Alarm Name"));
        QCOMPARE(c.time->text(), QStringLiteral("00:00:00"));
        QCOMPARE(c.message->text(), QStringLiteral("Display Message"));
        QCOMPARE(c.command->text(), QStringLiteral("Run Command"));
    }
    QVERIFY(e.ok()->isEnabled());
    // Opening alone must not write defaults; a master that is off gives loading nothing to save.
    QVERIFY(e.fakes.store.writes.isEmpty());
}

void AlarmSettingsWindowTest::okHoldsTheFocus()
{
    Editor e;
    e.open();
    e.window->show();
    // Qt reports a focus widget only for an active window.
    QVERIFY(QTest::qWaitForWindowActive(e.window));
    QCOMPARE(QApplication::focusWidget(), e.ok());
    // Enter presses the focused button: OK commits and closes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(e.window.isNull());
    // The default time in the store shows that Enter went through OK: closing alone writes only
    // the placement.
    QCOMPARE(e.stored(QStringLiteral("ALARM_1_TIME_TEXTBOX")), QStringLiteral("00:00:00"));
}

void AlarmSettingsWindowTest::loadingReadsInOrder()
{
    Editor e;
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
    e.open();
    // Width and Height are read with the placement but are not among the keys OK writes.
    QStringList expected = {QStringLiteral("ALARM-SETTINGS-Left"), QStringLiteral("ALARM-SETTINGS-Top"),
                            QStringLiteral("ALARM-SETTINGS-Width"), QStringLiteral("ALARM-SETTINGS-Height"),
                            QStringLiteral("ENABLE_ALARMS_TICKBOX")};
    // Loading goes family by family across the ten slots, also for the families that OK writes
    // slot by slot. Each slot's display, run and other ticks are thus set after its slot tick.
    for (const char* family :
         {"ALARM_%1_TICKBOX", "ALARM_%1_NAME_TEXTBOX", "ALARM_%1_TIME_TEXTBOX",
          "ALARM_%1_DISPLAY_MESSAGE_TICKBOX", "ALARM_%1_MESSAGE_TEXTBOX", "ALARM_%1_RUN_COMMAND_TICKBOX",
          "ALARM_%1_RUN_COMMAND_TEXTBOX", "ALARM_%1_MESSAGE_AUTO_CLOSE_TICKBOX", "RUN_HIDDEN_%1_TICKBOX",
          "ALARM_%1_SOUND_TICKBOX"}) {
        for (int n = 1; n <= 10; ++n)
            expected.append(key(family, n));
    }
    QCOMPARE(e.fakes.store.reads, expected);
    // A stored master 1 runs the master rule while loading, which saves it and hands it to the clock.
    QCOMPARE(e.fakes.store.writes, (QList<QPair<QString, QString>>{
                                       {QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1")}}));
    QVERIFY(e.table.alarmsEnabled);
}

void AlarmSettingsWindowTest::stateAfterLoading_data()
{
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("autoClose");
    QTest::addColumn<int>("runHidden");
    QTest::addColumn<SlotLook>("look");
    // tick enabled, group, message box, command box, Run Hidden enabled, Auto Close enabled
    QTest::newRow("M0 S0") << 0 << 0 << 0 << 0 << 0 << 0
                           << SlotLook{false, false, false, false, false, false};
    QTest::newRow("M1 S0") << 1 << 0 << 0 << 0 << 0 << 0 << SlotLook{true, false, false, false, true, false};
    QTest::newRow("M1 S1 D0 R0") << 1 << 1 << 0 << 0 << 0 << 0
                                 << SlotLook{true, true, false, false, true, true};
    QTest::newRow("M1 S1 D1 R0") << 1 << 1 << 1 << 0 << 1 << 0
                                 << SlotLook{true, true, true, false, true, true};
    QTest::newRow("M1 S1 D0 R1") << 1 << 1 << 0 << 1 << 0 << 1
                                 << SlotLook{true, true, false, true, true, true};
    QTest::newRow("M1 S1 D1 R1") << 1 << 1 << 1 << 1 << 1 << 1
                                 << SlotLook{true, true, true, true, true, true};
    // A slot stored on keeps its boxes usable under a master that is off; only its own tick is
    // greyed.
    QTest::newRow("M0 S1 D0 R0") << 0 << 1 << 0 << 0 << 0 << 0
                                 << SlotLook{false, true, false, false, true, true};
    QTest::newRow("M0 S1 D1 R1") << 0 << 1 << 1 << 1 << 1 << 1
                                 << SlotLook{false, true, true, true, true, true};
    // Ticks stored without their slot (a hand-edited store): loading only sets values, so each runs its
    // own rule and nothing else.
    QTest::newRow("M0 S0 D1 R1") << 0 << 0 << 1 << 1 << 1 << 1
                                 << SlotLook{false, false, true, true, true, false};
    // Run Hidden shows as ticked but stays greyed: its own value frees nothing.
    QTest::newRow("M0 S0 Run Hidden 1")
        << 0 << 0 << 0 << 0 << 0 << 1 << SlotLook{false, false, false, false, false, false};
    // Auto Close needs the slot: ticked from the store, it stays greyed, while Run Hidden is free
    // through the master.
    QTest::newRow("M1 S0 Auto Close 1")
        << 1 << 0 << 0 << 0 << 1 << 0 << SlotLook{true, false, false, false, true, false};
}

void AlarmSettingsWindowTest::stateAfterLoading()
{
    QFETCH(int, m);
    QFETCH(int, s);
    QFETCH(int, d);
    QFETCH(int, r);
    QFETCH(int, autoClose);
    QFETCH(int, runHidden);
    QFETCH(SlotLook, look);

    Editor e;
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QString::number(m));
    // Only slot 3 gets values, and its texts differ from the defaults, so a tick that landed in
    // one of the slots looked at below would show up there.
    storeSlot(e, 3, s, d, r, autoClose, runHidden);
    e.put(QStringLiteral("ALARM_3_NAME_TEXTBOX"), QStringLiteral("Tea"));
    e.put(QStringLiteral("ALARM_3_TIME_TEXTBOX"), QStringLiteral("16:00:00"));
    e.put(QStringLiteral("ALARM_3_MESSAGE_TEXTBOX"), QStringLiteral("Kettle on"));
    e.put(QStringLiteral("ALARM_3_RUN_COMMAND_TEXTBOX"), QStringLiteral("kettle --boil"));
    e.open();

    QCOMPARE(e.master()->isChecked(), m == 1);
    QVERIFY(e.master()->isEnabled());
    const SlotControls c = e.slot(3);
    checkLook(c, look);
    checkTicks(c, s == 1, d == 1, r == 1, autoClose == 1, runHidden == 1);
    QCOMPARE(c.name->text(), QStringLiteral("Tea"));
    QCOMPARE(c.time->text(), QStringLiteral("16:00:00"));
    QCOMPARE(c.message->text(), QStringLiteral("Kettle on"));
    QCOMPARE(c.command->text(), QStringLiteral("kettle --boil"));
    for (int n : {1, 2, 4, 10}) {
        checkLook(e.slot(n), untouched(m == 1));
        checkTicks(e.slot(n), false, false, false, false, false);
    }
    // Loading arms nothing.
    for (const AlarmSlot& slot : e.table.slots)
        QVERIFY(!slot.armed);
}

void AlarmSettingsWindowTest::masterOnEnablesSlotsAndReachesClockAtOnce()
{
    Editor e;
    e.open();
    e.master()->click();
    // No OK has been pressed: the master is stored and handed to the table by its click.
    QCOMPARE(e.stored(QStringLiteral("ENABLE_ALARMS_TICKBOX")), QStringLiteral("1"));
    QVERIFY(e.table.alarmsEnabled);
    for (int n = 1; n <= 10; ++n) {
        checkLook(e.slot(n), untouched(true));
        // The slots are still off, so turning the master on frees their ticks but arms none.
        QVERIFY(!e.table.slot(n).armed);
    }
}

void AlarmSettingsWindowTest::masterOffUnticksEverySlotAndDisarms()
{
    Editor e;
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
    for (int n : {2, 7})
        storeSlot(e, n, 1, 1, 1, 1, 1);
    e.put(QStringLiteral("ALARM_7_NAME_TEXTBOX"), QStringLiteral("Seven"));
    // Slots 2 and 7 are armed first; without that the disarmed checks below would hold from the
    // start.
    e.table.load(e.fakes.store);
    e.table.applyArmingRule();
    QVERIFY(e.table.slot(2).armed && e.table.slot(7).armed);
    e.open();

    e.master()->click();
    QCOMPARE(e.stored(QStringLiteral("ENABLE_ALARMS_TICKBOX")), QStringLiteral("0"));
    QVERIFY(!e.table.alarmsEnabled);
    for (int n = 1; n <= 10; ++n) {
        checkLook(e.slot(n), untouched(false));
        // The master unticks the slots, and each slot going off takes its display, run, Auto Close
        // and Run Hidden ticks with it.
        checkTicks(e.slot(n), false, false, false, false, false);
        QVERIFY(!e.table.slot(n).armed);
    }
    QCOMPARE(e.slot(7).name->text(), QStringLiteral("Seven"));
    // The slot ticks reach the store only by OK.
    QCOMPARE(e.stored(QStringLiteral("ALARM_7_TICKBOX")), QStringLiteral("1"));
    // The master clears armed at once, while enabled keeps the tick the table loaded until OK
    // commits a new one.
    QVERIFY(e.table.slot(7).enabled);
}

void AlarmSettingsWindowTest::slotOffCascadesThroughDisplayAndRun()
{
    Editor e;
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
    storeSlot(e, 4, 1, 1, 1, 1, 1);
    e.open();
    const SlotControls c = e.slot(4);
    c.message->setText(QStringLiteral("typed"));
    // One click on the slot tick has to clear the four ticks that depend on it; the texts stay,
    // including one typed since loading.
    c.tick->click();
    // Run Hidden is greyed by the slot rule, which ran last, though the master switch is on.
    checkLook(c, {true, false, false, false, false, false});
    checkTicks(c, false, false, false, false, false);
    QCOMPARE(c.message->text(), QStringLiteral("typed"));
    QCOMPARE(c.command->text(), QStringLiteral("Run Command"));
    QCOMPARE(e.fakes.store.writes.size(), 1); // the master while loading, nothing since
}

void AlarmSettingsWindowTest::slotOnEnablesRunHiddenAndAutoClose()
{
    Editor e;
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
    e.open();
    const SlotControls c = e.slot(9);
    // The slot's rule frees Run Hidden and Auto Close, although neither run nor display is ticked
    // yet.
    c.tick->click();
    checkLook(c, {true, true, false, false, true, true});
    checkTicks(c, true, false, false, false, false);
    c.display->click();
    checkLook(c, {true, true, true, false, true, true});
    c.run->click();
    checkLook(c, {true, true, true, true, true, true});
}

void AlarmSettingsWindowTest::runHiddenFollowsTheLastRule()
{
    Editor e;
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
    storeSlot(e, 1, 1, 0, 1, 0, 1);
    e.open();
    const SlotControls c = e.slot(1);
    QVERIFY(c.runHidden->isEnabled() && c.runHidden->isChecked());

    // The run rule greys and clears it though the master switch and the slot are on.
    c.run->click();
    QVERIFY(!c.runHidden->isEnabled());
    // The run rule has to clear the tick as well as grey it, or OK would still store Run Hidden
    // for a command that is off.
    QVERIFY(!c.runHidden->isChecked());
    QVERIFY(!isUsable(c.command));
    c.run->click();
    QVERIFY(c.runHidden->isEnabled());

    // Unticking the slot greys it under a ticked master; ticking the master off and on again frees it.
    c.tick->click();
    QVERIFY(!c.runHidden->isEnabled());
    e.master()->click();
    // The first click also unticks the slots. This second one frees Run Hidden but brings no slot
    // tick back, so the box ends enabled under a slot that is off.
    e.master()->click();
    QVERIFY(c.runHidden->isEnabled());
    QVERIFY(!c.tick->isChecked());
}

void AlarmSettingsWindowTest::timeBoxTakesAnyTextUpToEight()
{
    Editor e;
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
    storeSlot(e, 5, 1, 0, 0, 0, 0);
    e.open();
    QLineEdit* time = e.slot(5).time;
    time->clear();
    // Eleven characters are typed and the first eight stay. Letters pass too, because the box
    // limits the length and not the form; the hint tells the user whether the text can fire.
    QTest::keyClicks(time, QStringLiteral("7:30 xyz 99"));
    QCOMPARE(time->text(), QStringLiteral("7:30 xyz"));
    QVERIFY(isUsable(time));
}

void AlarmSettingsWindowTest::timeBoxTakesEveryTextOfTheRegion_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<int>("limit");
    QTest::newRow("C") << "C" << 8;
    // The limit has to hold the region's longest clock text: 11:59:59 PM has 11 characters.
    QTest::newRow("en_US") << "en_US" << 11;
    QTest::newRow("ja_JP") << "ja_JP" << 9;
    QTest::newRow("ar_EG") << "ar_EG" << 10;
}

void AlarmSettingsWindowTest::timeBoxTakesEveryTextOfTheRegion()
{
    QFETCH(QString, region);
    QFETCH(int, limit);
    Editor e;
    // After the Editor's constructor, which sets the C locale, and before open(), where the box
    // gets its limit and hint.
    QLocale::setDefault(QLocale(region));
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
    storeSlot(e, 7, 1, 0, 0, 0, 0);
    e.open();
    QLineEdit* time = e.slot(7).time;
    QCOMPARE(time->maxLength(), limit);
    // Typed as the clock shows it, the latest text of the day is taken whole and fires.
    const QString latest = timeText(QTime(23, 59, 59), QLocale());
    time->clear();
    // insert() cuts what exceeds maxLength, so a limit that is too short shows up in the
    // comparison that follows.
    time->insert(latest);
    QCOMPARE(time->text(), latest);
    QVERIFY(time->toolTip().startsWith(QStringLiteral("fires at ")));
    // ... and shows whole in the box.
    const QFontMetricsF metrics(time->font());
    // A text that fits by character count may still be too wide in pixels, so its width is
    // measured in the box's own font with 6 pixels to spare.
    QVERIFY(metrics.horizontalAdvance(latest) < time->width() - 6);
    // The font may be smaller than designed to make room for a long text, but not larger.
    QVERIFY(time->font().pointSizeF() <= 8.25);
    QLocale::setDefault(QLocale::c());
}

void AlarmSettingsWindowTest::firingHint_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    const QLocale c = QLocale::c();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The clock reads 12:00:00.
    QTest::newRow("hours ahead") << c << QStringLiteral("15:12:30")
                                 << QStringLiteral("fires at 15:12:30, in 3 h 12 min");
    // An hour or more is given in hours and minutes, less in minutes alone, and under a minute in
    // seconds. Left-over seconds are dropped, as in the row above, where 3 h 12 min 30 s loses its
    // 30 s.
    QTest::newRow("minutes ahead") << c << QStringLiteral("12:07:00")
                                   << QStringLiteral("fires at 12:07:00, in 7 min");
    QTest::newRow("seconds ahead") << c << QStringLiteral("12:00:45")
                                   << QStringLiteral("fires at 12:00:45, in 45 s");
    // 12 h to midnight and 7 h 30 min after it.
    QTest::newRow("earlier today: tomorrow")
        << c << QStringLiteral("07:30:00") << QStringLiteral("fires at 07:30:00, in 19 h 30 min");
    // A time equal to the current second counts as past, so the wait is a whole day and not 0 s.
    QTest::newRow("this very second: tomorrow")
        << c << QStringLiteral("12:00:00") << QStringLiteral("fires at 12:00:00, in 24 h 0 min");
    QTest::newRow("midnight") << c << QStringLiteral("00:00:00")
                              << QStringLiteral("fires at 00:00:00, in 12 h 0 min");
    const QString never = QStringLiteral("never fires: the clock shows times like 07:30:00");
    QTest::newRow("no seconds") << c << QStringLiteral("07:30") << never;
    QTest::newRow("no leading zero") << c << QStringLiteral("7:30:00") << never;
    // Eight characters like a full time, so it is the content and not the length that rules it
    // out.
    QTest::newRow("trailing space") << c << QStringLiteral("07:30:0 ") << never;
    QTest::newRow("hour 24") << c << QStringLiteral("24:00:00") << never;
    QTest::newRow("empty") << c << QString() << never;
    // Regional data decide the space before AM/PM; take the clock's own.
    const QString afternoon = timeText(QTime(15, 12, 30), us);
    // Checks the locale data the rows rest on: no leading zero and a PM marker at the end. What
    // stands between them is left open.
    QVERIFY(afternoon.startsWith(QStringLiteral("3:12:30")) && afternoon.endsWith(QStringLiteral("PM")));
    QTest::newRow("12-hour clock") << us << afternoon
                                   << (QStringLiteral("fires at ") + afternoon +
                                       QStringLiteral(", in 3 h 12 min"));
    // Typed as the clock shows it, whatever space the region puts before the marker, in either case.
    QTest::newRow("12-hour text typed with a space") << us << QStringLiteral("3:12:30 PM")
                                                     << QStringLiteral("fires at 3:12:30 PM, in 3 h 12 min");
    QTest::newRow("12-hour text with a lower-case marker")
        << us << QStringLiteral("3:12:30 pm") << QStringLiteral("fires at 3:12:30 pm, in 3 h 12 min");
    QTest::newRow("12-hour text with a no-break space")
        << us << QStringLiteral("3:12:30\u00A0PM") << QStringLiteral("fires at 3:12:30\u00A0PM, in 3 h 12 min");
    // 3:12:30 AM is another time and not a misspelling: 12 h to midnight plus 3 h 12 min.
    QTest::newRow("12-hour text with the other marker")
        << us << QStringLiteral("3:12:30 AM") << QStringLiteral("fires at 3:12:30 AM, in 15 h 12 min");
    // The example as the user types it: an ordinary space, never one that only looks like it.
    const QString usExample = QStringLiteral("never fires: the clock shows times like 7:30:00 AM");
    QTest::newRow("24-hour text on a 12-hour clock") << us << QStringLiteral("15:12:30") << usExample;
    // Without AM or PM the text could mean either half of the day, so it matches neither.
    QTest::newRow("12-hour text without its day period") << us << QStringLiteral("3:12:30") << usExample;
    // Regions with digits of their own: the clock's text has them, so text with ASCII digits never fires.
    for (const QLocale& own : {QLocale(QStringLiteral("ar_EG")), QLocale(QStringLiteral("fa_IR"))}) {
        const QString theirs = timeText(QTime(15, 12, 30), own);
        // 15:12:30 contains a 3, so its absence shows that the region's text uses other digits;
        // otherwise the two rows below could hold the same text.
        QVERIFY(!theirs.contains(QLatin1Char('3')));
        const QString name = own.name();
        QTest::newRow(qPrintable(name + QStringLiteral(" digits")))
            << own << theirs << (QStringLiteral("fires at ") + theirs + QStringLiteral(", in 3 h 12 min"));
        QTest::newRow(qPrintable(name + QStringLiteral(" with ASCII digits")))
            << own << timeText(QTime(15, 12, 30), c)
            << (QStringLiteral("never fires: the clock shows times like ") +
                typedTimeText(timeText(QTime(7, 30, 0), own)));
    }
}

void AlarmSettingsWindowTest::firingHint()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    // The 400 ms matter: 12:07:00 is 6 min 59.6 s away, yet the hint has to say 7 min, so the
    // second already begun must not cost a minute.
    const QDateTime noon(QDate(2026, 12, 15), QTime(12, 0, 0, 400));
    // The test has the same name as the function and hides it inside the class, hence the qmbbd::
    // in front. The empty braces leave the switches at their defaults, which count as on, since
    // the rows expect times that fire.
    QCOMPARE(qmbbd::firingHint(text, {}, noon, locale), hint);
}

void AlarmSettingsWindowTest::firingHintSaysWhichSwitchIsOff_data()
{
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<bool>("master");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::newRow("alarm off") << false << true << QStringLiteral("15:00:00")
                               << QStringLiteral("does not fire: this alarm is off");
    QTest::newRow("master off") << true << false << QStringLiteral("15:00:00")
                                << QStringLiteral("does not fire: Enable Alarms is off");
    QTest::newRow("both off") << false << false << QStringLiteral("15:00:00")
                              << QStringLiteral("does not fire: this alarm and Enable Alarms are off");
    // Being off is said first, and the example is added only because 3 PM would not fire even with
    // the switches on.
    QTest::newRow("off and never shown")
        << false << true << QStringLiteral("3 PM")
        << QStringLiteral("does not fire: this alarm is off; the clock shows times like 07:30:00");
}

void AlarmSettingsWindowTest::firingHintSaysWhichSwitchIsOff()
{
    QFETCH(bool, alarm);
    QFETCH(bool, master);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    const QDateTime noon(QDate(2026, 12, 15), QTime(12, 0, 0));
    // alarm comes first in the braces and master second; swapped, the first two rows would each
    // get the other's text.
    QCOMPARE(qmbbd::firingHint(text, {alarm, master}, noon, QLocale::c()), hint);
}

void AlarmSettingsWindowTest::firingHintAcrossDaylightSaving_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    const QTimeZone berlin("Europe/Berlin");
    // Clocks go forward from 02:00 to 03:00 on 29 March 2026 and back from 03:00 to 02:00 on 25 October.
    const QDateTime beforeSpring(QDate(2026, 3, 29), QTime(1, 0, 0), berlin);
    const QDateTime beforeAutumn(QDate(2026, 10, 25), QTime(0, 30, 0), berlin);
    // The clock face moves three hours from 01:00 to 04:00, but one of them is skipped, so only
    // two pass.
    QTest::newRow("spring: an hour shorter")
        << beforeSpring << QStringLiteral("04:00:00") << QStringLiteral("fires at 04:00:00, in 2 h 0 min");
    // 02:30 does not exist on this day. The next one is on 30 March: 25 h 30 min on the clock
    // face, less the skipped hour.
    QTest::newRow("spring: a time the day skips fires the next day")
        << beforeSpring << QStringLiteral("02:30:00") << QStringLiteral("fires at 02:30:00, in 24 h 30 min");
    QTest::newRow("autumn: an hour longer")
        << beforeAutumn << QStringLiteral("03:30:00") << QStringLiteral("fires at 03:30:00, in 4 h 0 min");
    // 02:15 comes twice in this night; the first is 1 h 45 min after 00:30, the second an hour
    // later.
    QTest::newRow("autumn: the first of a time shown twice")
        << beforeAutumn << QStringLiteral("02:15:00") << QStringLiteral("fires at 02:15:00, in 1 h 45 min");
    QTest::newRow("autumn: the second showing")
        << QDateTime(QDate(2026, 10, 25), QTime(2, 30, 0), berlin).addSecs(-3600)
        << QStringLiteral("02:15:00") << QStringLiteral("fires at 02:15:00, in 45 min");
}

void AlarmSettingsWindowTest::firingHintAcrossDaylightSaving()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    // A machine without data for the zone would give invalid times; this fails clearly instead of
    // in the hint.
    QVERIFY(now.isValid());
    QCOMPARE(qmbbd::firingHint(text, {}, now, QLocale::c()), hint);
}

// Slot 2 ticked with its time at the default 00:00:00, the master switch on, the clock at 06:00:00.
void openWithSlot2OnAtSix(Editor& e)
{
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
    storeSlot(e, 2, 1, 0, 0, 0, 0);
    // The clock is set before open(), because the hint for each time box is already worked out
    // there.
    e.fakes.time.set(QTime(6, 0, 0));
    e.open();
}

void AlarmSettingsWindowTest::firingHintFollowsTyping()
{
    Editor e;
    openWithSlot2OnAtSix(e);
    QLineEdit* time = e.slot(2).time;
    QCOMPARE(time->toolTip(), QStringLiteral("fires at 00:00:00, in 18 h 0 min"));
    time->selectAll();
    // A half-typed time is judged as it stands, so the hint says never until the last character
    // completes it.
    QTest::keyClicks(time, QStringLiteral("06:3"));
    QCOMPARE(time->toolTip(), QStringLiteral("never fires: the clock shows times like 07:30:00"));
    QTest::keyClicks(time, QStringLiteral("0:00"));
    QCOMPARE(time->toolTip(), QStringLiteral("fires at 06:30:00, in 30 min"));
    // Nothing but the hint changes.
    QVERIFY(isUsable(time));
    QCOMPARE(time->text(), QStringLiteral("06:30:00"));
    // The one write is the master's while loading; typing must add none.
    QCOMPARE(e.fakes.store.writes.size(), 1);

    // The switches as the editor shows them.
    e.slot(2).tick->setChecked(false);
    // setChecked() emits toggled but not clicked, so the hint has to follow the tick's state
    // however it changes.
    QCOMPARE(time->toolTip(), QStringLiteral("does not fire: this alarm is off"));
    e.master()->setChecked(false);
    QCOMPARE(time->toolTip(), QStringLiteral("does not fire: this alarm and Enable Alarms are off"));
}

// A screen reader reads the hint as the box's description when the box gets the keyboard: the wait is
// counted from then, not from when the window opened.
void AlarmSettingsWindowTest::firingHintIsReadFreshWithTheTimeBox()
{
    Editor e;
    openWithSlot2OnAtSix(e);
    e.window->show();
    QVERIFY(QTest::qWaitForWindowActive(e.window));
    QLineEdit* time = e.slot(2).time;
    QCOMPARE(time->accessibleDescription(), QStringLiteral("fires at 00:00:00, in 18 h 0 min"));
    // Moving the clock changes no control, so it takes the focus change below to bring the hint up
    // to date: 18 h becomes 17 h.
    e.fakes.time.set(QTime(7, 0, 0));
    time->setFocus(Qt::TabFocusReason);
    QCOMPARE(time->accessibleDescription(), QStringLiteral("fires at 00:00:00, in 17 h 0 min"));
    QCOMPARE(time->toolTip(), time->accessibleDescription());
}

void AlarmSettingsWindowTest::firingHintSaysUntilWhenSnoozed()
{
    Editor e;
    // Set before the window opens, since the hint takes in the table's snooze at that time; 06:10
    // is ten minutes after the clock's 06:00.
    e.table.slot(2).snoozedUntil = QDateTime(e.fakes.time.current.date(), QTime(6, 10, 0));
    openWithSlot2OnAtSix(e);
    QLineEdit* time = e.slot(2).time;
    // The snooze is put in front of the regular time and does not replace it.
    QCOMPARE(time->toolTip(), QStringLiteral("snoozed until 06:10:00; fires at 00:00:00, in 18 h 0 min"));
    QCOMPARE(e.slot(3).time->toolTip(), QStringLiteral("does not fire: this alarm is off"));
    // Over: the window has opened again; the hint is read afresh with the box.
    e.table.slot(2).dropSnooze();
    e.window->show();
    QVERIFY(QTest::qWaitForWindowActive(e.window));
    time->setFocus(Qt::TabFocusReason);
    QCOMPARE(time->toolTip(), QStringLiteral("fires at 00:00:00, in 18 h 0 min"));
}

void AlarmSettingsWindowTest::snoozeDroppedByTheEditor_data()
{
    QTest::addColumn<bool>("master");
    QTest::addColumn<bool>("slot");
    QTest::addColumn<bool>("commit");
    QTest::addColumn<bool>("kept");
    // false for master or slot means the test clicks that switch off. Switching the master off
    // ends the snooze without OK; a slot's change counts only when committed.
    QTest::newRow("Enable Alarms unticked, at once") << false << true << false << false;
    QTest::newRow("slot unticked, OK") << true << false << true << false;
    QTest::newRow("slot unticked, closed without OK") << true << false << false << true;
    QTest::newRow("OK with the slot on") << true << true << true << true;
}

void AlarmSettingsWindowTest::snoozeDroppedByTheEditor()
{
    QFETCH(bool, master);
    QFETCH(bool, slot);
    QFETCH(bool, commit);
    QFETCH(bool, kept);
    Editor e;
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
    storeSlot(e, 2, 1, 1, 0, 0, 0);
    e.fakes.time.set(QTime(6, 0, 0));
    e.open();
    // The table is filled and armed here so that slot 2 is on in it when the snooze is set by hand
    // below.
    e.table.load(e.fakes.store);
    e.table.applyArmingRule();
    AlarmSlot& alarm = e.table.slot(2);
    alarm.snoozedUntil = QDateTime(e.fakes.time.current.date(), QTime(6, 10, 0));
    alarm.snoozedFrom = QStringLiteral("06:00:00");
    if (!master)
        e.master()->click();
    if (!slot)
        e.slot(2).tick->click();
    // Both ways close the window; only OK commits the slot.
    if (commit)
        e.ok()->click();
    else
        e.window->close();
    QCOMPARE(alarm.isSnoozed(), kept);
}

void AlarmSettingsWindowTest::commandHintsFollowTyping()
{
    Editor e;
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
    storeSlot(e, 4, 1, 0, 1, 0, 0);
    e.put(QStringLiteral("ALARM_4_RUN_COMMAND_TEXTBOX"), QStringLiteral("xmessage 'Time to go'"));
    e.open();
    // Every command box, greyed or not, says what its line would start (the fake finds all in /fake/bin).
    const QString designed = QStringLiteral("program: /fake/bin/Run\nargument 1: Command");
    // The default text Run Command is a command line like any other: its first word becomes the
    // program and the second an argument.
    for (int n = 1; n <= AlarmTable::slotCount; ++n) {
        if (n != 4)
            QCOMPARE(e.slot(n).command->toolTip(), designed);
    }
    QLineEdit* command = e.slot(4).command;
    // Words are split at spaces and the quotes are kept as ordinary characters, so 'Time to go'
    // becomes three arguments.
    QCOMPARE(
        command->toolTip(),
        QStringLiteral("program: /fake/bin/xmessage\nargument 1: 'Time\nargument 2: to\nargument 3: go'"));
    command->selectAll();
    QTest::keyClicks(command, QStringLiteral("touch x"));
    QCOMPARE(command->toolTip(), QStringLiteral("program: /fake/bin/touch\nargument 1: x"));
    QCOMPARE(command->accessibleDescription(), command->toolTip());
    QCOMPARE(e.fakes.store.writes.size(), 1);
    // Looking a program up for the hint must not start it.
    QVERIFY(e.fakes.launcher.starts.isEmpty());
}

void AlarmSettingsWindowTest::closeBoxKeepsOnlyMasterAndPlacement_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("top");
    // A negative Top puts the window partly above the screen; closing has to give back the same
    // -300.
    QTest::newRow("close box") << false << "-300";
    // Escape needs the window active, where the offscreen platform keeps the window on the screen.
    QTest::newRow("Escape in a text box") << true << "300";
}

void AlarmSettingsWindowTest::closeBoxKeepsOnlyMasterAndPlacement()
{
    QFETCH(bool, escape);
    QFETCH(QString, top);
    Editor e;
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
    e.put(QStringLiteral("ALARM-SETTINGS-Left"), QStringLiteral("2400"));
    e.put(QStringLiteral("ALARM-SETTINGS-Top"), top);
    storeSlot(e, 1, 1, 1, 1, 1, 1);
    // Slot 1 is armed first, so that the master's click below has something to disarm.
    e.table.load(e.fakes.store);
    e.table.applyArmingRule();
    e.open();
    e.window->show();
    const SlotControls c = e.slot(1);
    c.name->setText(QStringLiteral("edited"));
    c.time->setText(QStringLiteral("01:02:03"));
    e.slot(8).tick->click();
    // The master's click stores 0 at once and unticks both slots in the window. Clearing the log
    // next leaves only the writes of the close.
    e.master()->click();
    e.fakes.store.writes.clear();

    QPointer<AlarmSettingsWindow> window = e.window;
    if (escape) {
        QVERIFY(QTest::qWaitForWindowActive(window));
        c.name->setFocus();
        QTest::keyClick(c.name, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    } else {
        QVERIFY(window->close());
    }
    QCOMPARE(e.fakes.store.writes,
             (QList<QPair<QString, QString>>{{QStringLiteral("ALARM-SETTINGS-Left"), QStringLiteral("2400")},
                                             {QStringLiteral("ALARM-SETTINGS-Top"), top}}));
    QCOMPARE(e.stored(QStringLiteral("ENABLE_ALARMS_TICKBOX")), QStringLiteral("0"));
    // The slot's tick went off in the window only, so the store keeps its 1.
    QCOMPARE(e.stored(QStringLiteral("ALARM_1_TICKBOX")), QStringLiteral("1"));
    QVERIFY(!e.fakes.store.values.contains(QStringLiteral("ALARM_1_NAME_TEXTBOX")));
    QVERIFY(!e.table.alarmsEnabled);
    QVERIFY(!e.table.slot(1).armed);
    QVERIFY(e.table.slot(1).enabled);
    // The edited name did not reach the table; this is the default it loaded.
    QCOMPARE(e.table.slot(1).name, QStringLiteral("Alarm Name"));
    QTRY_VERIFY(window.isNull());
}

// From the tick that unlocks a slot through its controls row by row, slot after slot, back to OK.
void AlarmSettingsWindowTest::focusFollowsEachSlotFromItsTick()
{
    Editor e;
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
    // Tab skips disabled controls, so each slot has everything switched on that its boxes need;
    // otherwise they would be missing from the order.
    for (int n = 1; n <= AlarmTable::slotCount; ++n)
        storeSlot(e, n, 1, 1, 1, 0, 0);
    e.open();
    e.window->show();
    QVERIFY(QTest::qWaitForWindowActive(e.window));
    QStringList expected{QStringLiteral("OK_BUTTON"), QStringLiteral("ENABLE_ALARMS_TICKBOX")};
    for (int n = 1; n <= AlarmTable::slotCount; ++n) {
        // Eleven stops a slot. Auto Close comes after the message box although it sits above it.
        for (const char* name :
             {"ALARM_%1_TICKBOX", "ALARM_%1_NAME_TEXTBOX", "ALARM_%1_TIME_TEXTBOX",
              "ALARM_%1_DISPLAY_MESSAGE_TICKBOX", "ALARM_%1_MESSAGE_TEXTBOX",
              "ALARM_%1_MESSAGE_AUTO_CLOSE_TICKBOX", "ALARM_NUMBER_%1_TEXTBOX",
              "ALARM_%1_RUN_COMMAND_TICKBOX", "RUN_HIDDEN_%1_TICKBOX", "ALARM_%1_SOUND_TICKBOX",
              "ALARM_%1_RUN_COMMAND_TEXTBOX"})
            expected.append(QString::fromLatin1(name).arg(n));
    }
    // With OK at both ends the list has 2 + 110 + 2 = 114 entries, and shows that the chain
    // closes.
    expected << QStringLiteral("TEST_ALARM_WINDOW_BUTTON") << QStringLiteral("OK_BUTTON");
    QStringList order{QApplication::focusWidget()->objectName()};
    // Bounded by the expected length, so a focus that gets stuck fails the comparison instead of
    // looping for ever.
    while (order.size() < expected.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(order, expected);
}

void AlarmSettingsWindowTest::testButtonOpensTestWindowOverEditor()
{
    Editor e;
    e.open();
    e.window->show();
    const auto storeBefore = e.fakes.store.values;
    control<QPushButton>(e.window, QStringLiteral("TEST_ALARM_WINDOW_BUTTON"))->click();
    QWidget* test = nullptr;
    // The Editor holds no pointer to the test window, so it is found among the application's
    // top-level widgets by its name.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("QM_BBD_ALARM_TEST_NOTIFICATION_WINDOW"))
            test = w;
    }
    QVERIFY(test);
    QVERIFY(test->isVisible());
    // Its parent is the editor, which keeps it above the editor; being application modal, it also
    // blocks the editor until it closes.
    QCOMPARE(test->parentWidget(), e.window.data());
    QCOMPARE(test->windowModality(), Qt::ApplicationModal);
    QCOMPARE(e.fakes.store.values, storeBefore);
    QVERIFY(e.window->isVisible());
    QPointer<QWidget> testWindow = test;
    test->close();
    QTRY_VERIFY(testWindow.isNull());
    for (auto it = e.fakes.store.values.cbegin(); it != e.fakes.store.values.cend(); ++it) {
        // Closing may write keys with this prefix; the value under any other key must be what it
        // was, so trying the window leaves the alarms alone.
        if (!it.key().startsWith(QStringLiteral("ALARM-TEST-NOTIFICATION-MESSAGE-")))
            QCOMPARE(it.value(), storeBefore.value(it.key()));
    }
    QVERIFY(e.window->isVisible());
}


void AlarmSettingsWindowTest::soundTickLoadsTheStoredChoice_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("no stored choice rings") << QString() << true;
    QTest::newRow("1") << QStringLiteral("1") << true;
    QTest::newRow("0") << QStringLiteral("0") << false;
    // A garbled value reads as the default, like every tick's.
    QTest::newRow("not a number") << QStringLiteral("x") << true;
}

void AlarmSettingsWindowTest::soundTickLoadsTheStoredChoice()
{
    QFETCH(QString, stored);
    QFETCH(bool, ticked);
    Editor e;
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
    storeSlot(e, 4, 1, 0, 0, 0, 0);
    // Only a non-null row is stored; the null row has to test a key that is absent, not one that
    // is empty.
    if (!stored.isNull())
        e.put(QStringLiteral("ALARM_4_SOUND_TICKBOX"), stored);
    e.open();
    QCOMPARE(e.slot(4).sound->isChecked(), ticked);
    QVERIFY(e.slot(4).sound->isEnabled());
    // The other slots have no stored choice: they ring, greyed while their slot is off.
    QVERIFY(e.slot(5).sound->isChecked());
    QVERIFY(!e.slot(5).sound->isEnabled());
}

void AlarmSettingsWindowTest::soundTickKeepsItsChoiceThroughTheSlotRule()
{
    Editor e;
    e.put(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
    // Auto Close starts ticked and sound is stored unticked below, so the slot's click shows both
    // effects: one is cleared, the other is left.
    storeSlot(e, 2, 1, 1, 0, 1, 0);
    e.put(QStringLiteral("ALARM_2_SOUND_TICKBOX"), QStringLiteral("0"));
    e.open();
    const SlotControls c = e.slot(2);
    c.tick->click();
    QVERIFY(!c.sound->isEnabled());
    QVERIFY(!c.autoClose->isChecked());
    QVERIFY(!c.sound->isChecked());
    // On again, sound is freed but not set; the next click ticks it, for the same round with the
    // other value.
    c.tick->click();
    QVERIFY(c.sound->isEnabled());
    c.sound->click();
    c.tick->click();
    // Unlike Auto Close, a slot switched off and on again keeps its sound.
    QVERIFY(c.sound->isChecked());
    c.tick->click();
    QVERIFY(c.sound->isChecked());
    // The master switch greys it with its slot.
    e.master()->click();
    QVERIFY(!c.sound->isEnabled());
}

// The class is declared in this .cpp, so the moc output is included here for its slots to be found
// and run.
QTEST_MAIN(AlarmSettingsWindowTest)
#include "test_alarm_settings_window.moc"
