#include "clock/AlarmScheduler.h"

#include "model/AlarmTable.h"
#include "platform/Launcher.h"

namespace qmbbd {

// Placeholder: the scheduler work completes this.
AlarmScheduler::AlarmScheduler(AlarmTable& table, Launcher& launcher, QObject* parent)
    : QObject(parent), m_table(table), m_launcher(launcher)
{
}

void AlarmScheduler::onSecondShown(const QDateTime& second, const QString&)
{
    m_lastSecond = second;
}

} // namespace qmbbd
