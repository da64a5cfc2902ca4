/*
 * Registers commands that report on tracks, change the track selection and set the master bus.
 * Queries combine two sources: the store for the project's tracks, and the host for the selected
 * index, drum rows and meter levels. Selecting a single track or the master strip goes through the
 * host, while selecting all, deselecting and the master settings are dispatched to the store.
 * Handlers keep references to both, so host and store must outlive the executor's use of them.
 */
#include "remote/commands/TrackQueryCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "remote/ControlSnapshots.h"
#include "remote/ControlTargets.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"

#include <numeric>

namespace Virodad
{
namespace
{
using namespace VirodadStore;

juce::var drumRowToVar (const DrumRowFacts& row, int index)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("index", index);
    object->setProperty ("name", row.name);
    object->setProperty ("category", row.category);
    object->setProperty ("midiNote", row.midiNote);
    object->setProperty ("volume", row.volume);
    object->setProperty ("pan", row.pan);
    object->setProperty ("mute", row.mute);
    object->setProperty ("solo", row.solo);
    // The false argument leaves out alpha, so an opaque colour 0xffff8000 is sent as "#FF8000".
    object->setProperty ("color", "#" + row.colour.toDisplayString (false).toUpperCase());
    return juce::var (object);
}

juce::var peakEntry (int trackIndex, std::pair<float, float> peaks)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("trackIndex", trackIndex);
    // Widened to double, the type in which juce::var holds floating-point numbers.
    object->setProperty ("peakL", static_cast<double> (peaks.first));
    object->setProperty ("peakR", static_cast<double> (peaks.second));
    return juce::var (object);
}
} // namespace

void addTrackQueryCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();
    auto& store = host.getControlStore();

    executor.add ("track.getInfo", [&host, &store] (const ControlCall& call)
    {
        ControlFailure failure;
        // The index is resolved against this same state and then used to subscript its tracks,
        // which keeps the unchecked access below within bounds.
        const auto& state = store.getState();
        const auto index = resolveTrackTarget (state, call.params, call.byId, host.getSelectedTrackIndex(), failure);
        if (index < 0)
            return makeControlError (failure.code, failure.message);
        return makeControlResult (trackSummaryToVar (state.tracks[(size_t) index], index));
    }, true);

    executor.add ("beats.getDrumTracks", [&host, &store] (const ControlCall& call)
    {
        auto index = readLooseInt (call.params, "trackIndex", -1);
        // A missing or negative trackIndex means the selected track. The range test that follows
        // covers both sources: with four tracks, 4 is refused, and so is -1 when the host reports
        // no valid selection.
        if (index < 0)
            index = host.getSelectedTrackIndex();
        if (index < 0 || index >= static_cast<int> (store.getState().tracks.size()))
            return makeControlError ("INVALID_TRACK", "trackIndex is out of range");
        const auto listing = host.describeDrumRows (index);
        // One error stands for both cases, a track of another kind and a beats track without an
        // engine, because the host returns an empty result without saying which.
        if (! listing)
            return makeControlError ("NOT_BEATS", "Track is not a beats track or has no engine");
        juce::Array<juce::var> rows;
        // Each row's position in the listing becomes its "index", so the order from the host must
        // be kept.
        for (size_t i = 0; i < listing->rows.size(); ++i)
            rows.add (drumRowToVar (listing->rows[i], static_cast<int> (i)));
        auto* data = new juce::DynamicObject();
        data->setProperty ("trackIndex", index);
        data->setProperty ("drumTracks", rows);
        data->setProperty ("kitName", listing->kitName.value_or ("(none)"));
        return makeControlResult (juce::var (data));
    });

    executor.add ("track.selectById", [&host, &store] (const ControlCall& call)
    {
        ControlFailure failure;
        // The lookup is told outright to go by id. This command is registered on its own because
        // plain "track.select" follows different rules: it needs a trackIndex and takes -1 for the
        // master strip.
        const auto index = resolveTrackTarget (store.getState(), call.params, true, host.getSelectedTrackIndex(), failure);
        if (index < 0)
            return makeControlError (failure.code, failure.message);
        host.selectTrack (index);
        return makeControlResult();
    });

    executor.add ("track.select", [&host, &store] (const ControlCall& call)
    {
        double given = 0.0;
        if (! readStrictNumber (call.params, "trackIndex", given))
            return makeControlError ("INVALID_PARAM", "trackIndex is required");
        // Only exactly -1 means the master strip. A value such as -0.5 falls through to the range
        // test and is refused.
        if (given == -1.0)
        {
            host.focusMasterStrip();
            return makeControlResult();
        }
        // Judged as the number it is: a cast of one past the int range is undefined.
        if (given < 0.0 || given >= static_cast<double> (store.getState().tracks.size()))
            return makeControlError ("INVALID_TRACK", "trackIndex is out of range");
        // A fraction is cut off: with three tracks, 2.9 passes the test above and selects track 2.
        host.selectTrack (static_cast<int> (given));
        return makeControlResult();
    });

    executor.add ("track.selectAll", [&store] (const ControlCall&)
    {
        const auto count = static_cast<int> (store.getState().tracks.size());
        // Checked first because the action below names track 0, which does not exist in an empty
        // project.
        if (count == 0)
            return makeControlError ("NO_TRACKS", "No tracks available");
        std::vector<int> every ((size_t) count);
        // Builds the full index list; three tracks give 0, 1, 2.
        std::iota (every.begin(), every.end(), 0);
        store.dispatch (SelectTracksAction {0, std::move (every), makeActionUndoInfo ("Select tracks", false, false)});
        return makeControlResult();
    });

    executor.add ("track.deselectAll", [&store] (const ControlCall&)
    {
        // An empty project has no track 0 for the action to name, so nothing is dispatched and the
        // call still succeeds.
        if (! store.getState().tracks.empty())
            store.dispatch (SelectTrackAction {0, false, makeActionUndoInfo ("Select track", false, false)});
        return makeControlResult();
    });

    executor.add ("mixer.setMasterVolume", [&store] (const ControlCall& call)
    {
        double value = 0.0;
        if (! readStrictNumber (call.params, "value", value))
            return makeControlError ("INVALID_PARAM", "value must be numeric");
        // The master stops at 1.5, lower than the 2.0 allowed for a track, so 1.8 is stored as 1.5
        // here.
        store.dispatch (SetMasterVolumeAction {juce::jlimit (0.0f, 1.5f, static_cast<float> (value)),
                                               makeActionUndoInfo ("Set master volume", true, true)});
        return makeControlResult();
    });

    executor.add ("mixer.setMasterPan", [&store] (const ControlCall& call)
    {
        double value = 0.0;
        if (! readStrictNumber (call.params, "value", value))
            return makeControlError ("INVALID_PARAM", "value must be numeric");
        store.dispatch (SetMasterPanAction {juce::jlimit (-1.0f, 1.0f, static_cast<float> (value)),
                                            makeActionUndoInfo ("Set master pan", true, true)});
        return makeControlResult();
    });

    executor.add ("mixer.getPeaks", [&host, &store] (const ControlCall&)
    {
        juce::Array<juce::var> tracks;
        for (const auto& track : store.getState().tracks)
            tracks.add (peakEntry (track.index, host.getTrackMeterPeaks (track.index)));
        const auto master = host.getMasterMeterPeaks();
        auto* data = new juce::DynamicObject();
        data->setProperty ("tracks", tracks);
        // The master has its own fields outside the array, so its level is reported even when the
        // project has no tracks.
        data->setProperty ("masterPeakL", static_cast<double> (master.first));
        data->setProperty ("masterPeakR", static_cast<double> (master.second));
        return makeControlResult (juce::var (data));
    });
}
} // namespace Virodad
