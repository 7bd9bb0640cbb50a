#include "alarms/AlarmSettingsWindow.h"

#include "alarms/FiringHint.h"
#include "model/AlarmTable.h"
#include "notify/TestNotification.h"
#include "platform/TimeSource.h"
#include "platform/WindowManager.h"
#include "platform/kit/Accessibility.h"
#include "platform/kit/CaptionFit.h"
#include "platform/kit/CommandHint.h"
#include "platform/kit/Controls.h"
#include "platform/kit/Line.h"
#include "platform/kit/ModalWindow.h"
#include "platform/kit/TickBox.h"
#include "platform/time/TimeText.h"
#include "store/Keys.h"
#include "store/TypedSettings.h"
#include "store/WindowPlacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qmbbd {

namespace {

constexpr TwipsRect okAt{9120, 7320, 2655, 495};
constexpr TwipsRect testAt{2160, 7320, 3015, 495};
constexpr TwipsRect masterAt{5520, 120, 2415, 255};

// Separators: a line is drawn two pixels thick, centred on its design coordinate.
constexpr int lineThickness = 30;
constexpr int horizontalLinesY[] = {480, 1800, 3120, 4440, 5760, 7080};
constexpr TwipsRect verticalLine{6840 - lineThickness / 2, 480, lineThickness, 7080 - 480};

} // namespace

AlarmSettingsWindow::AlarmSettingsWindow(const Services& services, AlarmTable& table, QWidget* owner)
    : QWidget(owner), m_services(services), m_table(table)
{
    makeModalWindow(this, QStringLiteral("QM_BBD_ALARM_SETTINGS"),
                    QStringLiteral("QM-BBD - V3 - ALARM SETTINGS"), EscapeKey::Closes);
    createControls();
    connectRules();
}

AlarmSettingsWindow::~AlarmSettingsWindow() = default;

void AlarmSettingsWindow::createControls()
{
    // Created first, so it leads the focus order and holds the focus when the window opens.
    m_ok = makeButton(this, QStringLiteral("OK_BUTTON"), QStringLiteral("OK"), okAt);
    m_ok->setFocus();

    makeTitleLabels(this, {
                              {"QM_BBD_TITLE_1", "QUILLOW-MARSHEN", {120, 120, 2175, 315}},
                              {"QM_BBD_TITLE_2", "BIM-BAM-DIAL", {2400, 120, 2775, 315}},
                              {"QM_BIM_BAM_DIAL_TITLE_2", "QM-BBD - V3", {8040, 120, 2295, 315}},
                              {"ALARM_SETTINGS_LABEL", "ALARM SETTINGS", {10440, 120, 3015, 315}},
                          });
    m_master =
        makeTickBox(this, QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("Enable Alarms"), masterAt);
    m_master->setFont(designFont(QStringLiteral("Arial Black"), 11.25, true));

    // Numbered from the top, the upright one last.
    int lineIndex = 1;
    auto separator = [this, &lineIndex](QFrame::Shape shape, const TwipsRect& r) {
        makeLine(this, QStringLiteral("SEPARATOR_LINE_%1").arg(lineIndex++), shape, QFrame::Sunken, r);
    };
    for (int y : horizontalLinesY)
        separator(QFrame::HLine, {120, y - lineThickness / 2, 13440 - 120, lineThickness});
    separator(QFrame::VLine, verticalLine);

    for (int n = 1; n <= AlarmTable::slotCount; ++n) {
        m_slots.at(std::size_t(n - 1)) = createSlotGroup(this, n);
        m_slots.at(std::size_t(n - 1)).time->installEventFilter(this);
    }

    m_test = makeButton(this, QStringLiteral("TEST_ALARM_WINDOW_BUTTON"),
                        QStringLiteral("Test Alarm Notification Window"), testAt);
    fitCaptions(this);
}

void AlarmSettingsWindow::connectRules()
{
    // The rules hang on toggled, not clicked: a value set by loading or by another rule must run the
    // box's rule at once, as a user's click does, whether or not the box is enabled.
    connect(m_master, &QCheckBox::toggled, this, &AlarmSettingsWindow::masterRule);
    for (SlotGroup& group : m_slots) {
        SlotGroup* g = &group;
        connect(g->tick, &QCheckBox::toggled, this, [this, g](bool ticked) { slotRule(*g, ticked); });
        connect(g->display, &QCheckBox::toggled, this, [g](bool ticked) { displayRule(*g, ticked); });
        connect(g->run, &QCheckBox::toggled, this, [g](bool ticked) { runRule(*g, ticked); });
        connect(g->time, &QLineEdit::textChanged, this, [this, g] { updateFiringHint(*g); });
        connect(g->tick, &QCheckBox::toggled, this, [this, g] { updateFiringHint(*g); });
        connect(m_master, &QCheckBox::toggled, this, [this, g] { updateFiringHint(*g); });
        showCommandHint(g->command, m_services.launcher);
    }
    connect(m_ok, &QPushButton::clicked, this, &AlarmSettingsWindow::commit);
    connect(m_test, &QPushButton::clicked, this, &AlarmSettingsWindow::openTestWindow);
}

void AlarmSettingsWindow::load()
{
    SettingsStore& store = m_services.store;
    restorePlacement(this, placements::alarmSettings(), store, m_services.windows);
    m_master->setChecked(readCheck(store, keys::enableAlarms()));
    for (SlotGroup& g : m_slots)
        g.tick->setChecked(readCheck(store, keys::alarmTick(g.number)));
    for (SlotGroup& g : m_slots)
        setWholeText(g.name, readText(store, keys::alarmName(g.number)));
    for (SlotGroup& g : m_slots)
        setWholeText(g.time, readText(store, keys::alarmTime(g.number)));
    for (SlotGroup& g : m_slots)
        g.display->setChecked(readCheck(store, keys::alarmDisplayMessage(g.number)));
    for (SlotGroup& g : m_slots)
        setWholeText(g.message, readText(store, keys::alarmMessage(g.number)));
    for (SlotGroup& g : m_slots)
        g.run->setChecked(readCheck(store, keys::alarmRunCommand(g.number)));
    for (SlotGroup& g : m_slots)
        setWholeText(g.command, readText(store, keys::alarmCommand(g.number)));
    for (SlotGroup& g : m_slots)
        g.autoClose->setChecked(readCheck(store, keys::alarmAutoClose(g.number)));
    for (SlotGroup& g : m_slots)
        g.runHidden->setChecked(readCheck(store, keys::alarmRunHidden(g.number)));
    for (SlotGroup& g : m_slots)
        g.sound->setChecked(readCheck(store, keys::alarmSound(g.number)));
    for (SlotGroup& g : m_slots) {
        g.name->setCursorPosition(0);
        g.message->setCursorPosition(0);
        g.command->setCursorPosition(0);
        updateFiringHint(g);
    }
}

void AlarmSettingsWindow::masterRule(bool ticked)
{
    for (SlotGroup& g : m_slots)
        g.tick->setEnabled(ticked);
    writeCheck(m_services.store, keys::enableAlarms(), ticked);
    // Switching off also disarms all ten slots at once, whether or not OK follows.
    m_table.setAlarmsEnabled(ticked);
    for (SlotGroup& g : m_slots)
        g.runHidden->setEnabled(ticked);
    if (!ticked) {
        for (SlotGroup& g : m_slots)
            g.tick->setChecked(false);
    }
}

void AlarmSettingsWindow::slotRule(SlotGroup& g, bool ticked)
{
    g.display->setEnabled(ticked);
    g.run->setEnabled(ticked);
    setTextBoxUsable(g.name, ticked);
    setTextBoxUsable(g.time, ticked);
    g.runHidden->setEnabled(ticked);
    if (!ticked) {
        g.runHidden->setChecked(false);
        g.run->setChecked(false);
    }
    g.autoClose->setEnabled(ticked);
    // Greyed with the slot but kept: a slot switched on again rings as it did.
    g.sound->setEnabled(ticked);
    if (!ticked) {
        g.autoClose->setChecked(false);
        g.display->setChecked(false);
    }
}

void AlarmSettingsWindow::displayRule(SlotGroup& g, bool ticked)
{
    setTextBoxUsable(g.message, ticked);
}

void AlarmSettingsWindow::runRule(SlotGroup& g, bool ticked)
{
    setTextBoxUsable(g.command, ticked);
    g.runHidden->setEnabled(ticked);
    if (!ticked)
        g.runHidden->setChecked(false);
}

void AlarmSettingsWindow::updateFiringHint(SlotGroup& g)
{
    const AlarmSwitches switches{g.tick->isChecked(), m_master->isChecked()};
    QString hint = firingHint(g.time->text(), switches, m_services.time.now(), QLocale());
    // Until the snooze is over or dropped, the alarm's window comes back first.
    const AlarmSlot& alarm = m_table.slot(g.number);
    if (alarm.isSnoozed())
        hint = QStringLiteral("snoozed until %1; ").arg(timeText(alarm.snoozedUntil.time(), QLocale())) + hint;
    setHint(g.time, hint);
}

bool AlarmSettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The wait in the hint goes stale while the window stays open; refresh it when it is shown, or read out
    // with the box when it gets the keyboard.
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::FocusIn) {
        for (SlotGroup& g : m_slots) {
            if (g.time == watched)
                updateFiringHint(g);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AlarmSettingsWindow::commit()
{
    SettingsStore& store = m_services.store;
    savePosition(this, placements::alarmSettings(), store);
    writeCheck(store, keys::enableAlarms(), m_master->isChecked());
    for (const SlotGroup& g : m_slots) {
        writeCheck(store, keys::alarmTick(g.number), g.tick->isChecked());
        writeText(store, keys::alarmName(g.number), g.name->text());
        writeText(store, keys::alarmTime(g.number), g.time->text());
        writeText(store, keys::alarmMessage(g.number), g.message->text());
        writeCheck(store, keys::alarmRunCommand(g.number), g.run->isChecked());
        writeText(store, keys::alarmCommand(g.number), g.command->text());
    }
    for (const SlotGroup& g : m_slots)
        writeCheck(store, keys::alarmDisplayMessage(g.number), g.display->isChecked());
    for (const SlotGroup& g : m_slots)
        writeCheck(store, keys::alarmAutoClose(g.number), g.autoClose->isChecked());
    for (const SlotGroup& g : m_slots)
        writeCheck(store, keys::alarmRunHidden(g.number), g.runHidden->isChecked());
    for (const SlotGroup& g : m_slots)
        writeCheck(store, keys::alarmSound(g.number), g.sound->isChecked());

    for (const SlotGroup& g : m_slots) {
        AlarmSlot& s = m_table.slot(g.number);
        s.enabled = g.tick->isChecked();
        s.displayMessage = g.display->isChecked();
        s.runCommand = g.run->isChecked();
        s.name = g.name->text();
        s.time = g.time->text();
        s.message = g.message->text();
        s.command = g.command->text();
        s.runHidden = g.runHidden->isChecked();
    }
    for (const SlotGroup& g : m_slots)
        m_table.slot(g.number).autoClose = g.autoClose->isChecked();
    // Arms by the switch this window showed and stored: another copy of the program may have stored a
    // master switch that differs from the clock's.
    m_table.setAlarmsEnabled(m_master->isChecked());
    m_table.applyArmingRule();
    close();
}

void AlarmSettingsWindow::closeEvent(QCloseEvent* event)
{
    saveAsOnClose();
    event->accept();
}

void AlarmSettingsWindow::saveAsOnClose()
{
    savePosition(this, placements::alarmSettings(), m_services.store);
}

void AlarmSettingsWindow::openTestWindow()
{
    // Nothing is handed over and nothing saved: the test window works from its own controls.
    openTestNotificationWindow(m_services, m_table, this);
}

AlarmSettingsWindow* openAlarmSettingsWindow(const Services& services, AlarmTable& table, QWidget* owner)
{
    auto* window = new AlarmSettingsWindow(services, table, owner);
    window->load();
    // Like the settings window that opens it, it stays out of the taskbar.
    showModal(window, services.windows);
    return window;
}

} // namespace qmbbd
