/*
 * Serves two kinds of preset: track preset files, which are listed, saved and loaded, and the
 * presets of a track's instrument, which are read, stepped and chosen. Handlers check the track,
 * names and paths before they ask the host to change anything. The instrument's list is turned
 * into JSON in one place, used both for the direct reply and for the topic that clients subscribe
 * to. After a step or a choice that topic is published once the host has acted, so it carries the
 * new preset.
 */
#include "remote/commands/PresetCommands.h"

#include "Common/FileNameChecks.h"
#include "remote/ControlParams.h"
#include "remote/ControlPaths.h"
#include "remote/ControlReplies.h"
#include "remote/ControlSnapshots.h"
#include "remote/ControlTargets.h"
#include "store/json/TrackJson.h"

namespace Virodad
{
namespace
{
const char* const presetTopic = "plugin.preset";

// Reads the store afresh on every call, so it can be asked again after a load that may have
// changed the tracks.
bool trackInRange (ControlCommandHost& host, int index)
{
    return index >= 0 && index < static_cast<int> (host.getControlStore().getState().tracks.size());
}

juce::var listTrackPresets (ControlCommandHost& host)
{
    juce::Array<juce::var> presets;
    for (const auto& entry : host.listTrackPresets())
    {
        auto* row = new juce::DynamicObject();
        // The size before the row is added is the row's own position, so the first is 0. Loading
        // takes the path, not this index.
        row->setProperty ("index", presets.size());
        row->setProperty ("name", entry.name);
        row->setProperty ("category", entry.category);
        row->setProperty ("description", entry.description);
        row->setProperty ("trackType", entry.trackType);
        row->setProperty ("path", entry.file.getFullPathName());
        presets.add (juce::var (row));
    }
    auto* data = new juce::DynamicObject();
    data->setProperty ("count", presets.size());
    data->setProperty ("presets", presets);
    return makeControlResult (juce::var (data));
}

// A JSON string, trimmed; anything else is empty.
juce::String trimmedText (const juce::var& params, const juce::Identifier& name)
{
    // A number or other non-string counts as missing: a name of 5 is answered with "name is
    // required".
    const auto value = readControlParamVar (params, name);
    return value.isString() ? value.toString().trim() : juce::String();
}

juce::var saveTrackPreset (ControlCommandHost& host, const juce::var& params)
{
    const auto& state = host.getControlStore().getState();
    const auto index = resolveControlTrackIndex (state, params, host.getSelectedTrackIndex());
    if (! trackInRange (host, index))
        return makeControlError ("INVALID_TRACK", "trackIndex is out of range");

    const auto name = trimmedText (params, "name");
    if (name.isEmpty())
        return makeControlError ("INVALID_PARAM", "name is required");
    // The name becomes the file name once ".json" is added, so it must be a single path component.
    // The category is a folder path and has its own check.
    if (const auto problem = validateFileNameComponent (name); problem.code != 0)
        return makeControlError ("INVALID_PARAM", "name is not usable as a file name: " + describeNameProblem (problem));

    const auto category = trimmedText (params, "category");
    // The category is optional; without one the preset belongs directly in the user preset folder.
    if (category.isNotEmpty())
        if (const auto problem = validateCategoryPath (category); problem.code != 0)
            return makeControlError ("INVALID_PARAM",
                                     "category is not usable as a folder path: " + describeNameProblem (problem));

    const auto descriptionValue = readControlParamVar (params, "description");
    const auto description = descriptionValue.isString() ? descriptionValue.toString() : juce::String();

    const auto& track = state.tracks[static_cast<size_t> (index)];
    // The host's captured state is preferred; if it returns nothing, the track as the store holds
    // it is written instead.
    auto content = host.captureTrackPresetState (index);
    if (content.isVoid())
        content = VirodadStore::trackStateToVar (track);
    const auto written =
        host.writeTrackPreset (name, category, description, trackTypeName (static_cast<int> (track.type)), content);
    if (written.failed())
        return makeControlError ("COMMAND_FAILED", written.getErrorMessage());

    // The host reports only success or failure, so the path for the reply is rebuilt here and must
    // keep matching where the host writes. Name "Bass" in category "Synth" gives Synth/Bass.json
    // below the user folder.
    auto folder = host.getUserTrackPresetsFolder();
    if (category.isNotEmpty())
        folder = folder.getChildFile (category);
    auto* data = new juce::DynamicObject();
    data->setProperty ("path", folder.getChildFile (name + ".json").getFullPathName());
    data->setProperty ("name", name);
    data->setProperty ("category", category);
    return makeControlResult (juce::var (data));
}

juce::var loadTrackPreset (ControlCommandHost& host, const juce::var& params)
{
    const auto index = resolveControlTrackIndex (host.getControlStore().getState(), params, host.getSelectedTrackIndex());
    if (! trackInRange (host, index))
        return makeControlError ("INVALID_TRACK", "trackIndex is out of range");

    juce::String path;
    if (! readStrictText (params, "path", path))
        return makeControlError ("INVALID_PARAM", "path is required");
    // The two preset folders are allowed here in addition to the general reading folders. An empty
    // juce::File stands for a folder that isn't set and is left out.
    auto folders = host.getControlFileFolders (true);
    for (const auto& folder : {host.getUserTrackPresetsFolder(), host.getFactoryTrackPresetsFolder()})
        if (folder != juce::File())
            folders.add (folder);
    // juce::File expects an absolute path, so that is tested before one is built from the text.
    if (! juce::File::isAbsolutePath (path) || ! isInsideAllowedFolders (juce::File (path), folders))
        return makeControlError ("INVALID_PARAM", "path is outside the allowed folders");
    // Comes after the folder test, so a path outside the allowed folders gets the same answer
    // whether or not a file is there.
    if (! juce::File (path).existsAsFile())
        return makeControlError ("INVALID_PROJECT", "preset file does not exist");

    host.loadTrackPreset (index, juce::File (path));
    const auto& state = host.getControlStore().getState();
    // The load may have changed the track list, so the index is tested again before use. If it no
    // longer fits, the reply is a success without a summary.
    if (! trackInRange (host, index))
        return makeControlResult();
    return makeControlResult (trackSummaryToVar (state.tracks[static_cast<size_t> (index)], index));
}

// A negative "trackIndex" (the default) means the selected track.
int presetTrackIndex (ControlCommandHost& host, const juce::var& params)
{
    auto index = readLooseInt (params, "trackIndex", -1);
    if (index < 0)
        index = host.getSelectedTrackIndex();
    return index;
}

juce::var stepPreset (ControlCommandHost& host, int step)
{
    // Stepping works on the engine's current track and takes no "trackIndex". Without an engine
    // track nothing is changed or published, and the reply is still a success.
    const auto current = host.getEngineCurrentTrack();
    if (host.hasEngineTrack (current))
    {
        host.stepInstrumentPreset (step);
        publishPresetTopic (host, current);
    }
    return makeControlResult();
}

juce::var presetInfo (ControlCommandHost& host, const juce::var& params)
{
    const auto index = presetTrackIndex (host, params);
    if (! trackInRange (host, index))
        return makeControlError ("INVALID_TRACK", "trackIndex is out of range");
    return makeControlResult (host.buildInstrumentPresetInfoJson (index));
}

juce::var setPreset (ControlCommandHost& host, const juce::var& params)
{
    const auto index = presetTrackIndex (host, params);
    if (! trackInRange (host, index))
        return makeControlError ("INVALID_TRACK", "trackIndex is out of range");
    const auto presetIndex = readLooseInt (params, "presetIndex", -1);
    if (presetIndex < 0)
        return makeControlError ("INVALID_PARAM", "presetIndex is required");
    // A track can be in the store's list without having an engine track, so both are tested.
    if (! host.hasEngineTrack (index))
        return makeControlError ("INVALID_TRACK", "Track not found");
    // The result decides who publishes, not what is answered: the topic is published here only on
    // false, and the reply is a success either way.
    if (! host.chooseInstrumentPreset (index, presetIndex))
        publishPresetTopic (host, index);
    return makeControlResult();
}
} // namespace

void publishPresetTopic (ControlCommandHost& host, int trackIndex)
{
    // Hands over a function instead of a finished value, so the preset list is built only if the
    // host calls it.
    host.publishControlTopic (presetTopic, [&host, trackIndex]
                              { return host.buildInstrumentPresetInfoJson (trackIndex); });
}

juce::var ControlCommandHost::buildInstrumentPresetInfoJson (int trackIndex)
{
    return trackPresetInfoToVar (trackIndex, listInstrumentPresets (trackIndex));
}

int stepProgramIndex (int current, int count, int step)
{
    jassert (count >= 1);
    // With no current program (-1), a step of 1 therefore gives 1, not 0.
    const auto from = juce::jmax (0, current);
    // In C++ the remainder of a negative number is negative or zero, so count is added and the
    // remainder taken again. Of 5 programs, back from 0 gives -1, then 4; forward from 4 gives 5,
    // then 0.
    return ((from + step) % count + count) % count;
}

juce::var trackPresetInfoToVar (int trackIndex, const InstrumentPresetListing& listing)
{
    const auto count = listing.names.size();
    // An index outside the list is reported as -1, which also keeps it from being used on presets
    // below: with 3 names, 2 stays and 3 becomes -1.
    const auto current = listing.current >= 0 && listing.current < count ? listing.current : -1;
    juce::Array<juce::var> presets;
    for (int i = 0; i < count; ++i)
    {
        auto* row = new juce::DynamicObject();
        row->setProperty ("index", i);
        // Built-in names go out unchanged, others are trimmed. Built-in rows also take a category
        // from the same position, so categories must run parallel to names.
        row->setProperty ("name", listing.builtIn ? listing.names[i] : listing.names[i].trim());
        if (listing.builtIn)
            row->setProperty ("category", listing.categories[i]);
        presets.add (juce::var (row));
    }
    auto* data = new juce::DynamicObject();
    data->setProperty ("trackIndex", trackIndex);
    // A built-in instrument names its current preset even when no entry has that name;
    // "(none)" is for no current preset at all.
    const auto name = listing.builtIn && listing.currentName.isNotEmpty() ? listing.currentName
                      : current >= 0  ? presets[current]["name"].toString()
                                      : juce::String ("(none)");
    data->setProperty ("presetName", name);
    data->setProperty ("presetIndex", current);
    data->setProperty ("presetCount", count);
    data->setProperty ("presets", presets);
    return juce::var (data);
}

void addPresetCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();
    executor.add ("track.preset.list", [&host] (const ControlCall&) { return listTrackPresets (host); });
    executor.add ("track.preset.save", [&host] (const ControlCall& call) { return saveTrackPreset (host, call.params); });
    executor.add ("track.preset.load", [&host] (const ControlCall& call) { return loadTrackPreset (host, call.params); });
    executor.add ("plugin.preset.next", [&host] (const ControlCall&) { return stepPreset (host, 1); });
    executor.add ("plugin.preset.prev", [&host] (const ControlCall&) { return stepPreset (host, -1); });
    executor.add ("plugin.preset.getInfo", [&host] (const ControlCall& call) { return presetInfo (host, call.params); });
    executor.add ("plugin.preset.set", [&host] (const ControlCall& call) { return setPreset (host, call.params); });
}
} // namespace Virodad
