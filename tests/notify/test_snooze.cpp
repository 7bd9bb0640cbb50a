// Putting an alarm off: the window's snooze, the choice it keeps, and the window coming back.
#include "NotifyTestSupport.h"

#include "notify/NotificationCenter.h"
#include "platform/kit/Twips.h"
#include "support/StderrCapture.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QWindow>

using namespace qmbbd;
using namespace qmbbd::test;

namespace {

// The title of a window for a slot named Tea, without the ending that a snoozed window adds.
const QString caption = QStringLiteral("QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - Tea");

// Returns null when the window has no such box, which the test for the test window relies on.
QComboBox* minutesBox(const QWidget* window)
{
    return window->findChild<QComboBox*>(QStringLiteral("ALARM_SNOOZE_MINUTES_COMBOBOX"));
}

QPushButton* snoozeButton(const QWidget* window)
{
    return window->findChild<QPushButton*>(QStringLiteral("SNOOZE_BUTTON"));
}

// Looks the entry up by its stored minutes, not by its text. For minutes that are not on offer
// findData gives -1, nothing is selected and the comparison fails. A failed comparison leaves this
// helper only; the calling test goes on, already marked as failed.
void choose(const QWidget* window, int minutes)
{
    QComboBox* box = minutesBox(window);
    box->setCurrentIndex(box->findData(minutes));
    QCOMPARE(box->currentData().toInt(), minutes);
}

// The clock and the centre over fake services; slot 3 is "Tea" at 7:30:00 AM, armed, with its window
// and a command.
struct Clock
{
    // Members are built from top to bottom and destroyed in reverse. The centre takes the
    // services, the table and the parent window, so it has to stay last.
    FakeServices fakes;
    AlarmTable table;
    QWidget clockWindow;
    NotificationCenter center{fakes.services(), table, &clockWindow};

    Clock()
    {
        AlarmSlot& tea = table.slot(3);
        tea.name = QStringLiteral("Tea");
        tea.time = QStringLiteral("7:30:00 AM");
        tea.enabled = tea.displayMessage = tea.runCommand = true;
        tea.command = QStringLiteral("kettle on");
        // The flags are written straight into the table, so applyArmingRule must follow to bring
        // the armed state in line with them.
        table.alarmsEnabled = true;
        table.applyArmingRule();
        fakes.time.set(QTime(7, 30, 0));
        clockWindow.show();
    }
    ~Clock()
    {
        // Runs before the members go, so open windows are deleted while the centre, table and
        // fakes they use still exist. Slots count from 1, and deleting the null of a slot without
        // a window does nothing.
        for (int n = 1; n <= AlarmTable::slotCount; ++n)
            delete center.window(n);
    }

    // Whole seconds since the epoch, the unit that reopenSnoozed is given.
    qint64 now() const { return fakes.time.current.toSecsSinceEpoch(); }

    // Slot 3 fires on time and the user snoozes it for `minutes`, some seconds later.
    void fireAndSnooze(int minutes, int secondsLater = 20)
    {
        // No clock is running here, so the time text that the title later shows as "snoozed from
        // 7:30:00 AM" is set by hand before the window opens.
        table.slot(3).firedText = QStringLiteral("7:30:00 AM");
        center.showSlot(3);
        // The delay counts from the press of the button and not from the alarm: 5 minutes chosen
        // at 7:30:20 end at 7:35:20.
        fakes.time.advance(secondsLater);
        snoozeOpenWindow(minutes);
    }

    void snoozeOpenWindow(int minutes)
    {
        // A QPointer turns null when the window is deleted. The centre must let go of the window
        // as soon as the button is clicked, while the deletion itself needs the event loop.
        QPointer<NotificationWindow> window = center.window(3);
        QVERIFY(window);
        choose(window, minutes);
        snoozeButton(window)->click();
        QVERIFY(!center.window(3));
        QTRY_VERIFY(window.isNull());
    }
};

} // namespace

// The tests up to altSSnoozes look at one window in a NotifyFixture. The later ones drive the
// centre through Clock: they move the fake time forward and call reopenSnoozed themselves, so a
// delay of an hour takes no real time.
class SnoozeTest : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void sitsInTheFreeSpace();
    void readOutForScreenReaders();
    void testWindowHasNone();
    void choiceFromTheStore_data();
    void choiceFromTheStore();
    void closesAsOkAndKeepsTheChoice();
    void altSSnoozes();
    void reopensAfterTheDelay_data();
    void reopensAfterTheDelay();
    void snoozedAgainKeepsTheFirstTime();
    void missedAlarmSnoozesFromItsDueTime();
    void dropped_data();
    void dropped();
    void eachSnoozeReopensAtItsOwnSecond_data();
    void eachSnoozeReopensAtItsOwnSecond();
};

// Checks the added controls against the geometry of their neighbours instead of fixed numbers, so
// they may move within the gap but not out of it.
void SnoozeTest::sitsInTheFreeSpace()
{
    NotifyFixture f;
    f.open(1);
    QPushButton* snooze = snoozeButton(f.window);
    QComboBox* minutes = minutesBox(f.window);
    QVERIFY(snooze && minutes);
    QCOMPARE(snooze->text(), QStringLiteral("&Snooze"));
    // Right of Run Hidden, above the command box, left of where the command box ends.
    const QRect free(f.tick("RUN_HIDDEN_TICKBOX")->geometry().right() + 1,
                     f.box("ALARM_NOTIFICATION_MESSAGE_TEXTBOX")->geometry().bottom() + 1,
                     0, 0);
    // QRect::right and bottom name the last pixel inside, hence the + 1 above for the first free
    // one. The free rectangle serves only for its left and top; the other two limits come from the
    // command box.
    const QRect command = f.box("ALARM_RUN_COMMAND_TEXTBOX")->geometry();
    auto* unit = f.window->findChild<QLabel*>(QStringLiteral("SNOOZE_MINUTES_LABEL"));
    QVERIFY(unit);
    QCOMPARE(unit->text(), QStringLiteral("minutes"));
    for (QWidget* added : {static_cast<QWidget*>(snooze), static_cast<QWidget*>(minutes),
                           static_cast<QWidget*>(unit)}) {
        const QRect r = added->geometry();
        QVERIFY2(r.left() >= free.left() && r.top() >= free.top(), qPrintable(added->objectName()));
        QVERIFY2(r.right() <= command.right() && r.bottom() < command.top(), qPrintable(added->objectName()));
        QVERIFY(added->isEnabled() && added->isVisible());
        // Compares with the visible direct children of the window. Controls that merely touch do
        // not intersect, so edge to edge is allowed.
        for (QWidget* other : f.window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != added && other->isVisible())
                QVERIFY2(!r.intersects(other->geometry()), qPrintable(other->objectName()));
        }
    }

    QStringList choices;
    for (int i = 0; i < minutes->count(); ++i)
        choices.append(minutes->itemText(i));
    QCOMPARE(choices, (QStringList{QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"),
                                   QStringLiteral("30"), QStringLiteral("60")}));
    // With nothing in the store the choice is 10 minutes.
    QCOMPARE(minutes->currentText(), QStringLiteral("10"));

    // After the design's keyboard order, which stays as it is.
    QVERIFY(QTest::qWaitForWindowActive(f.window));
    // This box is the last stop of the designed keyboard order, so the next two presses of Tab
    // must reach the button and then the list.
    f.box("ALARM_NUMBER_RIGHT_TEXTBOX")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), snooze);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), minutes);
}

void SnoozeTest::readOutForScreenReaders()
{
    NotifyFixture f;
    f.open(1);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(snoozeButton(f.window));
    // The accessible name drops the "&" of the caption; the same mark gives the button its Alt+S
    // shortcut.
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Snooze"));
    QCOMPARE(button->role(), QAccessible::Button);
    QVERIFY(!button->text(QAccessible::Description).isEmpty());
    QCOMPARE(snoozeButton(f.window)->shortcut(), QKeySequence(QStringLiteral("Alt+S")));

    // "Snooze minutes combo box, Snooze for 10 minutes": named by its label's whole name, its choice read
    // with it (Orca reads the description where Qt offers it no value).
    QComboBox* minutes = minutesBox(f.window);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(minutes);
    QCOMPARE(box->role(), QAccessible::ComboBox);
    const auto labels = box->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    // The visible label says just "minutes", which is too little when heard alone, so its
    // accessible name is longer.
    QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Snooze minutes"));
    QCOMPARE(box->text(QAccessible::Value), QStringLiteral("10"));
    QCOMPARE(box->text(QAccessible::Description), QStringLiteral("Snooze for 10 minutes"));
    // Value and description have to follow a new choice, not stay as they were when the window
    // opened.
    choose(f.window, 30);
    QCOMPARE(box->text(QAccessible::Value), QStringLiteral("30"));
    QCOMPARE(box->text(QAccessible::Description), QStringLiteral("Snooze for 30 minutes"));
    // The choices, as a screen reader lists them from the drop-down.
    QAccessibleInterface* list = box->child(0);
    QVERIFY(list);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Snooze minutes"));
    QStringList read;
    for (int i = 0; i < list->childCount(); ++i)
        read.append(list->child(i)->text(QAccessible::Name));
    // The entries show bare numbers but are read with their unit: "5" is heard as "5 minutes". The
    // first and the last entry stand for the list.
    QVERIFY2(read.contains(QStringLiteral("5 minutes")) && read.contains(QStringLiteral("60 minutes")),
             qPrintable(read.join(QLatin1Char('|'))));
}

// The test window is opened with a special number in place of a slot and belongs to no alarm that
// could be put off, so neither control is created.
void SnoozeTest::testWindowHasNone()
{
    NotifyFixture f;
    f.open(NotificationWindow::testWindow);
    QVERIFY(!snoozeButton(f.window));
    QVERIFY(!minutesBox(f.window));
}

// Outer spaces are tolerated, so " 60 " gives 60. A number that is not on offer and a text that is
// no number both fall back to 10 and are reported; an absent key is the normal first use and falls
// back in silence.
void SnoozeTest::choiceFromTheStore_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("reported");
    QTest::newRow("absent") << QString() << 10 << false;
    QTest::newRow("5") << QStringLiteral("5") << 5 << false;
    QTest::newRow("60 with spaces") << QStringLiteral(" 60 ") << 60 << false;
    QTest::newRow("not on offer") << QStringLiteral("7") << 10 << true;
    QTest::newRow("no number") << QStringLiteral("soon") << 10 << true;
}

void SnoozeTest::choiceFromTheStore()
{
    QFETCH(QString, stored);
    QFETCH(int, minutes);
    QFETCH(bool, reported);
    NotifyFixture f;
    if (!stored.isNull())
        f.fakes.store.values.insert(QStringLiteral("ALARM_6_SNOOZE_MINUTES_COMBOBOX"), stored);
    // The capture has to start before the window opens, because the report is printed while the
    // stored choice is loaded.
    StderrCapture err;
    f.open(6);
    const QString lines = QString::fromUtf8(err.text());
    QCOMPARE(minutesBox(f.window)->currentData().toInt(), minutes);
    QCOMPARE(f.fakes.store.reads.last(), QStringLiteral("ALARM_6_SNOOZE_MINUTES_COMBOBOX"));
    // Exactly one line for a bad value and none otherwise, and the line has to name the key so
    // that the entry can be found.
    QCOMPARE(err.lineCount(), reported ? 1 : 0);
    if (reported)
        QVERIFY2(lines.contains(QStringLiteral("ALARM_6_SNOOZE_MINUTES_COMBOBOX")), qPrintable(lines));
}

// Snoozing must do what OK does and save its choice too. The window is moved and unticked first,
// so the saved place and tick differ from what was loaded.
void SnoozeTest::closesAsOkAndKeepsTheChoice()
{
    NotifyFixture f;
    f.fakes.store.values.insert(QStringLiteral("ALARM_2_MESSAGE_AUTO_CLOSE_TICKBOX"), QStringLiteral("1"));
    NotificationWindow* window = f.open(2);
    QSignalSpy snoozed(window, &NotificationWindow::snoozed);
    QSignalSpy closed(window, &NotificationWindow::closed);
    window->move(window->pos() + QPoint(30, 45));
    // Taken after the move and before the click, as the expected place is worked out from it
    // below.
    const QPoint frame = window->frameGeometry().topLeft();
    f.autoClose()->click();
    choose(window, 15);
    snoozeButton(window)->click();

    QVERIFY(f.closed());
    QCOMPARE(snoozed.size(), 1);
    // The signal carries the slot number and the chosen minutes.
    QCOMPARE(snoozed.first(), (QList<QVariant>{2, 15}));
    QCOMPARE(closed.size(), 1);
    // The snooze choice is written first, followed by the three keys of an ordinary close in their
    // usual order.
    QCOMPARE(f.fakes.store.writtenKeys(), (QStringList{QStringLiteral("ALARM_2_SNOOZE_MINUTES_COMBOBOX"),
                                                       QStringLiteral("ALARM_2-NOTIFICATION-MESSAGE-Left"),
                                                       QStringLiteral("ALARM_2-NOTIFICATION-MESSAGE-Top"),
                                                       QStringLiteral("ALARM_2_MESSAGE_AUTO_CLOSE_TICKBOX")}));
    QCOMPARE(f.fakes.store.values.value(QStringLiteral("ALARM_2_SNOOZE_MINUTES_COMBOBOX")), QStringLiteral("15"));
    QCOMPARE(f.fakes.store.values.value(QStringLiteral("ALARM_2-NOTIFICATION-MESSAGE-Left")),
             QString::number(qRound(pixelsToTwips(frame.x()))));
    QCOMPARE(f.fakes.store.values.value(QStringLiteral("ALARM_2_MESSAGE_AUTO_CLOSE_TICKBOX")), QStringLiteral("0"));

    // The next window of the slot offers the same.
    f.open(2);
    // The fixture's store is kept between the two windows, so the 15 comes from what the first one
    // saved.
    QCOMPARE(minutesBox(f.window)->currentData().toInt(), 15);
}

void SnoozeTest::altSSnoozes()
{
    NotifyFixture f;
    NotificationWindow* window = f.open(4);
    QSignalSpy snoozed(window, &NotificationWindow::snoozed);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_S, Qt::AltModifier);
    // A mnemonic shows the button pressed for a moment, then clicks it.
    QTRY_COMPARE(snoozed.size(), 1);
    // Nothing was chosen, so the preset 10 minutes go out for slot 4.
    QCOMPARE(snoozed.first(), (QList<QVariant>{4, 10}));
    QVERIFY(f.closed());
}

void SnoozeTest::reopensAfterTheDelay_data()
{
    QTest::addColumn<int>("minutes");
    QTest::newRow("5") << 5;
    QTest::newRow("10") << 10;
    QTest::newRow("60") << 60;
}

void SnoozeTest::reopensAfterTheDelay()
{
    QFETCH(int, minutes);
    Clock c;
    c.fireAndSnooze(minutes);
    QVERIFY(c.table.slot(3).isSnoozed());
    // Showing the window does not start the alarm's command, neither on the first opening here nor
    // on the return below.
    QVERIFY(c.fakes.launcher.starts.isEmpty());

    // One second short of the delay, 299 seconds for 5 minutes, nothing may open; the next second
    // must bring the window back.
    c.fakes.time.advance(minutes * 60 - 1);
    c.center.reopenSnoozed(c.now());
    QVERIFY(!c.center.window(3));
    c.fakes.time.advance(1);
    c.center.reopenSnoozed(c.now());
    NotificationWindow* again = c.center.window(3);
    QVERIFY(again);
    QVERIFY(again->isVisible());
    QCOMPARE(again->windowHandle()->title(), caption + QStringLiteral(" - snoozed from 7:30:00 AM"));
    // A window like one on time: not missed, its command there for RUN NOW but not started.
    QVERIFY(!again->isMissed());
    QCOMPARE(again->findChild<QLabel*>(QStringLiteral("ALARM_NOTIFICATION_LABEL"))->text(),
             QStringLiteral("ALARM NOTIFICATION"));
    QVERIFY(again->findChild<QPushButton*>(QStringLiteral("RUN_NOW_BUTTON"))->isEnabled());
    QVERIFY(c.fakes.launcher.starts.isEmpty());
    // Reopening uses the snooze up, so the slot is free to be snoozed again.
    QVERIFY(!c.table.slot(3).isSnoozed());

    // Once only.
    c.fakes.time.advance(minutes * 60);
    c.center.reopenSnoozed(c.now());
    // The windows are children of the clock window. Another full delay later there is still one,
    // so the snooze did not come back a second time.
    QCOMPARE(c.clockWindow.findChildren<NotificationWindow*>().size(), 1);
}

// The first snooze runs from 7:30:20 to 7:35:20, and the second adds 10 minutes to reach 7:45:20.
// The title must go on naming 7:30:00, the time of the alarm, and not that of the first return.
void SnoozeTest::snoozedAgainKeepsTheFirstTime()
{
    Clock c;
    c.fireAndSnooze(5);
    c.fakes.time.advance(5 * 60);
    c.center.reopenSnoozed(c.now());
    c.snoozeOpenWindow(10);
    QCOMPARE(c.table.slot(3).snoozedUntil.time(), QTime(7, 45, 20));
    c.fakes.time.set(QTime(7, 45, 20));
    c.center.reopenSnoozed(c.now());
    QVERIFY(c.center.window(3));
    QCOMPARE(c.center.window(3)->windowHandle()->title(), caption + QStringLiteral(" - snoozed from 7:30:00 AM"));
}

// The window opens as missed at 9:00:00, so 5 minutes lead to 9:05:00. The title names the due
// time of 7:30:00, and the returning window no longer counts as missed.
void SnoozeTest::missedAlarmSnoozesFromItsDueTime()
{
    Clock c;
    c.fakes.time.set(QTime(9, 0, 0));
    c.center.showMissed(3, QStringLiteral("7:30:00 AM"));
    c.snoozeOpenWindow(5);
    c.fakes.time.advance(5 * 60);
    c.center.reopenSnoozed(c.now());
    NotificationWindow* again = c.center.window(3);
    QVERIFY(again);
    QVERIFY(!again->isMissed());
    QCOMPARE(again->windowHandle()->title(), caption + QStringLiteral(" - snoozed from 7:30:00 AM"));
}

void SnoozeTest::dropped_data()
{
    QTest::addColumn<int>("how");
    // The editor's own steps are in tests/alarms; a commit that leaves the slot on keeps the snooze.
    QTest::newRow("alarms switched off") << 0;
    QTest::newRow("slot committed off") << 1;
    QTest::newRow("Display Message committed off") << 2;
    QTest::newRow("fired on time again") << 3;
}

// After any of these changes the slot must have lost its snooze, and no window may open at the
// second the delay would have ended.
void SnoozeTest::dropped()
{
    QFETCH(int, how);
    Clock c;
    c.fireAndSnooze(10);
    AlarmSlot& tea = c.table.slot(3);
    switch (how) {
    case 0:
        c.table.setAlarmsEnabled(false);
        break;
    case 1:
        // Writing the flag alone tells nobody; applyArmingRule is the step after which the snooze
        // has to be gone.
        tea.enabled = false;
        c.table.applyArmingRule();
        break;
    case 2:
        tea.displayMessage = false;
        c.table.applyArmingRule();
        break;
    case 3:
        // A new showing of the slot replaces the pending snooze. Its window is deleted at once, so
        // that a window found at the end could only come from the snooze.
        c.center.showSlot(3);
        delete c.center.window(3);
        break;
    }
    QVERIFY(!tea.isSnoozed());
    c.fakes.time.advance(10 * 60);
    c.center.reopenSnoozed(c.now());
    QVERIFY(!c.center.window(3));
}

void SnoozeTest::eachSnoozeReopensAtItsOwnSecond_data()
{
    QTest::addColumn<int>("teaMinutes");
    QTest::addColumn<int>("breadMinutes");
    QTest::addColumn<bool>("teaSwitchedOff");
    // Seconds after Tea fired; -1: never.
    QTest::addColumn<int>("teaBack");
    QTest::addColumn<int>("breadBack");
    // Both buttons are pressed 20 seconds after firing, so 10 minutes end at second 620 and 5
    // minutes at second 320.
    QTest::newRow("the later set first") << 10 << 5 << false << 620 << 320;
    QTest::newRow("the earlier set first") << 5 << 10 << false << 320 << 620;
    // Dropping the snooze that was due first must not take the later one with it or shift it:
    // Bread still returns at 620.
    QTest::newRow("the earliest switched off") << 5 << 10 << true << -1 << 620;
}

// The centre looks at the slots only once the earliest delay is over: each snooze still comes back on its
// own second, whichever was set first and whatever was dropped before.
void SnoozeTest::eachSnoozeReopensAtItsOwnSecond()
{
    QFETCH(int, teaMinutes);
    QFETCH(int, breadMinutes);
    QFETCH(bool, teaSwitchedOff);
    QFETCH(int, teaBack);
    QFETCH(int, breadBack);
    Clock c;
    AlarmSlot& bread = c.table.slot(5);
    bread.name = QStringLiteral("Bread");
    bread.time = bread.firedText = QStringLiteral("7:30:00 AM");
    bread.enabled = bread.displayMessage = true;
    c.table.applyArmingRule();
    // Taken before fireAndSnooze moves the time on by 20 seconds, since the expected seconds count
    // from the firing.
    const qint64 fired = c.now();
    // Both snoozed 20 s after firing: Tea first.
    c.fireAndSnooze(teaMinutes);
    // No time passes between the two snoozes, so both delays start in the same second.
    c.center.showSlot(5);
    QPointer<NotificationWindow> window = c.center.window(5);
    QVERIFY(window);
    choose(window, breadMinutes);
    snoozeButton(window)->click();
    QTRY_VERIFY(window.isNull());
    if (teaSwitchedOff) {
        c.table.slot(3).enabled = false;
        c.table.applyArmingRule();
    }

    // -1 stays in place for a slot whose window never appears.
    QHash<int, int> back{{3, -1}, {5, -1}};
    // 700 seconds reach past the later return at 620. Steps of one second catch a window that
    // comes even a second early or late.
    while (c.now() < fired + 700) {
        c.fakes.time.advance(1);
        c.center.reopenSnoozed(c.now());
        for (int slot : {3, 5}) {
            if (NotificationWindow* open = c.center.window(slot)) {
                // The window is deleted once its second is noted, otherwise the next rounds would
                // find it open and overwrite the value. A second return would overwrite it too and
                // fail the comparison.
                back[slot] = int(c.now() - fired);
                delete open;
            }
        }
    }
    QCOMPARE(back[3], teaBack);
    QCOMPARE(back[5], breadBack);
}

QTEST_MAIN(SnoozeTest)
#include "test_snooze.moc"
