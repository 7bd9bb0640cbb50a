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
    if (NotificationWindow* open = entry.data()) {
        // A missed window still open when the alarm fires on time says something no longer true: it gives
        // way to the on-time window, as freshly loaded (closing it keeps its place and the stored Auto
        // Close). Any other window still open from an earlier firing: no second window and no reload,
        // just to the front.
        if (!open->isMissed() || !missedAt.isEmpty()) {
            if (!missedAt.isEmpty())
                open->markMissed(missedAt);
            open->raise();
            open->activateWindow();
            QApplication::alert(open);
            return;
        }
        open->close();
        entry = nullptr;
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
}

} // namespace qmbbd
