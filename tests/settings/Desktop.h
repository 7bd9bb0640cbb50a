#pragma once

#include "alarms/AlarmSettingsWindow.h"
#include "notify/NotificationWindow.h"
#include "notify/TestNotification.h"
#include "settings/ColoursWindow.h"
#include "settings/Helpers.h"
#include "settings/SettingsWindow.h"

#include <QList>
#include <QWidget>

namespace qmbbd::test {

// The controls of a window, in groups or not, without those of the windows it owns.
inline QList<QWidget*> controlsOf(const QWidget* window)
{
    QList<QWidget*> controls;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->window() == window)
            controls.append(control);
    }
    return controls;
}

// Every window the clock opens, built as the program builds them.
struct Desktop
{
    ClockBench bench;
    QList<QWidget*> windows;

    Desktop()
    {
        bench.clock.load();
        Services services = bench.fakes.services();
        SettingsWindow* settings = openSettingsWindow(services, bench.clock);
        auto* slotWindow = new NotificationWindow(services, 3, &bench.clock);
        slotWindow->load(bench.clock.alarmTable());
        AlarmSettingsWindow* editor = openAlarmSettingsWindow(services, bench.clock.alarmTable(), settings);
        windows = {settings, openColoursWindow(services, bench.clock, settings), editor, slotWindow,
                   openTestNotificationWindow(services, bench.clock.alarmTable(), editor)};
    }
    // Every window is owned by the clock, directly or through its opener, and goes with it.

    QWidget* window(const QString& name) const
    {
        for (QWidget* w : windows) {
            if (w->objectName() == name)
                return w;
        }
        return nullptr;
    }

    QWidget* control(const QString& window, const QString& name) const
    {
        if (const QWidget* w = this->window(window)) {
            for (QWidget* control : controlsOf(w)) {
                if (control->objectName() == name)
                    return control;
            }
        }
        return nullptr;
    }
};

} // namespace qmbbd::test
