#include "notify/NotificationCenter.h"

#include "model/AlarmTable.h"
#include "notify/NotificationWindow.h"
#include "platform/TimeSource.h"
#include "platform/time/TimeText.h"

#include <QApplication>

#include <algorithm>

namespace qmbbd {

NotificationCenter::NotificationCenter(const Services& services, AlarmTable& table, QWidget* clockWindow,
                                       QObject* parent)
    : QObject(parent), m_services(services), m_table(table), m_clockWindow(clockWindow)
{
}

NotificationWindow* NotificationCenter::window(int slot) const
{
    if (slot < 1 || slot > AlarmTable::slotCount)
        return nullptr;
    return m_windows[std::size_t(slot - 1)].data();
}

void NotificationCenter::showSlot(int slot)
{
    // Firing on time again, the alarm is no longer put off.
    if (slot >= 1 && slot <= AlarmTable::slotCount)
        m_table.slot(slot).dropSnooze();
    present(slot, QString());
}

void NotificationCenter::showMissed(int slot, const QString& dueText)
{
    present(slot, dueText);
}

void NotificationCenter::reopenSnoozed(qint64 second)
{
    // Asked every second: until the earliest delay is over there is nothing to look at. A snooze dropped
    // since costs one look at its time.
    if (second < m_nextSnoozeDue)
        return;
    m_nextSnoozeDue = noSnoozeDue;
    for (int n = 1; n <= AlarmTable::slotCount; ++n) {
        AlarmSlot& alarm = m_table.slot(n);
        if (!alarm.isSnoozed())
            continue;
        if (const qint64 due = alarm.snoozedUntil.toSecsSinceEpoch(); due > second) {
            m_nextSnoozeDue = std::min(m_nextSnoozeDue, due);
            continue;
        }
        const QString from = alarm.snoozedFrom;
        alarm.dropSnooze();
        present(n, QString(), from);
    }
}

void NotificationCenter::snooze(int slot, int minutes)
{
    AlarmSlot& alarm = m_table.slot(slot);
    const QDateTime now = m_services.time.now();
    alarm.snoozedUntil = now.addMSecs(-now.time().msec()).addSecs(qint64(minutes) * 60);
    alarm.snoozedFrom = m_dueTexts[std::size_t(slot - 1)];
    m_nextSnoozeDue = std::min(m_nextSnoozeDue, alarm.snoozedUntil.toSecsSinceEpoch());
}

void NotificationCenter::present(int slot, const QString& missedAt, const QString& snoozedFrom)
{
    if (slot < 1 || slot > AlarmTable::slotCount)
        return;
    QPointer<NotificationWindow>& entry = m_windows[std::size_t(slot - 1)];
    if (NotificationWindow* open = entry.data()) {
        // A missed window still open when the alarm fires on time says something no longer true: it gives
        // way to the on-time window, as freshly loaded (closing it keeps its place and the stored Auto
        // Close). Any other window still open from an earlier firing: no second window and no reload,
        // just to the front, ringing again.
        if (!open->isMissed() || !missedAt.isEmpty()) {
            if (!missedAt.isEmpty()) {
                open->markMissed(missedAt);
                m_dueTexts[std::size_t(slot - 1)] = missedAt;
            }
            open->raise();
            open->activateWindow();
            QApplication::alert(open);
            if (missedAt.isEmpty())
                open->ring();
            return;
        }
        open->close();
        entry = nullptr;
    }
    auto* window = new NotificationWindow(m_services, slot, m_clockWindow);
    connect(window, &NotificationWindow::closed, this,
            [this](int closedSlot) { m_windows[std::size_t(closedSlot - 1)] = nullptr; });
    connect(window, &NotificationWindow::snoozed, this, &NotificationCenter::snooze);
    entry = window;
    window->load(m_table);
    const QString firedText = m_table.slot(slot).firedText;
    m_dueTexts[std::size_t(slot - 1)] =
        !snoozedFrom.isEmpty() ? snoozedFrom
        : !missedAt.isEmpty()  ? missedAt
        : !firedText.isEmpty() ? firedText
                               : timeText(m_services.time.now().time(), QLocale());
    // Marked before it shows: a screen reader reads it out as it opens.
    if (!missedAt.isEmpty())
        window->markMissed(missedAt);
    if (!snoozedFrom.isEmpty())
        window->markSnoozed(snoozedFrom);
    window->show();
    // A missed alarm is long past: its window waits silently.
    if (missedAt.isEmpty())
        window->ring();
}

} // namespace qmbbd
