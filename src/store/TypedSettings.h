#pragma once

#include "platform/Colour.h"
#include "store/Keys.h"
#include "store/SettingsStore.h"

namespace qmbbd {

// Typed reads and writes of the four kinds. A stored text that does not convert reads as the key's
// default with one line on standard error; a number out of range is clamped to its kind; a tick that
// is neither 0 nor 1 reads as unticked.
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
