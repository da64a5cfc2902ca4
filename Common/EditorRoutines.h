#pragma once

// Small routines the effect editors, pickers and the shell share: the
// format badges of plug-ins installed in more than one format, white-key
// counting, and the identifiers of a MIDI device list. Plain values, any thread.

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace Virodad
{
struct SelectorEntryForBadge
{
    bool isPlugin = false;
    juce::String name, path;
};

// Per entry: its format when plug-ins of its name (trimmed, any case) come in two or more formats, else empty.
std::vector<juce::String> formatBadgesForDuplicateNames (const std::vector<SelectorEntryForBadge>& entries);

// White keys from max(from, 0) to min(to, 127).
int countWhiteKeys (int from, int to);

juce::StringArray midiDeviceIdentifiers (const juce::Array<juce::MidiDeviceInfo>& devices);
} // namespace Virodad
