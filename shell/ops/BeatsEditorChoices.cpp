/*
 * Builds the lists of places a drums track can send audio or notes to, and the settings change
 * that enables a MIDI output. Audio targets are copied from the aux output routing lists; note
 * destinations are tracks first, then devices. A device listed as not enabled can be passed by id
 * and name to withMidiOutputEnabled, which works on a copy of the configured ports and returns it
 * only when something changed.
 */
#include "shell/ops/BeatsEditorChoices.h"

#include "Common/BeatsMidiOutTarget.h"
#include "mixer/routing/RoutingEditRules.h"
#include "shell/ops/AuxOutputRouting.h"

#include <algorithm>

namespace Virodad
{
BeatsEditorChoices makeBeatsEditorChoices (const VirodadStore::AppState& state, int drumsTrack,
                                           const std::vector<std::pair<int, juce::String>>& interfaceOutputs,
                                           const juce::Array<juce::MidiDeviceInfo>& midiOutputDevices,
                                           const std::vector<ConfiguredMidiPort>& configuredMidiOutputs)
{
    BeatsEditorChoices out;
    if (drumsTrack < 0 || drumsTrack >= (int)state.tracks.size())
        return out;
    for (const auto& bus : listBusTrackOutputTargets (state, drumsTrack))
        out.buses.push_back ({bus.id, bus.name});
    for (const auto& output : interfaceOutputTargets (interfaceOutputs))
        out.interfaceOutputs.push_back ({output.id, output.name});

    using Type = VirodadStore::TrackState::Type;
    const auto& drums = state.tracks[(size_t)drumsTrack];
    const auto& ownUid = drums.trackUid;
    const auto patternOut = Virodad::readBeatsMidiOutTarget (drums.beatsEngineState);
    // Stays empty unless the pattern already plays to a track; tracks without a uid are skipped
    // before the comparison, so empty matches none.
    const auto playedTrack = patternOut.kind == Virodad::BeatsMidiOutTarget::track ? patternOut.targetId : juce::String();
    for (int i = 0; i < (int)state.tracks.size(); ++i)
    {
        const auto& track = state.tracks[(size_t)i];
        // The uid is compared as well as the index, so another entry sharing the drums track's uid
        // is not offered as its own destination.
        if (i == drumsTrack || (track.type != Type::Instrument && track.type != Type::Drums)
            || track.trackUid.isEmpty() || track.trackUid == ownUid)
            continue;
        // A track that already plays into this one would echo the notes back;
        // the current target stays listed so that it can be seen and changed.
        if (track.trackUid != playedTrack && drums.trackId != 0 && track.trackId != 0
            && RoutingEditRules::wouldCreateRoutingCycle (state, drums.trackId, track.trackId))
            continue;
        // An unnamed track at index 2 is shown as "Track 3"; tracks are not looked up in the MIDI
        // settings, so they are always enabled.
        out.midiDestinations.push_back (
            {2, track.trackUid, track.name.isNotEmpty() ? track.name : "Track " + juce::String (i + 1), true});
    }
    for (const auto& device : midiOutputDevices)
    {
        if (device.identifier.isEmpty())
            continue;
        // A device with no configured entry is still listed, but as not enabled.
        const auto entry = std::find_if (configuredMidiOutputs.begin(), configuredMidiOutputs.end(),
                                         [&] (const ConfiguredMidiPort& e) { return e.id == device.identifier; });
        const bool enabled = entry != configuredMidiOutputs.end() && entry->enabled;
        out.midiDestinations.push_back (
            {1, device.identifier, device.name.isNotEmpty() ? device.name : device.identifier, enabled});
    }
    return out;
}

std::optional<std::vector<ConfiguredMidiPort>> withMidiOutputEnabled (const std::vector<ConfiguredMidiPort>& outputs,
                                                                 const juce::String& deviceId,
                                                                 const juce::String& deviceName)
{
    if (deviceId.isEmpty())
        return std::nullopt;
    auto list = outputs;
    const auto entry = std::find_if (list.begin(), list.end(), [&] (const ConfiguredMidiPort& e) { return e.id == deviceId; });
    if (entry == list.end())
    {
        list.push_back ({deviceId, deviceName.isNotEmpty() ? deviceName : deviceId, true, 1, {}});
        return list;
    }
    // Nothing is returned here even when the given name differs, so an enabled entry keeps its
    // name.
    if (entry->enabled)
        return std::nullopt;
    entry->enabled = true;
    if (deviceName.isNotEmpty())
        entry->name = deviceName;
    return list;
}
} // namespace Virodad
