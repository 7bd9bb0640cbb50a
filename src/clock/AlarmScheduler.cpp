#include "clock/AlarmScheduler.h"

#include "model/AlarmTable.h"
#include "platform/Launcher.h"
#include "platform/TimeSource.h"
#include "platform/time/LocalClock.h"
#include "platform/time/TimeText.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cstdlib>

namespace qmbbd {

namespace {

// The same text shown again soon after it fired: a clock set back or the hour repeated at the end of
// daylight saving, whichever way round the second moved.
bool firedLately(const AlarmSlot& slot, qint64 second, const QString& text)
{
    return timeTextMatches(slot.firedText, text) && std::abs(second - slot.firedSecond) < AlarmScheduler::refireSeconds;
}

// A second the clock did not show, read as the clock reads its own: the same offsets from UTC, and the
// texts of one TimeTextFormat, which formats once a minute.
class SkippedSecondSource final : public TimeSource
{
public:
    qint64 msecs = 0;
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(msecs); }
    qint64 msecsSinceEpoch() const override { return msecs; }
};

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
    } else if (gap > maxCatchUpSeconds) {
        // Too late to run anything by itself: what the jump skipped is shown to the user instead.
        reportMissed(std::max(last + 1, second - missedWithinSeconds + 1), second - 1);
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
        if (slot.armed && timeTextMatches(slot.time, text) && !firedLately(slot, second, text))
            fire(n, second, text);
    }
}

void AlarmScheduler::reportMissed(qint64 first, qint64 last)
{
    std::array<qint64, AlarmTable::slotCount> due;
    due.fill(noSecond);
    SkippedSecondSource source;
    LocalClock clock(source);
    TimeTextFormat format;
    for (qint64 second = first; second <= last; ++second) {
        source.msecs = second * 1000;
        const QString text = format.text(clock.read().localSecondOfDay);
        for (int n = 1; n <= AlarmTable::slotCount; ++n) {
            const AlarmSlot& slot = m_table.slot(n);
            if (slot.armed && timeTextMatches(slot.time, text) && !firedLately(slot, second, text))
                due[std::size_t(n - 1)] = second;
        }
    }
    for (int n = 1; n <= AlarmTable::slotCount; ++n) {
        AlarmSlot& slot = m_table.slot(n);
        const qint64 dueSecond = due[std::size_t(n - 1)];
        // Read again: whatever an earlier report set off may have disarmed it.
        if (dueSecond == noSecond || !slot.armed)
            continue;
        // Noted as a firing, so a clock set back over that time does not fire it as well.
        slot.firedText = slot.time;
        slot.firedSecond = dueSecond;
        Q_EMIT alarmMissed(n, dueSecond, slot.time);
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
