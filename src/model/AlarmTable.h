#pragma once

#include <QDateTime>
#include <QString>
#include <array>

namespace qmbbd {

class SettingsStore;

// One alarm: what it fires on and what it does.
struct AlarmSlot
{
    QString number;
    bool enabled = false;
    QString name = QStringLiteral("Alarm Name");
    QString time = QStringLiteral("00:00:00");
    bool displayMessage = false;
    QString message = QStringLiteral("Display Message");
    bool runCommand = false;
    QString command = QStringLiteral("Run Command");
    bool autoClose = false;
    bool runHidden = false;
    // Run-time only: the slot takes part in the checks of displayed seconds.
    bool armed = false;
    // Run-time only: the time text the slot last fired at and the second (UTC) that showed it, so that a
    // clock set back or an hour shown twice does not fire it again; arming forgets it.
    QString firedText;
    qint64 firedSecond = 0;
    // Run-time only: a snoozed alarm's window opens again at snoozedUntil (invalid: not snoozed); the
    // alarm was first due at the time text snoozedFrom. Dropped when the slot stops firing windows.
    QDateTime snoozedUntil;
    QString snoozedFrom;

    bool isSnoozed() const { return snoozedUntil.isValid(); }
    void dropSnooze()
    {
        snoozedUntil = QDateTime();
        snoozedFrom.clear();
    }
};

// The clock's live table of ten slots and the master switch.
struct AlarmTable
{
    static constexpr int slotCount = 10;

    bool alarmsEnabled = false;
    std::array<AlarmSlot, slotCount> slots;
    QString testNumber = QStringLiteral("T");

    AlarmTable();

    // The 91 reads of start-up, in catalogue order: master, then each field for slots 1 to 10.
    void load(SettingsStore& store);

    // Slot n, 1 to 10.
    AlarmSlot& slot(int n);
    const AlarmSlot& slot(int n) const;

    // The master switch; switching it off disarms all ten slots at once and drops their snoozes, switching
    // it on arms nothing.
    void setAlarmsEnabled(bool on);

    // Slot n is armed exactly when the master switch and its own tick are on; every slot may fire again. A
    // slot that is not armed or no longer shows its window drops its snooze.
    void applyArmingRule();
};

} // namespace qmbbd
