#include "notify/NotificationCenter.h"

#include "model/AlarmTable.h"
#include "notify/NotificationWindow.h"

#include <QApplication>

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
    present(slot, QString());
}

void NotificationCenter::showMissed(int slot, const QString& dueText)
{
    present(slot, dueText);
}

void NotificationCenter::present(int slot, const QString& missedAt)
{
    if (slot < 1 || slot > AlarmTable::slotCount)
        return;
    QPointer<NotificationWindow>& entry = m_windows[std::size_t(slot - 1)];
    if (entry) {
        // Still open from an earlier firing: no second window and no reload, just to the front.
        if (!missedAt.isEmpty())
            entry->markMissed(missedAt);
        entry->raise();
        entry->activateWindow();
        QApplication::alert(entry);
        if (missedAt.isEmpty())
            entry->ring();
        return;
    }
    auto* window = new NotificationWindow(m_services, slot, m_clockWindow);
    connect(window, &NotificationWindow::closed, this,
            [this](int closedSlot) { m_windows[std::size_t(closedSlot - 1)] = nullptr; });
    entry = window;
    window->load(m_table);
    // Marked before it shows: a screen reader reads it out as it opens.
    if (!missedAt.isEmpty())
        window->markMissed(missedAt);
    window->show();
    // A missed alarm is long past: its window waits silently.
    if (missedAt.isEmpty())
        window->ring();
}

} // namespace qmbbd
