// The bottom editor's playhead on the frame clock: the transport position
// taken into the shown clip, in the roll's beats or the sample editor's
// seconds, and the beats editor's lit step from the song or from the clip's
// solo preview. The other clip previews keep their own playheads.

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

    pianoRoll.getRoll().setPlayheadBeat (notes ? materialBeat (*clip, beat) : -1.0);

    // The meter reads the audio only while it plays; a stopped transport leaves it at rest.
    const double at = sample ? materialBeat (*clip, beat) * 60.0 / juce::jmax (tempo.tempoAtSeconds (seconds), 1.0) : -1.0;
    clipEditors->sampleEditor->setPlayheadPosition (at, playing);
    const auto& transport = store.getState().transport;
    clipEditors->sampleEditor->setPreviewing (playing && clipEditors->sampleEditor->getContent() != 0
                                && transport.previewMode == (int)Virodad::PlaySource::sampleClip
                                && transport.previewContentId == clipEditors->sampleEditor->getContent());
    pianoRoll.setClipPreviewRunning (playing && pianoRoll.getContent() != 0
                                     && transport.previewMode == (int)Virodad::PlaySource::notesClip
                                     && transport.previewContentId == pianoRoll.getContent());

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
