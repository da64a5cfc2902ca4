#pragma once

#include "store/TrackState.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace Virodad
{
// The one menu that picks a track's MIDI input devices and channels. It edits
// a copy of the filters and reports the new list; the store is never touched.
// Message thread.
using MidiDeviceFilters = std::vector<VirodadStore::MidiDeviceFilter>;

// Item ids: 1 "Any device"; per device i, 100 + 20 i toggles it, 101 + 20 i is
// "All channels" and 101 + 20 i + k channel k.
juce::PopupMenu buildMidiInputMenu (const MidiDeviceFilters& filters, const juce::Array<juce::MidiDeviceInfo>& devices);

// The list a chosen id gives, or nothing for a dismissed menu or an id that
// names no item.
std::optional<MidiDeviceFilters> decodeMidiInputMenuResult (int result, const MidiDeviceFilters& filters,
                                                            const juce::Array<juce::MidiDeviceInfo>& devices);

// Shows the menu over the available MIDI inputs (listed once, now) and calls
// onChosen once with the new list; never for a dismissal.
void showMidiInputMenuAsync (const MidiDeviceFilters& filters, const juce::PopupMenu::Options& options,
                             std::function<void (MidiDeviceFilters)> onChosen);

// The button text for a filter list: "Any device", one device (with " Ch" and
// its channel when it has one), or the count and " devices".
juce::String describeMidiInputFilters (const MidiDeviceFilters& filters);
} // namespace Virodad
