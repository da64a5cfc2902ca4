#include "shell/ops/InputSourceMenus.h"

#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/TrackActions.h"

namespace Virodad
{
std::optional<AudioInputChoice> decodeAudioInputItem (int itemId)
{
    if (itemId == 1001)
        return AudioInputChoice{-1, true};
    if (itemId == 1002)
        return AudioInputChoice{-1, false};
    if (itemId >= 2000 && itemId < 3000)
        return AudioInputChoice{itemId - 2000, true};
    if (itemId >= 3000)
        return AudioInputChoice{itemId - 3000, false};
    return std::nullopt;
}

bool applyAudioInputItem (VirodadStore::StateStore& store, int trackIndex, int itemId)
{
    const auto choice = decodeAudioInputItem (itemId);
    const auto& tracks = store.getState().tracks;
    if (!choice || trackIndex < 0 || trackIndex >= (int)tracks.size())
        return false;
    const auto& track = tracks[(size_t)trackIndex];
    if (track.audioInputChannelIndex == choice->channelIndex && track.audioInputStereo == choice->stereo)
        return false;
    VirodadStore::SetTrackAudioInputChannelAction set;
    set.trackIndex = trackIndex;
    set.channelIndex = choice->channelIndex;
    set.stereo = choice->stereo;
    set.undo = VirodadStore::makeActionUndoInfo ("Set track audio input channel", true, false);
    store.dispatch (set);
    return true;
}

std::vector<ModulatorSourceEntry> listModulatorSources (const VirodadStore::AppState& state, int trackIndex,
                                                        const std::vector<InputChannelInfo>& inputs)
{
    if (trackIndex < 0 || trackIndex >= (int)state.tracks.size())
        return {};
    const auto& track = state.tracks[(size_t)trackIndex];
    const auto source = track.instrumentSidechainSourceTrackId;
    std::vector<ModulatorSourceEntry> out{{1, "None", source == 0, false}};
    for (int i = 0; i < (int)state.tracks.size(); ++i)
    {
        if (i == trackIndex)
            continue;
        const auto& other = state.tracks[(size_t)i];
        out.push_back ({100 + i, other.name.isNotEmpty() ? other.name : "Track " + juce::String (i + 1),
                        source != 0 && source == other.trackId, false});
    }
    if (!inputs.empty())
    {
        out.push_back ({0, "Audio inputs", false, true});
        const bool isInput = source >= -999999 && source <= -1000;
        for (const auto& input : inputs)
        {
            const bool matches = isInput
                                 && (track.instrumentSidechainInputName.isNotEmpty()
                                         ? track.instrumentSidechainInputName == input.name
                                         : -source - 1000 == input.channel);
            out.push_back ({1000 + input.channel, input.label, matches, false});
        }
    }
    return out;
}

bool applyModulatorSource (VirodadStore::StateStore& store, int trackIndex, int entryId,
                           const std::function<juce::String (int)>& channelName)
{
    const auto& tracks = store.getState().tracks;
    if (trackIndex < 0 || trackIndex >= (int)tracks.size() || entryId == 0)
        return false;
    juce::int64 source = 0;
    juce::String inputName;
    if (entryId == 1)
        source = 0;
    else if (entryId < 100)
        return false;
    else if (entryId < 1000)
    {
        const int other = entryId - 100;
        if (other >= (int)tracks.size())
            return false;
        source = tracks[(size_t)other].trackId;
    }
    else
    {
        source = -(juce::int64)entryId;
        inputName = channelName ? channelName (entryId - 1000) : juce::String();
    }
    VirodadStore::SetInstrumentSidechainSourceAction set;
    set.trackIndex = trackIndex;
    set.sourceTrackId = source;
    set.sourceInputName = inputName;
    set.undo = VirodadStore::makeActionUndoInfo ("Set instrument modulator source", true, false);
    store.dispatch (set);
    return true;
}
} // namespace Virodad
