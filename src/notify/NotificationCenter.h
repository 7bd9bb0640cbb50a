#pragma once

#include "platform/Services.h"

#include <QObject>
#include <QPointer>
#include <array>

class QWidget;

namespace qmbbd {

struct AlarmTable;
class NotificationWindow;

// Opens the ten slots' notification windows over the clock window, at most one per slot at a time.
class NotificationCenter final : public QObject
{
    Q_OBJECT
  public:
    NotificationCenter(const Services& services, AlarmTable& table, QWidget* clockWindow,
                       QObject* parent = nullptr);

    // Slot n's open window, or null.
    NotificationWindow* window(int slot) const;

  public Q_SLOTS:
    // Creates, loads and shows slot n's window; if it is still open, brings that one to the front instead,
    // unless that one is a missed window, which the on-time window replaces.
    void showSlot(int slot);
    // The same for an alarm missed while the clock was held up, its window marked missed at `dueText`
    // (an open one too).
    void showMissed(int slot, const QString& dueText);

  private:
    // `missedAt` empty: the alarm on time.
    void present(int slot, const QString& missedAt);

    Services m_services;
    const AlarmTable& m_table;
    QWidget* m_clockWindow;
    std::array<QPointer<NotificationWindow>, 10> m_windows;
};

} // namespace qmbbd
