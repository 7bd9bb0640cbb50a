#include "clock/ClockWindow.h"

#include "clock/AlarmScheduler.h"
#include "platform/Controls.h"
#include "platform/TimeSource.h"
#include "platform/WindowManager.h"
#include "store/TypedSettings.h"
#include "store/WindowPlacement.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace qmbbd {

// Placeholder: the clock helper completes this window.
struct ClockWindow::Private
{
    Services services;
    AlarmTable table;
    AlarmScheduler* scheduler = nullptr;
    QLabel* label = nullptr;
    QTimer* clockTimer = nullptr;
    QTimer* topTimer = nullptr;
};

ClockWindow::ClockWindow(const Services& services, QWidget* parent)
    : QWidget(parent), d(new Private{services, {}, nullptr, nullptr, nullptr, nullptr})
{
    setObjectName(QStringLiteral("QM_BBD_MAIN"));
    setWindowTitle(QStringLiteral("QM-BIM-BAM-DIAL - V3"));
    d->scheduler = new AlarmScheduler(d->table, services.launcher, this);
    d->label = makeLabel(this, QStringLiteral("TIME_LABEL"), QStringLiteral("--:--:--"), {960, 120, 2355, 675});
    d->clockTimer = new QTimer(this);
    d->clockTimer->setObjectName(QStringLiteral("CLOCK_TIMER"));
    d->topTimer = new QTimer(this);
    d->topTimer->setObjectName(QStringLiteral("AlwaysOnTopTimer"));
    connect(d->clockTimer, &QTimer::timeout, this, &ClockWindow::showTime);
}

ClockWindow::~ClockWindow() = default;

void ClockWindow::load()
{
    restorePlacement(this, placements::clockMain(), d->services.store, d->services.windows);
    d->table.load(d->services.store);
    d->clockTimer->start(1000);
}

AlarmTable& ClockWindow::alarmTable() { return d->table; }
AlarmScheduler& ClockWindow::scheduler() { return *d->scheduler; }
QLabel* ClockWindow::timeLabel() const { return d->label; }
ColourValue ClockWindow::textColour() const { return qmbbd::textColour(d->label); }
void ClockWindow::setTextColour(ColourValue colour) { qmbbd::setTextColour(d->label, colour); }
ColourValue ClockWindow::backgroundColour() const { return qmbbd::backgroundColour(d->label); }
void ClockWindow::setBackgroundColour(ColourValue colour) { qmbbd::setBackgroundColour(d->label, colour); }
void ClockWindow::setEnforcement(bool on) { on ? d->topTimer->start(1000) : d->topTimer->stop(); }
bool ClockWindow::enforcement() const { return d->topTimer->isActive(); }
void ClockWindow::openSettings() { Q_EMIT settingsRequested(); }

void ClockWindow::showTime()
{
    const QDateTime now = d->services.time.now();
    const QString text = timeText(now.time(), QLocale());
    d->label->setText(text);
    Q_EMIT secondShown(now, text);
}

void ClockWindow::enforceTopmost() {}

} // namespace qmbbd
