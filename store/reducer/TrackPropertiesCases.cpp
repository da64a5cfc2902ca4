/*
 * Applies actions that change properties of tracks, along with the master's view settings, the
 * type filters and the controller mappings. The entry point tries a fixed list of action types in
 * turn and hands the one that matches to its reduceCase overload. Most overloads pass a small edit
 * to editTrack, which is given the track index and a function that changes the track. Project
 * settings are copied, changed and handed to withProject, or edited directly on a copy of the
 * state when several places change together. Numeric settings with a fixed range are clamped to it
 * before they are stored.
 */
#include "store/Action.h"
#include "store/Reducer.h"
#include "store/reducer/ReducerCases.h"
#include "store/reducer/TrackRouting.h"

#include <algorithm>

namespace VirodadStore
{
namespace
{
AppState reduceCase (const AppState& s, const SetTrackNameAction& a)
{
    // Names are cut to their first 256 characters.
    return editTrack (s, a.trackIndex, [&] (TrackState& t) { t.name = a.name.substring (0, 256); });
}

AppState reduceCase (const AppState& s, const SetEffectOutputBusAction& a)
{
    // This and the next three overloads only forward to the routing functions, so that bus actions
    // can be dispatched by type like the rest.
    return setEffectOutputBus (s, a);
}

AppState reduceCase (const AppState& s, const AddEffectOutputBusTargetAction& a)
{
    return addEffectOutputBusTarget (s, a);
}

AppState reduceCase (const AppState& s, const RemoveEffectOutputBusTargetAction& a)
{
    return removeEffectOutputBusTarget (s, a);
}

AppState reduceCase (const AppState& s, const SetEffectOutputBusTargetLevelAction& a)
{
    return setEffectOutputBusTargetLevel (s, a);
}

AppState reduceCase (const AppState& s, const SetEffectChainOutputGainAction& a)
{
    // Out-of-range gains are pulled to the nearest limit: 30 is stored as 20 and -120 as -100. The
    // instrument gain below has a higher floor, -60.
    return editTrack (s, a.trackIndex,
                      [&] (TrackState& t) { t.effectChainOutputGainDb = clampToRange (a.gainDb, -100.0f, 20.0f); });
}

AppState reduceCase (const AppState& s, const SetInstrumentOutputGainAction& a)
{
    return editTrack (s, a.trackIndex,
                      [&] (TrackState& t) { t.instrumentOutputGainDb = clampToRange (a.gainDb, -60.0f, 20.0f); });
}

AppState reduceCase (const AppState& s, const SetInstrumentOutputPanAction& a)
{
    return editTrack (s, a.trackIndex,
                      [&] (TrackState& t) { t.instrumentOutputPan = clampToRange (a.pan, -1.0f, 1.0f); });
}

AppState reduceCase (const AppState& s, const SetTrackVolumeAction& a)
{
    // The range runs past 1, up to 2; a request for 2.5 is stored as 2, and a negative one as 0.
    return editTrack (s, a.trackIndex, [&] (TrackState& t) { t.volume = clampToRange (a.volume, 0.0f, 2.0f); });
}

AppState reduceCase (const AppState& s, const SetTrackPanAction& a)
{
    return editTrack (s, a.trackIndex, [&] (TrackState& t) { t.pan = clampToRange (a.pan, -1.0f, 1.0f); });
}

AppState reduceCase (const AppState& s, const SetTrackSurroundPanAction& a)
{
    return editTrack (s, a.trackIndex,
                      [&] (TrackState& t)
                      {
                          // Angles are clamped, not wrapped: an azimuth of 190 becomes 180, not
                          // -170. Elevation starts at 0, so negative values end up there.
                          t.surroundAzimuthDeg = clampToRange (a.azimuthDeg, -180.0f, 180.0f);
                          t.surroundElevationDeg = clampToRange (a.elevationDeg, 0.0f, 90.0f);
                          t.surroundWidthDeg = clampToRange (a.widthDeg, 0.0f, 180.0f);
                          t.surroundLfeSend = clampToRange (a.lfeSend, 0.0f, 1.0f);
                      });
}

AppState reduceCase (const AppState& s, const SetTrackMuteAction& a)
{
    return editTrack (s, a.trackIndex, [&] (TrackState& t) { t.mute = a.mute; });
}

AppState reduceCase (const AppState& s, const SetTrackSoloAction& a)
{
    // Changes just the named track; solo flags on other tracks stay, so several can be set at
    // once.
    return editTrack (s, a.trackIndex, [&] (TrackState& t) { t.solo = a.solo; });
}

AppState reduceCase (const AppState& s, const SetTrackArmedAction& a)
{
    // Unlike adding a track, arming one here does not disarm the others.
    return editTrack (s, a.trackIndex, [&] (TrackState& t) { t.armed = a.armed; });
}

AppState reduceCase (const AppState& s, const SetTrackMonitorAction& a)
{
    return editTrack (s, a.trackIndex, [&] (TrackState& t) { t.monitor = a.monitor; });
}

AppState reduceCase (const AppState& s, const SetTrackEffectChainBypassedAction& a)
{
    return editTrack (s, a.trackIndex, [&] (TrackState& t) { t.effectChainBypassed = a.bypassed; });
}

AppState reduceCase (const AppState& s, const SetTrackAudioInputChannelAction& a)
{
    return editTrack (s, a.trackIndex,
                      [&] (TrackState& t)
                      {
                          // The channel and the stereo flag come from the same action and are
                          // replaced together; the index is stored without a range check.
                          t.audioInputChannelIndex = a.channelIndex;
                          t.audioInputStereo = a.stereo;
                      });
}

AppState reduceCase (const AppState& s, const SetTrackInputGainAction& a)
{
    return editTrack (s, a.trackIndex,
                      [&] (TrackState& t) { t.audioInputGainDb = clampToRange (a.gainDb, -100.0f, 20.0f); });
}

AppState reduceCase (const AppState& s, const SetTrackDelayOffsetAction& a)
{
    // The offset can only be zero or positive: -10 is stored as 0. The upper limit of 96000
    // samples is two seconds at 48 kHz.
    return editTrack (s, a.trackIndex,
                      [&] (TrackState& t) { t.delayOffsetSamples = clampToRange (a.delayOffsetSamples, 0, 96000); });
}

AppState reduceCase (const AppState& s, const SetTrackMidiPlaybackOffsetAction& a)
{
    // The track is read directly below, before editTrack is reached, so the index has to be
    // checked here.
    if (!isValidTrackIndex (s, a.trackIndex))
        return s;
    // Clamping comes before the comparison. With 500 stored, a request for 700 becomes 500, counts
    // as no change and leaves the track frozen.
    const auto offset = clampToRange (a.offsetMs, -500, 500);
    if (offset == s.tracks[(std::size_t)a.trackIndex].midiPlaybackOffsetMs)
        return s;
    // The frozen render no longer matches the track's timing.
    return editTrack (s, a.trackIndex,
                      [&] (TrackState& t)
                      {
                          t.midiPlaybackOffsetMs = offset;
                          t.frozen = false;
                      });
}

AppState reduceCase (const AppState& s, const SetTrackFrozenAction& a)
{
    // Freezing needs the path of a rendered file, while unfreezing is accepted without one. The
    // index check stands first because the second half of the condition reads the track.
    if (!isValidTrackIndex (s, a.trackIndex) ||
        (a.frozen && s.tracks[(std::size_t)a.trackIndex].freezeFilePath.isEmpty()))
        return s;
    return editTrack (s, a.trackIndex, [&] (TrackState& t) { t.frozen = a.frozen; });
}

AppState reduceCase (const AppState& s, const ApplyFreezeResultAction& a)
{
    // An empty path means there is no render to play, so the track keeps its earlier freeze data
    // and flag.
    if (a.freezeFilePath.isEmpty())
        return s;
    return editTrack (s, a.trackIndex,
                      [&] (TrackState& t)
                      {
                          // The flag is set in the same edit as the file's details, so no state
                          // shows the track frozen with the details of an earlier render.
                          t.frozen = true;
                          t.freezeFilePath = a.freezeFilePath;
                          t.freezeSampleRate = a.freezeSampleRate;
                          t.freezeLengthSeconds = a.freezeLengthSeconds;
                          t.freezeSignature = a.freezeSignature;
                      });
}

AppState reduceCase (const AppState& s, const SetTrackMidiInputAction& a)
{
    // Replaces the whole filter set; nothing is merged with the old one.
    return editTrack (s, a.trackIndex, [&] (TrackState& t) { t.midiFilters = a.filters; });
}

AppState reduceCase (const AppState& s, const SetTrackColorAction& a)
{
    return editTrack (s, a.trackIndex,
                      [&] (TrackState& t)
                      {
                          // Any index is kept: the views wrap it into the palette.
                          t.colorIndex = a.colorIndex;
                          // Stored together with the palette index, so each colour action
                          // overwrites both.
                          t.customColor = a.customColor;
                      });
}

// View flags of the master and of all strips at once leave isDirty alone.
AppState reduceCase (const AppState& s, const SetMasterBusColorAction& a)
{
    auto next = s;
    next.project.masterBusColor = a.color;
    return next;
}

AppState reduceCase (const AppState& s, const SetTrackIconAction& a)
{
    return editTrack (s, a.trackIndex, [&] (TrackState& t) { t.iconFileName = a.iconFileName; });
}

AppState reduceCase (const AppState& s, const SetTrackCollapsedAction& a)
{
    return editTrack (s, a.trackIndex, [&] (TrackState& t) { t.collapsed = a.collapsed; });
}

AppState reduceCase (const AppState& s, const SetAllTracksCollapsedAction& a)
{
    // Strips and master change in one new state, so they can't be seen half collapsed. An empty
    // track list still updates the master.
    auto next = s;
    for (auto& track : next.tracks)
        track.collapsed = a.collapsed;
    next.project.masterCollapsed = a.collapsed;
    return next;
}

AppState reduceCase (const AppState& s, const SetMasterCollapsedAction& a)
{
    // Works on a copy of the project, since the incoming state is const and must stay as it is.
    auto project = s.project;
    project.masterCollapsed = a.collapsed;
    return withProject (s, std::move (project));
}

AppState reduceCase (const AppState& s, const SetTrackMixerCollapsedAction& a)
{
    return editTrack (s, a.trackIndex, [&] (TrackState& t) { t.mixerCollapsed = a.collapsed; });
}

AppState reduceCase (const AppState& s, const SetMasterMixerCollapsedAction& a)
{
    auto project = s.project;
    project.masterMixerCollapsed = a.collapsed;
    return withProject (s, std::move (project));
}

AppState reduceCase (const AppState& s, const SetAllMixerChannelsCollapsedAction& a)
{
    // The mixer keeps its own collapsed flags, so this leaves those set by the track list case
    // above untouched.
    auto next = s;
    for (auto& track : next.tracks)
        track.mixerCollapsed = a.collapsed;
    next.project.masterMixerCollapsed = a.collapsed;
    return next;
}

// A slot has two collapsed flags, and isInternal decides which one is written. The conditional
// yields a reference to the chosen member, so the assignment lands in the slot itself; the other
// flag keeps its value.
void collapseEffectSlots (std::vector<EffectSlotState>& slots, bool collapsed)
{
    for (auto& slot : slots)
        (slot.isInternal ? slot.internalCollapsed : slot.vstCollapsed) = collapsed;
}

AppState reduceCase (const AppState& s, const SetAllEffectsCollapsedAction& a)
{
    // For the master, the track index is ignored and only its effect slots are changed.
    if (a.isMaster)
    {
        auto next = s;
        collapseEffectSlots (next.project.masterEffects, a.collapsed);
        return next;
    }
    return editTrack (s, a.trackIndex,
                      [&] (TrackState& t)
                      {
                          collapseEffectSlots (t.effects, a.collapsed);
                          // MIDI slots are handled apart because they have a single collapsed
                          // flag.
                          for (auto& slot : t.midiEffects)
                              slot.collapsed = a.collapsed;
                      });
}

AppState reduceCase (const AppState& s, const SetTrackTypeFilterAction& a)
{
    auto project = s.project;
    // The mask is stored as given, without checking its bits. The mixer has a separate mask below,
    // so the two views can filter differently.
    project.trackTypeFilter = a.filterMask;
    return withProject (s, std::move (project));
}

AppState reduceCase (const AppState& s, const SetMixerTrackTypeFilterAction& a)
{
    auto project = s.project;
    project.mixerTrackTypeFilter = a.filterMask;
    return withProject (s, std::move (project));
}

// -2 leaves the automation members as they are.
constexpr int keepValue = -2;

AppState reduceCase (const AppState& s, const SetTrackHeightAction& a)
{
    // Any height is kept: the lanes size their rows to what they can show.
    const auto height = a.height;
    // Index -1 addresses the master, which takes only the height; the action's automation values
    // are ignored.
    if (a.trackIndex == -1)
    {
        auto project = s.project;
        project.masterHeight = height;
        return withProject (s, std::move (project));
    }
    return editTrack (s, a.trackIndex,
                      [&] (TrackState& t)
                      {
                          t.height = height;
                          // The keep value has to be tested before the limit is applied, or -2
                          // would be raised to -1 and stored. Other values below -1 do become -1.
                          if (a.automationSpace != keepValue)
                              t.automationSpace = std::max (a.automationSpace, -1);
                          // Here the floor is 0, so -1 is stored as 0 while -2 still means no
                          // change.
                          if (a.automationLanesInHeight != keepValue)
                              t.automationLanesInHeight = std::max (a.automationLanesInHeight, 0);
                      });
}

AppState reduceCase (const AppState& s, const SetControlMappingAction& a)
{
    // Mappings are looked up by control id, so an action without one has nothing to address.
    if (a.targetControlId.isEmpty())
        return s;

    const auto& mappings = s.controllerMappings;
    const auto found =
        std::find_if (mappings.begin(), mappings.end(),
                      [&] (const ControllerMapping& m) { return m.targetControlId == a.targetControlId; });
    // The iterator belongs to the old state's vector and can't be used on the copy made below. The
    // offset is valid in both, as the copy has the same order.
    const auto position = found - mappings.begin();

    // Removing a mapping that doesn't exist returns early, so the project is not marked as
    // changed.
    if (a.links.empty() && found == mappings.end())
        return s;

    auto next = s;
    // Empty links delete the entry instead of storing an empty one. Otherwise an existing entry
    // gets its links replaced, and a new entry is added only when none was found, so this case
    // never adds a second one for a control.
    if (a.links.empty())
        next.controllerMappings.erase (next.controllerMappings.begin() + position);
    else if (found != mappings.end())
        next.controllerMappings[(std::size_t)position].links = a.links;
    else
        next.controllerMappings.push_back ({a.targetControlId, a.links});
    next.isDirty = true;
    return next;
}

// Tests the action against the first type and, if it doesn't match, calls itself with the rest.
// The compile-time check ends the recursion: with no types left, the call would have no Kind and
// would not compile. An action that matches none returns the state unchanged.
template <typename Kind, typename... Rest> AppState reduceFirstOf (const AppState& state, const Action& action)
{
    if (const auto* a = std::get_if<Kind> (&action))
        return reduceCase (state, *a);
    if constexpr (sizeof...(Rest) > 0)
        return reduceFirstOf<Rest...> (state, action);
    else
        return state;
}
} // namespace

// A new track property needs both a reduceCase overload and an entry in this list. An overload
// that isn't listed is never reached, while a listed type without a fitting overload fails to
// compile. An action holds one type at a time, so the order of the list doesn't affect the result.
AppState reduceTrackProperties (const AppState& state, const Action& action)
{
    return reduceFirstOf<
        SetTrackNameAction, SetEffectOutputBusAction, AddEffectOutputBusTargetAction, RemoveEffectOutputBusTargetAction,
        SetEffectOutputBusTargetLevelAction, SetEffectChainOutputGainAction, SetInstrumentOutputGainAction,
        SetInstrumentOutputPanAction, SetTrackVolumeAction, SetTrackPanAction, SetTrackSurroundPanAction,
        SetTrackMuteAction, SetTrackSoloAction, SetTrackArmedAction, SetTrackMonitorAction,
        SetTrackEffectChainBypassedAction, SetTrackAudioInputChannelAction, SetTrackInputGainAction,
        SetTrackDelayOffsetAction, SetTrackMidiPlaybackOffsetAction, SetTrackFrozenAction, ApplyFreezeResultAction,
        SetTrackMidiInputAction, SetTrackColorAction, SetMasterBusColorAction, SetTrackIconAction,
        SetTrackCollapsedAction, SetAllTracksCollapsedAction, SetMasterCollapsedAction, SetTrackMixerCollapsedAction,
        SetMasterMixerCollapsedAction, SetAllMixerChannelsCollapsedAction, SetAllEffectsCollapsedAction,
        SetTrackTypeFilterAction, SetMixerTrackTypeFilterAction, SetTrackHeightAction, SetControlMappingAction> (
        state, action);
}
} // namespace VirodadStore
