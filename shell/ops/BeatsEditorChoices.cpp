#include "shell/ops/BeatsEditorChoices.h"

#include "shell/ops/AuxOutputRouting.h"

#include <algorithm>

namespace Virodad
{
BeatsEditorChoices makeBeatsEditorChoices (const VirodadStore::AppState& state, int drumsTrack,
                                           const std::vector<std::pair<int, juce::String>>& interfaceOutputs,
                                           const juce::Array<juce::MidiDeviceInfo>& midiOutputDevices,
                                           const std::vector<MidiPortEntry>& configuredMidiOutputs)
{
    BeatsEditorChoices out;
    for (const auto& bus : listBusTrackOutputTargets (state, drumsTrack))
        out.buses.push_back ({bus.id, bus.name});
    for (const auto& output : interfaceOutputTargets (interfaceOutputs))
        out.interfaceOutputs.push_back ({output.id, output.name});

    for (int i = 0; i < (int)state.tracks.size(); ++i)
    {
        const auto& track = state.tracks[(size_t)i];
        if (i == drumsTrack || track.type != VirodadStore::TrackState::Type::Instrument)
            continue;
        out.midiDestinations.push_back (
            {2, juce::String (track.trackId), track.name.isNotEmpty() ? track.name : "Track " + juce::String (i + 1), true});
    }
    for (const auto& device : midiOutputDevices)
    {
        const bool enabled = std::any_of (configuredMidiOutputs.begin(), configuredMidiOutputs.end(),
                                          [&] (const MidiPortEntry& e) { return e.enabled && e.id == device.identifier; });
        out.midiDestinations.push_back ({1, device.identifier, device.name, enabled});
    }
    return out;
}
} // namespace Virodad
