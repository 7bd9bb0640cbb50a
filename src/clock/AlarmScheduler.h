#pragma once

#include <QDateTime>
#include <QObject>

namespace qmbbd {

struct AlarmTable;
class Launcher;

// Compares every armed slot, in slot order, with every second the clock displays, exactly once.
class AlarmScheduler final : public QObject
{
    Q_OBJECT
public:
    // Seconds skipped by a stall up to this long are still compared, late and in order; a longer
    // jump (a suspend, the wall clock set forward) is not caught up.
    static constexpr qint64 maxCatchUpSeconds = 60;

    AlarmScheduler(AlarmTable& table, Launcher& launcher, QObject* parent = nullptr);

    // The clock has shown `second` as `text`.
    void onSecondShown(const QDateTime& second, const QString& text);

Q_SIGNALS:
    // Slot n matched with "Display Message" ticked; its command, if any, has been started.
    void notificationRequested(int slot);

private:
    // One displayed second against every armed slot, 1 to 10.
    void compareSecond(const QString& text);
    void fire(int n);

    AlarmTable& m_table;
    Launcher& m_launcher;
    QDateTime m_lastSecond;
};

} // namespace qmbbd
