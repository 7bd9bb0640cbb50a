/*
 * Checks when the alarm sound starts and stops as notification windows open, get answered, run out
 * of time or close. Most cases open windows through a NotificationCenter, act on them as a user or
 * a timer would, and read the fake sound's play and silence counts. All ringing windows share one
 * sound: the first to ring starts it and the last to fall silent stops it. A window has to be
 * shown before its controls can be looked up.
 */
#include "NotifyTestSupport.h"

#include "notify/NotificationCenter.h"
#include "notify/TestNotification.h"

using namespace qmbbd;
using namespace qmbbd::test;

namespace {

// The clock with its notification windows over fake services, the sound among them.
struct Bench
{
    FakeServices fakes;
    AlarmTable table;
    QWidget clock;
    NotificationCenter center{fakes.services(), table, &clock};
    Bench()
    {
        for (int n = 1; n <= AlarmTable::slotCount; ++n)
            table.slot(n).number = QString::number(n);
        clock.show();
    }
    // The destructor body runs before the members go, so the windows are deleted while the center,
    // the clock and the fakes still exist. For a slot without a window the pointer is null and
    // delete does nothing.
    ~Bench()
    {
        for (int n = 1; n <= AlarmTable::slotCount; ++n)
            delete center.window(n);
    }
    // Only valid while the slot has a window, since the pointer is used unchecked. The result is
    // null when no child has that name and type.
    template <typename T = QWidget> T* control(int slot, const char* name) const
    {
        return center.window(slot)->findChild<T*>(QString::fromLatin1(name));
    }
};

// One read of the guarded pointer: the window may have deleted itself.
bool closed(const QPointer<NotificationWindow>& window)
{
    const NotificationWindow* current = window.data();
    return !current || !current->isVisible();
}

enum class Answer {
    Ok,
    CloseBox,
    ClickRunNow,
    ClickName,
    ClickWindow,
    KeyInWindow,
    Escape,
    ClickAutoClose,
    SpaceOnStartStop,
    RunNowPressedWithoutMouse
};

} // namespace

Q_DECLARE_METATYPE(Answer)

class AlarmRingTest : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void ringsUntilAnswered_data();
    void ringsUntilAnswered();
    void severalWindowsMakeOneSound();
    void missedWindowIsSilent();
    void firingAgainWhileOpenRingsAgain();
    void soundTickDecides_data();
    void soundTickDecides();
    void stopsAfterFiveMinutes();
    void autoCloseEndsTheRing();
    void testWindowRings();
};

// Every row ends the sound, but only OK and the close box also close the window; Esc leaves it
// open like the rest.
void AlarmRingTest::ringsUntilAnswered_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("OK") << Answer::Ok << true;
    QTest::newRow("close box") << Answer::CloseBox << true;
    QTest::newRow("RUN NOW clicked") << Answer::ClickRunNow << false;
    QTest::newRow("click on the name") << Answer::ClickName << false;
    QTest::newRow("click on the window") << Answer::ClickWindow << false;
    QTest::newRow("a key") << Answer::KeyInWindow << false;
    QTest::newRow("Esc") << Answer::Escape << false;
    QTest::newRow("Auto Close clicked") << Answer::ClickAutoClose << false;
    QTest::newRow("space on START/STOP") << Answer::SpaceOnStartStop << false;
    QTest::newRow("RUN NOW by a screen reader") << Answer::RunNowPressedWithoutMouse << false;
}

void AlarmRingTest::ringsUntilAnswered()
{
    QFETCH(Answer, answer);
    QFETCH(bool, closes);
    Bench b;
    // Auto Close is on so the tick below has a countdown to move, and the command flag is set for
    // the RUN NOW rows, as a disabled button ignores clicks.
    b.fakes.store.values.insert(QStringLiteral("ALARM_3_MESSAGE_AUTO_CLOSE_TICKBOX"), QStringLiteral("1"));
    b.table.slot(3).runCommand = true;
    b.center.showSlot(3);
    QPointer<NotificationWindow> window = b.center.window(3);
    QVERIFY(window->isRinging());
    QVERIFY(b.fakes.sound.sounding());
    // Flashing and counting do not answer it.
    window->flashOn();
    window->flashOff();
    window->countdownTick();
    QVERIFY(b.fakes.sound.sounding());

    switch (answer) {
    case Answer::Ok:
        b.control<QPushButton>(3, "OK_BUTTON")->click();
        break;
    case Answer::CloseBox:
        window->close();
        break;
    case Answer::ClickRunNow:
        QTest::mouseClick(b.control(3, "RUN_NOW_BUTTON"), Qt::LeftButton);
        break;
    case Answer::ClickName:
        QTest::mouseClick(b.control(3, "ALARM_NAME_TEXTBOX"), Qt::LeftButton);
        break;
    case Answer::ClickWindow:
        // A point near the corner, because without one mouseClick aims at the centre of the
        // widget, where a child control may lie.
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(2, 2));
        break;
    case Answer::KeyInWindow:
        QTest::keyClick(b.control(3, "ALARM_NAME_TEXTBOX"), Qt::Key_A);
        break;
    case Answer::Escape:
        QTest::keyClick(window, Qt::Key_Escape);
        break;
    case Answer::ClickAutoClose:
        // Aims at the left end of the check box: its centre may lie past the label, where a click
        // does not toggle it.
        QTest::mouseClick(b.control(3, "ALARM_MESSAGE_AUTO_CLOSE_TICKBOX"), Qt::LeftButton, {}, QPoint(4, 4));
        break;
    case Answer::SpaceOnStartStop:
        QTest::keyClick(b.control(3, "START_STOP_BUTTON"), Qt::Key_Space);
        break;
    case Answer::RunNowPressedWithoutMouse:
        // click() sends no mouse or key event, so the button's own signal has to count as an
        // answer.
        b.control<QPushButton>(3, "RUN_NOW_BUTTON")->click();
        break;
    }
    QVERIFY(!b.fakes.sound.sounding());
    // A mouse click on RUN NOW brings a press, a release and the clicked signal, yet the sound
    // must be stopped once only.
    QCOMPARE(b.fakes.sound.plays, 1);
    QCOMPARE(b.fakes.sound.silences, 1);
    QCOMPARE(closed(window), closes);
}

void AlarmRingTest::severalWindowsMakeOneSound()
{
    Bench b;
    b.center.showSlot(1);
    b.center.showSlot(2);
    b.center.showSlot(9);
    QCOMPARE(b.fakes.sound.plays, 1);
    QVERIFY(b.center.window(1)->isRinging());
    QVERIFY(b.center.window(9)->isRinging());

    b.center.window(2)->close();
    QTest::mouseClick(b.center.window(9), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(b.fakes.sound.sounding());
    // Two of the three windows are answered and slot 1 still rings, so nothing has been silenced
    // yet.
    QCOMPARE(b.fakes.sound.silences, 0);
    // The last answer stops the one sound; the answered window stays open.
    b.center.window(1)->close();
    QVERIFY(!b.fakes.sound.sounding());
    QCOMPARE(b.fakes.sound.silences, 1);
    QVERIFY(b.center.window(9)->isVisible());
}

void AlarmRingTest::missedWindowIsSilent()
{
    Bench b;
    b.center.showMissed(4, QStringLiteral("07:00:00"));
    QVERIFY(b.center.window(4)->isVisible());
    QCOMPARE(b.fakes.sound.plays, 0);
    // Shown again as missed while open: still silent.
    b.center.showMissed(4, QStringLiteral("07:00:00"));
    QCOMPARE(b.fakes.sound.plays, 0);
    b.center.window(4)->close();
    // This window never rang, so closing it must not send a silence to the sound.
    QCOMPARE(b.fakes.sound.silences, 0);
}

void AlarmRingTest::firingAgainWhileOpenRingsAgain()
{
    Bench b;
    b.center.showSlot(5);
    // The key answers the alarm but leaves the window open, so the next showSlot meets an open,
    // silent window and has to start the sound anew.
    QTest::keyClick(b.center.window(5), Qt::Key_Space);
    QVERIFY(!b.fakes.sound.sounding());
    b.center.showSlot(5);
    QVERIFY(b.fakes.sound.sounding());
    QCOMPARE(b.fakes.sound.plays, 2);
    // Ringing twice is still one owner: one answer ends it.
    b.center.showSlot(5);
    QCOMPARE(b.fakes.sound.plays, 2);
    b.center.window(5)->close();
    QVERIFY(!b.fakes.sound.sounding());
}

void AlarmRingTest::soundTickDecides_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("rings");
    QTest::newRow("no stored choice") << QString() << true;
    QTest::newRow("1") << QStringLiteral("1") << true;
    QTest::newRow("0") << QStringLiteral("0") << false;
}

void AlarmRingTest::soundTickDecides()
{
    QFETCH(QString, stored);
    QFETCH(bool, rings);
    Bench b;
    if (!stored.isNull())
        b.fakes.store.values.insert(QStringLiteral("ALARM_6_SOUND_TICKBOX"), stored);
    b.center.showSlot(6);
    QCOMPARE(b.fakes.sound.sounding(), rings);
    QCOMPARE(b.center.window(6)->isRinging(), rings);
    // Another slot's choice is its own.
    b.center.showSlot(7);
    QVERIFY(b.fakes.sound.sounding());
}

void AlarmRingTest::stopsAfterFiveMinutes()
{
    Bench b;
    b.center.showSlot(8);
    b.center.showSlot(2);
    auto* limit = b.center.window(8)->findChild<QTimer*>(QStringLiteral("ALARM_SOUND_TIMER"));
    QVERIFY(limit);
    QVERIFY(limit->isActive());
    QVERIFY(limit->isSingleShot());
    QCOMPARE(limit->interval(), 5 * 60 * 1000);
    // Five minutes pass for slot 8's window: it stops ringing and stays open, slot 2's rings on.
    limit->setInterval(1);
    QTRY_VERIFY(!b.center.window(8)->isRinging());
    QVERIFY(b.center.window(8)->isVisible());
    QVERIFY(b.fakes.sound.sounding());
    auto* other = b.center.window(2)->findChild<QTimer*>(QStringLiteral("ALARM_SOUND_TIMER"));
    // Slot 2 has a timer of its own, still set to five minutes until here; shortening it ends the
    // last ring and with it the sound.
    other->setInterval(1);
    QTRY_VERIFY(!b.fakes.sound.sounding());
    QCOMPARE(b.fakes.sound.plays, 1);
}

void AlarmRingTest::autoCloseEndsTheRing()
{
    Bench b;
    b.fakes.store.values.insert(QStringLiteral("ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX"), QStringLiteral("1"));
    b.center.showSlot(1);
    QPointer<NotificationWindow> window = b.center.window(1);
    // The loop also ends if a tick deletes the window, which turns the guarded pointer null.
    // Eleven ticks are enough to run the countdown out.
    for (int tick = 0; tick < 11 && window; ++tick)
        window->countdownTick();
    QTRY_VERIFY(closed(window));
    QVERIFY(!b.fakes.sound.sounding());
}

void AlarmRingTest::testWindowRings()
{
    FakeServices fakes;
    AlarmTable table;
    QPointer<QWidget> window = openTestNotificationWindow(fakes.services(), table, nullptr);
    QVERIFY(fakes.sound.sounding());
    QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("ALARM_RUN_COMMAND_TICKBOX")),
                      Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(!fakes.sound.sounding());
    window->close();
    // The pointer is null if closing has already deleted the window, and delete then does nothing.
    delete window.data();
    // The click had already silenced the sound; closing and deleting an answered window must not
    // do so again.
    QCOMPARE(fakes.sound.silences, 1);
}

QTEST_MAIN(AlarmRingTest)
#include "test_alarm_ring.moc"
