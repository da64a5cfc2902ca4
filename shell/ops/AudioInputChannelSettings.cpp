/*
 * Reads and edits a caller's list of input channel entries, each found by device and channel name
 * together. The three setters share editEntry, which finds or inserts the entry, applies one
 * change and erases the entry if nothing is left in it. Lookups scan the list and give defaults
 * when nothing matches. All edits are made in place, and nothing here saves the list.
 */
#include "shell/ops/AudioInputChannelSettings.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
bool before (const InputChannelSettingsEntry& e, const juce::String& device, const juce::String& channel)
{
    // The channel decides only within one device: ("A", "In 2") comes before ("B", "In 1").
    return e.device != device ? e.device < device : e.channel < channel;
}

InputChannelSettingsList::iterator lowerBound (InputChannelSettingsList& list, const juce::String& device,
                                               const juce::String& channel)
{
    // A linear search, because std::lower_bound would require a sorted list. On an unsorted one
    // this still gives a valid place to insert.
    return std::find_if (list.begin(), list.end(), [&] (const auto& e) { return !before (e, device, channel); });
}

// One field is enough to keep an entry; a trim of 0.004 dB alone is not.
bool holdsNothing (const InputChannelSettingsEntry& e)
{
    // Trims arrive as floats: the edge is judged at float precision, so a trim set to -0.005 dB stays.
    return e.name.isEmpty() && e.colour == 0 && std::abs ((float) e.trimDb) < 0.005f;
}

// Finds or makes the entry, lets `change` set its field, drops it when empty.
template <typename Change>
bool editEntry (InputChannelSettingsList& list, const juce::String& device, const juce::String& channel, Change change)
{
    if (device.isEmpty() || channel.isEmpty())
        return false;
    // A list read from an older file need not be sorted: the entry is looked for everywhere.
    auto it = std::find_if (list.begin(), list.end(),
                            [&] (const auto& e) { return e.device == device && e.channel == channel; });
    // The iterator is taken anew from insert, which may move the whole list.
    if (it == list.end())
        it = list.insert (lowerBound (list, device, channel), InputChannelSettingsEntry{device, channel, {}, 0.0, 0});
    change (*it);
    // Tested after the change, so clearing the last field, or setting a default on a new channel,
    // leaves no entry. The call still returns true.
    if (holdsNothing (*it))
        list.erase (it);
    return true;
}
} // namespace

AudioInputChannelSettings findAudioInputChannelSettings (const InputChannelSettingsList& list, const juce::String& device,
                                                         const juce::String& channel)
{
    if (device.isEmpty() || channel.isEmpty())
        return {};
    for (const auto& e : list)
        if (e.device == device && e.channel == channel)
            return {e.name, (float) e.trimDb, e.colour};
    return {};
}

juce::String audioInputChannelLabel (const InputChannelSettingsList& list, const juce::String& device,
                                     const juce::String& channel)
{
    const auto label = findAudioInputChannelSettings (list, device, channel).label;
    return label.isNotEmpty() ? label : channel;
}

bool setAudioInputChannelLabel (InputChannelSettingsList& list, const juce::String& device, const juce::String& channel,
                                const juce::String& label)
{
    // Trimmed before the comparison, so " In 1 " for channel "In 1" is stored as no label.
    const auto trimmed = label.trim();
    return editEntry (list, device, channel,
                      [&] (InputChannelSettingsEntry& e) { e.name = trimmed == channel ? juce::String() : trimmed; });
}

bool setAudioInputChannelColour (InputChannelSettingsList& list, const juce::String& device,
                                 const juce::String& channel, juce::uint32 colour)
{
    return editEntry (list, device, channel, [colour] (InputChannelSettingsEntry& e) { e.colour = colour; });
}

bool setAudioInputChannelTrim (InputChannelSettingsList& list, const juce::String& device, const juce::String& channel,
                               float trimDb)
{
    return editEntry (list, device, channel, [trimDb] (InputChannelSettingsEntry& e) { e.trimDb = trimDb; });
}

bool resetAudioInputChannels (InputChannelSettingsList& list, const juce::String& device)
{
    if (device.isEmpty())
        return false;
    // Counts what was removed, so a device without entries gives false.
    return std::erase_if (list, [&] (const auto& e) { return e.device == device; }) > 0;
}
} // namespace Virodad
