#pragma once

#include "model/AlarmTable.h"
#include "platform/Services.h"
#include "platform/kit/Colour.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;

namespace qmbbd {

class AlarmScheduler;


// QM_BBD_MAIN: the time in one large label, kept on top, owner of the alarm table for the whole run.
class ClockWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit ClockWindow(const Services& services, QWidget* parent = nullptr);
    ~ClockWindow() override;

    // The start-up steps, before the first show: placement, always-on-top flag, colours, alarm table,
    // timers, enforcement, arming.
    void load();

    AlarmTable& alarmTable();
    AlarmScheduler& scheduler();
    QLabel* timeLabel() const;

    // The time label's colours; the colours window sets them and stores what the clock shows.
    ColourValue textColour() const;
    void setTextColour(ColourValue colour);
    ColourValue backgroundColour() const;
    void setBackgroundColour(ColourValue colour);

    // The always-on-top enforcement (AlwaysOnTopTimer); switching it off leaves the clock as it stands.
    void setEnforcement(bool on);
    bool enforcement() const;

    // The brand button, a right-button press or a double click on the time.
    void openSettings();

    // Another start with the same settings: the clock comes to the user, raised, and back on a screen if
    // it is off every one.
    void comeForward();

public Q_SLOTS:
    // The display tick: shows the time source's current second and aims CLOCK_TIMER at the next one.
    void showTime();
    // One tick of the always-on-top enforcement.
    void enforceTopmost();

Q_SIGNALS:
    void settingsRequested();
    // A second the clock has put on screen (seconds since 1970-01-01 00:00 UTC), with its text, once per
    // second displayed (after the scheduler has checked it).
    void secondShown(qint64 second, const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // Left, then Top, under "CLOCK-MAIN"; nothing else.
    void savePlace();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace qmbbd
