// An audio clip to a new notes or drums track: the checks, the options, the
// transcription on a background job behind its progress window (cancel
// ends it without a trace), and the new track with its instrument and clip
// as one undo step "Create a pianoroll track".

#include "shell/AppShell.h"
#include "shell/state/ClipFilesState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"

#include "instruments/InternalInstrumentRegistry.h"
#include "ml/transcription/DrumTranscription.h"
#include "ml/transcription/NoteTranscription.h"
#include "shell/ops/ClipToMidiOptionsContent.h"
#include "shell/ops/PitchRenderSettle.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/TrackActions.h"
#include "store/json/AutomationLaneJson.h"
#include "sync/StateStoreSync.h"
#include "widgets/ThemedProgressWindow.h"
#include "shell/ShellMixer.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "rack/RackTabComponent.h"
#include "browser/BrowserPanel.h"
#include "editors/sample/SampleEditorContainer.h"
#include "shell/state/DialogOps.h"

namespace
{
// Takes an audio clip through checks, options and a background transcription to a new track
// holding the detected notes or drum hits. convertClipToNotesClip validates the clip and fills a
// TranscriptionSource, the options answer hands it to startClipTranscription, and the job's
// completion calls one of the two createTrackFrom methods on the message thread. The user and the
// worker thread both take time between these stages, so the later ones hold ids and a weak
// reference to the shell, and look the clip up again before they change the store. The last
// choices are kept in clipFiles and prefill the next dialog.
constexpr const char* title = "Create a pianoroll track";

// One conversion on its own thread ("Create a pianoroll track"). The request
// is read only by the thread; the result is written by it and read in
// finished(), which runs on the message thread after the thread ended (the
// progress window's tick), so no lock guards them. Deletes itself there.
template <typename Request, typename Result>
class ClipTranscriptionJob final : public Virodad::ThemedProgressWindow
{
public:
    using Convert = std::function<Result (const Request&, Virodad::ProgressFn, Virodad::CancelFn)>;
    using Completion = std::function<void (Result)>;

    // The thread and its window are named by threadName; the window's line shows the title.
    ClipTranscriptionJob (const juce::String& threadName, const juce::String& jobTitle, juce::Component* owner, Request r,
                          Convert c, Completion done)
        : ThemedProgressWindow (threadName, jobTitle, owner), request (std::move (r)), convert (std::move (c)),
          completion (std::move (done))
    {
    }

    // Runs on the worker thread. The converter reports progress through the first callback, held
    // to 0..1, and polls the second to learn that it has to stop. With no converter the result
    // keeps its default values.
    void run() override
    {
        if (convert)
            result = convert (request, [this] (double p) { setProgress (juce::jlimit (0.0, 1.0, p)); },
                              [this] { return threadShouldExit(); });
    }

    void finished (bool cancelled) override
    {
        // The converter may have completed just before the cancel arrived, so its own result need
        // not say so. Setting the flag here makes the completion see every cancel.
        if (cancelled)
            result.cancelled = true;
        // The result is moved out, so the completion is the last reader of it. It has to run
        // before the delete below, which destroys the callback and its captures.
        if (completion)
            completion (std::move (result));
        // No member may be touched after this line, and the job has to be created with plain new
        // and no other owner.
        delete this;
    }

private:
    Request request;
    Convert convert;
    Completion completion;
    Result result;
};

// True only for an instrument that is both registered and marked available; an entry with the flag
// off counts as missing.
bool hasInstrument (const juce::String& id)
{
    const auto& registry = InternalInstrumentRegistry::instance();
    const auto found = registry.find (id);
    return found != registry.end() && found->second.available;
}

// The two new ids and the named track after the source (or at the end).
struct NewTrack
{
    juce::int64 trackId = 0, clipId = 0;
    // Stays -1 when the track could not be added; the callers test this before they dispatch
    // anything else.
    int index = -1;
};

// Both ids are drawn before the first dispatch, so the new track can be found by its id afterwards
// instead of by an assumed position.
NewTrack addTranscribedTrack (VirodadStore::StateStore& store, juce::int64 sourceTrackId, const juce::String& name)
{
    NewTrack made;
    made.trackId = store.nextEntityId();
    made.clipId = store.nextEntityId();
    const int source = store.getState().findTrackIndex (sourceTrackId);
    VirodadStore::AddTrackAction add;
    add.trackType = (int) VirodadStore::TrackState::Type::Instrument;
    // A source at index 2 puts the new track at 3. A source track deleted meanwhile is found at
    // -1, and -1 is passed on.
    add.insertIndex = source >= 0 ? source + 1 : -1;
    add.trackId = made.trackId;
    add.colorIndex = -1;
    add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
    store.dispatch (add);
    // Looked up after the add, because the rename addresses the track by index. A negative index
    // means the add did not take effect, and the rename is skipped.
    made.index = store.getState().findTrackIndex (made.trackId);
    if (made.index >= 0)
        store.dispatch (VirodadStore::SetTrackNameAction{made.index, name,
                                                         VirodadStore::makeActionUndoInfo ("Rename track", true, false)});
    return made;
}

// Gives the new clip the start and length of the source, so the notes line up with the audio they
// came from. The clip is created first, since the notes action finds it by clipId.
void addTranscribedClip (VirodadStore::StateStore& store, const NewTrack& track, const VirodadStore::ContentState& source,
                         const juce::String& name, const juce::var& notes)
{
    VirodadStore::CreateContentAction create;
    create.trackIndex = track.index;
    create.targetTrackId = track.trackId;
    create.type = 0;
    create.startBeat = source.startBeat;
    create.lengthBeats = source.lengthBeats;
    create.name = name;
    create.sampleRate = 44100.0;
    create.contentId = track.clipId;
    create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
    store.dispatch (create);
    store.dispatch (VirodadStore::SetContentNotesAction{track.clipId, notes,
                                                        VirodadStore::makeActionUndoInfo ("Edit notes", true, true)});
}

juce::String baseNameOf (const VirodadStore::ContentState& clip)
{
    return clip.name.isNotEmpty() ? clip.name : juce::String ("Clip");
}
} // namespace

Virodad::TranscriptionChoice& AppShell::getRememberedTranscriptionChoice() noexcept
{
    // A reference to the live state, not a copy: writing through it changes what the next options
    // dialog starts with.
    return clipFiles->rememberedTranscription;
}

// An audio clip to a new notes or drums track through a background
// transcription job (shell/ops/AppShellTranscription.cpp).
void AppShell::convertClipToNotesClip (int trackIndex, TrackContent* clip)
{
    // Only sample clips hold audio to transcribe; a null clip or another kind ends the request
    // without a message.
    if (clip == nullptr || clip->type != TrackContent::sampleKind)
        return;
    // One backend is enough to go on. The options dialog is told below which of the two exist.
    if (! transcriptionBackend.notes && ! transcriptionBackend.drums)
    {
        ShellDialogOps::showShellMessage (*this, title, "This build has no ONNX Runtime, so audio-to-MIDI conversion is unavailable.");
        return;
    }
    const auto& state = store.getState();
    // Two views of one clip are needed: the engine's clip supplies the audio and sample rate, the
    // store's entry the position, offset, length and name.
    const auto* stored = state.findContent (clip->uniqueId);
    if (stored == nullptr || trackIndex < 0 || trackIndex >= (int) state.tracks.size())
        return;
    // Tested before any long work starts. The createTrackFrom methods test it again, because
    // tracks can be added while the job runs.
    if ((int) state.tracks.size() >= HostAudioProcessor::maxTracks)
    {
        ShellDialogOps::showShellMessage (*this, title, "This project already has the maximum number of tracks.");
        return;
    }
    // The notes come from what the clip plays: pitch corrections still rendering are rendered first.
    const auto again = [safe = juce::WeakReference<AppShell> (this), trackIndex, contentId = clip->uniqueId]
    {
        // The engine clip is searched again by id, since the pointer given to this call may be
        // stale by then. If the clip is gone the request ends quietly.
        if (safe != nullptr && ! safe->shuttingDown)
            if (auto* settled = safe->findEngineClip (contentId))
                safe->convertClipToNotesClip (trackIndex, settled);
    };
    // On false this call ends here. When the callback runs, the method starts from the top, so all
    // the checks above are made again on the then current state.
    if (! Virodad::pitchRendersSettled (Virodad::pitchRepositoryOf (*this), this, again))
        return;
    Virodad::TranscriptionSource source;
    source.audio = clip->processedAudio;
    // The clip's own rate wins; the engine's rate stands in when the clip has none. If both are
    // unknown the test below stops, which also keeps the later division by the rate from dividing
    // by zero.
    source.sampleRate = clip->sampleRate > 0.0 ? clip->sampleRate : engine.getEngineSampleRate();
    if (source.audio == nullptr || source.audio->getNumSamples() == 0 || source.sampleRate <= 0.0)
    {
        ShellDialogOps::showShellMessage (*this, title, "This clip has no audio to transcribe.");
        return;
    }
    // One tempo, the one at the clip's start beat, is what the range calculation gets to turn the
    // clip's offset and length in beats into samples.
    const auto tempo = state.project.buildTempoMap().tempoAtBeat (stored->startBeat);
    source.range = Virodad::transcriptionRangeForClip (tempo, stored->contentStartOffset, stored->lengthBeats,
                                                       source.sampleRate, source.audio->getNumSamples());
    if (! source.range.valid)
    {
        ShellDialogOps::showShellMessage (*this, title, "This clip has no audio to transcribe.");
        return;
    }
    // Measures the part the clip plays, not the whole recording: 14400000 samples at 48000 Hz are
    // 300 seconds and pass, even if cut from an hour of audio. A clip of exactly the limit passes
    // too.
    if ((double) source.range.sampleCount / source.sampleRate > Virodad::maxTranscriptionSeconds)
    {
        ShellDialogOps::showShellMessage (*this, title, "This clip is longer than 10 minutes. Shorten it (or split it) and convert the parts separately.");
        return;
    }
    // The track's id is stored instead of its index, because tracks may be added, moved or removed
    // before the result arrives.
    source.trackId = state.tracks[(size_t) trackIndex].trackId;
    source.clipId = stored->id;
    source.clipName = stored->name.isNotEmpty() ? stored->name : juce::String ("clip");

    // Captures its own copy of source, since the answer comes after this method has returned, and
    // a weak reference, since the shell may have closed by then.
    auto answer = [safe = juce::WeakReference<AppShell> (this), source] (Virodad::TranscriptionChoice choice)
    {
        if (safe != nullptr && ! safe->shuttingDown)
            safe->startClipTranscription (source, choice);
    };
    // When this hook is set it replaces the dialog and receives the same answer callback, so both
    // ways end in startClipTranscription.
    if (transcriptionOptionsPrompt)
    {
        transcriptionOptionsPrompt (source, std::move (answer));
        return;
    }
    const auto& last = clipFiles->rememberedTranscription;
    auto options = std::make_unique<Virodad::ClipToMidiOptionsContent> (
        static_cast<bool> (transcriptionBackend.notes), static_cast<bool> (transcriptionBackend.drums), hasInstrument ("drums"),
        last.drums, last.decodePreset, last.includePitchBends, last.sensitivity, last.drumTarget);
    options->onConvert = std::move (answer);
    launchDialog (std::move (options), title, false, this);
}

// Stores the choice, builds the request for the chosen backend and starts the job. The choice is
// remembered before the job runs, so a cancelled or failed run still prefills the next dialog.
void AppShell::startClipTranscription (const Virodad::TranscriptionSource& source, const Virodad::TranscriptionChoice& choice)
{
    auto& remembered = clipFiles->rememberedTranscription;
    remembered.drums = choice.drums;
    const auto weak = juce::WeakReference<AppShell> (this);
    if (choice.drums)
    {
        // The choice may name a backend this build lacks; then no job is created.
        if (! transcriptionBackend.drums)
            return;
        // Only the options of the chosen kind are stored, so a drums run leaves the remembered
        // note preset and pitch bend setting as they were.
        remembered.sensitivity = choice.sensitivity;
        remembered.drumTarget = choice.drumTarget;
        DrumAudioToMidi::ConversionRequest request{source.audio, source.sampleRate, source.range.firstSample,
                                                   source.range.sampleCount,
                                                   DrumAudioToMidi::makeDetectionOptions (choice.sensitivity)};
        // The raw pointer is not kept: the job owns itself and is deleted in finished().
        auto* job = new ClipTranscriptionJob<DrumAudioToMidi::ConversionRequest, DrumAudioToMidi::ConversionResult> (
            title, "Transcribing drums...", this, std::move (request), transcriptionBackend.drums,
            [weak, source, target = choice.drumTarget] (DrumAudioToMidi::ConversionResult result)
            {
                if (weak == nullptr)
                    return;
                // Comes before the cancel test, so playback is reset after a cancel or a failure
                // as well as after a success.
                weak->engine.requestPlaybackReset();
                if (result.cancelled)
                    return;
                // A failure and a success without hits share this branch: the backend's error text
                // is shown if there is one, else the message about no hits.
                if (! result.success || result.hits.empty())
                {
                    ShellDialogOps::showShellMessage (*weak, title, result.error.isNotEmpty() ? result.error
                                                                              : "No drum hits were detected in this clip.");
                    return;
                }
                weak->createTrackFromTranscribedDrums (source.trackId, source.clipId, result.hits, target);
            });
        job->openWindow();
        return;
    }
    if (! transcriptionBackend.notes)
        return;
    remembered.decodePreset = choice.decodePreset;
    remembered.includePitchBends = choice.includePitchBends;
    AudioToMidi::ConversionRequest request{source.audio, source.sampleRate, source.range.firstSample,
                                           source.range.sampleCount,
                                           Virodad::AudioToMidi::decodeSettingsForPreset ((int) choice.decodePreset,
                                                                                          choice.includePitchBends)};
    auto* job = new ClipTranscriptionJob<AudioToMidi::ConversionRequest, AudioToMidi::ConversionResult> (
        title, "Transcribing " + source.clipName + "...", this, std::move (request), transcriptionBackend.notes,
        [weak, source] (AudioToMidi::ConversionResult result)
        {
            if (weak == nullptr)
                return;
            weak->engine.requestPlaybackReset();
            if (result.cancelled)
                return;
            // Three outcomes are told apart: a failure shows its error text or a general one, a
            // success without notes says so, and only a success with notes makes a track.
            if (! result.success)
                ShellDialogOps::showShellMessage (*weak, title, result.error.isNotEmpty() ? result.error : "Transcription failed.");
            else if (result.notes.empty())
                ShellDialogOps::showShellMessage (*weak, title, "No notes were detected in this clip.");
            else
                weak->createTrackFromTranscribedNotes (source.trackId, source.clipId, result.notes);
        });
    job->openWindow();
}

void AppShell::createTrackFromTranscribedNotes (juce::int64 sourceTrackId, juce::int64 sourceClipId,
                                                const std::vector<AudioToMidi::TranscribedNote>& notes)
{
    // The clip may have been moved or deleted while the job ran. The new track follows its
    // position now, and a deleted source means nothing is created.
    const auto* source = store.getState().findContent (sourceClipId);
    if (source == nullptr || notes.empty())
        return;
    if ((int) store.getState().tracks.size() >= HostAudioProcessor::maxTracks)
    {
        ShellDialogOps::showShellMessage (*this, title, "This project already has the maximum number of tracks.");
        return;
    }
    // Copied by value because source points into the store's state, which the dispatches below
    // change.
    const auto clip = *source;
    const auto built = Virodad::AudioToMidi::notesToClipContent (notes, store.getState().project.buildTempoMap(),
                                                                 clip.startBeat, clip.lengthBeats);
    // Detected notes can still leave nothing once they are fitted to the clip's beats, so the
    // converted list is tested as well.
    if (built.notes.size() == 0)
    {
        ShellDialogOps::showShellMessage (*this, title, "No notes were detected in this clip.");
        return;
    }
    juce::var bendLanes;
    // With fewer than two points no lane is built and bendLanes stays void, which the test before
    // the last dispatch uses to skip the automation.
    if (built.pitchBendPoints.size() > 1)
    {
        AutomationLane lane;
        lane.parameterId = "instrument:midi:pitch";
        lane.enabled = true;
        lane.points = built.pitchBendPoints;
        bendLanes = VirodadStore::automationLanesToVar (std::vector<AutomationLane> {lane});
    }
    const auto base = baseNameOf (clip);
    {
        // Groups the dispatches in this block into one undo step, closed at the end of the block.
        // The early return below closes it too.
        const VirodadStore::StateStore::ScopedTransaction step (store, title);
        const auto made = addTranscribedTrack (store, sourceTrackId, base + " (MIDI)");
        if (made.index < 0)
            return;
        // Prefers the piano and falls back to the synth when the piano is not available.
        store.dispatch (VirodadStore::LoadInternalInstrumentAction{
            made.index, hasInstrument ("piano") ? "piano" : "synth", {},
            VirodadStore::makeActionUndoInfo ("Load internal instrument", true, false)});
        // The clip has to exist before the pitch bend lane is dispatched, because that action
        // addresses it by clipId.
        addTranscribedClip (store, made, clip, base + " (MIDI)", built.notes);
        if (! bendLanes.isVoid())
            store.dispatch (VirodadStore::SetContentClipAutomationAction{
                made.clipId, bendLanes, VirodadStore::makeActionUndoInfo ("Edit clip automation", true, false)});
    }
    refreshArrangementAndMixerViews();
}

// The drums counterpart of createTrackFromTranscribedNotes: same fresh lookup, copy and single
// undo step, but the target decides both the note numbers and the instrument.
void AppShell::createTrackFromTranscribedDrums (juce::int64 sourceTrackId, juce::int64 sourceClipId,
                                                const std::vector<DrumAudioToMidi::DrumHit>& hits,
                                                DrumAudioToMidi::DrumMidiTarget target)
{
    const auto* source = store.getState().findContent (sourceClipId);
    if (source == nullptr || (int) store.getState().tracks.size() >= HostAudioProcessor::maxTracks)
        return;
    const auto clip = *source;
    namespace Notes = Virodad::DrumAudioToMidi;
    // Picks the function that maps a drum class to a note number, so the hits land on the keys the
    // chosen kit uses. A target other than the two named kits uses the General MIDI mapping.
    const auto noteFor = target == DrumAudioToMidi::DrumMidiTarget::AnalogDrums ? &Notes::analogDrumsNoteForClass
                         : target == DrumAudioToMidi::DrumMidiTarget::SalamanderDrumkit
                             ? &Notes::salamanderNoteForClass
                             : &Notes::generalMidiNoteForClass;
    const auto notes = DrumAudioToMidi::buildClipNotes (hits, store.getState().project.buildTempoMap(), clip.startBeat,
                                                        clip.lengthBeats, noteFor);
    if (notes.size() == 0)
        return;
    const auto base = baseNameOf (clip);
    {
        const VirodadStore::StateStore::ScopedTransaction step (store, title);
        const auto made = addTranscribedTrack (store, sourceTrackId, base + " (Drums)");
        if (made.index < 0)
            return;
        // For the General MIDI target no internal instrument is loaded and the track is left as it
        // was added.
        if (target != DrumAudioToMidi::DrumMidiTarget::GeneralMidi)
            store.dispatch (VirodadStore::LoadInternalInstrumentAction{
                made.index,
                target == DrumAudioToMidi::DrumMidiTarget::AnalogDrums ? "analogdrums" : "drums",
                {},
                VirodadStore::makeActionUndoInfo ("Load internal instrument", true, false)});
        addTranscribedClip (store, made, clip, base + " (Drums)", notes);
        refreshArrangementAndMixerViews();
    }
}
