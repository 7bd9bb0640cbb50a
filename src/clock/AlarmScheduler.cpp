#include "clock/AlarmScheduler.h"

#include "model/AlarmTable.h"
#include "platform/Launcher.h"
#include "platform/TimeSource.h"
#include "platform/time/TimeText.h"

#include <QDateTime>
#include <QLocale>
#include <cstdlib>

namespace qmbbd {

namespace {

// The same text shown again soon after it fired: a clock set back or the hour repeated at the end of
// daylight saving, whichever way round the second moved.
bool firedLately(const AlarmSlot& slot, qint64 second, const QString& text)
{
    return slot.firedText == text && std::abs(second - slot.firedSecond) < AlarmScheduler::refireSeconds;
}

} // namespace

AlarmScheduler::AlarmScheduler(AlarmTable& table, Launcher& launcher, QObject* parent)
    : QObject(parent), m_table(table), m_launcher(launcher)
{
}

void AlarmScheduler::onSecondShown(qint64 second, const QString& text)
{
    const qint64 last = m_lastSecond;
    if (second == last)
        return;
    // Recorded before anything fires, so whatever a firing sets off sees this second as done.
    m_lastSecond = second;
    if (!anyArmed())
        return;

    // Counted in real elapsed seconds, so a daylight-saving change neither invents nor drops one.
    const qint64 gap = last != noSecond ? second - last : 0;
    if (gap >= 2 && gap <= maxCatchUpSeconds) {
        for (qint64 skipped = last + 1; skipped < second; ++skipped)
            compareSecond(skipped, timeText(QDateTime::fromSecsSinceEpoch(skipped).time(), QLocale()));
    }
    compareSecond(second, text);
}

bool AlarmScheduler::anyArmed() const
{
    for (int n = 1; n <= AlarmTable::slotCount; ++n) {
        if (m_table.slot(n).armed)
            return true;
    }
    return false;
}

void AlarmScheduler::compareSecond(qint64 second, const QString& text)
{
    for (int n = 1; n <= AlarmTable::slotCount; ++n) {
        // Read at each comparison: a slot disarmed by an earlier firing is left alone at once.
        const AlarmSlot& slot = m_table.slot(n);
        if (slot.armed && slot.time == text && !firedLately(slot, second, text))
            fire(n, second, text);
    }
}

void AlarmScheduler::fire(int n, qint64 second, const QString& text)
{
    AlarmSlot& slot = m_table.slot(n);
    // Noted before the command starts, so that whatever the firing sets off sees it.
    slot.firedText = text;
    slot.firedSecond = second;
    if (slot.runCommand)
        startCommand(m_launcher, QStringLiteral("alarm %1").arg(n), slot.command, slot.runHidden);
    // The notification shows even when the command could not start: it is the user's other sign.
    if (slot.displayMessage)
        Q_EMIT notificationRequested(n);
}

} // namespace qmbbd
