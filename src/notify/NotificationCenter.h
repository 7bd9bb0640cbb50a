#pragma once

#include "platform/Services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <limits>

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
    // Opens again, as an alarm on time, every snoozed slot whose delay is over at `second` (seconds since
    // 1970-01-01 00:00 UTC), the second the clock has put on screen; its caption says it was snoozed.
    void reopenSnoozed(qint64 second);

  private:
    // `missedAt` empty: the alarm on time; `snoozedFrom` set: the alarm first due then, back from a snooze.
    void present(int slot, const QString& missedAt, const QString& snoozedFrom = QString());
    void snooze(int slot, int minutes);

    Services m_services;
    AlarmTable& m_table;
    QWidget* m_clockWindow;
    std::array<QPointer<NotificationWindow>, 10> m_windows;
    // The time text each open window's alarm was first due at, which a snooze carries on.
    std::array<QString, 10> m_dueTexts;
    // The second the earliest snooze is over, seconds since 1970-01-01 00:00 UTC; none: never.
    static constexpr qint64 noSnoozeDue = std::numeric_limits<qint64>::max();
    qint64 m_nextSnoozeDue = noSnoozeDue;
};

} // namespace qmbbd
