/*
 * Applies the project-wide settings: tempo, meter, tuning, scale, harmony, master output, markers,
 * song and loop bounds, metronome and automation mode. Each setter copies the project part,
 * changes the copy, mostly after bringing the values into range, and puts it back with
 * withProject. A change of meter, scale or harmony then passes through withRegeneratedClips, so
 * that generated clips following the project get notes that fit it. reduceProjectSettings selects
 * the setter by the type of the action.
 */
#include "Common/MasterLayout.h"
#include "Common/MusicalTime.h"
#include "store/Action.h"
#include "store/HarmonyLists.h"
#include "store/Reducer.h"
#include "store/reducer/GeneratedClips.h"
#include "store/reducer/ReducerCases.h"

#include <algorithm>

namespace VirodadStore
{
namespace
{
// Which generators depend on the changed setting: meter and project scale concern all of them, the
// harmony lists only the bassists.
enum class Regenerate
{
    allGenerators,
    bassistsOnly
};

// Clips that follow the project (generatorMode 0) get fresh notes for the new
// project part; the drummer's context still comes from the state before the action.
AppState withRegeneratedClips (const AppState& previous, AppState next, Regenerate which)
{
    // Rewrites the clips in place while previous stays as it was. Each clip sees its neighbours as
    // they were before the action, so the order of the visits does not matter.
    for (auto& [id, content] : next.contents)
    {
        // Type 0 is a clip without a generator, and 2 is the bassist, as in GeneratorCases.cpp.
        // Mode 0 alone is not enough, since clips made manual have it too.
        const bool qualifies =
            content.generatorMode == 0 &&
            (which == Regenerate::allGenerators ? content.generatorType != 0 : content.generatorType == 2);
        if (qualifies)
            regenerateGeneratedContent (content, id, previous, next.project);
    }
    return next;
}

AppState setBpm (const AppState& state, const SetBpmAction& action)
{
    auto project = state.project;
    project.bpm = clampToRange (action.bpm, 1.0, 999.0);
    // The first tempo point repeats the project's tempo and has to change with it. Later points
    // keep theirs. The clamped value is copied, not the one from the action.
    if (!project.tempoPoints.empty())
        project.tempoPoints.front().bpm = project.bpm;
    return withProject (state, std::move (project));
}

AppState setMasterVolume (const AppState& state, const SetMasterVolumeAction& action)
{
    auto project = state.project;
    // The range goes up to 1.5, so a volume above 1 is valid and is kept.
    project.masterVolume = clampToRange (action.volume, 0.0f, 1.5f);
    return withProject (state, std::move (project));
}

AppState setMasterPan (const AppState& state, const SetMasterPanAction& action)
{
    auto project = state.project;
    project.masterPan = clampToRange (action.pan, -1.0f, 1.0f);
    return withProject (state, std::move (project));
}

AppState setMasterLayout (const AppState& state, const SetMasterLayoutAction& action)
{
    auto project = state.project;
    // The layout comes from the action unchecked, so it is stored only in its sanitised form.
    project.masterLayout = Virodad::sanitizeMasterLayout (action.layout);
    return withProject (state, std::move (project));
}

AppState setTuningFrequency (const AppState& state, const SetTuningFrequencyAction& action)
{
    auto project = state.project;
    // Values outside 400 to 480 move to the nearer end: 500 becomes 480.
    project.tuningFrequency = clampToRange (action.frequency, 400.0, 480.0);
    return withProject (state, std::move (project));
}

AppState setTimeSignature (const AppState& state, const SetTimeSignatureAction& action)
{
    auto project = state.project;
    project.beatsPerBar = Virodad::sanitizeMeterNumerator (action.beatsPerBar);
    project.beatUnit = Virodad::sanitizeMeterDenominator (action.beatUnit);
    // As with the tempo, the first meter point mirrors the project's meter, using the sanitised
    // values. Without this, the map and the plain fields would disagree at the start.
    if (!project.meterPoints.empty())
    {
        project.meterPoints.front().numerator = project.beatsPerBar;
        project.meterPoints.front().denominator = project.beatUnit;
    }
    // The old state goes in as previous, while the new meter reaches the generators through the
    // state that withProject returns.
    return withRegeneratedClips (state, withProject (state, std::move (project)), Regenerate::allGenerators);
}

AppState setTempoMap (const AppState& state, const SetTempoMapAction& action)
{
    auto project = state.project;
    // No clips are regenerated after a tempo change, unlike after a change of the meter map.
    project.installTempoPoints (action.points);
    return withProject (state, std::move (project));
}

AppState setMeterMap (const AppState& state, const SetMeterMapAction& action)
{
    auto project = state.project;
    project.installMeterPoints (action.points);
    return withRegeneratedClips (state, withProject (state, std::move (project)), Regenerate::allGenerators);
}

AppState setMarkers (const AppState& state, const SetMarkersAction& action)
{
    auto markers = action.markers;
    // Stable, so markers on the same beat keep the order in which they were given. Sorting has to
    // come before the numbering below, which follows the song's order.
    std::stable_sort (markers.begin(), markers.end(),
                      [] (const MarkerState& a, const MarkerState& b) { return a.beat < b.beat; });

    int position = 0;
    for (auto& marker : markers)
    {
        // Named markers count as well: with "Intro" at beat 0 and a nameless marker at beat 8, the
        // second becomes "Marker 2".
        ++position;
        // Raising negative beats to 0 cannot upset the sorted order, so no second sort is needed.
        marker.beat = std::max (marker.beat, 0.0);
        if (marker.name.trim().isEmpty())
            marker.name = "Marker " + juce::String (position);
    }

    auto project = state.project;
    project.markers = std::move (markers);
    return withProject (state, std::move (project));
}

AppState setSongBounds (const AppState& state, const SetSongBoundsAction& action)
{
    auto project = state.project;
    project.songStartBeat = std::max (action.startBeat, 0.0);
    // Any negative end is stored as -1. Another end is kept just behind the start, which must be
    // clamped first: start 8 with end 4 gives 8.0001.
    project.songEndBeat = action.endBeat < 0.0 ? -1.0 : std::max (action.endBeat, project.songStartBeat + 0.0001);
    return withProject (state, std::move (project));
}

AppState setHarmonyScaleEvents (const AppState& state, const SetHarmonyScaleEventsAction& action)
{
    auto events = Virodad::normalizeHarmonyScaleEvents (action.events);
    // Compared after normalising, because that is the form that gets stored. An equal list ends
    // here and spares the bassist clips a needless regeneration.
    if (Virodad::harmonyScaleEventsEqual (events, state.project.harmonyScaleEvents))
        return state;

    auto project = state.project;
    // The list is moved from here on, so the comparison above has to come first.
    project.harmonyScaleEvents = std::move (events);
    return withRegeneratedClips (state, withProject (state, std::move (project)), Regenerate::bassistsOnly);
}

AppState setHarmonyChordEvents (const AppState& state, const SetHarmonyChordEventsAction& action)
{
    auto events = Virodad::normalizeHarmonyChordEvents (action.events);
    // The same early exit as for the scale events: an equal list leaves project and clips alone.
    if (Virodad::harmonyChordEventsEqual (events, state.project.harmonyChordEvents))
        return state;

    auto project = state.project;
    project.harmonyChordEvents = std::move (events);
    return withRegeneratedClips (state, withProject (state, std::move (project)), Regenerate::bassistsOnly);
}

AppState setProjectScaleRoot (const AppState& state, const SetProjectScaleRootAction& action)
{
    auto project = state.project;
    // Clamped and not wrapped around: 12 becomes 11, not 0.
    project.scaleRoot = clampToRange (action.scaleRoot, 0, 11);
    return withRegeneratedClips (state, withProject (state, std::move (project)), Regenerate::allGenerators);
}

AppState setProjectScaleType (const AppState& state, const SetProjectScaleTypeAction& action)
{
    auto project = state.project;
    // The 13 values 0 to 12 are accepted; anything beyond them moves to the nearer end.
    project.scaleType = clampToRange (action.scaleType, 0, 12);
    return withRegeneratedClips (state, withProject (state, std::move (project)), Regenerate::allGenerators);
}

AppState setLoopEnabled (const AppState& state, const SetLoopEnabledAction& action)
{
    auto project = state.project;
    project.isLoopingEnabled = action.enabled;
    return withProject (state, std::move (project));
}

AppState setLoopRange (const AppState& state, const SetLoopRangeAction& action)
{
    auto project = state.project;
    project.loopStartBeat = std::max (action.startBeat, 0.0);
    // An end at or before the start is not pushed back as in setSongBounds but stored as -1: start
    // 8 with end 4 gives -1. The test uses the clamped start, so -2 to 0 also ends up as -1.
    project.loopEndBeat = action.endBeat > project.loopStartBeat ? action.endBeat : -1.0;
    // Replaced on each call, so a new range does not keep the owner of the previous one.
    project.loopOwnerContentId = action.ownerContentId;
    return withProject (state, std::move (project));
}

AppState setMetronome (const AppState& state, const SetMetronomeAction& action)
{
    auto project = state.project;
    project.metronomeEnabled = action.enabled;
    // Enabled flag and volume arrive together, so an action that only switches the metronome must
    // still carry the wanted volume.
    project.metronomeVolume = clampToRange (action.volume, 0.0f, 1.0f);
    return withProject (state, std::move (project));
}

AppState setMetronomeAccent (const AppState& state, const SetMetronomeAccentAction& action)
{
    auto project = state.project;
    project.metronomeAccentEnabled = action.enabled;
    return withProject (state, std::move (project));
}

AppState setRecordAutomation (const AppState& state, const SetRecordAutomationAction& action)
{
    auto project = state.project;
    // Writes the same field as setAutomationMode. Switching off goes to 0 from any mode, so a mode
    // of 1 or 3 is not restored later.
    project.automationMode = action.enabled ? 2 : 0; // "Latch" or "Read / Off"
    return withProject (state, std::move (project));
}

AppState setAutomationMode (const AppState& state, const SetAutomationModeAction& action)
{
    auto project = state.project;
    // Modes run from 0 to 3; a value outside moves to the nearer end.
    project.automationMode = clampToRange (action.mode, 0, 3);
    return withProject (state, std::move (project));
}
} // namespace

AppState reduceProjectSettings (const AppState& state, const Action& action)
{
    // The action holds a single alternative, so the order of these tests has no effect on the
    // result.
    if (const auto* a = std::get_if<SetBpmAction> (&action))
        return setBpm (state, *a);
    if (const auto* a = std::get_if<SetMasterVolumeAction> (&action))
        return setMasterVolume (state, *a);
    if (const auto* a = std::get_if<SetMasterPanAction> (&action))
        return setMasterPan (state, *a);
    if (const auto* a = std::get_if<SetMasterLayoutAction> (&action))
        return setMasterLayout (state, *a);
    if (const auto* a = std::get_if<SetTuningFrequencyAction> (&action))
        return setTuningFrequency (state, *a);
    if (const auto* a = std::get_if<SetTimeSignatureAction> (&action))
        return setTimeSignature (state, *a);
    if (const auto* a = std::get_if<SetTempoMapAction> (&action))
        return setTempoMap (state, *a);
    if (const auto* a = std::get_if<SetMeterMapAction> (&action))
        return setMeterMap (state, *a);
    if (const auto* a = std::get_if<SetMarkersAction> (&action))
        return setMarkers (state, *a);
    if (const auto* a = std::get_if<SetSongBoundsAction> (&action))
        return setSongBounds (state, *a);
    if (const auto* a = std::get_if<SetHarmonyScaleEventsAction> (&action))
        return setHarmonyScaleEvents (state, *a);
    if (const auto* a = std::get_if<SetHarmonyChordEventsAction> (&action))
        return setHarmonyChordEvents (state, *a);
    if (const auto* a = std::get_if<SetProjectScaleRootAction> (&action))
        return setProjectScaleRoot (state, *a);
    if (const auto* a = std::get_if<SetProjectScaleTypeAction> (&action))
        return setProjectScaleType (state, *a);
    if (const auto* a = std::get_if<SetLoopEnabledAction> (&action))
        return setLoopEnabled (state, *a);
    if (const auto* a = std::get_if<SetLoopRangeAction> (&action))
        return setLoopRange (state, *a);
    if (const auto* a = std::get_if<SetMetronomeAction> (&action))
        return setMetronome (state, *a);
    if (const auto* a = std::get_if<SetMetronomeAccentAction> (&action))
        return setMetronomeAccent (state, *a);
    if (const auto* a = std::get_if<SetRecordAutomationAction> (&action))
        return setRecordAutomation (state, *a);
    if (const auto* a = std::get_if<SetAutomationModeAction> (&action))
        return setAutomationMode (state, *a);
    // An action of another kind leaves the state as it came.
    return state;
}
} // namespace VirodadStore
