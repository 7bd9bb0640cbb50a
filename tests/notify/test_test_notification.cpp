/*
 * Drives the manual test notification window through a fixture whose store and launcher are fakes,
 * so settings read, settings written and commands started can be compared as plain lists. Each
 * test opens its own window, works the controls with clicks and keys, then looks at widget state
 * and at those lists. Countdown time is not waited for: the tests call countdownPeriod for each
 * period. Together they fix that commands start by hand and that closing stores the window's place
 * but none of the settings changed in it.
 */
#include "NotifyTestSupport.h"

#include "notify/TestNotification.h"
#include "platform/kit/Colour.h"

#include <QWindow>

using namespace qmbbd;
using namespace qmbbd::test;

// Qt Test runs the private slots as tests in the order declared; a slot ending in _data first
// supplies the rows, and its namesake then runs once for each row.
class TestNotificationTest : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void opensAsDesigned();
    void commandAreaRule();
    void runNow_data();
    void runNow();
    void commandHintFollowsTyping();
    void countdownCloses();
    void closeStoresOnlyPlace_data();
    void closeStoresOnlyPlace();
};

void TestNotificationTest::opensAsDesigned()
{
    NotifyFixture f;
    // Declared after the fixture, so it is destroyed first and, as the window's parent, deletes
    // the window with it.
    QWidget owner;
    owner.show();
    auto* window =
        qobject_cast<NotificationWindow*>(openTestNotificationWindow(f.fakes.services(), f.table, &owner));
    f.window = window;
    QVERIFY(window);
    QVERIFY(f.window->isVisible());
    // A widget with a parent would normally be embedded in it, so isWindow is checked too: the
    // parent gives ownership, yet the notification stays a window of its own.
    QCOMPARE(f.window->parentWidget(), &owner);
    QVERIFY(f.window->isWindow());
    QCOMPARE(f.window->windowModality(), Qt::ApplicationModal);

    QCOMPARE(f.window->objectName(), QStringLiteral("QM_BBD_ALARM_TEST_NOTIFICATION_WINDOW"));
    QCOMPARE(f.window->windowTitle(),
             QStringLiteral(
                 "QM-BBD - V3 - !!! ALARM TEST NOTIFICATION - MANUAL COMMAND ONLY - SETTINGS NOT SAVED !!!"));
    QCOMPARE(f.box("ALARM_NAME_TEXTBOX")->text(), QStringLiteral("!!! TEST ALARM NOTIFICATION !!!"));
    QCOMPARE(f.box("ALARM_NOTIFICATION_MESSAGE_TEXTBOX")->text(),
             QStringLiteral("MANUAL COMMAND ONLY - SETTINGS NOT SAVED"));
    QCOMPARE(f.box("ALARM_NOTIFICATION_MESSAGE_TEXTBOX")->font().pointSizeF(), 9.75);
    QCOMPARE(f.box("ALARM_NUMBER_LEFT_TEXTBOX")->text(), QStringLiteral("T"));
    QCOMPARE(f.box("ALARM_NUMBER_RIGHT_TEXTBOX")->text(), QStringLiteral("T"));
    QCOMPARE(f.countdownBox()->text(), QStringLiteral("OFF"));
    QCOMPARE(f.startStop()->text(), QStringLiteral("START"));
    QVERIFY(!f.startStop()->isEnabled());
    QVERIFY(!f.countdownTimer()->isActive());
    QVERIFY(!f.button("RUN_NOW_BUTTON")->isEnabled());
    QVERIFY(f.tick("ALARM_RUN_COMMAND_TICKBOX")->isEnabled());
    QVERIFY(!f.tick("ALARM_RUN_COMMAND_TICKBOX")->isChecked());
    QVERIFY(!f.tick("RUN_HIDDEN_TICKBOX")->isEnabled());
    QVERIFY(f.box("ALARM_RUN_COMMAND_TEXTBOX")->isReadOnly());
    QCOMPARE(f.box("ALARM_RUN_COMMAND_TEXTBOX")->text(), QStringLiteral("Run Command"));
    QVERIFY(f.timer("FLASH_ON_TIMER")->isActive());
    QCOMPARE(f.timer("FLASH_ON_TIMER")->interval(), 500);

    // Only its own placement is read; the size is a slot window's by default.
    QCOMPARE(f.fakes.store.reads, (QStringList{QStringLiteral("ALARM-TEST-NOTIFICATION-MESSAGE-Left"),
                                               QStringLiteral("ALARM-TEST-NOTIFICATION-MESSAGE-Top"),
                                               QStringLiteral("ALARM-TEST-NOTIFICATION-MESSAGE-Width"),
                                               QStringLiteral("ALARM-TEST-NOTIFICATION-MESSAGE-Height")}));
    QCOMPARE(window->size(), QSize(577, 203)); // a slot window's designed client area
}

void TestNotificationTest::commandAreaRule()
{
    NotifyFixture f;
    f.open(NotificationWindow::testWindow);
    QCheckBox* runCommand = f.tick("ALARM_RUN_COMMAND_TICKBOX");
    QCheckBox* runHidden = f.tick("RUN_HIDDEN_TICKBOX");
    QLineEdit* command = f.box("ALARM_RUN_COMMAND_TEXTBOX");
    QPushButton* runNow = f.button("RUN_NOW_BUTTON");

    // Ticking the box unlocks the whole command area at once: the text becomes editable, and the
    // hidden tick box and the run button become usable.
    QTest::mouseClick(runCommand, Qt::LeftButton);
    QVERIFY(runCommand->isChecked());
    QVERIFY(!command->isReadOnly());
    QVERIFY(command->isEnabled());
    QVERIFY(runHidden->isEnabled());
    QVERIFY(runNow->isEnabled());
    QCOMPARE(backgroundColour(command), lightGrey);

    // The box still holds its opening text "Run Command"; without clearing it, the typed keys
    // would be added to that text.
    command->clear();
    QTest::keyClicks(command, QStringLiteral("xterm -e top"));
    runHidden->click();
    QVERIFY(runHidden->isChecked());

    // Unticking locks the area again but is not a full reset: the typed command stays, while the
    // hidden tick is both cleared and disabled.
    QTest::mouseClick(runCommand, Qt::LeftButton);
    QVERIFY(command->isReadOnly());
    QCOMPARE(command->text(), QStringLiteral("xterm -e top"));
    QVERIFY(!runHidden->isEnabled());
    QVERIFY(!runHidden->isChecked());
    QVERIFY(!runNow->isEnabled());
    QCOMPARE(backgroundColour(command), lightGrey);
    // Keys sent to a read-only box must leave the text as it was.
    QTest::keyClicks(command, QStringLiteral("x"));
    QCOMPARE(command->text(), QStringLiteral("xterm -e top"));
}

void TestNotificationTest::runNow_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::newRow("normal window") << false;
    QTest::newRow("hidden") << true;
}

void TestNotificationTest::runNow()
{
    QFETCH(bool, hidden);
    NotifyFixture f;
    f.open(NotificationWindow::testWindow);
    // The run button is still disabled here, so this click must start nothing.
    QTest::mouseClick(f.button("RUN_NOW_BUTTON"), Qt::LeftButton);
    QVERIFY(f.fakes.launcher.starts.isEmpty());

    // This tick has to come before the clicks below, since it is what enables the run button.
    f.tick("ALARM_RUN_COMMAND_TICKBOX")->click();
    f.box("ALARM_RUN_COMMAND_TEXTBOX")->setText(QStringLiteral("sh -c 'echo hi'"));
    f.tick("RUN_HIDDEN_TICKBOX")->setChecked(hidden);
    QTest::mouseClick(f.button("RUN_NOW_BUTTON"), Qt::LeftButton);
    // A second click starts the same command again, so two equal entries are expected, and the
    // window stays open after both.
    QTest::mouseClick(f.button("RUN_NOW_BUTTON"), Qt::LeftButton);
    const FakeLauncher::Start expected{QStringLiteral("sh -c 'echo hi'"), hidden};
    QCOMPARE(f.fakes.launcher.starts, (QList<FakeLauncher::Start>{expected, expected}));
    QVERIFY(!f.closed());
}

void TestNotificationTest::commandHintFollowsTyping()
{
    NotifyFixture f;
    QWidget owner;
    f.window =
        qobject_cast<NotificationWindow*>(openTestNotificationWindow(f.fakes.services(), f.table, &owner));
    // The opening text splits at its space into program "Run" and argument "Command", so the hint
    // is already there before anything is typed and while the box is read-only.
    QLineEdit* command = f.box("ALARM_RUN_COMMAND_TEXTBOX");
    // What the launcher's own check finds (the fake finds every program in /fake/bin).
    QCOMPARE(command->toolTip(), QStringLiteral("program: /fake/bin/Run\nargument 1: Command"));

    f.tick("ALARM_RUN_COMMAND_TICKBOX")->click();
    command->clear();
    QTest::keyClicks(command, QStringLiteral("notify-send hi"));
    QCOMPARE(command->toolTip(), QStringLiteral("program: /fake/bin/notify-send\nargument 1: hi"));
    // Setting the failure changes no text by itself; the extra "!" makes the hint be worked out
    // again, now with the failure after the program name and "hi!" as the argument.
    f.fakes.launcher.failure = QStringLiteral("not found on PATH");
    QTest::keyClicks(command, QStringLiteral("!"));
    QCOMPARE(command->toolTip(), QStringLiteral("program: notify-send: not found on PATH\nargument 1: hi!"));
    // Nothing but the tooltip: no start, no store.
    QVERIFY(f.fakes.launcher.starts.isEmpty());
    QVERIFY(f.fakes.store.writes.isEmpty());
}

void TestNotificationTest::countdownCloses()
{
    NotifyFixture f;
    f.open(NotificationWindow::testWindow);
    f.autoClose()->click();
    QCOMPARE(f.countdownBox()->text(), QStringLiteral("ON"));
    // Ticking auto close only arms the countdown: the timer stays off, and a period that arrives
    // anyway leaves "ON" in place until START is clicked.
    QVERIFY(!f.countdownTimer()->isActive());
    f.countdownPeriod();
    QCOMPARE(f.countdownBox()->text(), QStringLiteral("ON"));

    QTest::mouseClick(f.startStop(), Qt::LeftButton);
    QCOMPARE(f.startStop()->text(), QStringLiteral("STOP"));
    QCOMPARE(f.countdownBox()->text(), QStringLiteral("10"));
    // Ten periods take the text from 10 to 01, which is nine steps down, so the number does not
    // drop on every period. The eleventh shows "NOW" and closes the window.
    for (int i = 0; i < 10; ++i)
        f.countdownPeriod();
    QCOMPARE(f.countdownBox()->text(), QStringLiteral("01"));
    QVERIFY(!f.closed());
    f.countdownPeriod();
    QCOMPARE(f.countdownBox()->text(), QStringLiteral("NOW"));
    QVERIFY(f.closed());
    QCOMPARE(f.fakes.store.writtenKeys(),
             (QStringList{QStringLiteral("ALARM-TEST-NOTIFICATION-MESSAGE-Left"),
                          QStringLiteral("ALARM-TEST-NOTIFICATION-MESSAGE-Top")}));
}

void TestNotificationTest::closeStoresOnlyPlace_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("OK") << false;
    QTest::newRow("close box") << true;
}

void TestNotificationTest::closeStoresOnlyPlace()
{
    QFETCH(bool, closeBox);
    NotifyFixture f;
    // Must be in the store before the window opens, because the placement is read on opening.
    f.fakes.store.values.insert(QStringLiteral("ALARM-TEST-NOTIFICATION-MESSAGE-Left"),
                                QStringLiteral("1500"));
    f.open(NotificationWindow::testWindow);
    // Auto close, the command tick and the command text are all changed so that the exact list of
    // writes below would show it if any of them were stored.
    f.autoClose()->click();
    f.tick("ALARM_RUN_COMMAND_TICKBOX")->click();
    f.box("ALARM_RUN_COMMAND_TEXTBOX")->setText(QStringLiteral("true"));
    // The stored 1500 twips are 100 pixels at 15 twips each; 10 pixels to the right makes 110,
    // which is written back as 1650.
    f.window->move(f.window->pos() + QPoint(10, 0));
    // Closing the native window handle takes the route of the title bar's close box, without
    // touching the OK button; both routes must write the same two values.
    if (closeBox)
        f.window->windowHandle()->close();
    else
        QTest::mouseClick(f.button("OK_BUTTON"), Qt::LeftButton);
    QVERIFY(f.closed());
    // Moved: whole pixels back to twips, so 1000 twips (67 px) comes back as 1005.
    const QList<QPair<QString, QString>> expected{
        {QStringLiteral("ALARM-TEST-NOTIFICATION-MESSAGE-Left"), QStringLiteral("1650")},
        {QStringLiteral("ALARM-TEST-NOTIFICATION-MESSAGE-Top"), QStringLiteral("1005")}};
    QCOMPARE(f.fakes.store.writes, expected);
    // The window is deleted some time after it closes, so this keeps the event loop running until
    // the fixture's pointer is null.
    QTRY_VERIFY(f.window.isNull());
}

QTEST_MAIN(TestNotificationTest)
#include "test_test_notification.moc"
