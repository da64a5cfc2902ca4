// The engine's side of the piano roll and the selected clip: the
// arpeggiator's uncommitted notes play through a track's preview override,
// the selected clip's loop preview is rebuilt when its notes or the tempo
// change, and the roll asks whether a clip's rendered singing is current.
// Message thread only.

#include "shell/AppShell.h"
#include "shell/state/ContentPreviewOps.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "editors/PianoRollContainer.h"

#include "Common/AppLog.h"
#include "shell/ops/ContentPreviewNotes.h"
#include "shell/ops/SingerRenderSignature.h"

// Passing -1 as keepTrack spares no track, since no index matches it. With rebuild set, a track
// gets its notes rebuilt from its content only when clearing its override reported a change, so
// repeated calls don't rebuild tracks that had none.
void AppShell::clearOtherPreviewNoteOverrides (int keepTrack, bool rebuild)
{
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
        if (auto* t = i != keepTrack ? engine.getTrack (i) : nullptr)
            if (t->clearPreviewNotesOverride() && rebuild)
                t->rebuildNotesFromContent (engine.getTempoMap());
}

// The piano roll's notes and the selected clip in the engine
// (shell/ops/AppShellContentPreview.cpp): the arpeggiator's working notes
// as the clip's track's preview override, the selected clip's preview
// (start and end in seconds), and whether rendered singing is current.
void AppShell::syncPianoRollLiveNotes()
{
    auto* shown = pianoRoll.isArpOpen() ? pianoRoll.resolveShownContent() : nullptr;
    int track = -1;
    if (shown != nullptr && shown->type == TrackContent::notesKind)
    {
        // A clip found on no track borrows the selected track, so its working notes can still be
        // heard.
        track = findTrackIndexForContent (shown);
        if (track < 0)
            track = currentTrackIndex;
    }
    // Rejects -1 and any index past the track limit, so a closed arpeggiator, a clip of another
    // kind or a bad index all end in the branch that clears every override.
    auto* t = track >= 0 && track < HostAudioProcessor::maxTracks ? engine.getTrack (track) : nullptr;
    if (t != nullptr)
    {
        // Other tracks are cleared first, so when the shown clip changes track, the earlier one
        // returns to its own content.
        clearOtherPreviewNoteOverrides (track, true);
        // One second per beat leaves the times in beats: a note on beat 2 is stamped 2.0. The
        // rebuild below is handed the tempo map.
        t->setPreviewNotesOverride ((uint64_t) shown->uniqueId,
                                    Virodad::previewSequenceFromNotes (pianoRoll.getEditedNotes(), 1.0));
        t->rebuildNotesFromContent (engine.getTempoMap());
    }
    else
    {
        clearOtherPreviewNoteOverrides (-1, true);
    }

    // Runs whether or not the arpeggiator is open. The loop range is read back and passed in
    // again, so only the notes change.
    if (activeContent != nullptr && activeContent->type == TrackContent::notesKind && engine.loopState.isPreviewMode())
        engine.loopState.startMidiPreview (engine.loopState.rangeStart.load(), engine.loopState.rangeEnd.load(),
                                           ShellContentPreviewOps::clipPreviewMidi (*this, *activeContent), activeContent->uniqueId);
}

juce::MidiMessageSequence AppShell::buildPreviewNoteSequence (const TrackContent& clip, double secondsPerBeat) const
{
    // The arpeggiator's notes are the clip's until they are applied or thrown away.
    if (pianoRoll.isArpOpen() && pianoRoll.getContent() == clip.uniqueId)
        return Virodad::previewSequenceFromNotes (pianoRoll.getEditedNotes(), secondsPerBeat);
    return Virodad::scaledNoteSequence (clip.notes, secondsPerBeat);
}

// Goes from beats to seconds, then to a buffer at the engine's rate, so the result holds only for
// the tempo and sample rate of this call and must be rebuilt when either changes.
juce::MidiBuffer ShellContentPreviewOps::clipPreviewMidi (const AppShell& shell, const TrackContent& clip)
{
    return Virodad::previewBufferAtRate (shell.buildPreviewNoteSequence (clip, shell.previewSecondsPerBeat()), shell.engine.getEngineSampleRate());
}

// Takes the project's single bpm from the store, not the engine's tempo map.
double AppShell::previewSecondsPerBeat() const
{
    return Virodad::previewSecondsPerBeatAt (store.getState().project.bpm);
}

// Picks the preview by the clip's kind and by what audio it has; start and end are in seconds.
void AppShell::configureContentPreview (double start, double end)
{
    auto* clip = activeContent;
    if (clip == nullptr)
    {
        engine.loopState.stopPreview();
        return;
    }
    const int clipTrack = findTrackIndexForContent (clip);
    const int track = clipTrack >= 0 ? clipTrack : currentTrackIndex;
    engine.setAuditionTrack (track);
    engine.requestTrackDelayLineClear (track); // no delayed tail of earlier playing
    Virodad::AppLog::write ("[Preview] configureContentPreview: previewTrack=" + juce::String (track)
                            + " selectedTrack=" + juce::String (currentTrackIndex)
                            + " contentId=" + juce::String (clip->uniqueId));
    const double secondsPerBeat = previewSecondsPerBeat();
    auto& loop = engine.loopState;
    if (clip->type == TrackContent::notesKind)
    {
        // Rendered singing takes precedence over the notes and plays at unit gain without fades;
        // an empty render falls back to the notes.
        if (clip->sungAudio != nullptr && clip->sungAudio->getNumSamples() > 0)
            loop.startSamplePreview (start, end, *clip->sungAudio, clip->sungAudioSampleRate, 1.0f, clip->uniqueId,
                                     0.0, 0.0, 0.5f, 0.5f);
        else
            loop.startMidiPreview (start, end, ShellContentPreviewOps::clipPreviewMidi (*this, *clip), clip->uniqueId);
    }
    else if (clip->type == TrackContent::sampleKind && clip->sampleLoaded && clip->processedAudio->getNumSamples() > 0)
    {
        // Fades are kept in beats and passed in seconds: half a beat at 0.5 seconds per beat gives
        // 0.25.
        loop.startSamplePreview (start, end, *clip->processedAudio, clip->sampleRate, clip->sampleGain, clip->uniqueId,
                                 clip->fadeInBeats * secondsPerBeat, clip->fadeOutBeats * secondsPerBeat,
                                 clip->fadeInCurveY, clip->fadeOutCurveY);
    }
    else if (clip->type == TrackContent::beatsKind)
    {
        // Ignores start and end and marks the clip's own span: start beat 8 and length 4 at 0.5
        // seconds per beat give 4.0 to 6.0 seconds.
        loop.markTrackPreview (clip->startBeat * secondsPerBeat, (clip->startBeat + clip->lengthBeats) * secondsPerBeat,
                               clip->uniqueId);
    }
    else
    {
        // Also reached by a sample clip that is not loaded or has no audio, so the previous clip's
        // preview does not play on.
        loop.stopPreview();
    }
}

// Acts only if the given clip is the active one and a note preview is running; sample previews are
// left alone. Going through the full configuration means a clip that has since gained sung audio
// switches to it.
void ShellContentPreviewOps::refreshRunningMidiPreview (AppShell& shell, juce::int64 contentId)
{
    auto& loop = shell.engine.loopState;
    if (shell.activeContent == nullptr || shell.activeContent->uniqueId != contentId || ! loop.isPreviewMode()
        || loop.kind.load() != LoopStateManager::midiPreview)
        return;
    shell.configureContentPreview (loop.rangeStart.load(), loop.rangeEnd.load());
}

// The bpm argument only decides whether to refresh. The rebuild reads the tempo from the store,
// which must already hold the new value.
void ShellContentPreviewOps::followTempoInContentPreview (AppShell& shell, double bpm)
{
    if (std::abs (bpm - shell.previewTempoSeen) < 1.0e-9)
        return;
    // Recorded even when nothing is refreshed, so the same tempo is not handled again on the next
    // call.
    shell.previewTempoSeen = bpm;
    if (shell.activeContent != nullptr && shell.activeContent->type == TrackContent::notesKind)
        ShellContentPreviewOps::refreshRunningMidiPreview (shell, shell.activeContent->uniqueId);
}

// Empty when the clip is missing from either the store or the engine.
juce::String AppShell::computeSingerRenderSignature (juce::int64 contentId) const
{
    const auto* stored = store.getState().findContent (contentId);
    const auto* clip = stored != nullptr ? findEngineClip (contentId) : nullptr;
    if (clip == nullptr)
        return {};
    // Notes, automation and start beat come from the engine's clip, lyrics and phoneme settings
    // from the stored one. The tempo map and start beat are inputs too, not just the notes and
    // words.
    return Virodad::makeSingerRenderSignature (clip->notes, stored->singerLyrics, stored->singerLyricGroups,
                                               stored->singerPhonemeOverrides, stored->singerSubbank,
                                               clip->clipAutomationLanes, engine.getTempoMap(), clip->startBeat,
                                               stored->singerPhonemeTiming);
}

// Answers 0 for an unknown clip or one with no rendered file, before any signature is computed.
// Otherwise the signature saved with the render is passed on with a fresh one.
int AppShell::getSingerRenderState (juce::int64 contentId) const
{
    const auto* stored = store.getState().findContent (contentId);
    if (stored == nullptr || stored->singerRenderedAudioPath.isEmpty())
        return 0;
    return Virodad::singerRenderStateFor (stored->singerRenderedAudioPath, stored->singerRenderedSignature,
                                          computeSingerRenderSignature (contentId));
}
