#pragma once

// The piano roll's own choices in the settings file: its zoom, quantize
// options and harmony guide, read into the roll at start and collected from
// it for a save.

namespace Virodad
{
class PianoRollContainer;
struct SettingsValues;

void applyPianoRollSettings (PianoRollContainer& roll, const SettingsValues& values);
void collectPianoRollSettings (const PianoRollContainer& roll, SettingsValues& values);
} // namespace Virodad
