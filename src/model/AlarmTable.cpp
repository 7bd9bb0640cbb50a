#include "model/AlarmTable.h"

#include "store/TypedSettings.h"

namespace qmbbd {

AlarmTable::AlarmTable()
{
    for (int n = 1; n <= slotCount; ++n)
        slot(n).number = QString::number(n);
}

AlarmSlot& AlarmTable::slot(int n)
{
    return slots.at(std::size_t(n - 1));
}

const AlarmSlot& AlarmTable::slot(int n) const
{
    return slots.at(std::size_t(n - 1));
}

void AlarmTable::load(SettingsStore& store)
{
    alarmsEnabled = readCheck(store, keys::enableAlarms());
    for (int n = 1; n <= slotCount; ++n)
        slot(n).enabled = readCheck(store, keys::alarmTick(n));
    for (int n = 1; n <= slotCount; ++n)
        slot(n).name = readText(store, keys::alarmName(n));
    for (int n = 1; n <= slotCount; ++n)
        slot(n).time = readText(store, keys::alarmTime(n));
    for (int n = 1; n <= slotCount; ++n)
        slot(n).displayMessage = readCheck(store, keys::alarmDisplayMessage(n));
    for (int n = 1; n <= slotCount; ++n)
        slot(n).message = readText(store, keys::alarmMessage(n));
    for (int n = 1; n <= slotCount; ++n)
        slot(n).runCommand = readCheck(store, keys::alarmRunCommand(n));
    for (int n = 1; n <= slotCount; ++n)
        slot(n).command = readText(store, keys::alarmCommand(n));
    for (int n = 1; n <= slotCount; ++n)
        slot(n).autoClose = readCheck(store, keys::alarmAutoClose(n));
    for (int n = 1; n <= slotCount; ++n)
        slot(n).runHidden = readCheck(store, keys::alarmRunHidden(n));
    for (AlarmSlot& s : slots)
        s.armed = false;
}

void AlarmTable::setAlarmsEnabled(bool on)
{
    alarmsEnabled = on;
    if (!on) {
        for (AlarmSlot& s : slots) {
            s.armed = false;
            s.dropSnooze();
        }
    }
}

void AlarmTable::applyArmingRule()
{
    for (AlarmSlot& s : slots) {
        s.armed = alarmsEnabled && s.enabled;
        s.firedText.clear();
        if (!s.armed || !s.displayMessage)
            s.dropSnooze();
    }
}

} // namespace qmbbd
