/*
 * Checks the window manager from makeQtWindowManager against real widgets. One test switches the
 * stay-on-top flag and looks for side effects, the other follows the focus. Both wait for exposure
 * first, because showing a window completes through the event loop.
 */
#include "platform/WindowManager.h"

#include <QWidget>
#include <QtTest>

using namespace qmbbd;

// The plain Qt backend: only the program's own windows, kept up by Qt's stay-on-top hint.
class TestQtWindowManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void topmostSwitchesTheHintOfOwnWindowsOnly()
    {
        const auto windows = makeQtWindowManager();
        QWidget clock(nullptr, Qt::Tool);
        // A tool window lacks WA_QuitOnClose by default, so setting it shows whether it survives
        // the flag change.
        clock.setAttribute(Qt::WA_QuitOnClose, true);
        clock.move(40, 30);
        clock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&clock));
        const QPoint place = clock.pos();

        // Changing window flags hides a widget and may recreate its native window, so visibility
        // and position are checked and winId() is read anew for each call.
        windows->setTopmost(clock.winId(), true);
        QVERIFY(clock.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(clock.isVisible());
        QCOMPARE(clock.pos(), place);
        QVERIFY(clock.testAttribute(Qt::WA_QuitOnClose));

        windows->setTopmost(clock.winId(), false);
        QVERIFY(!clock.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(clock.isVisible());

        // Another program's window is out of reach: nothing happens, nothing breaks.
        windows->setTopmost(WId(0x7fff0001), false);
        QCOMPARE(windows->frameExtents(&clock), QMargins());
    }

    void foregroundIsTheFocusedOwnWindow()
    {
        const auto windows = makeQtWindowManager();
        QCOMPARE(windows->foregroundWindow(), WId(0));
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        // Activation is only a request to the window system, so the answer is polled.
        QTRY_COMPARE(windows->foregroundWindow(), window.winId());
    }
};

QTEST_MAIN(TestQtWindowManager)
#include "test_qtwindowmanager.moc"
