/*
 * Turns menu item ids into store actions and the stored source back into a menu with the current
 * entry marked. Each apply function checks its indices against the present state, decodes the id,
 * fills an action with its undo text and dispatches it. The source menus share one numbering
 * between listing and decoding: 1 for none, 100 + i for track i, 1000 + c for input channel c. A
 * change to one side has to be made on the other.
 */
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
    // The pair range ends where the mono range starts: 2004 is the stereo pair from channel 4,
    // 3002 is mono channel 2. Ids between 1003 and 1999 fall through to nothing.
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
    // Choosing the current input again must not dispatch, or it would leave an undo step that
    // changes nothing.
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

namespace
{
// The menu both source choosers show: none, the other tracks, the device's inputs.
std::vector<ModulatorSourceEntry> listSources (const VirodadStore::AppState& state, int ownTrack, juce::int64 source,
                                               const juce::String& inputName,
                                               const std::vector<InputChannelInfo>& inputs)
{
    // A stored source of 0 means none, so this entry is the marked one then. The last two values
    // of an entry are the mark and the header flag.
    std::vector<ModulatorSourceEntry> out{{1, juce::translate ("None"), source == 0, false}};
    for (int i = 0; i < (int)state.tracks.size(); ++i)
    {
        // The own track is left out but its number is not reused: with track 1 of three as owner
        // the ids are 100 and 102, so decoding can index the tracks directly.
        if (i == ownTrack)
            continue;
        const auto& other = state.tracks[(size_t)i];
        // The test for 0 keeps a track from being marked together with "None".
        out.push_back ({100 + i, other.name.isNotEmpty() ? other.name : juce::translate ("Track") + " " + juce::String (i + 1),
                        source != 0 && source == other.trackId, false});
    }
    if (!inputs.empty())
    {
        // Id 0 makes the header harmless if chosen, as decoding returns nothing for it.
        out.push_back ({0, juce::translate ("Audio inputs"), false, true});
        for (const auto& input : inputs)
            out.push_back ({1000 + input.channel, input.label,
                            audioInputSourceMatches ({input.channel, 0, input.name}, source, inputName), false});
    }
    return out;
}
} // namespace

bool audioInputSourceMatches (const InputChannelEntry& entry, juce::int64 menuItemId, const juce::String& channelName)
{
    // Zero and positive track ids fall outside this range, so a track source never marks an input.
    if (menuItemId < -999999 || menuItemId > -1000)
        return false;
    // A stored name decides alone: a channel that moved to another number is still found, and a
    // matching number under another name is not. Without a name, -1003 means channel 3.
    return channelName.isNotEmpty() ? entry.displayName == channelName : entry.channelIndex == -menuItemId - 1000;
}

std::optional<SidechainSource> decodeSidechainSourceEntry (const VirodadStore::AppState& state, int entryId,
                                                           const std::function<juce::String (int)>& channelName)
{
    if (entryId == 1)
        return SidechainSource{};
    if (entryId < 100)
        return std::nullopt;
    if (entryId < 1000)
    {
        const int other = entryId - 100;
        // The id comes from a menu built earlier, and the track list may have become shorter
        // since.
        if (other >= (int)state.tracks.size())
            return std::nullopt;
        return SidechainSource{state.tracks[(size_t)other].trackId, {}};
    }
    // Entry 1003 is stored as -1003 with the name of channel 3. Without a callback the name stays
    // empty, and later matching goes by channel number.
    return SidechainSource{-(juce::int64)entryId, channelName ? channelName (entryId - 1000) : juce::String()};
}

std::vector<ModulatorSourceEntry> listModulatorSources (const VirodadStore::AppState& state, int trackIndex,
                                                        const std::vector<InputChannelInfo>& inputs)
{
    if (trackIndex < 0 || trackIndex >= (int)state.tracks.size())
        return {};
    const auto& track = state.tracks[(size_t)trackIndex];
    return listSources (state, trackIndex, track.instrumentSidechainSourceTrackId, track.instrumentSidechainInputName,
                        inputs);
}

// Returns true once the action is dispatched, also when the chosen source equals the stored one. A
// bad track index or an id that decodes to nothing leaves the store untouched.
bool applyModulatorSource (VirodadStore::StateStore& store, int trackIndex, int entryId,
                           const std::function<juce::String (int)>& channelName)
{
    const auto& state = store.getState();
    if (trackIndex < 0 || trackIndex >= (int)state.tracks.size())
        return false;
    const auto chosen = decodeSidechainSourceEntry (state, entryId, channelName);
    if (!chosen)
        return false;
    VirodadStore::SetInstrumentSidechainSourceAction set;
    set.trackIndex = trackIndex;
    set.sourceTrackId = chosen->sourceId;
    set.sourceInputName = chosen->inputName;
    set.undo = VirodadStore::makeActionUndoInfo ("Set instrument modulator source", true, false);
    store.dispatch (set);
    return true;
}

std::vector<ModulatorSourceEntry> listEffectSidechainSources (const VirodadStore::AppState& state, int trackIndex,
                                                              int slotIndex,
                                                              const std::vector<InputChannelInfo>& inputs)
{
    if (trackIndex < 0 || trackIndex >= (int)state.tracks.size())
        return {};
    const auto& effects = state.tracks[(size_t)trackIndex].effects;
    if (slotIndex < 0 || slotIndex >= (int)effects.size())
        return {};
    const auto& slot = effects[(size_t)slotIndex];
    // Shares the instrument's list builder, so the effect's own track is missing here too.
    return listSources (state, trackIndex, slot.sidechainSourceTrackId, slot.sidechainInputName, inputs);
}

bool applyEffectSidechainSource (VirodadStore::StateStore& store, int trackIndex, int slotIndex, int entryId,
                                 const std::function<juce::String (int)>& channelName)
{
    const auto& state = store.getState();
    if (trackIndex < 0 || trackIndex >= (int)state.tracks.size() || slotIndex < 0
        || slotIndex >= (int)state.tracks[(size_t)trackIndex].effects.size())
        return false;
    // None is 0 and inputs are negative, so just the positive ids, which name tracks, are compared
    // with the own track.
    const auto chosen = decodeSidechainSourceEntry (state, entryId, channelName);
    // A track never keys its own effect: the menu does not offer it.
    if (!chosen || (chosen->sourceId > 0 && chosen->sourceId == state.tracks[(size_t)trackIndex].trackId))
        return false;
    VirodadStore::SetEffectSidechainSourceAction set;
    set.trackIndex = trackIndex;
    set.slotIndex = slotIndex;
    set.sourceTrackId = chosen->sourceId;
    set.sourceInputName = chosen->inputName;
    set.undo = VirodadStore::makeActionUndoInfo ("Set effect sidechain source", true, false);
    store.dispatch (set);
    return true;
}
} // namespace Virodad
