#pragma once

#include "platform/Services.h"

class QWidget;

namespace qmbbd {

struct AlarmTable;

// Opens QM_BBD_ALARM_TEST_NOTIFICATION_WINDOW, modal over `owner`, without waiting for it: the window is
// created afresh, loaded and shown, and deletes itself when it closes. Whatever must follow its close
// connects to the returned window's destroyed signal.
QWidget* openTestNotificationWindow(const Services& services, const AlarmTable& table, QWidget* owner);

} // namespace qmbbd
