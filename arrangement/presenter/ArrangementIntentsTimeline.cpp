// Grid snap, loop range, seeking, song bounds and the ruler lanes' lists.

#include "arrangement/presenter/ArrangementIntentHandlers.h"

#include "engine/HostAudioProcessor.h"
#include "sync/TransportCoordinator.h"

namespace Virodad
{
using namespace Arrangement;
using namespace VirodadStore;

void ArrangementIntentVisitor::operator() (const SetGridSnapIntent& i) const
{
    send (SetGridSnapAction{i.snapBeats, {}}, "Set grid snap", UndoKind::silent);
}

void ArrangementIntentVisitor::operator() (const SetLoopRangeIntent& i) const
{
    p.setLoopRange (i.startBeat, i.endBeat);
}

// Both flags are worked out before the first dispatch, because state refers to the live store and
// the loop action may change what it reads. The store is updated as one transaction, and the
// transport and open editors follow after it.
void ArrangementPresenter::setLoopRange (double s, double e)
{
    const auto& state = deps.store.getState();
    // A range with length turns looping on, an empty one at a valid start keeps the current
    // setting, and an empty one with a negative start turns it off. So (4, 12) enables, (4, 4)
    // changes nothing and (-1, -1) disables.
    const bool enabled = e > s ? true : (s >= 0.0 ? state.project.isLoopingEnabled : false);
    // A cleared loop (negative start) leaves the playhead where it is.
    const bool seeks = ! state.transport.recording && s >= 0.0;
    inTransaction ("Set loop range",
                   [&]
                   {
                       dispatchWithUndo (deps.store, SetLoopEnabledAction{enabled, {}}, "Toggle loop", UndoKind::undoable);
                       dispatchWithUndo (deps.store, SetLoopRangeAction{s, e, 0, {}}, "Set loop range", UndoKind::undoable);
                       if (seeks)
                           dispatchWithUndo (deps.store, SetPlayheadPositionAction{s, {}}, "Seek", UndoKind::silent);
                   });
    // The store keeps the playhead in beats while the transport takes seconds, hence the
    // conversion. At a steady 120 BPM, beat 8 is 4 seconds.
    if (seeks && deps.transport != nullptr)
        deps.transport->setPlayPositionSeconds (deps.engine.beatsToSeconds (s));
    if (deps.refreshOpenEditors)
        deps.refreshOpenEditors();
}

void ArrangementIntentVisitor::operator() (const SeekIntent& i) const { p.seekTo (i.positionBeats); }
void ArrangementIntentVisitor::operator() (const SeekToBeatIntent& i) const { p.seekTo (i.positionBeats); }

// Both seek intents end here. While recording, the request is refused with a status message and
// neither the store nor the transport is touched.
void ArrangementPresenter::seekTo (double beat)
{
    if (deps.store.getState().transport.recording)
    {
        if (deps.showStatusMessage)
            deps.showStatusMessage ("Stop recording to move the playhead", 3000);
        return;
    }
    // Clamped before both uses, so the store and the transport get the same position and a target
    // before the start becomes beat 0.
    beat = juce::jmax (0.0, beat);
    dispatchWithUndo (deps.store, SetPlayheadPositionAction{beat, {}}, "Seek", UndoKind::silent);
    if (deps.transport != nullptr)
        deps.transport->setPlayPositionSeconds (deps.engine.beatsToSeconds (beat));
}

void ArrangementIntentVisitor::operator() (const SetSongBoundsIntent& i) const
{
    send (SetSongBoundsAction{i.startBeat, i.endBeat, {}}, "Set song bounds", UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const EditTimeSignatureChangesIntent& i) const
{
    send (SetMeterMapAction{i.points, {}}, "Edit time-signature changes", UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const EditTempoAutomationIntent& i) const
{
    send (SetTempoMapAction{i.points, {}}, "Edit tempo automation", UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const EditMarkersIntent& i) const
{
    send (SetMarkersAction{i.markers, {}}, "Edit markers", UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const EditHarmonyScaleChangesIntent& i) const
{
    send (SetHarmonyScaleEventsAction{i.events, {}}, "Edit harmony scale changes", UndoKind::undoable);
}

void ArrangementIntentVisitor::operator() (const EditHarmonyChordsIntent& i) const
{
    send (SetHarmonyChordEventsAction{i.events, {}}, "Edit harmony chords", UndoKind::undoable);
}

// Reads the engine's own sample counter and not the playhead in the store. At 48000 Hz, 96000
// samples are 2 seconds, which a steady 120 BPM tempo map turns into beat 4. Without a sample rate
// the time counts as 0.
double ArrangementPresenter::playheadBeat() const
{
    const double rate = deps.engine.getSampleRate();
    const double seconds = rate > 0.0 ? (double) deps.engine.positionSamples.load() / rate : 0.0;
    return juce::jmax (0.0, deps.engine.getTempoMap().secondsToBeat (seconds));
}

void ArrangementPresenter::stopLoopPreviewOf (int64_t contentId)
{
    auto& loop = deps.engine.loopState;
    // Stops the preview only if the engine is not playing, the loop is in preview mode and its
    // source is this very clip. A preview of another clip carries on.
    if (! deps.engine.playing.load() && loop.isPreviewMode() && loop.source.load() == contentId)
        loop.stopPreview();
}
} // namespace Virodad
