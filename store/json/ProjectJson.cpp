/*
 * Converts the whole application state to the project document and back. The document holds a
 * "global" object for the project settings beside the lists of tracks, clips and controller
 * mappings, and each list hands its elements to the converter of that type. Several settings are
 * left out at their default, and the reader supplies the same default, so the two sides must be
 * changed together. Reading limits or normalizes many values as they come in, and ends with a
 * repair pass over the filled state.
 */
#include "store/json/ProjectJson.h"

#include "Common/JsonReaders.h"
#include "Common/MasterLayout.h"
#include "Common/MusicalTime.h"
#include "Common/PropertyNames.h"
#include "store/EntityIds.h"
#include "store/HarmonyLists.h"
#include "store/TimelineLimits.h"
#include "store/json/AutomationLaneJson.h"
#include "store/json/ContentJson.h"
#include "store/json/ControllerMappingJson.h"
#include "store/json/JsonHelpers.h"
#include "store/json/ReferenceRepair.h"
#include "store/json/TimelineEventsJson.h"
#include "store/json/TrackJson.h"

#include <algorithm>

namespace VirodadStore
{
using namespace Virodad;

namespace
{
// Written to each document, but appStateFromVar does not read it, so raising it alone changes
// nothing on loading.
constexpr int documentVersion = 1;

// The newer key wins whenever it is present, even if the older switch is there too. Its value is
// limited, so 7 is read as 3. The writer knows only "automationMode", so the old switch is gone
// after the next save.
int automationModeFromVar (const juce::var& object)
{
    if (hasJsonProperty (object, "automationMode"))
        return juce::jlimit (0, 3, readJsonInt (object, "automationMode", 0));

    // Older files had a record switch only; it meant mode 2.
    return readJsonBool (object, "recordAutomationEnabled", false) ? 2 : 0;
}
} // namespace

// Builds the "global" object. The optional keys are those inside an if; each condition has to
// match the fallback in projectStateFromVar, or a left-out value would come back as something
// else.
juce::var projectStateToVar (const ProjectState& project)
{
    auto* object = new juce::DynamicObject();
    // Owns the object from this point; the raw pointer captured by the lambda is valid only as
    // long as result lives.
    juce::var result (object);
    const auto set = [object] (const char* key, const juce::var& value)
    { object->setProperty (Virodad::propertyName (key), value); };

    set ("bpm", project.bpm);
    set ("beatsPerBar", project.beatsPerBar);
    set ("beatUnit", project.beatUnit);
    // An empty list needs no key, since a missing one is read as an empty list.
    if (!project.tempoPoints.empty())
        set ("tempoPoints", listToVar (project.tempoPoints, tempoPointToVar));
    if (!project.meterPoints.empty())
        set ("meterPoints", listToVar (project.meterPoints, meterPointToVar));
    if (!project.markers.empty())
        set ("markers", listToVar (project.markers, markerToVar));
    if (!project.harmonyScaleEvents.empty())
        set ("harmonyScaleEvents", listToVar (project.harmonyScaleEvents, harmonyScaleEventToVar));
    if (!project.harmonyChordEvents.empty())
        set ("harmonyChordEvents", listToVar (project.harmonyChordEvents, harmonyChordEventToVar));
    if (project.songStartBeat != 0.0)
        set ("songStartBeat", project.songStartBeat);
    // -1.0 is the "none" value and also what the reader assumes for a missing key. An end at beat
    // 0 is therefore written, not left out.
    if (project.songEndBeat != -1.0)
        set ("songEndBeat", project.songEndBeat);
    set ("scaleRoot", project.scaleRoot);
    set ("scaleType", project.scaleType);
    set ("masterVolume", (double)project.masterVolume);
    set ("masterPan", (double)project.masterPan);
    if (project.masterLayout != 0)
        set ("masterLayout", project.masterLayout);
    set ("tuningFrequency", project.tuningFrequency);
    set ("isLoopingEnabled", project.isLoopingEnabled);
    set ("loopStartBeat", project.loopStartBeat);
    set ("loopEndBeat", project.loopEndBeat);
    if (project.loopOwnerContentId != 0)
        set ("loopOwnerContentId", project.loopOwnerContentId);
    set ("metronomeEnabled", project.metronomeEnabled);
    set ("metronomeVolume", (double)project.metronomeVolume);
    set ("metronomeAccentEnabled", project.metronomeAccentEnabled);
    set ("automationMode", project.automationMode);
    set ("lastPluginScanTime", project.lastPluginScanTime);
    set ("beatsColorScheme", project.beatsColorScheme);
    set ("beatsCellWidth", project.beatsCellWidth);
    set ("beatsMaxVoices", project.beatsMaxVoices);
    set ("masterMixerCollapsed", project.masterMixerCollapsed);
    if (project.masterCollapsed)
        set ("masterCollapsed", true);
    // 45 is the reader's fallback and its lower limit, so a missing key always means 45.
    if (project.masterHeight != 45)
        set ("masterHeight", project.masterHeight);
    if (project.masterBusColor.isNotEmpty())
        set ("masterBusColor", project.masterBusColor);
    set ("trackTypeFilter", project.trackTypeFilter);
    set ("mixerTrackTypeFilter", project.mixerTrackTypeFilter);
    // The two master lists are written even when empty, unlike the lists above; both ways read
    // back as empty.
    set ("masterAutomationLanes", listToVar (project.masterAutomationLanes, automationLaneToVar));
    set ("masterEffects", listToVar (project.masterEffects, effectSlotStateToVar));
    return result;
}

// Fallbacks come from two places: some from a default ProjectState, others from fixed values here.
// The fixed ones do not follow a change in ProjectState, so a new default there leaves the meaning
// of files without the key as it was.
ProjectState projectStateFromVar (const juce::var& object)
{
    const ProjectState defaults;
    ProjectState project;
    project.bpm = Virodad::sanitizeBpm (readJsonDouble (object, "bpm", defaults.bpm));
    project.beatsPerBar = readJsonInt (object, "beatsPerBar", defaults.beatsPerBar);
    project.beatUnit = readJsonInt (object, "beatUnit", defaults.beatUnit);
    project.tempoPoints = listFromVar<TempoPoint> (jsonProperty (object, "tempoPoints"), tempoPointFromVar);
    project.meterPoints = listFromVar<MeterPoint> (jsonProperty (object, "meterPoints"), meterPointFromVar);
    project.markers = listFromVar<MarkerState> (jsonProperty (object, "markers"), markerFromVar);
    // A hand-edited file may repeat, omit or overlap chords: the lists are kept well formed from here on.
    project.harmonyScaleEvents = Virodad::normalizeHarmonyScaleEvents (
        listFromVar<HarmonyScaleEvent> (jsonProperty (object, "harmonyScaleEvents"), harmonyScaleEventFromVar));
    // Normalizing happens after the whole list is read, because repeats and overlaps can only be
    // seen between events.
    project.harmonyChordEvents = Virodad::normalizeHarmonyChordEvents (
        listFromVar<HarmonyChordEvent> (jsonProperty (object, "harmonyChordEvents"), harmonyChordEventFromVar));
    // Positions on the timeline; a negative end (-1) still means "none".
    project.songStartBeat = limitTimelineBeat (readJsonDouble (object, "songStartBeat", 0.0));
    // Only the upper side is limited, so that -1.0 survives; an end beyond maxTimelineBeats is
    // pulled back to it.
    project.songEndBeat = std::min (readJsonDouble (object, "songEndBeat", -1.0), maxTimelineBeats);
    // Limited, not wrapped: a stored 12 becomes 11 and not 0.
    project.scaleRoot = juce::jlimit (0, 11, readJsonInt (object, "scaleRoot", 0));
    project.scaleType = juce::jlimit (0, 12, readJsonInt (object, "scaleType", 0));
    project.masterVolume = readJsonFloat (object, "masterVolume", defaults.masterVolume);
    project.masterPan = juce::jlimit (-1.0f, 1.0f, readJsonFloat (object, "masterPan", 0.0f));
    project.masterLayout = sanitizeMasterLayout (readJsonInt (object, "masterLayout", 0));
    project.tuningFrequency = readJsonDouble (object, "tuningFrequency", defaults.tuningFrequency);
    project.isLoopingEnabled = readJsonBool (object, "isLoopingEnabled", false);
    project.loopStartBeat = limitTimelineBeat (readJsonDouble (object, "loopStartBeat", 0.0));
    // Same rule as the song end: a negative value passes through and only the upper side is
    // limited. The loop start, in contrast, goes through limitTimelineBeat.
    project.loopEndBeat = std::min (readJsonDouble (object, "loopEndBeat", -1.0), maxTimelineBeats);
    project.loopOwnerContentId = readJsonInt64 (object, "loopOwnerContentId", 0);
    project.metronomeEnabled = readJsonBool (object, "metronomeEnabled", false);
    project.metronomeVolume = readJsonFloat (object, "metronomeVolume", defaults.metronomeVolume);
    // Unlike the other switches here this one falls back on true, so a file without the key has
    // the accent on.
    project.metronomeAccentEnabled = readJsonBool (object, "metronomeAccentEnabled", true);
    project.automationMode = automationModeFromVar (object);
    project.lastPluginScanTime = readJsonInt64 (object, "lastPluginScanTime", 0);
    project.beatsColorScheme = readJsonInt (object, "beatsColorScheme", defaults.beatsColorScheme);
    project.beatsCellWidth = readJsonInt (object, "beatsCellWidth", defaults.beatsCellWidth);
    // Values outside 1 to 8 go to the nearest limit, so 0 becomes 1 and 12 becomes 8.
    project.beatsMaxVoices = juce::jlimit (1, 8, readJsonInt (object, "beatsMaxVoices", 1));
    project.masterMixerCollapsed = readJsonBool (object, "masterMixerCollapsed", false);
    // The key is only written when true; a new project starts collapsed, a file without it does not.
    project.masterCollapsed = readJsonBool (object, "masterCollapsed", false);
    // Limits to 45 to 400: a stored 20 becomes 45, which the writer then leaves out.
    project.masterHeight = juce::jlimit (45, 400, readJsonInt (object, "masterHeight", 45));
    project.masterBusColor = readJsonString (object, "masterBusColor", {});
    project.trackTypeFilter = readJsonInt (object, "trackTypeFilter", defaults.trackTypeFilter);
    project.mixerTrackTypeFilter = readJsonInt (object, "mixerTrackTypeFilter", defaults.mixerTrackTypeFilter);
    project.masterAutomationLanes =
        listFromVar<AutomationLaneState> (jsonProperty (object, "masterAutomationLanes"), automationLaneFromVar);
    project.masterEffects =
        listFromVar<EffectSlotState> (jsonProperty (object, "masterEffects"), effectSlotStateFromVar);
    return project;
}

// Of the editor view nothing is written; it is not part of the document.
juce::var appStateToVar (const AppState& state)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);
    const auto set = [object] (const char* key, const juce::var& value)
    { object->setProperty (Virodad::propertyName (key), value); };

    set ("version", documentVersion);
    set ("appVersion", state.appVersion);
    set ("automationValueSpace", state.automationValueSpace);
    set ("projectTitle", state.projectTitle);
    set ("comment", state.comment);
    set ("author", state.author);
    set ("genre", state.genre);
    set ("global", projectStateToVar (state.project));
    set ("nextContentId", state.nextContentId);
    set ("nextTrackId", state.nextTrackId);
    set ("tracks", listToVar (state.tracks.get(), trackStateToVar));

    juce::Array<juce::var> contents;
    contents.ensureStorageAllocated ((int)state.contents.size());

    // The map key is not written separately. The reader builds the map again from each clip's own
    // id, so that id has to agree with the key.
    for (const auto& [id, clip] : state.contents)
        contents.add (contentStateToVar (clip));

    set ("contents", juce::var (std::move (contents)));
    set ("controllerMappings", listToVar (state.controllerMappings, controllerMappingToVar));
    return result;
}

// Accepts any value as the document: each part is looked up by key, and a list that is missing or
// is no array comes out empty. The order matters only at the end, where the repair needs the
// tracks, clips and mappings already in place.
AppState appStateFromVar (const juce::var& document)
{
    AppState state;

    // Files of every version are read alike.
    state.automationValueSpace = readJsonInt (document, "automationValueSpace", 0);
    state.project = projectStateFromVar (jsonProperty (document, "global"));
    // Not taken from the document: every load sets it to -1.0.
    state.editorView.gridSnapBeats = -1.0;

    // The counter is not taken as stored but goes through clampedIdCounter; a missing one starts
    // from 1.
    state.nextContentId = clampedIdCounter (readJsonInt64 (document, "nextContentId", 1));
    state.nextTrackId = clampedIdCounter (readJsonInt64 (document, "nextTrackId", 1));
    state.appVersion = readJsonString (document, "appVersion", {});
    state.projectTitle = readJsonString (document, "projectTitle", {});
    state.comment = readJsonString (document, "comment", {});
    state.author = readJsonString (document, "author", {});
    state.genre = readJsonString (document, "genre", {});

    state.tracks = listFromVar<TrackState> (jsonProperty (document, "tracks"), trackStateFromVar);

    if (const auto* contents = jsonProperty (document, "contents").getArray())
    {
        for (const auto& element : *contents)
        {
            // This conversion never fails, so an unusable element is not skipped but adds a clip
            // made of defaults.
            auto clip = contentStateFromVar (element);
            // Copied out first, because the key must stay readable while the clip is moved into
            // the map.
            const auto id = clip.id;
            // With a repeated id the later clip replaces the earlier one: of two clips with id 7,
            // only the second in the file remains.
            state.contents.insert_or_assign (id, std::move (clip));
        }
    }

    state.controllerMappings =
        listFromVar<ControllerMapping> (jsonProperty (document, "controllerMappings"), controllerMappingFromVar);
    // Has to stay last, since it works on the whole state and anything read after it would miss
    // the repair.
    repairReferences (state);
    return state;
}
} // namespace VirodadStore
