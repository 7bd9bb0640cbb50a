#include "notify/TestNotification.h"

#include "notify/NotificationWindow.h"

namespace qmbbd {

QWidget* openTestNotificationWindow(const Services& services, const AlarmTable& table, QWidget* owner)
{
    auto* window = new NotificationWindow(services, NotificationWindow::testWindow, owner);
    window->load(table);
    window->show();
    return window;
}

} // namespace qmbbd
