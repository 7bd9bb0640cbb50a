#include "clock/ClockWindow.h"

#include "clock/AlarmScheduler.h"
#include "clock/BrandLogo.h"
#include "clock/TimeLabel.h"
#include "clock/TimeLabelFont.h"
#include "platform/SecondTimer.h"
#include "platform/TimeSource.h"
#include "platform/WindowManager.h"
#include "platform/kit/Accessibility.h"
#include "platform/kit/Controls.h"
#include "platform/kit/Twips.h"
#include "platform/time/LocalClock.h"
#include "platform/time/TimeText.h"
#include "store/TypedSettings.h"
#include "store/WindowPlacement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <limits>

namespace qmbbd {

namespace {

constexpr TwipsRect buttonPlace{120, 120, 735, 615};
constexpr TwipsRect labelPlace{960, 120, 2355, 675};
constexpr int enforcementInterval = 1000;
constexpr int focusedFrameWidth = 3;

// One line per snoozed alarm and until when; empty when none is snoozed.
QString snoozeList(const AlarmTable& table)
{
    QStringList lines;
    for (const AlarmSlot& alarm : table.slots) {
        if (alarm.isSnoozed())
            lines.append(QStringLiteral("Alarm %1 (%2) snoozed until %3")
                             .arg(alarm.number, alarm.name, timeText(alarm.snoozedUntil.time(), QLocale())));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

struct ClockWindow::Private
{
    Services services;
    AlarmTable table;
    AlarmScheduler* scheduler = nullptr;
    QPushButton* button = nullptr;
    TimeLabel* label = nullptr;
    QTimer* clockTimer = nullptr;
    // Aims at the wall clock's boundary itself where the platform can; otherwise clockTimer does.
    std::unique_ptr<SecondTimer> secondTimer;
    QTimer* topTimer = nullptr;
    LocalClock clock;
    TimeTextFormat timeText;
    // The second on screen; a tick that lands before the next one leaves everything as it is.
    qint64 shownSecond = std::numeric_limits<qint64>::min();
};

ClockWindow::ClockWindow(const Services& services, QWidget* parent)
    : QWidget(parent),
      d(new Private{services, {}, nullptr, nullptr, nullptr, nullptr, {}, nullptr, LocalClock(services.time), {}})
{
    setObjectName(QStringLiteral("QM_BBD_MAIN"));
    setWindowTitle(QStringLiteral("QM-BIM-BAM-DIAL - V3"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Qt takes tool windows out of the quit-on-last-close rule; closing the clock ends the program.
    setAttribute(Qt::WA_QuitOnClose, true);
    setAccessibleRole(this, QAccessible::Window);
    // The time's hint shows while the user works in another window, as the clock mostly is not the active one.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    d->scheduler = new AlarmScheduler(d->table, services.launcher, this);
    buildControls();
    // Logging off ends the program without a close; the session manager's request saves the place.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this] { savePlace(); });

    d->clockTimer = new QTimer(this);
    d->clockTimer->setObjectName(QStringLiteral("CLOCK_TIMER"));
    // Aimed at the next second boundary on every tick instead of polling every millisecond.
    d->clockTimer->setTimerType(Qt::PreciseTimer);
    d->clockTimer->setSingleShot(true);
    connect(d->clockTimer, &QTimer::timeout, this, &ClockWindow::showTime);
    d->secondTimer = services.time.makeTimer();
    if (d->secondTimer)
        connect(d->secondTimer.get(), &SecondTimer::timeout, this, &ClockWindow::showTime);

    d->topTimer = new QTimer(this);
    d->topTimer->setObjectName(QStringLiteral("AlwaysOnTopTimer"));
    d->topTimer->setTimerType(Qt::PreciseTimer);
    // Rides on the display tick, which restarts it each second; it fires only when a tick is late, and then
    // does that tick's work, so that the two never wake the program apart.
    connect(d->topTimer, &QTimer::timeout, this, [this] {
        if (d->clock.read().utcSecond != d->shownSecond)
            showTime();
        else
            enforceTopmost();
    });
}

ClockWindow::~ClockWindow() = default;

void ClockWindow::buildControls()
{
    d->button = makeButton(this, QStringLiteral("QUILLOW_MARSHEN_BUTTON"), QString(), buttonPlace);
    const QSize logoSize = d->button->size() - QSize(6, 6);
    d->button->setIcon(brandLogo());
    d->button->setIconSize(logoSize);
    d->button->setStyleSheet(QStringLiteral("QPushButton { background-color: black; border: 2px outset #505050; }"
                                            "QPushButton:focus { border-color: #b0b0b0; }"
                                            "QPushButton:pressed { border-style: inset; }"));
    d->button->setAccessibleName(QStringLiteral("Settings"));
    d->button->setDefault(true);
    connect(d->button, &QPushButton::clicked, this, &ClockWindow::openSettings);

    d->label = new TimeLabel(this);
    d->label->setObjectName(QStringLiteral("TIME_LABEL"));
    // Read when asked (a review of the window, or Tab to it), never announced: the text changes every second.
    makeAccessibleValue(d->label, QStringLiteral("Time"));
    placeTwips(d->label, labelPlace);
    // Of fixed size, the label asks the window for no new layout each time its text changes.
    d->label->setFixedSize(d->label->size());
    d->label->setFont(designTimeFont());
    // Taking the keyboard, the label lays its text out as a document, which lays itself out once in the
    // program's default font before it takes the label's: loading a font that only the other windows
    // use. It is made while the default is the label's font.
    const QFont programFont = QGuiApplication::font();
    QGuiApplication::setFont(d->label->font());
    d->label->setText(QStringLiteral("--:--:--"));
    QGuiApplication::setFont(programFont);
    d->label->setAlignment(Qt::AlignCenter);
    d->label->setFrameStyle(QFrame::Box | QFrame::Plain);
    d->label->setLineWidth(1);
    d->label->installEventFilter(this);
    setColours(d->label, green, black);
}

void ClockWindow::load()
{
    Services& s = d->services;
    // The window manager works out the frame while the label's font is fitted.
    s.windows.askFrameExtents(this);
    fitTimeLabelFont(d->label, QLocale());
    restorePlacement(this, placements::clockMain(), s.store, s.windows);
    s.windows.setSkipTaskbar(this);
    const bool alwaysOnTop = readCheck(s.store, keys::alwaysOnTopForClock());
    setTextColour(readColour(s.store, keys::clockForeColour()));
    setBackgroundColour(readColour(s.store, keys::clockBackColour()));
    d->table.load(s.store);
    d->topTimer->setInterval(enforcementInterval);
    // The first tick comes as soon as the event loop runs; from then on each tick aims at the next second.
    d->clockTimer->start(1);
    setEnforcement(alwaysOnTop);
    // On top from the moment it appears, rather than from the first enforcement tick.
    if (alwaysOnTop)
        s.windows.setTopmost(winId(), true);
    d->table.applyArmingRule();
}

AlarmTable& ClockWindow::alarmTable() { return d->table; }
AlarmScheduler& ClockWindow::scheduler() { return *d->scheduler; }
QLabel* ClockWindow::timeLabel() const { return d->label; }
ColourValue ClockWindow::textColour() const { return qmbbd::textColour(d->label); }
void ClockWindow::setTextColour(ColourValue colour) { qmbbd::setTextColour(d->label, colour); }
ColourValue ClockWindow::backgroundColour() const { return qmbbd::backgroundColour(d->label); }
void ClockWindow::setBackgroundColour(ColourValue colour) { qmbbd::setBackgroundColour(d->label, colour); }

void ClockWindow::setEnforcement(bool on)
{
    if (!on)
        d->topTimer->stop();
    else if (!d->topTimer->isActive())
        d->topTimer->start(enforcementInterval);
}

bool ClockWindow::enforcement() const { return d->topTimer->isActive(); }
void ClockWindow::openSettings() { Q_EMIT settingsRequested(); }

void ClockWindow::comeForward()
{
    if (isMinimized())
        showNormal();
    bringOntoScreens(this, placements::clockMain());
    raise();
}

void ClockWindow::showTime()
{
    const LocalClock::Reading now = d->clock.read();
    if (now.utcSecond != d->shownSecond) {
        d->shownSecond = now.utcSecond;
        const QString text = d->timeText.text(now.localSecondOfDay);
        // The region's time format changed in the system's settings: texts of another length may come.
        if (d->timeText.takeFormatChange())
            fitTimeLabelFont(d->label, QLocale());
        // On screen first: the alarms and the enforcement below must not delay the new second.
        d->label->showText(text);
        d->scheduler->onSecondShown(now.utcSecond, text);
        Q_EMIT secondShown(now.utcSecond, text);
        // The enforcement runs with each new second, so the program wakes once a second.
        if (d->topTimer->isActive()) {
            d->topTimer->start();
            enforceTopmost();
        }
    }
    // Aimed at the boundary itself, which fires at once if the work above took us past it.
    const bool aimed = d->secondTimer && d->secondTimer->aimAt(d->shownSecond + 1);
    // Read after aiming: a wall clock set back between the first read and the aim leaves the timer waiting
    // for the old next second, and the aim has cleared the timer's own wake-up for the setting. A Qt timer
    // counts from now.
    const LocalClock::Reading after = d->clock.read();
    if (after.utcSecond < d->shownSecond)
        d->clockTimer->start(0);
    else if (!aimed)
        d->clockTimer->start(after.utcSecond != d->shownSecond ? 0 : after.msecsToNextSecond);
}

void ClockWindow::enforceTopmost()
{
    WindowManager& windows = d->services.windows;
    const WId clock = winId();
    const WId first = windows.foregroundWindow();
    if (first == clock)
        return;
    // Asked again, as the user may have switched since; no window is no window.
    const WId foreground = first != 0 ? windows.foregroundWindow() : 0;
    // The program's own windows (owned by the clock) stay above it rather than being demoted.
    if (foreground != 0 && foreground != clock && !isOwnWindow(foreground))
        windows.setTopmost(foreground, false);
    windows.setTopmost(clock, true);
}

void ClockWindow::savePlace()
{
    savePosition(this, placements::clockMain(), d->services.store);
    d->services.store.flush();
}

void ClockWindow::closeEvent(QCloseEvent* event)
{
    savePlace();
    event->accept();
}

void ClockWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new region may bring longer texts; the next tick shows them in the new format.
    if (event->type() == QEvent::LocaleChange) {
        fitTimeLabelFont(d->label, QLocale());
        d->timeText = TimeTextFormat();
    }
    // The window manager may offer to iconify it anyway; a clock outside the taskbar would be lost.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, [this] { showNormal(); });
}

void ClockWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        d->button->click();
    else
        QWidget::keyPressEvent(event);
}

bool ClockWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The time takes the keyboard for a screen reader to read it; a thicker frame shows where it is.
    if (watched == d->label && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        d->label->setLineWidth(event->type() == QEvent::FocusIn ? focusedFrameWidth : 1);
    // Asked for only when the pointer rests on the time, so the tick pays nothing for it.
    if (watched == d->label && event->type() == QEvent::ToolTip) {
        const QString snoozes = snoozeList(d->table);
        if (snoozes.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), snoozes, d->label);
        return true;
    }
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if (watched == d->label && (press || doubleClick)) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if ((press && button == Qt::RightButton) || (doubleClick && button == Qt::LeftButton)) {
            openSettings();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qmbbd
