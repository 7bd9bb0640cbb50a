#include "notify/TestNotification.h"

#include "notify/NotificationWindow.h"
#include "platform/kit/CommandHint.h"

#include <QLineEdit>

namespace qmbbd {

QWidget* openTestNotificationWindow(const Services& services, const AlarmTable& table, QWidget* owner)
{
    auto* window = new NotificationWindow(services, NotificationWindow::testWindow, owner);
    window->load(table);
    // The typed line is the whole point of this window: its tooltip says what it would start.
    showCommandHint(window->findChild<QLineEdit*>(QStringLiteral("ALARM_RUN_COMMAND_TEXTBOX")),
                    services.launcher);
    window->show();
    // So the user hears what an alarm sounds like.
    window->ring();
    return window;
}

} // namespace qmbbd
