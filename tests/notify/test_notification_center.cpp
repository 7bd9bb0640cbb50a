/*
 * Checks how a NotificationCenter manages one window per alarm slot. A firing for a slot without a
 * window opens one over the clock; a firing while an on-time window is open only brings that one
 * back, with its contents and countdown untouched; a firing over a missed window puts a new
 * on-time window in its place. A closed window gives up its slot at once, though the object itself
 * may live on until the event loop runs. The cases therefore hold windows that may go in guarded
 * pointers and wait for them with QTRY_VERIFY.
 */
#include "NotifyTestSupport.h"

#include "notify/NotificationCenter.h"

#include <QLabel>

using namespace qmbbd;
using namespace qmbbd::test;

class NotificationCenterTest : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void opensSlotWindowOverClock();
    void secondFiringWhileOpen();
    void twoWindowsAtOnce();
    void reopensAfterClose();
    void onTimeFiringReplacesMissedWindow_data();
    void onTimeFiringReplacesMissedWindow();
    void ignoresSlotOutOfRange();

  private:
    struct Setup
    {
        FakeServices fakes;
        AlarmTable table;
        QWidget clock;
        NotificationCenter center{fakes.services(), table, &clock};
        Setup()
        {
            for (int n = 1; n <= AlarmTable::slotCount; ++n)
                table.slot(n).number = QString::number(n);
            clock.show();
        }
        // Deletes the windows still open before the center and the clock they belong to are
        // destroyed.
        ~Setup()
        {
            for (int n = 1; n <= AlarmTable::slotCount; ++n)
                delete center.window(n);
        }
    };
};

void NotificationCenterTest::opensSlotWindowOverClock()
{
    Setup s;
    s.table.slot(3).name = QStringLiteral("Standup");
    s.center.showSlot(3);
    NotificationWindow* window = s.center.window(3);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    QCOMPARE(window->parentWidget(), &s.clock);
    QCOMPARE(window->windowModality(), Qt::ApplicationModal);
    QCOMPARE(window->objectName(), QStringLiteral("QM_BBD_ALARM_3_NOTIFICATION_WINDOW"));
    QCOMPARE(window->windowTitle(), QStringLiteral("QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - Standup"));
    QVERIFY(!s.center.window(2));
}

void NotificationCenterTest::secondFiringWhileOpen()
{
    Setup s;
    s.fakes.store.values.insert(QStringLiteral("ALARM_3_MESSAGE_AUTO_CLOSE_TICKBOX"), QStringLiteral("1"));
    s.center.showSlot(3);
    QPointer<NotificationWindow> first = s.center.window(3);
    first->countdownTick();
    first->countdownTick();
    const qsizetype reads = s.fakes.store.reads.size();
    // Changed only after the window has loaded: the old name found below shows that the second
    // firing did not load it again.
    s.table.slot(3).name = QStringLiteral("Changed");

    s.center.showSlot(3);
    QCOMPARE(s.center.window(3), first.data());
    QCOMPARE(s.clock.findChildren<NotificationWindow*>().size(), 1);
    QCOMPARE(s.fakes.store.reads.size(), reads);
    QCOMPARE(first->findChild<QLineEdit*>(QStringLiteral("ALARM_NAME_TEXTBOX"))->text(),
             QStringLiteral("Alarm Name"));
    // The countdown goes on where it was.
    QCOMPARE(first->countdownTime(), QTime(0, 0, 9));
}

void NotificationCenterTest::twoWindowsAtOnce()
{
    Setup s;
    s.fakes.store.values.insert(QStringLiteral("ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX"), QStringLiteral("1"));
    s.center.showSlot(1);
    s.center.showSlot(2);
    NotificationWindow* first = s.center.window(1);
    NotificationWindow* second = s.center.window(2);
    QVERIFY(first && second && first != second);
    QVERIFY(first->isVisible() && second->isVisible());
    // The first window deletes itself below, so from there on it may be reached only through the
    // guarded pointer.
    QPointer<NotificationWindow> lower = first;
    QPointer<NotificationWindow> upper = second;

    // The lower one still counts down and closes on its own; the upper one stays.
    for (int i = 0; i < 11; ++i)
        lower->countdownTick();
    QTRY_VERIFY(lower.isNull());
    QVERIFY(!s.center.window(1));
    QCOMPARE(s.center.window(2), upper.data());
    QVERIFY(second->isVisible());
    // Closing saves the position and the Auto Close choice. Only slot 1's keys appear, since the
    // window of slot 2 is still open.
    QCOMPARE(s.fakes.store.writtenKeys(),
             (QStringList{QStringLiteral("ALARM_1-NOTIFICATION-MESSAGE-Left"),
                          QStringLiteral("ALARM_1-NOTIFICATION-MESSAGE-Top"),
                          QStringLiteral("ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX")}));
}

void NotificationCenterTest::reopensAfterClose()
{
    Setup s;
    s.center.showSlot(5);
    QPointer<NotificationWindow> first = s.center.window(5);
    first->close();
    s.table.slot(5).message = QStringLiteral("Again");

    // At once, before the closed window has gone: a fresh window with the new message.
    s.center.showSlot(5);
    NotificationWindow* second = s.center.window(5);
    QVERIFY(second);
    // The closed window has not been deleted yet, so its slot must already be free for a new one.
    QVERIFY(second != first.data());
    QCOMPARE(second->findChild<QLineEdit*>(QStringLiteral("ALARM_NOTIFICATION_MESSAGE_TEXTBOX"))->text(),
             QStringLiteral("Again"));
    QTRY_VERIFY(first.isNull());
    // The old window's late deletion must not clear the slot, which by now belongs to the new
    // window.
    QCOMPARE(s.center.window(5), second);
}

void NotificationCenterTest::onTimeFiringReplacesMissedWindow_data()
{
    QTest::addColumn<QString>("storedAutoClose");
    QTest::addColumn<bool>("countsDown");
    QTest::newRow("auto close stored on") << QStringLiteral("1") << true;
    QTest::newRow("auto close stored off") << QStringLiteral("0") << false;
}

// Yesterday's missed window, left open, when the same slot fires on time today.
void NotificationCenterTest::onTimeFiringReplacesMissedWindow()
{
    QFETCH(QString, storedAutoClose);
    QFETCH(bool, countsDown);
    Setup s;
    s.fakes.store.values.insert(QStringLiteral("ALARM_3_MESSAGE_AUTO_CLOSE_TICKBOX"), storedAutoClose);
    s.table.slot(3).name = QStringLiteral("Standup");
    s.table.slot(3).message = QStringLiteral("Room 4");
    s.center.showMissed(3, QStringLiteral("09:00"));
    NotificationWindow* opened = s.center.window(3);
    QVERIFY(opened);
    QVERIFY(opened->isMissed());
    // Moved away from where it opened, so a new window at the usual place could not pass the
    // position check below.
    opened->move(opened->pos() + QPoint(40, 30));
    const QPoint place = opened->pos();
    QPointer<NotificationWindow> missed = opened;

    s.center.showSlot(3);
    NotificationWindow* window = s.center.window(3);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isMissed());
    QCOMPARE(window->windowTitle(), QStringLiteral("QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - Standup"));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("ALARM_NOTIFICATION_LABEL"))->text(),
             QStringLiteral("ALARM NOTIFICATION"));
    QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("ALARM_NOTIFICATION_MESSAGE_TEXTBOX"))->text(),
             QStringLiteral("Room 4"));
    // The missed window had unticked Auto Close, so the new one must take the stored choice and
    // not the state of the window it replaces.
    QCOMPARE(window->findChild<QCheckBox*>(QStringLiteral("ALARM_MESSAGE_AUTO_CLOSE_TICKBOX"))->isChecked(),
             countsDown);
    QCOMPARE(window->findChild<QTimer*>(QStringLiteral("ALARM_MESSAGE_AUTOCLOSE_TIMER"))->isActive(), countsDown);
    QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("START_STOP_BUTTON"))->text(),
             countsDown ? QStringLiteral("STOP") : QStringLiteral("START"));
    // Where the user left the missed one; the stored choice unchanged by the missed window's unticking.
    QCOMPARE(window->pos(), place);
    QCOMPARE(s.fakes.store.values.value(QStringLiteral("ALARM_3_MESSAGE_AUTO_CLOSE_TICKBOX")), storedAutoClose);
    QTRY_VERIFY(missed.isNull());
    // Counted after the wait above: until the missed window is deleted, the clock may have both as
    // children.
    QCOMPARE(s.clock.findChildren<NotificationWindow*>().size(), 1);

    // A later on-time firing only raises it again, its countdown going on.
    if (countsDown)
        window->countdownTick();
    // In the row with a countdown this is one tick below the starting time, so a restart on the
    // next firing would show up as a difference.
    const QTime left = window->countdownTime();
    s.center.showSlot(3);
    QCOMPARE(s.center.window(3), window);
    QCOMPARE(window->countdownTime(), left);
}

void NotificationCenterTest::ignoresSlotOutOfRange()
{
    Setup s;
    // Slots run from 1 to 10, so 0 and 11 are the nearest numbers outside on either side.
    s.center.showSlot(0);
    s.center.showSlot(11);
    QVERIFY(s.clock.findChildren<NotificationWindow*>().isEmpty());
}

QTEST_MAIN(NotificationCenterTest)
#include "test_notification_center.moc"
