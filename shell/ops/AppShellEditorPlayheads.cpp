// The bottom editor's playhead on the frame clock: the transport position
// taken into the shown clip, or the shown clip's own preview position, in
// the roll's beats or the sample editor's seconds, and the beats editor's lit
// step from the song or from the clip's solo preview. Other previews hide it.

#include "shell/AppShell.h"
#include "shell/state/ClipEditorsState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ops/PlaySource.h"
#include "editors/PianoRollContainer.h"

#include "shell/ops/BeatsPlayingStep.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "editors/sample/SampleEditorContainer.h"

namespace
{
// Beats into the clip's material at the transport's beat.
double materialBeat (const TrackContent& clip, double beat)
{
    return beat - clip.startBeat + clip.contentStartOffset;
}
} // namespace

void AppShell::updateContentEditorPlayheads()
{
    const bool playing = engine.playing.load();
    const double seconds = (double) engine.positionSamples.load() / juce::jmax (1.0, engine.getEngineSampleRate());
    const auto& tempo = engine.getTempoMap();
    const double beat = tempo.secondsToBeat (seconds);
    const auto* clip = activeContent;
    const bool notes = clip != nullptr && clip->type == TrackContent::notesKind;
    const bool sample = clip != nullptr && clip->type == TrackContent::sampleKind;

    // A clip preview plays the shown clip from its preview start, and the
    // position counts from 0 there; the song reads the transport in the clip.
    const int kind = (int) Virodad::playingSource (engine.loopState.isPreviewMode(), (int) engine.loopState.playMode.load());
    const bool previewsShown = clip != nullptr && engine.loopState.playContentId.load() == clip->uniqueId;
    const double previewSeconds = engine.loopState.rangeStart.load() + (playing ? seconds : 0.0);
    const bool rollPreview = notes && kind == (int) Virodad::PlaySource::notesClip && previewsShown;
    const double bpm = store.getState().project.bpm > 1.0e-6 ? store.getState().project.bpm : 120.0;
    double rollBeat = -1.0;
    if (rollPreview)
        rollBeat = previewSeconds * bpm / 60.0;
    else if (notes && kind == (int) Virodad::PlaySource::song)
        rollBeat = materialBeat (*clip, beat);
    pianoRoll.getRoll().setPlayheadBeat (rollBeat);
    pianoRoll.setClipPreviewRunning (rollPreview && playing);

    // The meter reads the audio only while it plays; a stopped transport leaves it at rest.
    const bool samplePreview = sample && kind == (int) Virodad::PlaySource::sampleClip && previewsShown;
    double at = -1.0;
    if (samplePreview)
        at = previewSeconds;
    else if (sample && kind == (int) Virodad::PlaySource::song)
        at = materialBeat (*clip, beat) * 60.0 / juce::jmax (tempo.tempoAtSeconds (seconds), 1.0);
    clipEditors->sampleEditor->setPlayheadPosition (at, at >= 0.0 && playing);
    clipEditors->sampleEditor->setPreviewing (samplePreview && playing);

    if (clipEditors->beatsEditor != nullptr)
    {
        Virodad::BeatsStepClock clock;
        if (clip != nullptr && clip->type == TrackContent::beatsKind)
        {
            clock.playing = playing;
            clock.previewOfShownClip = isBeatsClipPlayingSolo (clip->uniqueId);
            clock.transport = !engine.loopState.isPreviewMode();
            clock.seconds = seconds;
            clock.beat = beat;
            clock.previewSecondsPerBeat = previewSecondsPerBeat();
            clock.clipStartBeat = clip->startBeat;
            clock.clipOffsetBeats = clip->contentStartOffset;
            clock.clipLengthBeats = clip->lengthBeats;
            clock.stepCount = clip->beatsStepData->numSteps;
        }
        clipEditors->beatsEditor->setPlayingStep (Virodad::beatsPlayingStep (clock));
    }
}
