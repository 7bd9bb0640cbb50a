/*
 * Builds the descriptions of the persisted values: a key function returns a fresh Key holding the
 * exact stored name, the kind and the default as text. Alarm keys get their slot number put into a
 * name pattern, and placement keys join a window's prefix to a suffix. keyCatalogue() calls these
 * same functions to gather its list, so its names and defaults match what readers use; a newly
 * added key appears there only once it is added to the list too.
 */
#include "store/Keys.h"

namespace qmbbd {

namespace {

// The default is kept as decimal text because a read hands it out in place of an absent value, and
// it then takes the same conversion as stored text: "1" makes readCheck() return true.
Key check(const QString& name, int defaultValue)
{
    return {name, KeyKind::Check, QString::number(defaultValue)};
}

Key text(const QString& name, const QString& defaultText)
{
    return {name, KeyKind::Text, defaultText};
}

Key colour(const QString& name, int defaultValue)
{
    return {name, KeyKind::Colour, QString::number(defaultValue)};
}

// Puts the slot in as plain decimal without padding: slot 3 turns "ALARM_%1_TICKBOX" into
// "ALARM_3_TICKBOX".
QString slotKey(const char* pattern, int slot)
{
    return QString::fromLatin1(pattern).arg(slot);
}

} // namespace

namespace keys {

Key alwaysOnTopForClock() { return check(QStringLiteral("AlwaysOnTop_TICKBOX"), 1); }
Key alwaysOnTopForSettings() { return check(QStringLiteral("AlwaysOnTop_TICKBOX"), 0); }
// Written by the settings window and read by nobody, so it has no default of its own.
Key alwaysOnTopTimer() { return check(QStringLiteral("AlwaysOnTopTimer_TICKBOX"), 0); }
// 65280 is 0x00FF00, the same number that enterTextColour() spells as "&H0000FF00&".
Key clockForeColour() { return colour(QStringLiteral("CLOCK_FORECOLOR"), 65280); }
Key clockBackColour() { return colour(QStringLiteral("CLOCK_BACKCOLOR"), 0); }

Key manualTextColour() { return check(QStringLiteral("MANUAL_TEXT_COLOR_TICKBOX"), 0); }
Key manualBackgroundColour() { return check(QStringLiteral("MANUAL_BACKGROUND_COLOR_TICKBOX"), 0); }
Key enterTextColour() { return text(QStringLiteral("ENTER_TEXT_COLOR_TEXTBOX"), QStringLiteral("&H0000FF00&")); }
Key enterBackgroundColour()
{
    return text(QStringLiteral("ENTER_BACKGROUND_COLOR_TEXTBOX"), QStringLiteral("&H00000000&"));
}

Key enableAlarms() { return check(QStringLiteral("ENABLE_ALARMS_TICKBOX"), 0); }
Key alarmTick(int slot) { return check(slotKey("ALARM_%1_TICKBOX", slot), 0); }
Key alarmName(int slot) { return text(slotKey("ALARM_%1_NAME_TEXTBOX", slot), QStringLiteral("Alarm Name")); }
Key alarmTime(int slot) { return text(slotKey("ALARM_%1_TIME_TEXTBOX", slot), QStringLiteral("00:00:00")); }
Key alarmDisplayMessage(int slot) { return check(slotKey("ALARM_%1_DISPLAY_MESSAGE_TICKBOX", slot), 0); }
Key alarmMessage(int slot)
{
    return text(slotKey("ALARM_%1_MESSAGE_TEXTBOX", slot), QStringLiteral("Display Message"));
}
Key alarmRunCommand(int slot) { return check(slotKey("ALARM_%1_RUN_COMMAND_TICKBOX", slot), 0); }
Key alarmCommand(int slot)
{
    return text(slotKey("ALARM_%1_RUN_COMMAND_TEXTBOX", slot), QStringLiteral("Run Command"));
}
Key alarmAutoClose(int slot) { return check(slotKey("ALARM_%1_MESSAGE_AUTO_CLOSE_TICKBOX", slot), 0); }
// This name has no ALARM_ prefix, unlike the other slot keys; changing the spelling would lose the
// values already stored.
Key alarmRunHidden(int slot) { return check(slotKey("RUN_HIDDEN_%1_TICKBOX", slot), 0); }
Key alarmSound(int slot) { return check(slotKey("ALARM_%1_SOUND_TICKBOX", slot), 1); }
// Kept as text, so readText() returns it without any check that it is a number.
Key alarmSnoozeMinutes(int slot) { return text(slotKey("ALARM_%1_SNOOZE_MINUTES_COMBOBOX", slot), QStringLiteral("10")); }

} // namespace keys

// "CLOCK-MAIN" gives "CLOCK-MAIN-Left" with the default "1000".
Key PlacementKeys::left() const { return {prefix + QStringLiteral("-Left"), KeyKind::Placement, QString::number(defaultLeft)}; }
Key PlacementKeys::top() const { return {prefix + QStringLiteral("-Top"), KeyKind::Placement, QString::number(defaultTop)}; }
Key PlacementKeys::width() const
{
    return {prefix + QStringLiteral("-Width"), KeyKind::Placement, QString::number(defaultWidth)};
}
Key PlacementKeys::height() const
{
    return {prefix + QStringLiteral("-Height"), KeyKind::Placement, QString::number(defaultHeight)};
}

namespace placements {

// The numbers are left, top, width and height in that order, so the clock is designed 3495 by 1230
// twips at 1000, 1000.
PlacementKeys clockMain() { return {QStringLiteral("CLOCK-MAIN"), 1000, 1000, 3495, 1230}; }
PlacementKeys mainSettings() { return {QStringLiteral("MAIN-SETTINGS"), 1000, 1000, 8505, 2130}; }
PlacementKeys coloursWindow() { return {QStringLiteral("COLORS-WINDOW"), 1000, 1000, 9240, 3570}; }
PlacementKeys alarmSettings() { return {QStringLiteral("ALARM-SETTINGS"), 1000, 1000, 13680, 8355}; }
PlacementKeys testNotification()
{
    return {QStringLiteral("ALARM-TEST-NOTIFICATION-MESSAGE"), 1000, 1000, 8745, 3420};
}
// Each slot has its own prefix, so the windows of two alarms keep separate places.
PlacementKeys slotNotification(int slot)
{
    return {slotKey("ALARM_%1-NOTIFICATION-MESSAGE", slot), 1000, 1000, 8745, 3420};
}

} // namespace placements

const std::vector<Key>& keyCatalogue()
{
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid between calls.
    static const std::vector<Key> catalogue = [] {
        std::vector<Key> all;
        std::vector<PlacementKeys> windows = {placements::clockMain(), placements::mainSettings(),
                                              placements::coloursWindow(), placements::alarmSettings(),
                                              placements::testNotification()};
        for (int n = 1; n <= 10; ++n)
            windows.push_back(placements::slotNotification(n));
        // Fifteen windows with four keys each fill the first 60 entries.
        for (const PlacementKeys& w : windows) {
            all.push_back(w.left());
            all.push_back(w.top());
            all.push_back(w.width());
            all.push_back(w.height());
        }
        // alwaysOnTopForSettings() is left out because it shares its name with
        // alwaysOnTopForClock() and would list that name twice.
        for (const Key& k : {keys::alwaysOnTopForClock(), keys::alwaysOnTopTimer(), keys::clockForeColour(),
                             keys::clockBackColour(), keys::manualTextColour(), keys::manualBackgroundColour(),
                             keys::enterTextColour(), keys::enterBackgroundColour(), keys::enableAlarms()})
            all.push_back(k);
        // Slots run inside each family. Sound and snooze come last, so the entries before them
        // number 60 + 9 + 90 = 159.
        for (Key (*family)(int) : {keys::alarmTick, keys::alarmName, keys::alarmTime, keys::alarmDisplayMessage,
                                   keys::alarmMessage, keys::alarmRunCommand, keys::alarmCommand,
                                   keys::alarmAutoClose, keys::alarmRunHidden, keys::alarmSound,
                                   keys::alarmSnoozeMinutes}) {
            for (int n = 1; n <= 10; ++n)
                all.push_back(family(n));
        }
        return all;
    }();
    return catalogue;
}

} // namespace qmbbd
