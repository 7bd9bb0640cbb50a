/*
 * Builds the settings dialog over the clock window and ties its controls to the stored settings.
 * The constructor lays out the controls, connects their signals and only then loads the saved
 * placement and tick, because loading relies on the connected handler. A change of the Always On
 * Top box acts on the clock and is stored at once, while the box's own saved state and the
 * window's position are stored on OK. openSettingsWindow() hands back a visible window if the
 * clock already has one, and otherwise builds and shows a new one.
 */
#include "settings/SettingsWindow.h"

#include "alarms/AlarmSettingsWindow.h"
#include "clock/ClockWindow.h"
#include "platform/kit/CaptionFit.h"
#include "platform/kit/Controls.h"
#include "platform/kit/ModalWindow.h"
#include "platform/kit/TickBox.h"
#include "settings/ColoursWindow.h"
#include "store/TypedSettings.h"
#include "store/WindowPlacement.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace qmbbd {

namespace {

// Left, top, width and height. The middle row leaves gaps: the colours button ends at 240 + 1695 =
// 1935, before the tick box at 2280, which ends at 3735, before the alarm button at 4080. Check
// these sums when a control is moved or widened.
constexpr TwipsRect creatorPlace{120, 480, 4815, 315};
constexpr TwipsRect coloursPlace{240, 1080, 1695, 375};
constexpr TwipsRect alwaysOnTopPlace{2280, 1080, 1455, 375};
constexpr TwipsRect alarmSettingsPlace{4080, 1080, 1815, 375};
constexpr TwipsRect okPlace{6240, 960, 1935, 615};
constexpr TwipsRect enableAlarmsPlace{240, 2280, 1335, 375};
constexpr TwipsRect showInTaskbarPlace{2160, 2280, 3135, 255};

} // namespace

// The clock is the Qt parent, so it owns the window, and openSettingsWindow() can find it among
// the clock's children.
SettingsWindow::SettingsWindow(const Services& services, ClockWindow& clock)
    : QDialog(&clock), services_(services), clock_(clock)
{
    makeModalWindow(this, QStringLiteral("QM_BBD_SETTINGS"), QStringLiteral("QM - BBD - V3 - SETTINGS"),
                    EscapeKey::Closes);
    buildControls();
    load();
}

QString SettingsWindow::contactAddress()
{
    return QStringLiteral("quillow-marshen@example.com");
}

void SettingsWindow::buildControls()
{
    makeTitleLabels(this, {
                              {"QM_BBD_TITLE_1", "QUILLOW-MARSHEN", {120, 120, 2295, 315}},
                              {"QM_BBD_TITLE_2", "BIM-BAM-DIAL", {2520, 120, 2415, 315}},
                              {"QM_BBD_TITLE_3", "QM-BBD", {5040, 120, 1455, 315}},
                              {"QM_BBD_VERSION", "Version 3.0", {6600, 120, 1695, 315}},
                              {"NOTICE_LABEL", "BIM-BAM-DIAL desk clock", {5040, 480, 3135, 315}},
                          });
    creator_ = makeTitleLabel(this, QStringLiteral("QM_BBD_CREATOR"),
                              QStringLiteral("Made by QUILLOW-MARSHEN"), creatorPlace);
    // A QLabel has no clicked signal, so eventFilter() watches the label's mouse events instead.
    creator_->installEventFilter(this);

    coloursButton_ =
        makeButton(this, QStringLiteral("COLORS_BUTTON"), QStringLiteral("Clock Colors"), coloursPlace);
    alwaysOnTop_ = makeTickBox(this, QStringLiteral("AlwaysOnTop_TICKBOX"), QStringLiteral("Always On Top"),
                               alwaysOnTopPlace);
    // Set before the toggled signal is connected, so this start value reaches neither the clock
    // nor the store.
    alwaysOnTop_->setChecked(true);
    alarmSettingsButton_ = makeButton(this, QStringLiteral("ALARM_SETTINGS_BUTTON"),
                                      QStringLiteral("Alarm Settings"), alarmSettingsPlace);
    okButton_ = makeButton(this, QStringLiteral("OK_BUTTON"), QStringLiteral("OK"), okPlace);

    // Never shown; they keep their place in the window's design only.
    makeTickBox(this, QStringLiteral("ENABLE_ALARMS_TICKBOX"), QStringLiteral("Enable Alarm Settings"),
                enableAlarmsPlace)
        ->hide();
    QCheckBox* showInTaskbar =
        makeTickBox(this, QStringLiteral("SHOW_IN_TASKBAR_TICKBOX"),
                    QStringLiteral("Show Bim-Bam-Dial In The Taskbar"), showInTaskbarPlace);
    showInTaskbar->setEnabled(false);
    showInTaskbar->hide();

    // Enter presses OK unless another button has the focus, as in any dialog.
    okButton_->setDefault(true);
    setTabOrder(okButton_, alwaysOnTop_);
    setTabOrder(alwaysOnTop_, alarmSettingsButton_);
    setTabOrder(alarmSettingsButton_, coloursButton_);
    okButton_->setFocus();

    // Runs once all the captions exist; a caption changed later needs another call, as in
    // eventFilter().
    fitCaptions(this);

    // Must be connected before load() runs, or a stored unticked value would change the box
    // without reaching the clock.
    connect(alwaysOnTop_, &QCheckBox::toggled, this, &SettingsWindow::onAlwaysOnTopChanged);
    connect(okButton_, &QPushButton::clicked, this, &SettingsWindow::onOk);
    connect(coloursButton_, &QPushButton::clicked, this, &SettingsWindow::openColours);
    connect(alarmSettingsButton_, &QPushButton::clicked, this, &SettingsWindow::openAlarmSettings);
}

void SettingsWindow::load()
{
    restorePlacement(this, placements::mainSettings(), services_.store, services_.windows);
    // The box starts ticked, so an unticked value raises its handler here as a user's click would.
    alwaysOnTop_->setChecked(readCheck(services_.store, keys::alwaysOnTopForSettings()));
}

// Stores the tick under a different key from the one load() reads; that one is written by onOk().
// Closing without OK therefore keeps the clock's new state but not the box's.
void SettingsWindow::onAlwaysOnTopChanged(bool ticked)
{
    clock_.setEnforcement(ticked);
    writeCheck(services_.store, keys::alwaysOnTopTimer(), ticked);
}

void SettingsWindow::onOk()
{
    savePosition(this, placements::mainSettings(), services_.store);
    writeCheck(services_.store, keys::alwaysOnTopForSettings(), alwaysOnTop_->isChecked());
    accept();
}

void SettingsWindow::openColours()
{
    openColoursWindow(services_, clock_, this);
}

void SettingsWindow::openAlarmSettings()
{
    openAlarmSettingsWindow(services_, clock_.alarmTable(), this);
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A click counts on release, and only inside the label: Qt sends the release to the widget
    // that was pressed, so a pointer dragged off the label gives a position outside rect() and
    // changes nothing.
    if (watched == creator_ && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && creator_->rect().contains(mouse->position().toPoint())) {
            creator_->setText(contactAddress());
            fitCaptions(this);
        }
    }
    // The event is passed on even after a click has been handled, so the label still receives it.
    return QDialog::eventFilter(watched, event);
}

SettingsWindow* openSettingsWindow(const Services& services, ClockWindow& clock)
{
    for (SettingsWindow* open : clock.findChildren<SettingsWindow*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A closed window can remain a child until it is destroyed, so being a child is not enough
        // to be reused.
        if (open->isVisible())
            return open;
    }
    auto* window = new SettingsWindow(services, clock);
    showModal(window, services.windows);
    return window;
}

} // namespace qmbbd
