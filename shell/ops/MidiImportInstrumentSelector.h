#pragma once

// The MIDI import dialog's instrument choice in the program's instrument
// selector: one entry per option of the dialog, shown in a call-out at the
// row's button. Message thread.

#include "interchange/midi/MidiImportDialog.h"

namespace Virodad
{
void showInstrumentSelector (const std::vector<MidiImportDialog::InstrumentOption>& items, juce::Rectangle<int> screenArea,
                             std::function<void (const MidiImportDialog::InstrumentOption&)> onChosen);
} // namespace Virodad
