/*
 * Opens real notification windows over a fake store and a fake launcher and checks what they show,
 * start and save. A test fills its own fixture first, because the window takes the slot and the
 * stored values when it opens, and then works the controls with simulated mouse and keyboard input
 * or calls the timer slots directly. The countdown cases are tables of steps, an action followed
 * by the expected state, played in order on one window. Closing and deleting are two moments: a
 * closed window can still be inspected until the event loop runs, so tests that care about
 * deletion wait for it at the end.
 */
#include "NotifyTestSupport.h"

#include "platform/kit/Colour.h"
#include "platform/kit/Controls.h"
#include "platform/kit/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QWindow>

using namespace qmbbd;
using namespace qmbbd::test;

namespace {

// None performs no action, so its step checks the state right after loading. Period stands for one
// interval of the countdown timer, and the steps use it with the timer stopped too, to show that
// nothing moves then.
enum class Act { None, StartStop, DoubleClick, Period, ClickAutoClose };

// One thing the user or the countdown timer does, and how the countdown looks afterwards.
struct Step
{
    // The fields after the action are expectations: box is the text of the countdown box and
    // caption the text of the START/STOP button. The two vary independently, as a double click
    // stops the timer and leaves STOP on the button.
    Act act;
    QString box;
    QString caption;
    bool buttonEnabled;
    bool timerOn;
    // Compared with the window's countdownTime as a QTime, so 11 stands for 0:00:11.
    int secondsLeft;
    // Defaults to false, so only a step that ends the window has to mention it.
    bool closed = false;
};

using Steps = QList<Step>;

// Ten countdown periods showing "10" to "01" and the eleventh that closes the window.
Steps countToClose(const QString& caption)
{
    // The caption is a parameter because the button may read START while the countdown runs: that
    // happens when a double click set the timer going in an unticked window.
    Steps steps;
    // Two digits padded with a zero: left 10 gives "10" and left 9 gives "09". The steps start
    // from 11 seconds, so the first period already leaves 10.
    for (int left = 10; left >= 1; --left)
        steps.append({Act::Period, QStringLiteral("%1").arg(left, 2, 10, QLatin1Char('0')), caption, true,
                      true, left});
    // The last period takes the count from 1 to 0, stops the timer and closes the window; the box
    // still reads "NOW" when the step is checked.
    steps.append({Act::Period, QStringLiteral("NOW"), caption, true, false, 0, true});
    return steps;
}

// ON and OFF are what the countdown box shows while no number is up: ON for a ticked window
// waiting for its first period, OFF for one that is unticked or stopped.
const QString on = QStringLiteral("ON");
const QString off = QStringLiteral("OFF");
const QString ten = QStringLiteral("10");
// The button names the action it offers, so it reads STOP in a window that loaded ticked and is
// counting.
const QString start = QStringLiteral("START");
const QString stop = QStringLiteral("STOP");

} // namespace

// Qt Test keeps table columns as meta types. Declaring the element lets Qt handle the QList of
// steps in the "steps" column as well.
Q_DECLARE_METATYPE(Step)

class NotificationWindowTest : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    // Qt Test runs the private slots in the order they are declared here.
    void loadsSlotInOrder();
    void design();
    // A slot whose name ends in _data is not run as a test. It fills the table for the slot of the
    // same name, which then runs once for each row.
    void caption_data();
    void caption();
    void countdown_data();
    void countdown();
    void countdownRunsOnItsOwn();
    void flashPhases();
    void runNow_data();
    void runNow();
    void escapePressesRunNow();
    void enterPressesTheFocusedButton();
    void onlyALeftDoubleClickTogglesTheCountdown();
    void failedCommandKeepsWindowOpen();
    void closePaths_data();
    void closePaths();
    void movedWindowSavesNewPlace();
    void tickAfterCloseDoesNothing();
};

void NotificationWindowTest::loadsSlotInOrder()
{
    // The slot and the store must be filled before open, since the checks below look at what was
    // loaded at that moment.
    NotifyFixture f;
    AlarmSlot& slot = f.table.slot(7);
    slot.name = QStringLiteral("Tea");
    slot.message = QStringLiteral("The tea is ready");
    slot.runCommand = true;
    slot.command = QStringLiteral("notify-send tea");
    slot.runHidden = true;
    slot.autoClose = false; // the window takes its choice from the store, not from the table
    f.fakes.store.values.insert(QStringLiteral("ALARM_7_MESSAGE_AUTO_CLOSE_TICKBOX"), QStringLiteral("1"));
    NotificationWindow* window = f.open(7);

    // The comparison covers order and number, so one more key read while opening, or a key read
    // twice, fails here.
    QCOMPARE(f.fakes.store.reads, (QStringList{QStringLiteral("ALARM_7-NOTIFICATION-MESSAGE-Left"),
                                               QStringLiteral("ALARM_7-NOTIFICATION-MESSAGE-Top"),
                                               QStringLiteral("ALARM_7-NOTIFICATION-MESSAGE-Width"),
                                               QStringLiteral("ALARM_7-NOTIFICATION-MESSAGE-Height"),
                                               QStringLiteral("ALARM_7_MESSAGE_AUTO_CLOSE_TICKBOX"),
                                               QStringLiteral("ALARM_7_SOUND_TICKBOX"),
                                               QStringLiteral("ALARM_7_SNOOZE_MINUTES_COMBOBOX")}));
    // Opening must leave the store untouched; the place and the tick are written on closing.
    QVERIFY(f.fakes.store.writes.isEmpty());
    QCOMPARE(f.window->objectName(), QStringLiteral("QM_BBD_ALARM_7_NOTIFICATION_WINDOW"));
    QCOMPARE(f.box("ALARM_NAME_TEXTBOX")->text(), QStringLiteral("Tea"));
    QCOMPARE(f.box("ALARM_NOTIFICATION_MESSAGE_TEXTBOX")->text(), QStringLiteral("The tea is ready"));
    QVERIFY(f.tick("ALARM_RUN_COMMAND_TICKBOX")->isChecked());
    // The tick boxes for the command and for hidden running show the slot's settings and cannot be
    // changed from this window.
    QVERIFY(!f.tick("ALARM_RUN_COMMAND_TICKBOX")->isEnabled());
    QCOMPARE(f.box("ALARM_RUN_COMMAND_TEXTBOX")->text(), QStringLiteral("notify-send tea"));
    QVERIFY(f.box("ALARM_RUN_COMMAND_TEXTBOX")->isReadOnly());
    QVERIFY(f.tick("RUN_HIDDEN_TICKBOX")->isChecked());
    QVERIFY(!f.tick("RUN_HIDDEN_TICKBOX")->isEnabled());
    QCOMPARE(f.box("ALARM_NUMBER_LEFT_TEXTBOX")->text(), QStringLiteral("7"));
    QCOMPARE(f.box("ALARM_NUMBER_RIGHT_TEXTBOX")->text(), QStringLiteral("7"));
    QVERIFY(f.button("RUN_NOW_BUTTON")->isEnabled());
    QCOMPARE(f.countdownTimer()->interval(), 1000);
    QCOMPARE(f.timer("FLASH_ON_TIMER")->interval(), 500);
    QCOMPARE(f.timer("FLASH_OFF_TIMER")->interval(), 500);
    // Outer frame at the default 1000, 1000 twips; the designed client area inside the default outer size.
    QCOMPARE(f.window->frameGeometry().topLeft(), twipsRect(1000, 1000, 8745, 3420).topLeft());
    // 8745 by 3420 twips is 583 by 228 pixels at 15 twips to the pixel. The client area is 6
    // pixels narrower and 25 lower, which leaves room for the frame and the title bar.
    QCOMPARE(window->size(), QSize(577, 203));
    QCOMPARE(f.window->windowModality(), Qt::ApplicationModal);
    QVERIFY(!(f.window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

void NotificationWindowTest::design()
{
    NotifyFixture f;
    // Both settings matter for the keyboard walk at the end: without a command RUN NOW is
    // disabled, without the stored tick START/STOP is, and Tab passes over disabled controls.
    f.table.slot(1).runCommand = true;
    f.fakes.store.values.insert(QStringLiteral("ALARM_1_MESSAGE_AUTO_CLOSE_TICKBOX"), QStringLiteral("1"));
    f.open(1);
    struct Control
    {
        const char* name;
        const char* kind;
        TwipsRect place;
    };
    // Places are in twips, as left, top, width and height within the client area. OK_BUTTON at
    // 6480, 2400 with 1935 by 495 comes to 432, 160 with 129 by 33 pixels.
    const Control controls[] = {
        {"QM_BBD_TITLE_1", "QLabel", {120, 120, 3375, 315}},
        {"QM_BBD_TITLE_2", "QLabel", {3600, 120, 1455, 315}},
        {"ALARM_NOTIFICATION_LABEL", "QLabel", {5160, 120, 3375, 315}},
        {"EX_LEFT_TEXTBOX", "QLineEdit", {240, 600, 975, 885}},
        {"ALARM_NAME_TEXTBOX", "QLineEdit", {1440, 600, 5775, 465}},
        {"EX_RIGHT_TEXTBOX", "QLineEdit", {7440, 600, 975, 900}},
        {"ALARM_NOTIFICATION_MESSAGE_TEXTBOX", "QLineEdit", {1440, 1080, 5775, 420}},
        {"ALARM_NUMBER_LEFT_TEXTBOX", "QLineEdit", {480, 1680, 495, 495}},
        {"ALARM_RUN_COMMAND_TICKBOX", "QCheckBox", {1440, 1560, 1455, 375}},
        {"RUN_HIDDEN_TICKBOX", "QCheckBox", {3000, 1560, 1455, 375}},
        {"ALARM_NUMBER_RIGHT_TEXTBOX", "QLineEdit", {7680, 1680, 495, 495}},
        {"ALARM_RUN_COMMAND_TEXTBOX", "QLineEdit", {1440, 1920, 5775, 285}},
        {"RUN_NOW_BUTTON", "QPushButton", {240, 2400, 975, 495}},
        {"ALARM_MESSAGE_AUTO_CLOSE_TICKBOX", "QCheckBox", {1440, 2400, 735, 495}},
        {"AUTOCLOSE_IN_TB", "QLineEdit", {2400, 2400, 1935, 465}},
        {"AUTOCLOSE_COUNTDOWN_TB", "QLineEdit", {4440, 2400, 615, 465}},
        {"START_STOP_BUTTON", "QPushButton", {5280, 2400, 975, 495}},
        {"OK_BUTTON", "QPushButton", {6480, 2400, 1935, 495}},
    };
    for (const Control& c : controls) {
        QWidget* w = f.control(c.name);
        QVERIFY2(w, c.name);
        // inherits also accepts a subclass, so a control may be a specialised line edit or button
        // and still pass.
        QVERIFY2(w->inherits(c.kind), c.name);
        QCOMPARE(w->geometry(), twipsRect(c.place.left, c.place.top, c.place.width, c.place.height));
    }

    // Colours of the marks, the numbers and the countdown; the command box is light grey.
    QCOMPARE(textColour(f.box("EX_LEFT_TEXTBOX")), red);
    QCOMPARE(backgroundColour(f.box("EX_RIGHT_TEXTBOX")), black);
    QCOMPARE(textColour(f.box("ALARM_NUMBER_LEFT_TEXTBOX")), yellow);
    QCOMPARE(textColour(f.countdownBox()), cyan);
    QCOMPARE(textColour(f.box("AUTOCLOSE_IN_TB")), cyan);
    QCOMPARE(backgroundColour(f.box("ALARM_RUN_COMMAND_TEXTBOX")), lightGrey);
    QCOMPARE(f.box("EX_LEFT_TEXTBOX")->font().pointSizeF(), 36.0);
    QCOMPARE(f.box("ALARM_NOTIFICATION_MESSAGE_TEXTBOX")->font().pointSizeF(), 11.25);
    QCOMPARE(f.box("AUTOCLOSE_IN_TB")->text(), QStringLiteral("AUTOCLOSE:"));
    QVERIFY(f.box("ALARM_NAME_TEXTBOX")->isReadOnly());
    // The number and countdown boxes are editable, unlike the name box, and that difference
    // belongs to the design being checked.
    QVERIFY(!f.box("ALARM_NUMBER_LEFT_TEXTBOX")->isReadOnly());
    QVERIFY(!f.countdownBox()->isReadOnly());

    // No default button: Enter presses only the button that has the focus.
    for (QPushButton* b : f.window->findChildren<QPushButton*>())
        QVERIFY(!b->isDefault() && b->autoDefault());

    // Keyboard order, skipping the disabled tick boxes of a slot window.
    const char* order[] = {"ALARM_NOTIFICATION_MESSAGE_TEXTBOX",
                           "OK_BUTTON",
                           "ALARM_MESSAGE_AUTO_CLOSE_TICKBOX",
                           "ALARM_NAME_TEXTBOX",
                           "ALARM_RUN_COMMAND_TEXTBOX",
                           "EX_LEFT_TEXTBOX",
                           "AUTOCLOSE_IN_TB",
                           "AUTOCLOSE_COUNTDOWN_TB",
                           "EX_RIGHT_TEXTBOX",
                           "START_STOP_BUTTON",
                           "RUN_NOW_BUTTON",
                           "ALARM_NUMBER_LEFT_TEXTBOX",
                           "ALARM_NUMBER_RIGHT_TEXTBOX"};
    // Keyboard focus exists only in an active window; before that focusWidget may be null and the
    // key clicks below would have no target.
    QVERIFY(QTest::qWaitForWindowActive(f.window));
    f.control(order[0])->setFocus();
    // The walk starts from the first name, which has just been given the focus. Twelve presses of
    // Tab then visit the other twelve names, each sent to whichever control holds the focus at
    // that point.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(order[i]));
    }
}

void NotificationWindowTest::caption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("named") << QStringLiteral("Wake up")
                           << QStringLiteral("QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - Wake up");
    // With no name the caption still ends in the dash and the space after it.
    QTest::newRow("empty name") << QString()
                                << QStringLiteral("QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - ");
    // Qt would take "[*]" for the place of a modified mark and drop it.
    QTest::newRow("[*] as typed") << QStringLiteral("Backup [*] [*][*]")
                                  << QStringLiteral(
                                         "QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! - Backup [*] [*][*]");
}

// The title is read from the QWindow because that is the text after Qt has dealt with "[*]".
// QWidget::windowTitle returns the string as it was set, so it could not show whether the marks
// survive.
void NotificationWindowTest::caption()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    NotifyFixture f;
    f.table.slot(10).name = name;
    f.open(10);
    // What the title bar shows.
    QCOMPARE(f.window->windowHandle()->title(), caption);
    QCOMPARE(f.window->objectName(), QStringLiteral("QM_BBD_ALARM_10_NOTIFICATION_WINDOW"));
}

// Rows begin with a None step for the state after loading. A window starts with 11 seconds and
// shows "ON" or "OFF"; the number appears with the first period, or at once when the countdown is
// started by hand.
void NotificationWindowTest::countdown_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<Steps>("steps");

    QTest::newRow("load ticked counts down and closes on the eleventh tick")
        << QStringLiteral("1") << (Steps{{Act::None, on, stop, true, true, 11}} + countToClose(stop));
    // The extra period shows that an unticked window does not count: 11 seconds stay on the clock
    // and the box keeps OFF.
    QTest::newRow("load unticked stays open")
        << QStringLiteral("0")
        << Steps{{Act::None, off, start, false, false, 11}, {Act::Period, off, start, false, false, 11}};
    // A null string means the key is left out of the store, which is a different case from a key
    // holding "0".
    QTest::newRow("absent key loads unticked")
        << QString() << Steps{{Act::None, off, start, false, false, 11}};
    // A value that cannot be read as a tick counts as unticked, so a damaged entry cannot make the
    // window close by itself.
    QTest::newRow("unconvertible key loads unticked")
        << QStringLiteral("yes") << Steps{{Act::None, off, start, false, false, 11}};
    // STOP leaves 9 seconds standing, but START does not resume from there: it goes back to 11 and
    // shows "10" at once. The next period shows "10" again with 10 seconds left, and closing takes
    // eleven more periods.
    QTest::newRow("STOP while counting, START again")
        << QStringLiteral("1")
        << (Steps{{Act::None, on, stop, true, true, 11},
                  {Act::Period, ten, stop, true, true, 10},
                  {Act::Period, QStringLiteral("09"), stop, true, true, 9},
                  {Act::StartStop, off, start, true, false, 9},
                  {Act::Period, off, start, true, false, 9},
                  {Act::StartStop, ten, stop, true, true, 11}} +
            countToClose(stop));
    // A double click switches the timer but does not touch the button, which reads STOP
    // throughout. Switching it on again starts afresh from 11 instead of the 10 that were left.
    QTest::newRow("double click with the timer on, then off")
        << QStringLiteral("1")
        << (Steps{{Act::None, on, stop, true, true, 11},
                  {Act::Period, ten, stop, true, true, 10},
                  {Act::DoubleClick, off, stop, true, false, 10},
                  {Act::Period, off, stop, true, false, 10},
                  {Act::DoubleClick, ten, stop, true, true, 11}} +
            countToClose(stop));
    // The timer can run while Auto Close is unticked; a period then changes nothing and 11 seconds
    // remain. Ticking the box lets the running timer count, and the button still reads START until
    // the window closes.
    QTest::newRow("double click while unticked, then tick")
        << QStringLiteral("0")
        << (Steps{{Act::None, off, start, false, false, 11},
                  {Act::DoubleClick, ten, start, false, true, 11},
                  {Act::Period, ten, start, false, true, 11},
                  {Act::ClickAutoClose, on, start, true, true, 11}} +
            countToClose(start));
    // Unticking stops the timer with 9 seconds left. Ticking again restores 11 and enables the
    // button but does not start the timer, so a period passes without effect until START is
    // pressed.
    QTest::newRow("untick while counting, tick again, START")
        << QStringLiteral("1")
        << (Steps{{Act::None, on, stop, true, true, 11},
                  {Act::Period, ten, stop, true, true, 10},
                  {Act::Period, QStringLiteral("09"), stop, true, true, 9},
                  {Act::ClickAutoClose, off, start, false, false, 9},
                  {Act::ClickAutoClose, on, start, true, false, 11},
                  {Act::Period, on, start, true, false, 11},
                  {Act::StartStop, ten, stop, true, true, 11}} +
            countToClose(stop));
}

// Plays the steps on a single window, so a step relies on the state its predecessors left. After
// an action it compares the box, the button, the timer, the remaining time and whether the window
// has closed.
void NotificationWindowTest::countdown()
{
    QFETCH(QString, stored);
    QFETCH(Steps, steps);
    NotifyFixture f;
    // Null marks the row for an absent key; inserting it would create the key.
    if (!stored.isNull())
        f.fakes.store.values.insert(QStringLiteral("ALARM_4_MESSAGE_AUTO_CLOSE_TICKBOX"), stored);
    f.open(4);

    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step& step = steps.at(i);
        switch (step.act) {
        case Act::None:
            break;
        case Act::StartStop:
            QTest::mouseClick(f.startStop(), Qt::LeftButton);
            break;
        case Act::DoubleClick:
            QTest::mouseDClick(f.countdownBox(), Qt::LeftButton);
            break;
        case Act::Period:
            f.countdownPeriod();
            break;
        case Act::ClickAutoClose:
            f.autoClose()->click();
            break;
        }
        const QByteArray where = "step " + QByteArray::number(i);
        // The window must still exist here even after the closing step, since the checks below
        // read its controls.
        QVERIFY2(f.window, where);
        QCOMPARE(f.countdownBox()->text(), step.box);
        QCOMPARE(f.startStop()->text(), step.caption);
        QVERIFY2(f.startStop()->isEnabled() == step.buttonEnabled, where);
        QVERIFY2(f.countdownTimer()->isActive() == step.timerOn, where);
        QCOMPARE(f.window->countdownTime(), QTime(0, 0, step.secondsLeft));
        QVERIFY2(f.closed() == step.closed, where);
    }
    // Deletion happens once events are processed, so it is waited for here and not expected from
    // the closing step itself.
    if (steps.last().closed)
        QTRY_VERIFY(f.window.isNull());
}

void NotificationWindowTest::countdownRunsOnItsOwn()
{
    // The real timer, not a hand-driven tick: the countdown moves from "ON" to "10".
    NotifyFixture f;
    f.fakes.store.values.insert(QStringLiteral("ALARM_2_MESSAGE_AUTO_CLOSE_TICKBOX"), QStringLiteral("1"));
    f.open(2);
    QCOMPARE(f.countdownBox()->text(), on);
    // QTRY_COMPARE keeps the event loop running while it polls, which is what lets the timer fire.
    // "10" stays up for a whole second, long enough for the polling to see it.
    QTRY_COMPARE(f.countdownBox()->text(), ten);
}

// Two timers take turns: the handler of one stops it and starts the other. The slots are called
// directly first, with no event loop in between, so the state after each half can be checked
// without waiting.
void NotificationWindowTest::flashPhases()
{
    NotifyFixture f;
    f.open(1);
    QLineEdit* left = f.box("EX_LEFT_TEXTBOX");
    QLineEdit* right = f.box("EX_RIGHT_TEXTBOX");
    QTimer* flashOn = f.timer("FLASH_ON_TIMER");
    QTimer* flashOff = f.timer("FLASH_OFF_TIMER");
    QVERIFY(flashOn->isActive());
    QVERIFY(!flashOff->isActive());
    QCOMPARE(textColour(left), red);

    // The marks are red from loading on, so the first call changes no colour and just hands over
    // to the other timer.
    f.window->flashOn();
    QCOMPARE(textColour(left), red);
    QCOMPARE(textColour(right), red);
    QVERIFY(!flashOn->isActive());
    QVERIFY(flashOff->isActive());

    f.window->flashOff();
    QCOMPARE(textColour(left), black);
    QCOMPARE(textColour(right), black);
    QVERIFY(flashOn->isActive());
    QVERIFY(!flashOff->isActive());

    // And on their own: the marks come back red, then go black again.
    QTRY_COMPARE(textColour(left), red);
    // Red must have been seen before black is waited for, otherwise the black left by flashOff
    // would pass at once and prove nothing.
    QTRY_COMPARE(textColour(left), black);
}

// The button follows runCommand alone. The hidden setting counts only together with a command, so
// the second row ticks it and still expects a disabled button.
void NotificationWindowTest::runNow_data()
{
    QTest::addColumn<bool>("runCommand");
    QTest::addColumn<bool>("runHidden");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("no command") << false << false << false << false;
    QTest::newRow("no command, hidden ticked") << false << true << false << false;
    QTest::newRow("normal window") << true << false << true << false;
    QTest::newRow("hidden") << true << true << true << true;
}

void NotificationWindowTest::runNow()
{
    QFETCH(bool, runCommand);
    QFETCH(bool, runHidden);
    QFETCH(bool, enabled);
    QFETCH(bool, hidden);
    NotifyFixture f;
    f.table.slot(5).runCommand = runCommand;
    f.table.slot(5).runHidden = runHidden;
    // The outer spaces and the quotes check that the command reaches the launcher exactly as
    // typed, neither trimmed nor split.
    f.table.slot(5).command = QStringLiteral("  play \"bell.ogg\" ");
    f.open(5);
    QPushButton* runNowButton = f.button("RUN_NOW_BUTTON");
    QCOMPARE(runNowButton->isEnabled(), enabled);

    // Two clicks must give two starts: RUN NOW neither disables itself nor closes the window. In
    // the rows with a disabled button the same clicks must start nothing.
    QTest::mouseClick(runNowButton, Qt::LeftButton);
    QTest::mouseClick(runNowButton, Qt::LeftButton);
    const FakeLauncher::Start expected{QStringLiteral("  play \"bell.ogg\" "), hidden};
    QCOMPARE(f.fakes.launcher.starts,
             enabled ? (QList<FakeLauncher::Start>{expected, expected}) : QList<FakeLauncher::Start>{});
    QVERIFY(!f.closed());
}

// Escape would normally dismiss a dialog; in this window it presses RUN NOW. It is tried from a
// text box and from the OK button to show that the focus makes no difference.
void NotificationWindowTest::escapePressesRunNow()
{
    NotifyFixture f;
    f.table.slot(3).runCommand = true;
    f.open(3);
    QVERIFY(QTest::qWaitForWindowActive(f.window));
    f.box("ALARM_NOTIFICATION_MESSAGE_TEXTBOX")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(f.fakes.launcher.starts.size(), 1);
    QTest::keyClick(f.button("OK_BUTTON"), Qt::Key_Escape);
    QCOMPARE(f.fakes.launcher.starts.size(), 2);
    QVERIFY(!f.closed());
    // Enter is no default button's key either.
    QTest::keyClick(f.box("ALARM_NAME_TEXTBOX"), Qt::Key_Return);
    QVERIFY(!f.closed());
    QCOMPARE(f.fakes.launcher.starts.size(), 2);
}

void NotificationWindowTest::enterPressesTheFocusedButton()
{
    NotifyFixture f;
    f.table.slot(4).runCommand = true;
    // The stored tick enables START/STOP, which a key could not press otherwise.
    f.fakes.store.values.insert(QStringLiteral("ALARM_4_MESSAGE_AUTO_CLOSE_TICKBOX"), QStringLiteral("1"));
    f.open(4);
    QVERIFY(QTest::qWaitForWindowActive(f.window));
    QTest::keyClick(f.button("RUN_NOW_BUTTON"), Qt::Key_Return);
    QCOMPARE(f.fakes.launcher.starts.size(), 1);
    // Qt tells Return on the main keyboard from Enter on the number pad, so both keys are used.
    // The caption changing from STOP to START shows that the press arrived.
    QTest::keyClick(f.startStop(), Qt::Key_Enter);
    QCOMPARE(f.startStop()->text(), start);
    QVERIFY(!f.closed());
    // OK comes last because it closes the window.
    QTest::keyClick(f.button("OK_BUTTON"), Qt::Key_Return);
    QVERIFY(f.closed());
}

void NotificationWindowTest::onlyALeftDoubleClickTogglesTheCountdown()
{
    NotifyFixture f;
    f.open(2);
    QVERIFY(!f.countdownTimer()->isActive());
    // The slot is unticked, so the timer is off and the box reads OFF. Any toggle by the right or
    // middle button would show up as a running timer.
    for (Qt::MouseButton other : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseDClick(f.countdownBox(), other);
        QVERIFY(!f.countdownTimer()->isActive());
        QCOMPARE(f.countdownBox()->text(), off);
    }
    QTest::mouseDClick(f.countdownBox(), Qt::LeftButton);
    QVERIFY(f.countdownTimer()->isActive());
    QCOMPARE(f.countdownBox()->text(), ten);
}

void NotificationWindowTest::failedCommandKeepsWindowOpen()
{
    NotifyFixture f;
    // The fake launcher reports this error for the start. The command is empty as well, and yet
    // one start is expected: the window hands it over without judging it.
    f.fakes.launcher.failure = QStringLiteral("No such file or directory");
    f.table.slot(6).runCommand = true;
    f.table.slot(6).command = QString();
    f.open(6);
    QTest::mouseClick(f.button("RUN_NOW_BUTTON"), Qt::LeftButton);
    QCOMPARE(f.fakes.launcher.starts.size(), 1);
    QVERIFY(!f.closed());
    // The flash timers alternate, so which of them is active depends on the moment; one of them
    // running shows that the window carries on.
    QVERIFY(f.timer("FLASH_ON_TIMER")->isActive() || f.timer("FLASH_OFF_TIMER")->isActive());
}

// Three ways out must save alike: the OK button, the close box of the title bar, and the
// countdown. savedTick is the state of the Auto Close box at closing, so unticking a stored "1"
// saves "0".
void NotificationWindowTest::closePaths_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("untick");
    QTest::addColumn<QString>("savedTick");
    QTest::newRow("OK with Auto Close off")
        << QStringLiteral("ok") << QString() << false << QStringLiteral("0");
    QTest::newRow("OK after unticking")
        << QStringLiteral("ok") << QStringLiteral("1") << true << QStringLiteral("0");
    QTest::newRow("close box") << QStringLiteral("close box") << QStringLiteral("1") << false
                               << QStringLiteral("1");
    QTest::newRow("countdown") << QStringLiteral("countdown") << QStringLiteral("1") << false
                               << QStringLiteral("1");
}

void NotificationWindowTest::closePaths()
{
    QFETCH(QString, how);
    QFETCH(QString, stored);
    QFETCH(bool, untick);
    QFETCH(QString, savedTick);
    NotifyFixture f;
    if (!stored.isNull())
        f.fakes.store.values.insert(QStringLiteral("ALARM_8_MESSAGE_AUTO_CLOSE_TICKBOX"), stored);
    f.open(8);
    if (untick)
        f.autoClose()->click();

    if (how == QLatin1String("ok"))
        QTest::mouseClick(f.button("OK_BUTTON"), Qt::LeftButton);
    else if (how == QLatin1String("close box"))
        f.window->windowHandle()->close();
    else
        for (int i = 0; i < 11; ++i)
            f.countdownPeriod();

    QVERIFY(f.closed());
    // 1000 twips is about 66.7 pixels, and whole pixels cannot give it back: 66 makes 990 and 67
    // makes 1005. An unmoved window therefore has to save the place it was loaded with. The order
    // counts too, and width and height must not appear.
    const QList<QPair<QString, QString>> expected{
        {QStringLiteral("ALARM_8-NOTIFICATION-MESSAGE-Left"), QStringLiteral("1000")},
        {QStringLiteral("ALARM_8-NOTIFICATION-MESSAGE-Top"), QStringLiteral("1000")},
        {QStringLiteral("ALARM_8_MESSAGE_AUTO_CLOSE_TICKBOX"), savedTick}};
    QCOMPARE(f.fakes.store.writes, expected);
    QTRY_VERIFY(f.window.isNull());
    // Checked again after deletion, so that destroying the window is known to write nothing more.
    QCOMPARE(f.fakes.store.writes, expected);
}

void NotificationWindowTest::movedWindowSavesNewPlace()
{
    NotifyFixture f;
    // Multiples of 15 convert without a remainder: 3000 and 1500 twips are 200 and 100 pixels.
    f.fakes.store.values.insert(QStringLiteral("ALARM_1-NOTIFICATION-MESSAGE-Left"), QStringLiteral("3000"));
    f.fakes.store.values.insert(QStringLiteral("ALARM_1-NOTIFICATION-MESSAGE-Top"), QStringLiteral("1500"));
    f.open(1);
    QCOMPARE(f.window->frameGeometry().topLeft(), QPoint(200, 100));
    // move places the outer frame, so 300 and 120 pixels must be saved as 300 * 15 = 4500 and 120
    // * 15 = 1800 twips.
    f.window->move(300, 120);
    f.window->close();
    QCOMPARE(f.fakes.store.values.value(QStringLiteral("ALARM_1-NOTIFICATION-MESSAGE-Left")),
             QStringLiteral("4500"));
    QCOMPARE(f.fakes.store.values.value(QStringLiteral("ALARM_1-NOTIFICATION-MESSAGE-Top")),
             QStringLiteral("1800"));
    // The size is read on opening but never written back.
    QVERIFY(!f.fakes.store.writtenKeys().contains(QStringLiteral("ALARM_1-NOTIFICATION-MESSAGE-Width")));
    QVERIFY(!f.fakes.store.writtenKeys().contains(QStringLiteral("ALARM_1-NOTIFICATION-MESSAGE-Height")));
}

void NotificationWindowTest::tickAfterCloseDoesNothing()
{
    NotifyFixture f;
    f.fakes.store.values.insert(QStringLiteral("ALARM_9_MESSAGE_AUTO_CLOSE_TICKBOX"), QStringLiteral("1"));
    f.open(9);
    // One tick brings the box to "10", a value that a further tick would visibly change to "09".
    f.window->countdownTick();
    f.window->close();
    QVERIFY(!f.countdownTimer()->isActive());
    QVERIFY(!f.timer("FLASH_ON_TIMER")->isActive());
    QVERIFY(!f.timer("FLASH_OFF_TIMER")->isActive());
    // A copy taken after the first close, to compare with the list once the late calls have been
    // made.
    const auto writes = f.fakes.store.writes;

    // Ticks already on their way when the window closed.
    f.window->countdownTick();
    // A late flashOff would turn the marks black and start a timer again; the marks must still be
    // red below. The second close must not save a second time.
    f.window->flashOff();
    f.window->close();
    QCOMPARE(f.countdownBox()->text(), ten);
    QCOMPARE(textColour(f.box("EX_LEFT_TEXTBOX")), red);
    QCOMPARE(f.fakes.store.writes, writes);
    QTRY_VERIFY(f.window.isNull());
}

// Supplies main with a QApplication. The class with Q_OBJECT lives in this .cpp, so the moc file
// generated for it has to be included after it.
QTEST_MAIN(NotificationWindowTest)
#include "test_notification_window.moc"
