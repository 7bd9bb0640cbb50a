#include "notify/NotificationWindow.h"

#include "model/AlarmTable.h"
#include "platform/AlarmSound.h"
#include "platform/kit/Accessibility.h"
#include "platform/kit/CaptionFit.h"
#include "platform/kit/Controls.h"
#include "platform/kit/ModalWindow.h"
#include "platform/kit/TickBox.h"
#include "platform/Report.h"
#include "platform/kit/Twips.h"
#include "store/TypedSettings.h"
#include "store/WindowPlacement.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace qmbbd {

namespace {

// The design's places and sizes in twips, left and top within the client area.
namespace place {
constexpr TwipsRect title1{120, 120, 3375, 315};
constexpr TwipsRect title2{3600, 120, 1455, 315};
constexpr TwipsRect notificationLabel{5160, 120, 3375, 315};
constexpr TwipsRect exLeft{240, 600, 975, 885};
constexpr TwipsRect name{1440, 600, 5775, 465};
constexpr TwipsRect exRight{7440, 600, 975, 900};
constexpr TwipsRect message{1440, 1080, 5775, 420};
constexpr TwipsRect numberLeft{480, 1680, 495, 495};
constexpr TwipsRect runCommand{1440, 1560, 1455, 375};
constexpr TwipsRect runHidden{3000, 1560, 1455, 375};
constexpr TwipsRect numberRight{7680, 1680, 495, 495};
constexpr TwipsRect command{1440, 1920, 5775, 285};
constexpr TwipsRect runNow{240, 2400, 975, 495};
constexpr TwipsRect autoClose{1440, 2400, 735, 495};
constexpr TwipsRect autoCloseIn{2400, 2400, 1935, 465};
constexpr TwipsRect countdown{4440, 2400, 615, 465};
constexpr TwipsRect startStop{5280, 2400, 975, 495};
constexpr TwipsRect ok{6480, 2400, 1935, 495};
// Beyond the design, in the free space right of Run Hidden and above the end of the command box.
constexpr TwipsRect snooze{4560, 1560, 975, 345};
constexpr TwipsRect snoozeMinutes{5640, 1560, 720, 345};
constexpr TwipsRect snoozeMinutesLabel{6420, 1560, 795, 345};
} // namespace place

// Designed client areas: the test window's is taller, though its load gives it a slot window's size.
constexpr int clientWidth = 8655;
constexpr int slotClientHeight = 3045;
constexpr int testClientHeight = 4305;

const QString slotCaption = QStringLiteral("QM-BBD - V3 - !!! ALARM NOTIFICATION - !!! ");
const QString testCaption = QStringLiteral(
    "QM-BBD - V3 - !!! ALARM TEST NOTIFICATION - MANUAL COMMAND ONLY - SETTINGS NOT SAVED !!!");
const QString arial = QStringLiteral("Arial");
const QString arialBlack = QStringLiteral("Arial Black");

// The alarm's name and its number on either side.
QFont nameFont()
{
    return designFont(arialBlack, 14.25, true);
}

QLineEdit* makeCentredBox(QWidget* parent, const QString& name, const QString& text, const TwipsRect& r,
                          const QFont& font)
{
    QLineEdit* box = makeTextBox(parent, name, text, r);
    box->setAlignment(Qt::AlignCenter);
    box->setFont(font);
    return box;
}

QLineEdit* makeLockedBox(QWidget* parent, const QString& name, const QString& text, const TwipsRect& r,
                         const QFont& font)
{
    QLineEdit* box = makeCentredBox(parent, name, text, r, font);
    box->setReadOnly(true);
    return box;
}

void setBoxText(QLineEdit* box, const QString& text)
{
    setWholeText(box, text);
    box->setCursorPosition(0);
}

// Qt reads "[*]" in a title as the place of a modified mark; doubled, it shows as typed.
QString literalTitle(QString title)
{
    return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

// A slot window's caption: the design's, the alarm's name and what the window says of it, if anything.
QString slotTitle(const QString& name, const QString& note = QString())
{
    return literalTitle(slotCaption + QStringLiteral("- ") + name + note);
}

} // namespace

NotificationWindow::NotificationWindow(const Services& services, int slot, QWidget* owner)
    : QWidget(owner), m_services(services), m_slot(slot)
{
    makeModalWindow(this,
                    isTestWindow() ? QStringLiteral("QM_BBD_ALARM_TEST_NOTIFICATION_WINDOW")
                                   : QStringLiteral("QM_BBD_ALARM_%1_NOTIFICATION_WINDOW").arg(slot),
                    isTestWindow() ? testCaption : slotCaption, EscapeKey::OwnedByWindow);
    resize(twipsRect(0, 0, clientWidth, isTestWindow() ? testClientHeight : slotClientHeight).size());

    // Read out at once when it opens: an alarm went off.
    setAccessibleRole(this, QAccessible::AlertMessage);
    buildControls();
    nameControls();
    connectEvents();
    buildTimers();
    setTabOrder();
    listenForAnswer();
    if (isTestWindow())
        describeAlert();
}

NotificationWindow::~NotificationWindow()
{
    answer();
}

void NotificationWindow::buildControls()
{
    // Made in the design's order, which is also their stacking order.
    buildTitles();
    buildAlertBoxes();
    buildCommandArea();
    buildCountdownRow();
    // The test window is no alarm: there is nothing to put off.
    if (!isTestWindow())
        buildSnooze();
    fitCaptions(this);
}

void NotificationWindow::buildTitles()
{
    m_title1 = makeTitleLabel(this, QStringLiteral("QM_BBD_TITLE_1"), QStringLiteral("QUILLOW-MARSHEN"),
                              place::title1);
    m_title2 =
        makeTitleLabel(this, QStringLiteral("QM_BBD_TITLE_2"), QStringLiteral("QM-BBD"), place::title2);
    m_notificationLabel = makeTitleLabel(this, QStringLiteral("ALARM_NOTIFICATION_LABEL"),
                                         QStringLiteral("ALARM NOTIFICATION"), place::notificationLabel);
}

void NotificationWindow::buildAlertBoxes()
{
    const QFont exFont = designFont(arial, 36, true);
    const QString ex = QStringLiteral("!!!");

    m_exLeft = makeLockedBox(this, QStringLiteral("EX_LEFT_TEXTBOX"), ex, place::exLeft, exFont);
    setColours(m_exLeft, red, black);
    m_name = makeLockedBox(this, QStringLiteral("ALARM_NAME_TEXTBOX"),
                           isTestWindow() ? QStringLiteral("!!! TEST ALARM NOTIFICATION !!!")
                                          : QStringLiteral("ALARM_NAME_TEXTBOX"),
                           place::name, nameFont());
    m_exRight = makeLockedBox(this, QStringLiteral("EX_RIGHT_TEXTBOX"), ex, place::exRight, exFont);
    setColours(m_exRight, red, black);
    m_message = makeLockedBox(this, QStringLiteral("ALARM_NOTIFICATION_MESSAGE_TEXTBOX"),
                              isTestWindow() ? QStringLiteral("MANUAL COMMAND ONLY - SETTINGS NOT SAVED")
                                             : QStringLiteral("ALARM_NOTIFICATION_MESSAGE_TEXTBOX"),
                              place::message, designFont(arialBlack, isTestWindow() ? 9.75 : 11.25, true));
}

void NotificationWindow::buildCommandArea()
{
    m_numberLeft = makeCentredBox(this, QStringLiteral("ALARM_NUMBER_LEFT_TEXTBOX"), QStringLiteral("X"),
                                  place::numberLeft, nameFont());
    setColours(m_numberLeft, yellow, black);
    m_runCommand = makeTickBox(this, QStringLiteral("ALARM_RUN_COMMAND_TICKBOX"),
                               QStringLiteral("Run Command"), place::runCommand);
    m_runCommand->setEnabled(isTestWindow());
    m_runHidden = makeTickBox(this, QStringLiteral("RUN_HIDDEN_TICKBOX"), QStringLiteral("Run Hidden"),
                              place::runHidden);
    m_runHidden->setEnabled(false);
    m_numberRight = makeCentredBox(this, QStringLiteral("ALARM_NUMBER_RIGHT_TEXTBOX"), QStringLiteral("X"),
                                   place::numberRight, nameFont());
    setColours(m_numberRight, yellow, black);

    m_command = makeTextBox(this, QStringLiteral("ALARM_RUN_COMMAND_TEXTBOX"), QStringLiteral("Run Command"),
                            place::command);
    m_command->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    m_command->setReadOnly(true);
    setBackgroundColour(m_command, lightGrey);
}

void NotificationWindow::buildCountdownRow()
{
    const QFont countdownFont = designFont(arialBlack, 12, true);

    m_runNow = makeButton(this, QStringLiteral("RUN_NOW_BUTTON"), QStringLiteral("RUN NOW"), place::runNow);
    m_autoClose = makeTickBox(this, QStringLiteral("ALARM_MESSAGE_AUTO_CLOSE_TICKBOX"),
                              QStringLiteral("Auto Close"), place::autoClose);
    m_autoCloseIn = makeCentredBox(this, QStringLiteral("AUTOCLOSE_IN_TB"), QStringLiteral("AUTOCLOSE:"),
                                   place::autoCloseIn, countdownFont);
    setColours(m_autoCloseIn, cyan, black);
    m_countdownBox = makeCentredBox(this, QStringLiteral("AUTOCLOSE_COUNTDOWN_TB"), QStringLiteral("00"),
                                    place::countdown, countdownFont);
    setColours(m_countdownBox, cyan, black);
    m_startStop =
        makeButton(this, QStringLiteral("START_STOP_BUTTON"), QStringLiteral("START"), place::startStop);
    m_ok = makeButton(this, QStringLiteral("OK_BUTTON"), QStringLiteral("OK"), place::ok);
}

void NotificationWindow::buildSnooze()
{
    m_snooze = makeButton(this, QStringLiteral("SNOOZE_BUTTON"), QStringLiteral("&Snooze"), place::snooze);
    setHint(m_snooze, QStringLiteral("Closes this window and opens it again after the minutes chosen beside"));
    m_snoozeMinutes = new QComboBox(this);
    m_snoozeMinutes->setObjectName(QStringLiteral("ALARM_SNOOZE_MINUTES_COMBOBOX"));
    placeTwips(m_snoozeMinutes, place::snoozeMinutes);
    for (int minutes : snoozeChoices) {
        m_snoozeMinutes->addItem(QString::number(minutes), minutes);
        // Read out in full as the user goes through the list.
        m_snoozeMinutes->setItemData(m_snoozeMinutes->count() - 1, QStringLiteral("%1 minutes").arg(minutes),
                                     Qt::AccessibleTextRole);
    }
    // Orca finds no value in a drop-down list that Qt offers no selection of, and Qt names a list by its shown
    // text on Linux: what the list does and its choice are its description too, read as it takes the keyboard.
    connect(m_snoozeMinutes, &QComboBox::currentIndexChanged, m_snoozeMinutes, [box = m_snoozeMinutes](int index) {
        const QString minutes = box->itemData(index, Qt::AccessibleTextRole).toString();
        box->setAccessibleDescription(QStringLiteral("Snooze for %1").arg(minutes));
    });
    m_snoozeMinutes->setCurrentIndex(m_snoozeMinutes->findData(defaultSnoozeMinutes));
    // Screen readers on Linux name a drop-down list by the label it is the buddy of; Windows by this name.
    const QString listName = QStringLiteral("Snooze minutes");
    m_snoozeMinutes->setAccessibleName(listName);
    m_snoozeMinutes->view()->setAccessibleName(listName);
    QLabel* unit = makeLabel(this, QStringLiteral("SNOOZE_MINUTES_LABEL"), QStringLiteral("minutes"),
                             place::snoozeMinutesLabel);
    unit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    unit->setBuddy(m_snoozeMinutes);
    // Read with the list, by the list's whole name, not among the texts said as the alarm opens.
    makeDecorative(unit);
    unit->setAccessibleName(listName);
}

void NotificationWindow::nameControls()
{
    // The boxes have no caption beside them: they are named by what they hold.
    const std::pair<QLineEdit*, const char*> names[] = {
        {m_exLeft, "Left alarm marks"},
        {m_exRight, "Right alarm marks"},
        {m_name, "Alarm name"},
        {m_message, "Alarm message"},
        {m_numberLeft, "Left alarm number"},
        {m_numberRight, "Right alarm number"},
        {m_command, "Command line"},
        {m_autoCloseIn, "Auto close caption"},
        {m_countdownBox, "Auto close countdown"},
    };
    for (const auto& [box, name] : names)
        box->setAccessibleName(QString::fromLatin1(name));
    // The alarm's name and message are what a screen reader says first, not the brand and the titles.
    for (QLabel* title : {m_title1, m_title2, m_notificationLabel})
        makeDecorative(title);
}

void NotificationWindow::describeAlert()
{
    QStringList parts{m_name->text(), m_message->text()};
    parts.removeAll(QString());
    setAccessibleDescription(parts.join(QLatin1Char('\n')));
}

void NotificationWindow::connectEvents()
{
    connect(m_ok, &QPushButton::clicked, this, &QWidget::close);
    connect(m_runNow, &QPushButton::clicked, this, &NotificationWindow::runNowClicked);
    // Esc presses RUN NOW, the window's cancel button; it never closes the window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, m_runNow, &QPushButton::click);
    connect(m_startStop, &QPushButton::clicked, this, &NotificationWindow::startStopClicked);
    // toggled, not clicked: the load's set of the stored choice must raise the same reaction as a click.
    connect(m_autoClose, &QCheckBox::toggled, this, &NotificationWindow::autoCloseChanged);
    // The user's own choice, in a missed window too, is what the slot keeps.
    connect(m_autoClose, &QCheckBox::clicked, this, [this] { m_autoCloseToSave.reset(); });
    // The countdown box's double click.
    m_countdownBox->installEventFilter(this);
    if (isTestWindow())
        connect(m_runCommand, &QCheckBox::toggled, this, &NotificationWindow::applyCommandAreaRule);
    else
        connect(m_snooze, &QPushButton::clicked, this, &NotificationWindow::snoozeClicked);
}

void NotificationWindow::buildTimers()
{
    // Given their intervals, and the designed-enabled ones started, by the load.
    auto makeTimer = [this](const QString& name, void (NotificationWindow::*tick)()) {
        auto* timer = new QTimer(this);
        timer->setObjectName(name);
        connect(timer, &QTimer::timeout, this, tick);
        return timer;
    };
    m_countdownTimer =
        makeTimer(QStringLiteral("ALARM_MESSAGE_AUTOCLOSE_TIMER"), &NotificationWindow::countdownTick);
    m_flashOnTimer = makeTimer(QStringLiteral("FLASH_ON_TIMER"), &NotificationWindow::flashOn);
    m_flashOffTimer = makeTimer(QStringLiteral("FLASH_OFF_TIMER"), &NotificationWindow::flashOff);
    m_ringTimer = makeTimer(QStringLiteral("ALARM_SOUND_TIMER"), &NotificationWindow::answer);
    m_ringTimer->setSingleShot(true);
}

void NotificationWindow::setTabOrder()
{
    QWidget* const order[] = {m_message,    m_ok,     m_autoClose,   m_name,         m_command,
                              m_runCommand, m_exLeft, m_autoCloseIn, m_countdownBox, m_exRight,
                              m_startStop,  m_runNow, m_runHidden,   m_numberLeft,   m_numberRight};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    // After the design's controls, whose order stays; Alt+S snoozes from anywhere.
    if (m_snooze) {
        QWidget::setTabOrder(m_numberRight, m_snooze);
        QWidget::setTabOrder(m_snooze, m_snoozeMinutes);
    }
}

PlacementKeys NotificationWindow::placementKeys() const
{
    return isTestWindow() ? placements::testNotification() : placements::slotNotification(m_slot);
}

void NotificationWindow::load(const AlarmTable& table)
{
    if (isTestWindow())
        loadTest(table);
    else
        loadSlot(table);
}

void NotificationWindow::loadSlot(const AlarmTable& table)
{
    SettingsStore& store = m_services.store;
    restorePlacement(this, placementKeys(), store, m_services.windows);
    m_autoClose->setChecked(readCheck(store, keys::alarmAutoClose(m_slot)));
    m_soundOn = readCheck(store, keys::alarmSound(m_slot));

    const AlarmSlot& alarm = table.slot(m_slot);
    setBoxText(m_name, alarm.name);
    m_alarmMessage = alarm.message;
    setBoxText(m_message, alarm.message);
    m_runCommand->setChecked(alarm.runCommand);
    setBoxText(m_command, alarm.command);
    m_runHidden->setChecked(alarm.runHidden);

    setWindowTitle(slotTitle(m_name->text()));
    describeAlert();
    setBoxText(m_numberLeft, alarm.number);
    setBoxText(m_numberRight, alarm.number);
    resetCountdown();
    setIntervals();
    setCountdownStartState();
    m_runNow->setEnabled(m_runCommand->isChecked());
    loadSnoozeChoice();
}

void NotificationWindow::loadSnoozeChoice()
{
    const Key key = keys::alarmSnoozeMinutes(m_slot);
    const QString stored = readText(m_services.store, key);
    const int index = m_snoozeMinutes->findData(stored.trimmed().toInt());
    if (index < 0) {
        reportFailure(QStringLiteral("settings key \"%1\" holds %2, which is no snooze on offer; using %3")
                          .arg(key.name, quotedForReport(stored), key.defaultText));
        return;
    }
    m_snoozeMinutes->setCurrentIndex(index);
}

void NotificationWindow::snoozeClicked()
{
    const int minutes = m_snoozeMinutes->currentData().toInt();
    writeText(m_services.store, keys::alarmSnoozeMinutes(m_slot), QString::number(minutes));
    Q_EMIT snoozed(m_slot, minutes);
    close();
}

void NotificationWindow::markSnoozed(const QString& fromText)
{
    if (isTestWindow())
        return;
    setWindowTitle(slotTitle(m_name->text(), QStringLiteral(" - snoozed from ") + fromText));
}

void NotificationWindow::markMissed(const QString& dueText)
{
    if (isTestWindow())
        return;
    m_missedAt = dueText;
    setWindowTitle(slotTitle(m_name->text(), QStringLiteral(" - missed at ") + dueText));
    m_notificationLabel->setText(QStringLiteral("MISSED ALARM"));
    QStringList line{QStringLiteral("Missed at ") + dueText, m_alarmMessage};
    line.removeAll(QString());
    setBoxText(m_message, line.join(QStringLiteral(" - ")));
    fitBoxText(m_message);
    describeAlert();
    // Hours late, a countdown would close it before anyone saw it.
    if (!m_autoCloseToSave)
        m_autoCloseToSave = m_autoClose->isChecked();
    m_autoClose->setChecked(false);
}

void NotificationWindow::loadTest(const AlarmTable& table)
{
    restorePlacement(this, placementKeys(), m_services.store, m_services.windows);
    setBoxText(m_numberLeft, table.testNumber);
    setBoxText(m_numberRight, table.testNumber);
    resetCountdown();
    setIntervals();
    setCountdownStartState();
    applyCommandAreaRule(m_runCommand->isChecked());
}

void NotificationWindow::setIntervals()
{
    m_countdownTimer->setInterval(1000);
    m_flashOnTimer->setInterval(500);
    m_flashOffTimer->setInterval(500);
    // The countdown and flash-on timers are enabled by design; from here they run.
    m_countdownTimer->start();
    m_flashOnTimer->start();
}

void NotificationWindow::setCountdownStartState()
{
    if (m_autoClose->isChecked()) {
        m_countdownTimer->start();
        m_startStop->setText(QStringLiteral("STOP"));
        m_startStop->setEnabled(true);
    } else {
        m_countdownTimer->stop();
        m_startStop->setText(QStringLiteral("START"));
        setCountdownText(QStringLiteral("OFF"));
        m_startStop->setEnabled(false);
    }
}

void NotificationWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        m_countdownTimer->stop();
        m_flashOnTimer->stop();
        m_flashOffTimer->stop();
        answer();
        saveAsOnClose();
        Q_EMIT closed(m_slot);
    }
    event->accept();
}

void NotificationWindow::saveAsOnClose()
{
    savePosition(this, placementKeys(), m_services.store);
    if (!isTestWindow())
        writeCheck(m_services.store, keys::alarmAutoClose(m_slot),
                   m_autoCloseToSave.value_or(m_autoClose->isChecked()));
}

} // namespace qmbbd

namespace qmbbd {

namespace {

// However long nobody answers, the sound stops after this; the window stays.
constexpr int longestRingMs = 5 * 60 * 1000;

} // namespace

void NotificationWindow::listenForAnswer()
{
    // A click or a key anywhere in the window answers it, on whichever control takes it.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // Pressed without a mouse or a key too (a screen reader's action).
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::clicked, this, &NotificationWindow::answer);
}

void NotificationWindow::ring()
{
    if (m_closed || !m_soundOn)
        return;
    m_services.sound.ring(this);
    m_ringTimer->start(longestRingMs);
}

bool NotificationWindow::isRinging() const
{
    return m_services.sound.isRinging(this);
}

void NotificationWindow::answer()
{
    if (m_ringTimer)
        m_ringTimer->stop();
    m_services.sound.answer(this);
}

} // namespace qmbbd
