/*
 * Carries a recording from an optional count-in through to clips in the store. Starting makes
 * placeholder clips in one undo group, then gives the audio tracks capture lanes and hands the
 * MIDI tracks to the live input. Stopping gathers what came in and either commits it, clip by
 * clip, or discards the take along with its history. The store holds the lasting state, while the
 * engine's clips and lanes hold the data as it is recorded. Both ways out end in finish, which
 * clears the targets, so whatever needs them has to run before it.
 */
#include "shell/ops/TakeRecorder.h"

#include "Common/AppLog.h"
#include "Common/MatchedNotePairs.h"
#include "Common/NotesJson.h"
#include "shell/ops/TakePlacement.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/json/AutomationLaneJson.h"

#include <cmath>

namespace Virodad
{
namespace
{
using Type = VirodadStore::TrackState::Type;

VirodadStore::ActionUndoInfo noEntry (const juce::String& label)
{
    return VirodadStore::makeActionUndoInfo (label, false, false);
}

// The largest absolute sample over the channels; a buffer without channels or samples gives 0.
float peakOf (const juce::AudioBuffer<float>& audio)
{
    float peak = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        peak = juce::jmax (peak, audio.getMagnitude (ch, 0, audio.getNumSamples()));
    return peak;
}

// Controller points count as well as notes, so a take of nothing but knob moves is kept.
bool holdsRecordedData (const TrackContent& clip)
{
    if (clip.notes.getNumEvents() > 0)
        return true;
    for (const auto& lane : clip.clipAutomationLanes)
        if (!lane.points.empty())
            return true;
    return false;
}

// A capture lane's take file that no clip keeps: deleted, and the engine forgets it.
void discardCaptureLaneTakeFile (HostAudioProcessor& engine, int lane)
{
    // A target that got no capture lane carries -1 and has no file to delete.
    if (lane < 0)
        return;
    if (const auto file = engine.getCaptureLaneTakeFile (lane); file.existsAsFile())
        file.deleteFile();
    engine.clearCaptureLaneTakeFile (lane);
}

// The whole beat past the last controller point, as the clip grew while recording.
double latestControllerPoint (const TrackContent& clip)
{
    double end = 0.0;
    // A point at beat 3.5 gives 4. The small addition makes a point exactly on beat 4 give 5, so
    // the clip does not end on its last point.
    for (const auto& lane : clip.clipAutomationLanes)
        for (const auto& p : lane.points)
            end = juce::jmax (end, std::ceil (p.beatPosition + 0.001));
    return end;
}
} // namespace

TakeRecorder::TakeRecorder (Services services) : s (std::move (services)) {}

void TakeRecorder::log (const juce::String& line) const
{
    if (s.log)
        s.log (line);
    else
        AppLog::write (line);
}

void TakeRecorder::updateHold()
{
    // Called after active or countInActive changes, so the hook sees the new state. It covers the
    // count-in as well as the take.
    if (s.holdHistoryTrims)
        s.holdHistoryTrims (active || countInActive);
}

TakeRecorder::Collected TakeRecorder::collectTracks() const
{
    Collected c;
    const auto& tracks = s.store.getState().tracks;
    // Tracks past the engine's limit are left out even when armed.
    for (int i = 0; i < (int)tracks.size() && i < HostAudioProcessor::maxTracks; ++i)
    {
        if (!tracks[(size_t)i].armed)
            continue;
        if (tracks[(size_t)i].type == Type::Instrument)
            c.midi.push_back (i);
        else if (tracks[(size_t)i].type == Type::Audio)
            c.audio.push_back (i);
    }
    // The selected track stands in when no armed instrument or audio track was found. An armed
    // track of another type does not prevent this.
    if (c.midi.empty() && c.audio.empty() && s.selectedTrack)
    {
        const int selected = s.selectedTrack();
        if (selected >= 0 && selected < (int)tracks.size() && s.engine.getTrack (selected) != nullptr)
        {
            if (tracks[(size_t)selected].type == Type::Instrument)
                c.midi.push_back (selected);
            else if (tracks[(size_t)selected].type == Type::Audio)
                c.audio.push_back (selected);
        }
    }
    return c;
}

double TakeRecorder::currentBeat() const
{
    // The engine's sample position is the finer clock; without a sample rate it cannot be turned
    // into seconds, so the store's position is used.
    const double rate = s.engine.getEngineSampleRate();
    if (rate <= 0.0)
        return s.store.getState().transport.positionBeats;
    return s.engine.getTempoMap().secondsToBeat ((double)s.engine.positionSamples.load() / rate);
}

void TakeRecorder::toggleWithCountIn (bool countInEnabled, double nowMs)
{
    // Despite the name, a call during a take or a count-in changes nothing: ending them is up to
    // stop and cancelCountIn.
    if (active || countInActive)
        return;
    if (!countInEnabled)
    {
        start();
        return;
    }
    // Checked before the count so that it does not run for nothing. start collects the tracks
    // again, so arming changed during the count still takes effect.
    const auto tracks = collectTracks();
    if (tracks.midi.empty() && tracks.audio.empty())
    {
        if (s.showStatus)
            s.showStatus (noTracksText);
        return;
    }
    const auto& project = s.store.getState().project;
    // The meter and tempo at the current position set the length: 4/4 at 120 BPM counts for 2000
    // ms.
    const auto meter = project.buildMeterMap().beatToBarPosition (currentBeat());
    const double bpm = s.engine.getTempoMap().tempoAtBeat (currentBeat());
    // Both times have to come from the same clock: serviceCountIn compares its own nowMs with this
    // value.
    countInEndMs = nowMs + countInMilliseconds (meter.numerator, meter.denominator, bpm);
    s.engine.startCountIn();
    countInActive = true;
    updateHold();
    if (s.showStatus)
        s.showStatus ("Count-in...");
}

bool TakeRecorder::serviceCountIn (double nowMs)
{
    // Meant to be polled. False means no count-in, one still running, or a start that found
    // nothing to record.
    if (!countInActive || countInEndMs > nowMs)
        return false;
    // Clears countInActive before starting, so the next poll cannot start a second take, and the
    // engine's count-in is stopped before recording begins.
    cancelCountIn();
    return start();
}

void TakeRecorder::cancelCountIn()
{
    if (!countInActive)
        return;
    countInActive = false;
    s.engine.stopCountIn();
    updateHold();
}

juce::int64 TakeRecorder::createTakeClip (int trackIndex, int type, double startBeat)
{
    VirodadStore::CreateContentAction clip;
    clip.trackIndex = trackIndex;
    clip.type = type;
    clip.startBeat = startBeat;
    // A placeholder length; commit sets the real one once the take is known.
    clip.lengthBeats = 1.0;
    clip.name = "Recording";
    clip.sampleRate = 44100.0;
    // The id is drawn before the dispatch so that takeClipCreating hears of it before the store
    // holds the clip.
    clip.contentId = s.store.nextEntityId();
    clip.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
    if (s.takeClipCreating)
        s.takeClipCreating (clip.contentId);
    s.store.dispatch (clip);
    // Looked up after the dispatch, since the engine cannot have a clip for this id before.
    // Without one the take's clip just goes unflagged.
    if (auto* engineClip = s.findEngineClip ? s.findEngineClip (clip.contentId) : nullptr)
        engineClip->isRecording = true;
    return clip.contentId;
}

void TakeRecorder::deleteClip (juce::int64 contentId, bool undoable)
{
    VirodadStore::DeleteContentAction del;
    del.contentId = contentId;
    // commit deletes undoably, as its history stays. discard does not, as it cuts the take's
    // entries away afterwards.
    del.undo = VirodadStore::makeActionUndoInfo ("Delete clip", undoable, false);
    s.store.dispatch (del);
}

void TakeRecorder::logTakeStartTiming() const
{
    const double rate = s.engine.getEngineSampleRate();
    const int output = s.outputLatencySamples ? s.outputLatencySamples() : 0;
    const int offsetMs = s.liveMidi != nullptr ? s.liveMidi->getMidiRecordOffsetMs() : 0;
    // Without live MIDI the figure is worked out here: an offset of 10 ms at 48000 Hz adds 480
    // samples to the output latency. With a rate of 0 the offset is left out.
    const auto earlier = s.liveMidi != nullptr
                             ? s.liveMidi->getEffectiveEarlierSamples()
                             : juce::jmax (0, output) + (rate > 0.0 ? (int) std::llround (offsetMs * 0.001 * rate) : 0);
    const auto& plan = s.engine.getLatencyPlan();
    log ("[MIDI TIMING] take start: rate=" + juce::String (rate) + " outputLatencySamples=" + juce::String (output)
         + " userOffsetMs=" + juce::String (offsetMs) + " effectiveEarlierSamples=" + juce::String (earlier)
         + " pluginPathSamples=" + juce::String (plan.maxPathLatency) + " masterSamples=" + juce::String (plan.referenceLatency));
    if (const auto device = s.deviceTimingText ? s.deviceTimingText() : juce::String(); device.isNotEmpty())
        log ("[MIDI TIMING] " + device);
}

bool TakeRecorder::start()
{
    if (active)
        return false;
    // Every start logs its timing, also one that finds nothing to record.
    logTakeStartTiming();
    // The truncation list and the expression flag outlive finish because commit reports them after
    // it, so they are reset here for the new take.
    midiTargets.clear();
    audioTargets.clear();
    truncatedTracks.clear();
    perNoteExpressionSeen = false;
    if (s.clearAutomation)
        s.clearAutomation();

    const auto tracks = collectTracks();
    if (tracks.midi.empty() && tracks.audio.empty())
    {
        if (s.showStatus)
            s.showStatus (noTracksText);
        return false;
    }

    const double rate = s.engine.getEngineSampleRate();

    // A take lands on the song's timeline, never in a clip's loop preview.
    const auto previewKind = s.engine.loopState.kind.load();
    if (s.restoreSongLoop && (previewKind == LoopStateManager::midiPreview || previewKind == LoopStateManager::samplePreview))
        s.restoreSongLoop();

    VirodadStore::StartRecordingAction record;
    record.undo = noEntry ("Record");
    s.store.dispatch (record);

    const auto& state = s.store.getState();
    // The start falls back to a whole beat: 5.7 gives 5.
    double startBeat = std::floor (juce::jmax (0.0, currentBeat()));
    // When playback is stopped, a loop start above 0 takes the place of the play position. A loop
    // start of 0 leaves the position as it is.
    if (!s.engine.playing.load() && state.project.loopStartBeat > 0.0)
        startBeat = state.project.loopStartBeat;

    historyMark.markStart (s.store);
    {
        // The group closes before the capture starts, so it covers the creation of the clips and
        // nothing recorded later.
        const VirodadStore::StateStore::ScopedTransaction group (s.store, "Start recording");
        // Type 0 makes a clip for notes, type 1 below one for audio.
        for (const int t : tracks.midi)
            midiTargets.push_back ({t, createTakeClip (t, 0, startBeat), startBeat});
        for (const int t : tracks.audio)
        {
            const auto id = createTakeClip (t, 1, startBeat);
            // An empty sample that is there: the take's audio fills it as it comes.
            if (auto* clip = s.findEngineClip ? s.findEngineClip (id) : nullptr)
            {
                clip->sampleRate = rate > 0.0 ? rate : 44100.0;
                clip->sampleLengthSeconds = 0.0;
                clip->sampleLoaded = true;
            }
            // The lane stays -1 until the engine says how many it could give.
            audioTargets.push_back ({t, id, startBeat, -1, false});
        }
    }

    int lanes = 0;
    if (!audioTargets.empty())
    {
        // Requests are built in the order of audioTargets, because the lane numbers are matched to
        // the targets by position below.
        std::vector<CaptureLaneRequest> requests;
        for (const auto& target : audioTargets)
        {
            CaptureLaneRequest request;
            request.trackIndex = target.trackIndex;
            // The fallback for a track that is no longer in the store's list; otherwise the
            // track's own input settings replace it.
            request.stereo = true;
            if (target.trackIndex < (int)s.store.getState().tracks.size())
            {
                const auto& track = s.store.getState().tracks[(size_t)target.trackIndex];
                request.inputChannelIndex = track.audioInputChannelIndex;
                request.stereo = track.audioInputStereo;
            }
            requests.push_back (request);
        }
        lanes = s.engine.startAudioRecording (requests, true, s.maxTakeSeconds, true);
        // Three targets and two lanes give 0, 1 and -1.
        for (int i = 0; i < (int)audioTargets.size(); ++i)
            audioTargets[(size_t)i].laneIndex = i < lanes ? i : -1;
    }
    const int laneless = (int)audioTargets.size() - lanes;
    if (laneless > 0)
    {
        log ("[RECORDING] " + juce::String (laneless)
             + " armed sample track(s) got no capture lane - their takes are being discarded rather than filled with "
               "another track's input");
        // Removing the laneless targets here keeps stop and commit from looking for audio under
        // them. erase returns the next element, so the loop steps on only when it keeps one.
        for (auto it = audioTargets.begin(); it != audioTargets.end();)
        {
            if (it->laneIndex >= 0)
            {
                ++it;
                continue;
            }
            deleteClip (it->contentId, true);
            it = audioTargets.erase (it);
        }
    }

    if (s.liveMidi != nullptr && !midiTargets.empty())
    {
        std::vector<MidiRecordingController::RecordingLane> midiLanes;
        // The lanes carry pointers to the engine's track and clip, so they are looked up here,
        // after the store has been given the new clips.
        for (const auto& target : midiTargets)
            midiLanes.push_back ({target.trackIndex, s.engine.getTrack (target.trackIndex),
                                  s.findEngineClip ? s.findEngineClip (target.contentId) : nullptr,
                                  target.clipStartBeat});
        s.liveMidi->start (std::move (midiLanes));
    }

    // Set once the clips and lanes are in place, so a start that finds no tracks leaves the
    // recorder idle.
    active = true;
    s.engine.setRecordingActive (true);
    updateHold();
    if (s.refreshViews)
        s.refreshViews();
    if (s.showStatus)
        s.showStatus ("Recording to " + juce::String (midiTargets.size() + audioTargets.size()) + " track(s)..."
                      + (laneless > 0 ? " Some armed tracks had no free capture lane." : ""));
    // Playback is started last, with recording already switched on, so the transport does not run
    // ahead of the take. A song that is already playing just goes on.
    if (!s.engine.playing.load())
    {
        VirodadStore::PlayAction play;
        play.undo = noEntry ("Play");
        s.store.dispatch (play);
    }
    return true;
}

TakeRecorder::Outcome TakeRecorder::stop()
{
    if (!active)
        return Outcome::none;
    // Taken before any input is stopped, so that it marks the moment of the call.
    const double stopBeat = currentBeat();
    if (s.liveMidi != nullptr && s.liveMidi->isActive())
        perNoteExpressionSeen = s.liveMidi->stop (stopBeat); // logs the take's MIDI timing
    else // a take without MIDI received none
        log ("[MIDI TIMING] take end: timestampEvents=0 fallbackEvents=0 driverToBlockAgeMs=" + juce::String (0.0, 2) + ".."
             + juce::String (0.0, 2));

    bool recorded = false;
    for (const auto& target : midiTargets)
        if (auto* clip = s.findEngineClip ? s.findEngineClip (target.contentId) : nullptr)
        {
            updateMatchedNotePairs (clip->notes);
            // With notes that fit in 4 beats and a last controller point at beat 6.2, the clip
            // ends up 7 beats long.
            clip->fitLengthToNotes();
            // The fit knows only notes: recorded controller points keep their room.
            clip->lengthBeats = juce::jmax (1.0, clip->lengthBeats, latestControllerPoint (*clip));
            recorded = recorded || holdsRecordedData (*clip);
        }

    // Both lists run parallel to audioTargets, and commit reads them by the same index. No target
    // may be added or removed between here and there.
    std::vector<juce::AudioBuffer<float>> takes (audioTargets.size());
    std::vector<bool> audible (audioTargets.size(), false);
    if (!audioTargets.empty())
    {
        // The capture has to end before the takes are read. A capture that did not settle is
        // logged, and the take is still used.
        if (!s.engine.stopAudioRecording())
            log ("[RECORDING] committing a take that may be missing its final block - the capture had not settled at stop");
        for (size_t i = 0; i < audioTargets.size(); ++i)
        {
            const int lane = audioTargets[i].laneIndex;
            if (lane < 0)
                continue;
            takes[i] = s.engine.getCaptureLaneTake (lane);
            // The threshold is 0.001 of full scale, or -60 dB. A take that peaks below it counts
            // as silence, and its file is deleted on either way out.
            audible[i] = takes[i].getNumSamples() > 0 && peakOf (takes[i]) > 0.001f;
            recorded = recorded || audible[i];
            if (s.engine.isCaptureLaneTruncated (lane))
                truncatedTracks.push_back (audioTargets[i].trackIndex);
        }
    }

    // One track with data keeps the whole take, and commit then drops the clips that stayed empty.
    // Pending automation alone is enough too, even when no clip survives.
    const bool keep = recorded || (s.automationPending && s.automationPending());
    if (keep)
        commit (takes, audible);
    else
        discard();
    return keep ? Outcome::committed : Outcome::discarded;
}

int TakeRecorder::clipsOnTrack (int trackIndex) const
{
    return (int)s.store.getState().trackContents (trackIndex).size();
}

void TakeRecorder::commit (std::vector<juce::AudioBuffer<float>>& takes, const std::vector<bool>& audible)
{
    for (const auto& target : midiTargets)
    {
        auto* clip = s.findEngineClip ? s.findEngineClip (target.contentId) : nullptr;
        if (clip == nullptr || !holdsRecordedData (*clip))
        {
            // An instrument track that received nothing loses its placeholder, while the other
            // tracks' clips stay.
            deleteClip (target.contentId, true);
            continue;
        }
        // Copied before the notes go in: the store's update rebuilds the engine clip.
        const auto automation = VirodadStore::automationLanesToVar (clip->clipAutomationLanes);
        // Saved along with the automation, since the engine clip may be gone after the first
        // dispatch; clip must not be used from there on.
        const double lengthBeats = clip->lengthBeats;
        VirodadStore::SetContentNotesAction notes;
        notes.contentId = target.contentId;
        notes.notesData = notesToJson (clip->notes, {});
        notes.undo = VirodadStore::makeActionUndoInfo ("Edit notes", true, true);
        s.store.dispatch (notes);
        VirodadStore::SetContentClipAutomationAction lanes;
        lanes.contentId = target.contentId;
        lanes.clipAutomationData = automation;
        lanes.undo = VirodadStore::makeActionUndoInfo ("Edit clip automation", true, false);
        s.store.dispatch (lanes);
        VirodadStore::ResizeContentAction resize;
        resize.contentId = target.contentId;
        resize.newStartBeat = target.clipStartBeat;
        resize.newLengthBeats = lengthBeats;
        resize.newContentStartOffset = 0.0;
        resize.newLoopLengthBeats = -1.0;
        resize.undo = VirodadStore::makeActionUndoInfo ("Resize clip", true, true);
        s.store.dispatch (resize);
        VirodadStore::RenameContentAction rename;
        rename.contentId = target.contentId;
        // The count includes this clip, so the first one on an empty track becomes "Pianoroll1".
        rename.newName = "Pianoroll" + juce::String (clipsOnTrack (target.trackIndex));
        rename.undo = VirodadStore::makeActionUndoInfo ("Rename clip", true, false);
        s.store.dispatch (rename);
    }

    const double rate = s.engine.getEngineSampleRate();
    const auto& tempo = s.engine.getTempoMap();
    for (size_t i = 0; i < audioTargets.size(); ++i)
    {
        auto& target = audioTargets[i];
        const int lane = target.laneIndex;
        // Skipped targets keep committed at false, so the loop at the end deletes their clips. The
        // rate test also guards the division below.
        if (lane < 0 || !audible[i] || rate <= 0.0)
        {
            discardCaptureLaneTakeFile (s.engine, lane);
            continue;
        }
        const auto streamed = s.engine.getCaptureLaneTakeFile (lane);
        // The clip's place is read from the store, so a move made during the take is respected.
        // The pointer is used before the dispatches below, which may change the contents it points
        // into.
        const auto* state = s.store.getState().findContent (target.contentId);
        TakePlacementInput in;
        in.startBeat = state != nullptr ? state->startBeat : target.clipStartBeat;
        in.contentStartOffset = state != nullptr ? state->contentStartOffset : 0.0;
        // The length comes from the samples captured, not from the beats passed: 96000 samples at
        // 48000 Hz are 2 seconds.
        in.takeSeconds = (double)takes[i].getNumSamples() / rate;
        in.sampleRate = rate;
        in.inputLatencySamples = s.inputLatencySamples ? s.inputLatencySamples() : 0;
        in.outputLatencySamples = s.outputLatencySamples ? s.outputLatencySamples() : 0;
        in.beatsToSeconds = [&tempo] (double b) { return tempo.beatToSeconds (b); };
        in.secondsToBeats = [&tempo] (double sec) { return tempo.secondsToBeat (sec); };
        in.tempoAt = [&tempo] (double b) { return tempo.tempoAtBeat (b); };
        const auto placed = placeAudioTake (in);
        if (const auto line = takePlacementLogLine (target.trackIndex, placed, in.inputLatencySamples,
                                                    in.outputLatencySamples);
            line.isNotEmpty())
            log (line);

        juce::File file;
        // The file streamed during the take is preferred, as it needs no second write of the
        // audio.
        if (streamed.existsAsFile() && streamed.getSize() > 0 && s.samples != nullptr)
        {
            file = s.samples->importSample (streamed);
            // Announced as a written take is, so the browser lists it with the project's samples.
            s.samples->registerProjectSampleFile (file);
        }
        // Reached when there was no usable streamed file or its import gave none: the take is then
        // written from memory, at 24 bits unless the host says otherwise.
        if (!file.existsAsFile() && s.samples != nullptr)
            file = s.samples->writeClipSampleFile (target.contentId, "Recording", takes[i], rate, s.bitDepth ? s.bitDepth() : 24);
        if (file.existsAsFile())
        {
            // The import may hand back the very file it was given; deleting it then would take the
            // clip's audio away.
            if (streamed.existsAsFile() && streamed != file)
                streamed.deleteFile();
            s.engine.clearCaptureLaneTakeFile (lane);
            // The file goes in with its full length. A trimmed head stays in the file and is
            // skipped through the content start offset set by the resize below.
            replaceSampleSourceWithFile (s.store, target.contentId, file, rate, in.takeSeconds, {}, {}, false);
            VirodadStore::ResizeContentAction resize;
            resize.contentId = target.contentId;
            resize.newStartBeat = placed.startBeat;
            resize.newLengthBeats = placed.lengthBeats;
            resize.newContentStartOffset = placed.contentStartOffset;
            resize.newLoopLengthBeats = -1.0;
            resize.undo = VirodadStore::makeActionUndoInfo ("Resize clip", true, true);
            s.store.dispatch (resize);
            VirodadStore::RenameContentAction rename;
            rename.contentId = target.contentId;
            rename.newName = "Recording " + juce::String (juce::jmax (1, clipsOnTrack (target.trackIndex)));
            rename.undo = VirodadStore::makeActionUndoInfo ("Rename clip", true, false);
            s.store.dispatch (rename);
        }
        else
        {
            log ("[RECORDING] could not persist the take for track " + juce::String (target.trackIndex)
                 + " - leaving its (empty) clip in place");
        }
        // Set even when no file could be made, which is what keeps the loop below from deleting
        // that clip.
        target.committed = true;
    }
    // The lookup skips a clip that has already left the store.
    for (const auto& target : audioTargets)
        if (!target.committed && s.store.getState().findContent (target.contentId) != nullptr)
            deleteClip (target.contentId, true);

    // From here the take's entries belong to the history, and a later cutBack does nothing.
    historyMark.clear();
    if (s.commitAutomation)
        s.commitAutomation();
    // The targets are gone after this call; the messages below rely on the two values that finish
    // leaves alone.
    finish();
    if (s.showStatus)
        s.showStatus ("Recording stopped");
    if (s.showToast && !truncatedTracks.empty())
        s.showToast (truncatedTracks.size() == 1
                         ? juce::String ("Recording stopped early on one track: the take reached the recording buffer "
                                         "limit and its tail was not recorded")
                         : juce::String ("Recording stopped early on %N% tracks: the takes reached the recording buffer "
                                         "limit and their tails were not recorded")
                               .replace ("%N%", juce::String (truncatedTracks.size())));
    if (s.showToast && perNoteExpressionSeen)
        s.showToast ("Per-note expression (MPE pitch bend, pressure and slide) is not recorded yet - the notes were kept");
}

void TakeRecorder::discard()
{
    for (const auto& target : midiTargets)
        deleteClip (target.contentId, false);
    for (const auto& target : audioTargets)
    {
        // The lane's file goes as well, since no clip will ever refer to it.
        discardCaptureLaneTakeFile (s.engine, target.laneIndex);
        deleteClip (target.contentId, false);
    }
    // Comes after the deletions and before finish, so the cut takes in the entries made from the
    // start of the take up to this point.
    historyMark.cutBack (s.store);
    finish();
    if (s.showStatus)
        s.showStatus ("Recording discarded (nothing recorded)");
}

void TakeRecorder::finish()
{
    // A clip deleted by commit or discard may have no engine clip any more, hence the test.
    for (const auto& target : midiTargets)
        if (auto* clip = s.findEngineClip ? s.findEngineClip (target.contentId) : nullptr)
            clip->isRecording = false;
    for (const auto& target : audioTargets)
        if (auto* clip = s.findEngineClip ? s.findEngineClip (target.contentId) : nullptr)
            clip->isRecording = false;
    midiTargets.clear();
    audioTargets.clear();
    // Cleared before the store, the engine and the views are told, so anything that asks the
    // recorder in response finds it idle. A new start is possible from here on.
    active = false;

    VirodadStore::StopRecordingAction stopRecording;
    stopRecording.undo = noEntry ("Stop recording");
    s.store.dispatch (stopRecording);
    s.engine.setRecordingActive (false);
    // Has to follow the change of active, or the hook would be told that the take still runs.
    updateHold();
    if (s.refreshViews)
        s.refreshViews();
}
} // namespace Virodad
