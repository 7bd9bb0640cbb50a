#pragma once

#include <QObject>
#include <limits>

namespace qmbbd {

struct AlarmTable;
class Launcher;

// Compares every armed slot, in slot order, with every second the clock displays, exactly once.
class AlarmScheduler final : public QObject
{
    Q_OBJECT
public:
    // Seconds skipped by a stall up to this long are still compared, late and in order; a longer
    // jump (a suspend, the wall clock set forward) is not caught up but reported (alarmMissed).
    static constexpr qint64 maxCatchUpSeconds = 60;
    // How far back a longer jump is searched for alarms it skipped: every time of day once.
    static constexpr qint64 missedWithinSeconds = 24 * 60 * 60;
    // A slot fires at most once for one time text within this many seconds (a little more than the hour
    // shown twice when daylight saving ends), unless it is armed again: a clock set back shows seconds again.
    static constexpr qint64 refireSeconds = 61 * 60;

    AlarmScheduler(AlarmTable& table, Launcher& launcher, QObject* parent = nullptr);

    // The clock has shown `second` (seconds since 1970-01-01 00:00 UTC) as `text`. With no slot armed
    // nothing but the second is noted.
    void onSecondShown(qint64 second, const QString& text);

Q_SIGNALS:
    // Slot n matched with "Display Message" ticked; its command, if any, has been started.
    void notificationRequested(int slot);
    // Slot n's time showed in the seconds a jump longer than the catch-up skipped, within the last day;
    // nothing of it has run. `dueSecond` is the last such second and `dueText` its time text. Once per
    // slot and jump.
    void alarmMissed(int slot, qint64 dueSecond, const QString& dueText);

private:
    // One displayed second against every armed slot, 1 to 10.
    void compareSecond(qint64 second, const QString& text);
    void fire(int n, qint64 second, const QString& text);
    // The seconds first to last (at most a day of them) against every armed slot, as the clock would
    // have shown them; each slot matched is reported once, for the last of its seconds.
    void reportMissed(qint64 first, qint64 last);

    AlarmTable& m_table;
    Launcher& m_launcher;
    static constexpr qint64 noSecond = std::numeric_limits<qint64>::min();
    bool anyArmed() const;

    qint64 m_lastSecond = noSecond;
};

} // namespace qmbbd
