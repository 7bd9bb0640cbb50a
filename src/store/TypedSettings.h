#pragma once

#include "platform/kit/Colour.h"
#include "store/Keys.h"
#include "store/SettingsStore.h"

namespace qmbbd {

// Placements are clamped to the range in which a 32-bit float still holds every whole twip, which also
// keeps any pixel arithmetic on them far from overflow.
inline constexpr double maxPlacementTwips = 16777216.0;

// Typed reads and writes of the four kinds. Numbers are read in the regional format or the C format,
// surrounding spaces allowed, whole kinds rounding half to even. A stored text that does not convert
// reads as the key's default with one line on standard error; a number out of range is clamped to its
// kind (a check to 16 bits, a colour to 32 bits); a tick that is neither 0 nor 1 reads as unticked; a
// colour outside 0..0xFFFFFF reads as the default with one line on standard error.
bool readCheck(SettingsStore& store, const Key& key);
ColourValue readColour(SettingsStore& store, const Key& key);
float readPlacement(SettingsStore& store, const Key& key);
QString readText(SettingsStore& store, const Key& key);

void writeCheck(SettingsStore& store, const Key& key, bool ticked);
void writeColour(SettingsStore& store, const Key& key, ColourValue colour);
// Whole twips, which every region writes alike.
void writePlacement(SettingsStore& store, const Key& key, float twips);
void writeText(SettingsStore& store, const Key& key, const QString& text);

} // namespace qmbbd
