#include "remote/ControlSnapshots.h"

#include "store/json/ControllerMappingJson.h"

namespace Virodad
{
juce::var trackSummaryToVar (const VirodadStore::TrackState& track, int trackIndex)
{
    auto* summary = new juce::DynamicObject();
    summary->setProperty ("trackIndex", trackIndex);
    summary->setProperty ("trackId", track.trackId);
    summary->setProperty ("trackUid", track.trackUid);
    summary->setProperty ("name", track.name);
    summary->setProperty ("volume", static_cast<double> (track.volume));
    summary->setProperty ("pan", static_cast<double> (track.pan));
    summary->setProperty ("mute", track.mute);
    summary->setProperty ("solo", track.solo);
    summary->setProperty ("armed", track.armed);
    summary->setProperty ("monitor", track.monitor);
    summary->setProperty ("colorIndex", track.colorIndex);
    summary->setProperty ("type", static_cast<int> (track.type));
    summary->setProperty ("instrumentPluginPath", track.instrumentPluginPath);
    summary->setProperty ("internalInstrumentId", track.internalInstrumentId);
    summary->setProperty ("audioInputChannel", track.audioInputChannelIndex);
    summary->setProperty ("audioInputStereo", track.audioInputStereo);
    return juce::var (summary);
}

juce::String trackTypeName (int type)
{
    switch (type)
    {
        case 1: return "sample";
        case 2: return "beats";
        case 3: return "bus";
        default: return "instrument";
    }
}

juce::var trackFocusToVar (const VirodadStore::AppState& state, int selectedTrackIndex)
{
    if (selectedTrackIndex >= 0 && selectedTrackIndex < static_cast<int> (state.tracks.size()))
        return trackSummaryToVar (state.tracks[static_cast<size_t> (selectedTrackIndex)], selectedTrackIndex);
    auto* focus = new juce::DynamicObject();
    focus->setProperty ("trackIndex", selectedTrackIndex);
    return juce::var (focus);
}

juce::var controllerMappingsToVar (const VirodadStore::AppState& state)
{
    juce::Array<juce::var> mappings;
    for (const auto& mapping : state.controllerMappings)
        mappings.add (VirodadStore::controllerMappingToVar (mapping));
    auto* document = new juce::DynamicObject();
    document->setProperty ("count", mappings.size());
    document->setProperty ("mappings", mappings);
    return juce::var (document);
}
} // namespace Virodad
