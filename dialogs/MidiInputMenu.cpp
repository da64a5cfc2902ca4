/*
 * Builds the device menu and translates a chosen item id back into a new filter list. An id
 * carries a device's index, so building and decoding must see the same device array; the
 * asynchronous path therefore captures its snapshot together with the filters. An empty list
 * stands for any device, and channel 0 for all channels.
 */
#include "dialogs/MidiInputMenu.h"

namespace Virodad
{
namespace
{
constexpr int anyDeviceId = 1;
constexpr int firstDeviceId = 100;
// Each device uses 18 ids: the toggle, all channels and 16 channels. Decoding rejects the two
// spare codes, 18 and 19.
constexpr int idsPerDevice = 20;

// Matches by name, so devices with the same name share one filter, and of duplicate filters the
// first counts.
int firstFilterOf (const MidiDeviceFilters& filters, const juce::String& deviceName)
{
    for (int i = 0; i < (int) filters.size(); ++i)
        if (filters[(size_t) i].name == deviceName)
            return i;
    return -1;
}
} // namespace

juce::PopupMenu buildMidiInputMenu (const MidiDeviceFilters& filters, const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (TRANS ("Receive notes from MIDI"));
    menu.addItem (anyDeviceId, TRANS ("Any device"), true, filters.empty());
    menu.addSeparator();
    for (int i = 0; i < devices.size(); ++i)
    {
        const int f = firstFilterOf (filters, devices[i].name);
        const bool has = f >= 0;
        const int base = firstDeviceId + idsPerDevice * i;
        juce::PopupMenu sub;
        sub.addItem (base, has ? TRANS ("Remove from inputs") : TRANS ("Add to inputs"), true, has);
        sub.addSeparator();
        sub.addItem (base + 1, TRANS ("All channels"), true, has && filters[(size_t) f].channel == 0);
        for (int k = 1; k <= 16; ++k)
            sub.addItem (base + 1 + k, TRANS ("Channel ") + juce::String (k), true,
                         has && filters[(size_t) f].channel == k);
        menu.addSubMenu (devices[i].name, sub, true, nullptr, has);
    }
    return menu;
}

std::optional<MidiDeviceFilters> decodeMidiInputMenuResult (int result, const MidiDeviceFilters& filters,
                                                            const juce::Array<juce::MidiDeviceInfo>& devices)
{
    if (result == anyDeviceId)
        return MidiDeviceFilters{};
    // A dismissed menu reports 0, which ends here too.
    if (result < firstDeviceId)
        return std::nullopt;
    // Undoes the id sum: 124 gives device 24 / 20 = 1 and code 24 % 20 = 4, which is channel 3.
    const int d = (result - firstDeviceId) / idsPerDevice;
    const int code = (result - firstDeviceId) % idsPerDevice;
    if (d >= devices.size() || code > 17)
        return std::nullopt;
    auto next = filters;
    const auto& name = devices[d].name;
    const int f = firstFilterOf (next, name);
    if (code == 0)
    {
        // Removing the last filter leaves an empty list, which means any device again.
        if (f >= 0)
            next.erase (next.begin() + f);
        else
            next.push_back ({name, 0});
        return next;
    }
    const int channel = code - 1;
    // Picking a channel for a device that is not in the list also adds it.
    if (f >= 0)
        next[(size_t) f].channel = channel;
    else
        next.push_back ({name, channel});
    return next;
}

void showMidiInputMenuAsync (const MidiDeviceFilters& filters, const juce::PopupMenu::Options& options,
                             std::function<void (MidiDeviceFilters)> onChosen)
{
    auto devices = juce::MidiInput::getAvailableDevices();
    auto menu = buildMidiInputMenu (filters, devices);
    // The call returns before the user chooses, so the callback owns copies of everything it
    // needs.
    menu.showMenuAsync (options, [filters, devices, onChosen = std::move (onChosen)] (int result)
                        {
                            if (auto next = decodeMidiInputMenuResult (result, filters, devices); next && onChosen)
                                onChosen (std::move (*next));
                        });
}

juce::String describeMidiInputFilters (const MidiDeviceFilters& filters)
{
    if (filters.empty())
        return TRANS ("Any device");
    if (filters.size() == 1)
    {
        const auto& f = filters.front();
        return f.channel > 0 ? f.name + " Ch" + juce::String (f.channel) : f.name;
    }
    return juce::String ((int) filters.size()) + TRANS (" devices");
}
} // namespace Virodad
