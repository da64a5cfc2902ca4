/*
 * Resolves where a track's output goes and compares tracks by value. The routing side pairs two
 * parallel lists, targets and send levels, into a list computed afresh on each call. The
 * comparison side walks the record field by field, with a tolerance for mixer values such as
 * volume and pan and a deep comparison for the juce::var values. Filters get their own equality
 * because the track comparison applies it to a whole vector of them.
 */
#include "store/TrackState.h"

#include "Common/VarDeepEquals.h"
#include "store/StateCompare.h"

namespace VirodadStore
{
using Virodad::varDeepEquals;

std::vector<OutputTarget> TrackState::resolvedOutputTargets() const
{
    if (effectOutputBusTargets.empty())
        return {OutputTarget{0, 1.0f}};

    std::vector<OutputTarget> result;
    result.reserve (effectOutputBusTargets.size());

    // The index counts skipped entries too, so a -1 does not shift the levels behind it. Targets
    // {0, -1, 7} with levels {0.5} give {0, 0.5} and {7, 1.0}, as index 2 lies past the level
    // list.
    for (size_t i = 0; i < effectOutputBusTargets.size(); ++i)
    {
        const auto id = effectOutputBusTargets[i];

        // A list holding only -1 gives an empty result, not the master fallback above.
        if (id == -1)
            continue;

        const auto level = i < effectOutputBusSendLevels.size() ? effectOutputBusSendLevels[i] : 1.0f;
        result.push_back ({id, level});
    }

    return result;
}

bool operator== (const MidiDeviceFilter& a, const MidiDeviceFilter& b)
{
    return a.name == b.name && a.channel == b.channel;
}

// The random trackUid takes part, so two default-constructed tracks compare unequal. A new field
// of TrackState has to join this chain, or a change to it alone goes unnoticed.
bool operator== (const TrackState& a, const TrackState& b)
{
    // The juce::var fields need varDeepEquals because var's own comparison matches held objects by
    // pointer, which would make an equal copy count as different.
    return a.trackId == b.trackId && a.index == b.index && a.type == b.type && a.name == b.name &&
           a.trackUid == b.trackUid && nearlyEqual (a.volume, b.volume) && nearlyEqual (a.pan, b.pan) &&
           a.mute == b.mute && a.solo == b.solo && a.armed == b.armed && a.monitor == b.monitor &&
           a.effectChainBypassed == b.effectChainBypassed && a.audioInputChannelIndex == b.audioInputChannelIndex &&
           a.audioInputStereo == b.audioInputStereo && nearlyEqual (a.audioInputGainDb, b.audioInputGainDb) &&
           a.midiFilters == b.midiFilters && a.colorIndex == b.colorIndex && a.customColor == b.customColor &&
           a.iconFileName == b.iconFileName && a.instrumentPluginPath == b.instrumentPluginPath &&
           a.instrumentPluginUniqueId == b.instrumentPluginUniqueId &&
           a.instrumentPluginStateBase64 == b.instrumentPluginStateBase64 &&
           a.internalInstrumentId == b.internalInstrumentId &&
           varDeepEquals (a.internalInstrumentState, b.internalInstrumentState) &&
           varDeepEquals (a.instrumentModulatorSlots, b.instrumentModulatorSlots) &&
           a.instrumentModulatorsPanelOpen == b.instrumentModulatorsPanelOpen && a.beatsKitName == b.beatsKitName &&
           varDeepEquals (a.beatsEngineState, b.beatsEngineState) && a.midiEffects == b.midiEffects &&
           a.effects == b.effects && a.contentIds == b.contentIds && a.automationLanes == b.automationLanes &&
           a.automationVisible == b.automationVisible && a.visibleAutomationParam == b.visibleAutomationParam &&
           a.collapsed == b.collapsed && a.mixerCollapsed == b.mixerCollapsed && a.height == b.height &&
           a.automationSpace == b.automationSpace && a.automationLanesInHeight == b.automationLanesInHeight &&
           a.effectOutputBusTargets == b.effectOutputBusTargets &&
           a.effectOutputBusSendLevels == b.effectOutputBusSendLevels // exact: no tolerance on send levels
           && nearlyEqual (a.effectChainOutputGainDb, b.effectChainOutputGainDb) &&
           nearlyEqual (a.instrumentOutputGainDb, b.instrumentOutputGainDb) &&
           nearlyEqual (a.instrumentOutputPan, b.instrumentOutputPan) &&
           nearlyEqual (a.surroundAzimuthDeg, b.surroundAzimuthDeg) &&
           nearlyEqual (a.surroundElevationDeg, b.surroundElevationDeg) &&
           nearlyEqual (a.surroundWidthDeg, b.surroundWidthDeg) && nearlyEqual (a.surroundLfeSend, b.surroundLfeSend) &&
           a.delayOffsetSamples == b.delayOffsetSamples && a.midiPlaybackOffsetMs == b.midiPlaybackOffsetMs &&
           a.frozen == b.frozen && a.freezeFilePath == b.freezeFilePath &&
           nearlyEqual (a.freezeSampleRate, b.freezeSampleRate) &&
           nearlyEqual (a.freezeLengthSeconds, b.freezeLengthSeconds) && a.freezeSignature == b.freezeSignature &&
           a.instrumentAuxOutputTargets == b.instrumentAuxOutputTargets &&
           a.instrumentSidechainSourceTrackId == b.instrumentSidechainSourceTrackId &&
           a.instrumentSidechainInputName == b.instrumentSidechainInputName;
}
} // namespace VirodadStore
