#pragma once

#include <QString>
#include <vector>

namespace qmbbd {

enum class KeyKind { Placement, Check, Colour, Text };

// One persisted value: its exact spelling, its kind and the default a read yields when it is absent.
struct Key
{
    QString name;
    KeyKind kind;
    QString defaultText;
};

// Every key the program stores: the design's 159 in catalogue order, then the alarm sound's ten ticks and
// the ten snooze choices.
const std::vector<Key>& keyCatalogue();

namespace keys {

// "AlwaysOnTop_TICKBOX" has two defaults: the clock keeps itself on top on a first start (1), the
// settings window shows the box unticked (0).
Key alwaysOnTopForClock();
Key alwaysOnTopForSettings();
Key alwaysOnTopTimer();
Key clockForeColour();
Key clockBackColour();

Key manualTextColour();
Key manualBackgroundColour();
Key enterTextColour();
Key enterBackgroundColour();

Key enableAlarms();
Key alarmTick(int slot);
Key alarmName(int slot);
Key alarmTime(int slot);
Key alarmDisplayMessage(int slot);
Key alarmMessage(int slot);
Key alarmRunCommand(int slot);
Key alarmCommand(int slot);
Key alarmAutoClose(int slot);
Key alarmRunHidden(int slot);
// Whether the slot's window rings; a slot that never stored a choice rings.
Key alarmSound(int slot);
// The minutes slot n's window last snoozed for.
Key alarmSnoozeMinutes(int slot);

} // namespace keys

// A window's placement keys: prefix + "-Left", "-Top", "-Width", "-Height", with its defaults in twips.
struct PlacementKeys
{
    QString prefix;
    int defaultLeft, defaultTop, defaultWidth, defaultHeight;

    Key left() const;
    Key top() const;
    Key width() const;
    Key height() const;
};

namespace placements {
PlacementKeys clockMain();
PlacementKeys mainSettings();
PlacementKeys coloursWindow();
PlacementKeys alarmSettings();
PlacementKeys testNotification();
PlacementKeys slotNotification(int slot);
} // namespace placements

} // namespace qmbbd
