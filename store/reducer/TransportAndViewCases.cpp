/*
 * Answers playback and editor view actions by copying the state and changing one record in the
 * copy. Cases that move the playhead go through one helper, so its beat and its time in seconds
 * change together. The playhead, scroll position, zoom and grid length are limited on the way in,
 * while modes and content ids are stored as given.
 */
#include "store/Action.h"
#include "store/reducer/ReducerCases.h"
#include "store/reducer/SessionAndViewCaseList.h"
#include "store/reducer/TransportAndViewSteps.h"

#include <algorithm>
#include <cmath>

namespace VirodadStore
{
namespace
{
// Seconds are derived from the beat through a tempo map built from the project, so callers decide
// on a beat and never set the time themselves.
void placePlayhead (TransportState& transport, const ProjectState& project, double beat)
{
    transport.positionBeats = beat;
    transport.positionSeconds = project.buildTempoMap().beatToSeconds (beat);
}

// Where the playhead goes back to on stop when the action names no place.
double automaticReturnBeat (const ProjectState& project)
{
    // A loop start counts only when no content owns the loop and it lies after zero. An unowned
    // loop from beat 8 gives 8; if a content owns it, a song start of 4 gives 4.
    if (project.loopOwnerContentId == 0 && project.loopStartBeat > 0.0)
        return project.loopStartBeat;

    return std::max (project.songStartBeat, 0.0);
}
} // namespace

AppState reducePlay (const AppState& state, const PlayAction&)
{
    return editTransport (state, [] (TransportState& transport) { transport.playing = true; });
}

AppState reducePause (const AppState& state, const PauseAction&)
{
    // The playhead and the recording flag stay as they are, unlike on stop.
    return editTransport (state, [] (TransportState& transport) { transport.playing = false; });
}

AppState reduceStartRecording (const AppState& state, const StartRecordingAction&)
{
    return editTransport (state,
                          [] (TransportState& transport)
                          {
                              // Recording starts playback as well; ending the recording later
                              // leaves playback running.
                              transport.playing = true;
                              transport.recording = true;
                          });
}

AppState reduceStopRecording (const AppState& state, const StopRecordingAction&)
{
    return editTransport (state, [] (TransportState& transport) { transport.recording = false; });
}

AppState reduceSetPreviewMode (const AppState& state, const SetPreviewModeAction& action)
{
    return editTransport (state,
                          [&] (TransportState& transport)
                          {
                              transport.previewMode = action.mode;
                              transport.previewContentId = action.contentId;
                          });
}

AppState reduceStop (const AppState& state, const StopAction& action)
{
    // A negative position means the action names no place, while 0.0 is a real one. A named beat
    // is not held to the project length here.
    const auto beat = action.positionBeats >= 0.0 ? action.positionBeats : automaticReturnBeat (state.project);

    return editTransport (state,
                          [&] (TransportState& transport)
                          {
                              transport.playing = false;
                              transport.recording = false;
                              placePlayhead (transport, state.project, beat);
                          });
}

AppState reduceSetPlayheadPosition (const AppState& state, const SetPlayheadPositionAction& action)
{
    auto beat = std::max (action.positionBeats, 0.0);

    // The end limits the position only when the project has a length: with 16 beats a request for
    // 20 lands on 16, with 0 it stays 20.
    if (const auto end = state.projectLengthBeats(); end > 0.0)
        beat = std::min (beat, end);

    return editTransport (state, [&] (TransportState& transport) { placePlayhead (transport, state.project, beat); });
}

AppState reduceSetEditorMode (const AppState& state, const SetEditorModeAction& action)
{
    return editEditorView (state,
                           [&] (EditorViewState& view)
                           {
                               view.editorMode = action.mode;
                               view.editingContentId = action.contentId;
                           });
}

// The lower limit keeps beatsPerPixel above zero, however far the user zooms in.
AppState reduceSetZoom (const AppState& state, const SetZoomAction& action)
{
    return editEditorView (state, [&] (EditorViewState& view)
                           { view.beatsPerPixel = clampToRange (action.beatsPerPixel, 0.001, 10.0); });
}

AppState reduceSetScrollPosition (const AppState& state, const SetScrollPositionAction& action)
{
    return editEditorView (state, [&] (EditorViewState& view)
                           { view.scrollPositionBeats = std::max (action.positionBeats, 0.0); });
}

// A value within 1e-9 of -1 is stored as exactly -1, so a rounding error does not turn that
// setting into 0. Other negative values do become 0: -0.5 gives 0, while 0.25 stays.
AppState reduceSetGridSnap (const AppState& state, const SetGridSnapAction& action)
{
    // -1 is a setting of its own; every other value is a grid length.
    const auto snap = std::abs (action.snapBeats + 1.0) <= 1e-9 ? -1.0 : std::max (action.snapBeats, 0.0);
    return editEditorView (state, [&] (EditorViewState& view) { view.gridSnapBeats = snap; });
}
} // namespace VirodadStore
