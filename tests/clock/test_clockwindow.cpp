/*
 * Drives a real ClockWindow on fake services and checks what can be seen from outside: widget
 * state, timers, signals, and the calls the fakes record. The usual path is to fill the fake
 * store, call load(), set the fake time, and then either call showTime() by hand or let the event
 * loop run the timers. Calling by hand makes a tick exact, while tests that wait for a timer poll
 * with the QTRY macros. Stored values must be in place before load(), and recorded z-order calls
 * are cleared or counted before a test looks for new ones.
 */
#include "clock/ClockWindow.h"

#include "clock/AlarmScheduler.h"
#include "platform/time/TimeText.h"
#include "support/Fakes.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

using namespace qmbbd;
using namespace qmbbd::test;

namespace {

using Topmost = FakeWindowManager::TopmostCall;

// A clock on fake services; `store` is filled before load().
struct Clock
{
    // Declared before the window, which is built from these services: members are constructed in
    // this order and destroyed in reverse, so the fakes outlive the window that uses them.
    FakeServices fakes;
    ClockWindow window{fakes.services()};

    // Finds a timer by its object name, so renaming one in the window means renaming it in these
    // tests too.
    QTimer* timer(const char* name) { return window.findChild<QTimer*>(QLatin1String(name)); }
    void loadAndShow()
    {
        // Loading comes before showing, so the window first appears with its stored position,
        // colours and z-order already applied.
        window.load();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Slot 2 armed at `time`, running "touch fired"; then load().
    void loadWithAlarm(const QString& time)
    {
        // An alarm needs both the switch for all alarms and its own slot's tickbox; the command
        // has a tickbox of its own besides its text. load() comes last because that is when the
        // store is read.
        auto& values = fakes.store.values;
        values.insert(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
        values.insert(QStringLiteral("ALARM_2_TICKBOX"), QStringLiteral("1"));
        values.insert(QStringLiteral("ALARM_2_TIME_TEXTBOX"), time);
        values.insert(QStringLiteral("ALARM_2_RUN_COMMAND_TICKBOX"), QStringLiteral("1"));
        values.insert(QStringLiteral("ALARM_2_RUN_COMMAND_TEXTBOX"), QStringLiteral("touch fired"));
        window.load();
    }
    // Waits for the first display tick, then forgets the z-order calls it made.
    void waitFirstTick()
    {
        // The dashes are the placeholder from before any tick, so any other text proves that a
        // tick has run. Clearing the calls earlier would let that tick add its own afterwards.
        QTRY_VERIFY(window.timeLabel()->text() != QLatin1String("--:--:--"));
        fakes.windows.calls.clear();
    }
};

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name, which then runs once per row.
class TestClockWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test and every data row. It undoes the default locale set by the regional
    // format test, so that the fixed HH:mm:ss texts elsewhere hold in whatever order the tests
    // run.
    void init() { QLocale::setDefault(QLocale::c()); }

    // With nothing stored, every setting falls back to its default; this pins those defaults, the
    // fixed layout and the order in which the keys are read.
    void startsFromAnEmptyStore()
    {
        Clock clock;
        clock.window.load();
        const ClockWindow& w = clock.window;
        QCOMPARE(w.objectName(), QStringLiteral("QM_BBD_MAIN"));
        QCOMPARE(w.windowTitle(), QStringLiteral("QM-BIM-BAM-DIAL - V3"));
        QCOMPARE(w.windowType(), Qt::Tool);
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // Qt sets this attribute by default only on windows of type Qt::Window. This one is a
        // Qt::Tool, so it has to be set explicitly for closing the clock to count towards ending
        // the program.
        QVERIFY(w.testAttribute(Qt::WA_QuitOnClose));
        // 1000, 1000, 3495 x 1230 twips: fixed at the designed client area of 227 x 60 pixels.
        QCOMPARE(w.pos(), QPoint(67, 67));
        // Equal minimum and maximum sizes are what fix the size. At 15 twips to a pixel, 1000
        // becomes 66.7, rounded to 67, and 3495 x 1230 becomes 233 x 82; the client area is 6
        // pixels narrower and 22 lower than that.
        QCOMPARE(w.minimumSize(), QSize(227, 60));
        QCOMPARE(w.maximumSize(), QSize(227, 60));

        QLabel* label = w.timeLabel();
        QCOMPARE(label->objectName(), QStringLiteral("TIME_LABEL"));
        // load() only starts the tick timer. The placeholder stays until the event loop delivers
        // the first tick, which is awaited at the end of this test.
        QCOMPARE(label->text(), QStringLiteral("--:--:--"));
        QCOMPARE(label->geometry(), QRect(64, 8, 157, 45));
        QCOMPARE(label->font().family(), QStringLiteral("Arial"));
        QCOMPARE(label->font().pointSizeF(), 26.25);
        QVERIFY(label->font().bold());
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QCOMPARE(w.textColour(), green);
        QCOMPARE(w.backgroundColour(), black);

        auto* button = w.findChild<QPushButton*>(QStringLiteral("QUILLOW_MARSHEN_BUTTON"));
        QVERIFY(button);
        QCOMPARE(button->geometry(), QRect(8, 8, 49, 41));
        QVERIFY(button->isDefault());
        QVERIFY(button->text().isEmpty());
        QVERIFY(!button->icon().isNull());

        // Enforcement is on by default, and its timer checks once a second.
        QVERIFY(w.enforcement());
        QCOMPARE(clock.timer("AlwaysOnTopTimer")->interval(), 1000);
        QVERIFY(clock.timer("CLOCK_TIMER")->isActive());
        // Slots are numbered from 1, so the loop includes slotCount itself.
        for (int n = 1; n <= AlarmTable::slotCount; ++n)
            QVERIFY(!clock.window.alarmTable().slot(n).armed);

        const QStringList reads = clock.fakes.store.reads;
        // The order of the reads is checked, not just the set: position and size, then the topmost
        // setting, then the colours, then the alarms.
        QCOMPARE(reads.mid(0, 7), (QStringList{QStringLiteral("CLOCK-MAIN-Left"), QStringLiteral("CLOCK-MAIN-Top"),
                                              QStringLiteral("CLOCK-MAIN-Width"), QStringLiteral("CLOCK-MAIN-Height"),
                                              QStringLiteral("AlwaysOnTop_TICKBOX"), QStringLiteral("CLOCK_FORECOLOR"),
                                              QStringLiteral("CLOCK_BACKCOLOR")}));
        QCOMPARE(reads.value(7), QStringLiteral("ENABLE_ALARMS_TICKBOX"));
        // Seven keys for the window and 91 for the alarms, the first of them the switch for all
        // alarms. A setting added to load() changes this count.
        QCOMPARE(reads.size(), 7 + 91);

        QTRY_COMPARE(label->text(), QStringLiteral("12:00:00"));
        // Checked after the first tick, so neither loading defaults nor ticking may write them
        // back to the store.
        QVERIFY(clock.fakes.store.writes.isEmpty());
    }

    void readsItsStoredSettings_data()
    {
        QTest::addColumn<QString>("alwaysOnTop");
        QTest::addColumn<bool>("enforcement");
        // Only 1 turns enforcement on. The number 2 is valid but counts as off, while text that is
        // no number is treated like a missing value and gives the default, on.
        QTest::newRow("ticked") << QStringLiteral("1") << true;
        QTest::newRow("unticked") << QStringLiteral("0") << false;
        QTest::newRow("neither 0 nor 1") << QStringLiteral("2") << false;
        QTest::newRow("no number: default") << QStringLiteral("yes") << true;
    }

    void readsItsStoredSettings()
    {
        QFETCH(QString, alwaysOnTop);
        QFETCH(bool, enforcement);
        Clock clock;
        auto& values = clock.fakes.store.values;
        values.insert(QStringLiteral("AlwaysOnTop_TICKBOX"), alwaysOnTop);
        // Colours are stored as one decimal number with red in the lowest byte: 255 is 0x0000FF,
        // pure red, and 16776960 is 0xFFFF00, so green and blue are full and the result is cyan.
        values.insert(QStringLiteral("CLOCK_FORECOLOR"), QStringLiteral("255"));
        values.insert(QStringLiteral("CLOCK_BACKCOLOR"), QStringLiteral("16776960"));
        values.insert(QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("1"));
        values.insert(QStringLiteral("ALARM_3_TICKBOX"), QStringLiteral("1"));
        // Left and width are stored while top and height are not, so stored and default values
        // must mix. A negative left is valid, as on a screen to the left of the main one.
        values.insert(QStringLiteral("CLOCK-MAIN-Left"), QStringLiteral("-1500"));
        values.insert(QStringLiteral("CLOCK-MAIN-Width"), QStringLiteral("4500"));
        clock.window.load();

        QCOMPARE(clock.window.enforcement(), enforcement);
        QCOMPARE(clock.timer("AlwaysOnTopTimer")->isActive(), enforcement);
        // With the enforcement on, the clock is topmost before it first appears; otherwise it is left as it is.
        const QList<Topmost> madeTopmost{{clock.window.winId(), true}};
        // The whole list is compared, so a second promotion, or any z-order call with enforcement
        // off, fails the test.
        QCOMPARE(clock.fakes.windows.calls, enforcement ? madeTopmost : QList<Topmost>());
        QCOMPARE(clock.window.textColour(), red);
        QCOMPARE(clock.window.backgroundColour(), cyan);
        for (int n = 1; n <= AlarmTable::slotCount; ++n)
            QCOMPARE(clock.window.alarmTable().slot(n).armed, n == 3);
        QCOMPARE(clock.window.pos(), QPoint(-100, 67));
        // 4500 twips are 300 pixels, less the same 6 that separate 233 from 227 in the default
        // width.
        QCOMPARE(clock.window.width(), 294);
    }

    void showsTheTimeInTheRegionalLongFormat_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        // The 420 milliseconds must be dropped: the label shows whole seconds only.
        QTest::newRow("C, morning") << QLocale::c() << QTime(7, 5, 9, 420) << QStringLiteral("07:05:09");
        QTest::newRow("C, midnight") << QLocale::c() << QTime(0, 0, 0) << QStringLiteral("00:00:00");
        QTest::newRow("en_US, afternoon") << QLocale(QLocale::English, QLocale::UnitedStates) << QTime(13, 5, 9)
                                          << QStringLiteral("1:05:09 PM");
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << QTime(13, 5, 9)
                               << QStringLiteral("13:05:09");
    }

    void showsTheTimeInTheRegionalLongFormat()
    {
        QFETCH(QLocale, locale);
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QLocale::setDefault(locale);
        Clock clock;
        clock.fakes.time.set(time);
        // showTime() is called without load(), so the format comes from the default locale alone
        // and not from anything stored.
        clock.window.showTime();
        // The region's own text (since Qt 6.5 en_US puts a narrow no-break space before the marker),
        // which reads as typed.
        const QString shown = clock.window.timeLabel()->text();
        QCOMPARE(shown, timeText(time, locale));
        QCOMPARE(typedTimeText(shown), text);
    }

    void aimsEachTickAtTheNextSecond_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("interval");
        // The wait is what remains of the current second: 1000 - 250 = 750. Exactly on a boundary
        // it is a full 1000 and not 0, which would tick again within the same second.
        QTest::newRow("a quarter past") << QTime(12, 0, 0, 250) << 750;
        QTest::newRow("on the boundary") << QTime(12, 0, 0, 0) << 1000;
        QTest::newRow("a hair before the next") << QTime(12, 0, 0, 999) << 1;
    }

    void aimsEachTickAtTheNextSecond()
    {
        QFETCH(QTime, time);
        QFETCH(int, interval);
        Clock clock;
        clock.fakes.time.set(time);
        clock.window.showTime();
        QTimer* timer = clock.timer("CLOCK_TIMER");
        QVERIFY(timer->isActive());
        // Single shot, because each tick works out the next wait afresh from the clock. A
        // repeating timer would carry any lateness along. The precise type matters as well, since
        // Qt's default coarse timer may be off by about 5 %.
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
        QCOMPARE(timer->interval(), interval);
    }

    void reportsEachNewSecondOnce()
    {
        Clock clock;
        QSignalSpy shown(&clock.window, &ClockWindow::secondShown);
        FakeTimeSource& time = clock.fakes.time;
        // Sets the fake time and ticks at once, without the event loop, so the number of signals
        // depends only on the times given.
        auto tickAt = [&](const QTime& t) {
            time.set(t);
            clock.window.showTime();
        };
        tickAt(QTime(12, 0, 5, 1));
        tickAt(QTime(12, 0, 5, 998)); // a tick that lands early shows nothing new
        QCOMPARE(shown.size(), 1);
        tickAt(QTime(12, 0, 6, 0));
        tickAt(QTime(12, 0, 3, 500)); // the wall clock stepped back: a new occurrence
        tickAt(QTime(13, 30, 0, 2)); // and forward
        // Five ticks give four signals: 12:00:05 is reported once for its two ticks, then
        // 12:00:06, 12:00:03 and 13:30:00. A second is new when it differs from the last one
        // shown, not only when it is later.
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown.at(0).at(1).toString(), QStringLiteral("12:00:05"));
        // The signal carries the second since the epoch and the shown text. The epoch value is
        // that of the whole second, without the tick's milliseconds.
        QCOMPARE(shown.at(0).at(0).toLongLong(), QDateTime(time.current.date(), QTime(12, 0, 5)).toSecsSinceEpoch());
        QCOMPARE(shown.at(2).at(1).toString(), QStringLiteral("12:00:03"));
        QCOMPARE(clock.window.timeLabel()->text(), QStringLiteral("13:30:00"));
    }

    void eachShownSecondReachesTheScheduler()
    {
        Clock clock;
        clock.loadWithAlarm(QStringLiteral("12:00:01"));
        // The tick at 12:00:00.900 shows the second just before the alarm and must start nothing;
        // the next shown second is the alarm's own and starts the command exactly once.
        clock.fakes.time.set(QTime(12, 0, 0, 900));
        clock.window.showTime();
        QVERIFY(clock.fakes.launcher.starts.isEmpty());
        clock.fakes.time.set(QTime(12, 0, 1, 0));
        clock.window.showTime();
        QCOMPARE(clock.fakes.launcher.starts.size(), 1);
        QCOMPARE(clock.fakes.launcher.starts.front().commandLine, QStringLiteral("touch fired"));
    }

    // A suspend over the alarm's second: the second shown on waking reports it, and nothing starts.
    void aJumpPastAnAlarmReportsItMissed()
    {
        Clock clock;
        clock.loadWithAlarm(QStringLiteral("12:00:30"));
        QSignalSpy missed(&clock.window.scheduler(), &AlarmScheduler::alarmMissed);
        // This tick puts the last shown second before the alarm, so the next one jumps over
        // 12:00:30. The jump is over two hours; in test_clock_steps.cpp a jump of 30 s still
        // starts the skipped alarm.
        clock.fakes.time.set(QTime(12, 0, 0, 900));
        clock.window.showTime();
        clock.fakes.time.set(QTime(14, 5, 0, 10));
        clock.window.showTime();
        QCOMPARE(clock.window.timeLabel()->text(), QStringLiteral("14:05:00"));
        QCOMPARE(missed.size(), 1);
        // The report names the slot, the second the alarm was due and its time as text. It gives
        // the due second, not the 14:05:00 at which the miss was noticed.
        QCOMPARE(missed.at(0).at(0).toInt(), 2);
        QCOMPARE(missed.at(0).at(1).toLongLong(),
                 QDateTime(clock.fakes.time.current.date(), QTime(12, 0, 30)).toSecsSinceEpoch());
        QCOMPARE(missed.at(0).at(2).toString(), QStringLiteral("12:00:30"));
        QVERIFY(clock.fakes.launcher.starts.isEmpty());
    }

    void opensSettingsOnItsThreeActionsOnly_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("opened");
        // The right button acts on the press alone, without a release. A double click must count
        // once, although it also contains ordinary presses.
        QTest::newRow("right press on the time") << QStringLiteral("right") << 1;
        QTest::newRow("double click on the time") << QStringLiteral("double") << 1;
        QTest::newRow("left click on the time") << QStringLiteral("left") << 0;
        QTest::newRow("middle click on the time") << QStringLiteral("middle") << 0;
        QTest::newRow("brand button") << QStringLiteral("button") << 1;
        QTest::newRow("Enter in the window") << QStringLiteral("enter") << 1;
        QTest::newRow("Enter on the time, tabbed to") << QStringLiteral("enter on time") << 1;
    }

    void opensSettingsOnItsThreeActionsOnly()
    {
        QFETCH(QString, action);
        QFETCH(int, opened);
        Clock clock;
        clock.loadAndShow();
        QSignalSpy spy(&clock.window, &ClockWindow::settingsRequested);
        QLabel* label = clock.window.timeLabel();
        auto* button = clock.window.findChild<QPushButton*>(QStringLiteral("QUILLOW_MARSHEN_BUTTON"));
        if (action == QLatin1String("right"))
            QTest::mousePress(label, Qt::RightButton);
        else if (action == QLatin1String("double"))
            QTest::mouseDClick(label, Qt::LeftButton);
        else if (action == QLatin1String("left"))
            QTest::mouseClick(label, Qt::LeftButton);
        else if (action == QLatin1String("middle"))
            QTest::mouseClick(label, Qt::MiddleButton);
        else if (action == QLatin1String("button"))
            QTest::mouseClick(button, Qt::LeftButton);
        else if (action == QLatin1String("enter on time")) {
            // The label takes the focus first, as it would by the Tab key, so this row shows that
            // Return still opens the settings when the button does not have the focus.
            label->setFocus(Qt::TabFocusReason);
            QTest::keyClick(label, Qt::Key_Return);
        } else
            QTest::keyClick(&clock.window, Qt::Key_Return);
        QCOMPARE(spy.size(), opened);
    }

    // The time is a stop of the Tab key for a screen reader to read it; a thicker frame shows the focus.
    void tabReachesTheTimeAndShowsIt()
    {
        Clock clock;
        clock.loadAndShow();
        // Keyboard focus takes effect only in the active window, so the test waits for activation
        // before it moves the focus.
        clock.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&clock.window));
        QLabel* label = clock.window.timeLabel();
        auto* button = clock.window.findChild<QPushButton*>(QStringLiteral("QUILLOW_MARSHEN_BUTTON"));
        button->setFocus(Qt::TabFocusReason);
        QCOMPARE(label->lineWidth(), 1);
        // The key goes to whichever widget has the focus. The button and the time are the only two
        // stops, so one Tab reaches the time and the next returns to the button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(label->hasFocus());
        QVERIFY(label->lineWidth() > 1);
        QTest::keyClick(label, Qt::Key_Tab);
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(label->lineWidth(), 1);
        // A click on the time leaves the focus where it is.
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(button->hasFocus());
    }

    void closingSavesLeftThenTopOnly_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QPoint>("moveTo");
        QTest::addColumn<QString>("savedLeft");
        QTest::addColumn<QString>("savedTop");
        // A marker for "do not move", compared again in the test, so no row can use this point as
        // a real target.
        const QPoint unmoved(-1, -1);
        QTest::newRow("defaults, unmoved") << QString() << QString() << unmoved << QStringLiteral("1000")
                                           << QStringLiteral("1000");
        // Pixels cannot hold these values: 1001 twips become 67 pixels, which is 1005 twips back,
        // and 7 twips become 0. An unmoved window must therefore save the twips it loaded, rounded
        // to a whole number where they had a fraction.
        QTest::newRow("odd twips, unmoved") << QStringLiteral("1001") << QStringLiteral("7") << unmoved
                                            << QStringLiteral("1001") << QStringLiteral("7");
        QTest::newRow("fraction, unmoved") << QStringLiteral("2000.4") << QStringLiteral("300") << unmoved
                                           << QStringLiteral("2000") << QStringLiteral("300");
        // After a move the position is converted back from pixels: 200 x 15 = 3000 and 100 x 15 =
        // 1500.
        QTest::newRow("moved") << QString() << QString() << QPoint(200, 100) << QStringLiteral("3000")
                               << QStringLiteral("1500");
    }

    void closingSavesLeftThenTopOnly()
    {
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(QPoint, moveTo);
        QFETCH(QString, savedLeft);
        QFETCH(QString, savedTop);
        Clock clock;
        // An empty column leaves the key out of the store, so that the default applies, instead of
        // storing an empty text.
        if (!left.isEmpty())
            clock.fakes.store.values.insert(QStringLiteral("CLOCK-MAIN-Left"), left);
        if (!top.isEmpty())
            clock.fakes.store.values.insert(QStringLiteral("CLOCK-MAIN-Top"), top);
        clock.loadAndShow();
        if (moveTo != QPoint(-1, -1)) {
            clock.window.move(moveTo);
            // A window system may carry out the move later, so the test waits for it before
            // closing. The position compared is that of the frame, not of the client area.
            QTRY_COMPARE(clock.window.frameGeometry().topLeft(), moveTo);
        }
        QVERIFY(clock.window.close());
        using Write = QPair<QString, QString>;
        // Comparing the full list fixes the order of the two writes and also fails if the size or
        // any other setting is saved on closing.
        QCOMPARE(clock.fakes.store.writes, (QList<Write>{{QStringLiteral("CLOCK-MAIN-Left"), savedLeft},
                                                         {QStringLiteral("CLOCK-MAIN-Top"), savedTop}}));
    }

    void enforcementTakesTheTopFromTheForegroundWindow_data()
    {
        QTest::addColumn<QString>("foreground");
        QTest::addColumn<bool>("demoted");
        QTest::addColumn<bool>("promoted");
        // Nothing is done while the clock is in the foreground. Otherwise the clock is promoted
        // each time, but only a window of another program is demoted first; the program's own
        // dialogs keep their place.
        QTest::newRow("the clock itself") << QStringLiteral("clock") << false << false;
        QTest::newRow("another program's window") << QStringLiteral("other") << true << true;
        QTest::newRow("no foreground window") << QStringLiteral("none") << false << true;
        QTest::newRow("a window of the program") << QStringLiteral("own") << false << true;
    }

    void enforcementTakesTheTopFromTheForegroundWindow()
    {
        QFETCH(QString, foreground);
        QFETCH(bool, demoted);
        QFETCH(bool, promoted);
        Clock clock;
        clock.loadAndShow();
        clock.waitFirstTick();
        clock.window.setEnforcement(false); // ticks by hand only
        // A child dialog of the clock serves as the program's own window. It is never shown:
        // asking for its winId() is enough to create a native window with an id.
        QWidget dialog(&clock.window, Qt::Dialog);
        const WId clockId = clock.window.winId();
        const WId other = 0x5a5a01;
        FakeWindowManager& windows = clock.fakes.windows;
        windows.foreground = foreground == QLatin1String("clock") ? clockId
                             : foreground == QLatin1String("other") ? other
                             : foreground == QLatin1String("own")   ? dialog.winId()
                                                                     : 0;
        // Called directly, the check acts even though the switch is off; the switch governs only
        // the automatic ticks.
        clock.window.enforceTopmost();
        // The order matters: the foreground window loses its topmost state before the clock gains
        // it.
        QList<Topmost> expected;
        if (demoted)
            expected.append({other, false});
        if (promoted)
            expected.append({clockId, true});
        QCOMPARE(windows.calls, expected);
    }

    void enforcementRunsWhileSwitchedOn()
    {
        Clock clock;
        clock.loadAndShow();
        clock.waitFirstTick();
        FakeWindowManager& windows = clock.fakes.windows;
        windows.foreground = 0x5a5a01;
        // No call is made by hand here. The demotion must come from the running clock within the
        // time QTRY_VERIFY waits, 5 seconds by default.
        QTRY_VERIFY(windows.calls.contains(Topmost{0x5a5a01, false}));

        clock.window.setEnforcement(false);
        QVERIFY(!clock.window.enforcement());
        QVERIFY(!clock.timer("AlwaysOnTopTimer")->isActive());
        const qsizetype made = windows.calls.size();
        // Switching off undoes nothing, and no more demotions follow.
        QVERIFY(!windows.calls.contains(Topmost{clock.window.winId(), false}));
        // The time has to move on, because a tick within the second already shown would do nothing
        // new and the unchanged count would prove nothing.
        clock.fakes.time.advance(1);
        clock.window.showTime(); // a new second no longer brings an enforcement tick along
        QCOMPARE(windows.calls.size(), made);

        clock.window.setEnforcement(true);
        QVERIFY(clock.timer("AlwaysOnTopTimer")->isActive());
        QCOMPARE(clock.timer("AlwaysOnTopTimer")->interval(), 1000);
    }

    void undoesAMinimize()
    {
        Clock clock;
        clock.loadAndShow();
        clock.window.showMinimized();
        // Polled, because the change of state and the restoring of the window may need several
        // passes of the event loop.
        QTRY_VERIFY(!clock.window.isMinimized());
        QVERIFY(clock.window.isVisible());
    }

    // Resting the pointer on the time lists the snoozed alarms and until when; with none, no tip.
    void timeTipListsSnoozedAlarms()
    {
        Clock clock;
        clock.loadAndShow();
        QLabel* label = clock.window.timeLabel();
        // Sends the tooltip event straight to the label instead of moving the pointer and waiting
        // for the hover delay. An empty result means that no tip is on screen.
        auto hover = [label] {
            QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(label, &tip);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(hover(), QString());
        AlarmTable& table = clock.window.alarmTable();
        table.slot(3).name = QStringLiteral("Tea");
        table.slot(3).snoozedUntil = QDateTime(QDate(2026, 12, 15), QTime(7, 40, 0));
        // Slot 10 has no name set, so the tip shows the default "Alarm Name". The lines follow the
        // slot numbers, which here is also the order of the times.
        table.slot(10).snoozedUntil = QDateTime(QDate(2026, 12, 15), QTime(8, 5, 30));
        QCOMPARE(hover(), QStringLiteral("Alarm 3 (Tea) snoozed until 07:40:00\n"
                                         "Alarm 10 (Alarm Name) snoozed until 08:05:30"));
        table.setAlarmsEnabled(false);
        // With alarms switched off nothing is listed, even though both slots still hold their
        // snooze times. The return value is not used, because the old tip may stay up for a moment
        // before it hides.
        hover();
        QTRY_VERIFY(!QToolTip::isVisible());
    }
};

// Supplies main() with the QApplication that widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestClockWindow)
#include "test_clockwindow.moc"
