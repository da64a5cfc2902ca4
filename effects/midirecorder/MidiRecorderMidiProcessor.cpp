/*
 * Records the MIDI passing through one slot into a buffer, turns it into a take, and plays takes
 * back as extra events. Each main-pass block runs captureBlock and then renderPlayback on the
 * audio thread, while the message thread arms, finishes, publishes and starts. The two sides share
 * atomics plus raw views of the capture buffer and the playback take, so code that replaces either
 * one first clears its flag and then calls waitForAudioThread. When the audio side ends a
 * recording it only raises endPending; armed stays set until finishRecording builds the notes,
 * encodes them into the state and sends a backup.
 */
#include "effects/midirecorder/MidiRecorderMidiProcessor.h"

#include "Common/AppLog.h"
#include "Common/RenderPathGuard.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <thread>

namespace
{
using namespace Virodad::MidiRecorder;

// Shared by all recorders in the process. A recorder that is armed and also has an end pending
// counts twice in pendingServiceCount.
std::atomic<int> armedRecorders{0}, changedRecorders{0}, endingRecorders{0};

// Flips a flag by exchange and keeps its process-wide counter in step.
void flip (std::atomic<bool>& flag, bool value, std::atomic<int>& counter)
{
    // The counter moves only when the flag really changes. Clearing endPending twice therefore
    // subtracts once, even if the audio thread sets the flag in between and adds its own one.
    if (flag.exchange (value) != value)
        counter.fetch_add (value ? 1 : -1);
}

SharedTake makeShared (Take notes) { return std::make_shared<const Take> (std::move (notes)); }

// A message read from its bytes: juce::MidiMessage copies of long messages allocate.
struct RawMessage
{
    int status = 0, data1 = 0, data2 = 0, channel = 1;

    explicit RawMessage (const juce::MidiMessageMetadata& m) noexcept
    {
        // An empty message keeps status 0, so noteOn, noteOff and controller all answer false and
        // captureBlock skips it.
        if (m.numBytes < 1 || m.data == nullptr)
            return;
        // Channel messages are split into type and channel: 0x93 gives status 0x90 and channel 4.
        // Other first bytes are kept whole and leave the channel at 1.
        status = m.data[0] & 0xf0;
        if (status >= 0x80 && status < 0xf0)
            channel = (m.data[0] & 0x0f) + 1;
        else
            status = m.data[0];
        data1 = m.numBytes > 1 ? m.data[1] & 0x7f : 0;
        data2 = m.numBytes > 2 ? m.data[2] & 0x7f : 0;
    }

    // A note-on with velocity 0 counts as a note-off, as MIDI defines it, so such a message cannot
    // start a mode 2 recording.
    bool noteOn() const noexcept { return status == 0x90 && data2 > 0; }
    bool noteOff() const noexcept { return status == 0x80 || (status == 0x90 && data2 == 0); }
    bool controller (int number) const noexcept { return status == 0xb0 && data1 == number; }
};

// Binary search, so the take must be sorted by start. With starts 0, 1, 1, 2 and beat 1 the result
// is index 1, the first of the equal starts; past the last note it is the take's size.
int firstNoteAtOrAfter (const Take& take, double beat)
{
    const auto it = std::lower_bound (take.begin(), take.end(), beat, [] (const TakeNote& n, double b) { return n.start < b; });
    return (int) (it - take.begin());
}
} // namespace

// currentTake starts as an empty take rather than null, and later assignments also go through
// makeShared, so setPlaying can dereference it without a check.
MidiRecorderMidiProcessor::MidiRecorderMidiProcessor() : currentTake (makeShared ({}))
{
    recordMode.store (state.recordMode);
    timeLimit.store ((double) state.maxSeconds);
    loopPlayback.store (state.loopPlayback);
}

// An unfinished recording is handed to the backup sink while its buffer still exists. The setters
// then take this recorder's share out of the process-wide counters, and the wait gives a running
// block time to end before the members go.
MidiRecorderMidiProcessor::~MidiRecorderMidiProcessor()
{
    if (armed.load())
        backupIfDue (true);
    setEndPending (false);
    setStateDirty (false);
    setArmed (false);
    capturing.store (false);
    playing.store (false);
    playbackView.store (nullptr);
    waitForAudioThread (2000);
}

// ---- Process-wide --------------------------------------------------------------------------------------------------

int MidiRecorderMidiProcessor::pendingServiceCount() noexcept
{
    return armedRecorders.load() + changedRecorders.load() + endingRecorders.load();
}

MidiRecorderMidiProcessor::BackupSink& MidiRecorderMidiProcessor::backupSink()
{
    static BackupSink sink;
    return sink;
}

// Returns the sink that was installed before, so a caller can put it back later.
MidiRecorderMidiProcessor::BackupSink MidiRecorderMidiProcessor::installBackupSink (BackupSink sink)
{
    std::swap (backupSink(), sink);
    return sink;
}

// Budgets 256 events per second within fixed bounds: 600 s gives 153600, 10 s gives 2560 and is
// raised to 4096, and 2048 s or more reaches maxCaptureEvents. Zero, negative and NaN limits fail
// the comparison and get the maximum.
int MidiRecorderMidiProcessor::captureCapacityFor (double limitSeconds) noexcept
{
    if (!(limitSeconds > 0.0))
        return maxCaptureEvents;
    const double events = std::max (limitSeconds, 1.0) * 256.0;
    return (int) juce::jlimit (4096.0, (double) maxCaptureEvents, std::floor (events));
}

void MidiRecorderMidiProcessor::setArmed (bool value) { flip (armed, value, armedRecorders); }
void MidiRecorderMidiProcessor::setEndPending (bool value) { flip (endPending, value, endingRecorders); }
void MidiRecorderMidiProcessor::setStateDirty (bool dirty) { flip (stateChanged, dirty, changedRecorders); }

// ---- Message thread ------------------------------------------------------------------------------------------------

bool MidiRecorderMidiProcessor::waitForAudioThread (int milliseconds)
{
    Virodad::warnIfOnRenderPath ("MidiRecorderMidiProcessor::waitForAudioThread");
    // Either busy seen clear, or a block that entered after this point: blocks of
    // one slot run one after another, so the block running when the caller
    // cleared its flag has then ended, and every later block sees the flag clear.
    const auto entered = blocksEntered.load();
    const auto until = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (busy.load() && blocksEntered.load() == entered)
    {
        if (juce::Time::getMillisecondCounterHiRes() > until)
            return false;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    // Only a successful wait shows that no block still holds an old pointer, so this is where
    // takes and a buffer left over from an earlier time-out are let go.
    retiredTakes.clear();
    if (deferredRelease)
        releaseCaptureBuffer (true);
    return true;
}

// Call only while disarmed and after a successful wait, since assign may move the storage. The
// view and capacity are cleared first and set again only on success, so after a failed allocation
// captureBlock finds capacity 0 and returns.
bool MidiRecorderMidiProcessor::ensureCaptureBuffer (double limitSeconds)
{
    const int wanted = captureCapacityFor (limitSeconds);
    if (capacity.load() == wanted && (int) captureBuffer.size() == wanted)
        return true;
    captureView.store (nullptr);
    capacity.store (0);
    try
    {
        captureBuffer.assign ((size_t) wanted, CaptureEvent{});
    }
    catch (const std::bad_alloc&)
    {
        std::vector<CaptureEvent>().swap (captureBuffer);
        Virodad::AppLog::write ("[MIDI RECORDER] could not allocate the capture buffer");
        return false;
    }
    captureView.store (captureBuffer.data());
    capacity.store (wanted);
    return true;
}

// Without a completed wait nothing is touched; the request is remembered and waitForAudioThread
// calls back here with true.
void MidiRecorderMidiProcessor::releaseCaptureBuffer (bool waited)
{
    if (!waited)
    {
        deferredRelease = true;
        return;
    }
    deferredRelease = false;
    captureView.store (nullptr);
    capacity.store (0);
    writeCount.store (0);
    // Swapping with an empty vector returns the memory, whereas clear() would keep the allocation.
    std::vector<CaptureEvent>().swap (captureBuffer);
}

void MidiRecorderMidiProcessor::resetLiveView()
{
    builder.clear();
    fedCount = 0;
    lastPreviewSeconds = -1.0;
    newEvents = false;
}

// Starting again while armed backs up what was captured so far and then discards it. On failure
// the recorder is left disarmed. The encoded take in the state is not touched here, so it still
// holds the previous take until finishRecording replaces it.
bool MidiRecorderMidiProcessor::beginRecording()
{
    if (endPending.load())
        finishRecording();
    backupIfDue (true);

    pausedBeat = -1.0;
    if (playing.exchange (false))
        displayPosition.store (-1.0);

    // Disarm, then wait: the buffer and the plain fields reset below belong to the audio thread
    // while armed is set. endPending is cleared after the wait because the last running block may
    // still raise it.
    setArmed (false);
    capturing.store (false);
    if (!waitForAudioThread (2000))
        return false;
    setEndPending (false);
    if (!ensureCaptureBuffer ((double) state.maxSeconds))
        return false;

    writeCount.store (0);
    beatsCaptured = secondsCaptured = 0.0;
    beatsCapturedView.store (0.0);
    secondsCapturedView.store (0.0);
    limitReached.store (false);
    captureStartBeat = -1.0;
    channelMask = 0;
    resetLiveView();
    backupFile = {};
    backupName = {};
    backupTargetSet = false;
    lastBackupSeconds = 0.0;
    fedAtLastBackup = 0;

    // Publishing stops any playback and empties the view. Arming comes last, because the next
    // block may start writing as soon as it sees the flag.
    publishTake ({});
    setArmed (true);
    return true;
}

// Serves both a stop by the user and an end raised by the audio thread; with neither armed nor
// endPending set it does nothing.
void MidiRecorderMidiProcessor::finishRecording()
{
    if (!armed.load() && !endPending.load())
        return;
    setArmed (false);
    capturing.store (false);
    const bool waited = waitForAudioThread (2000);
    setEndPending (false);

    const int cap = capacity.load();
    if (cap > 0)
    {
        // The notes are built from the raw events before releaseCaptureBuffer frees them, and
        // encoded before publishTake moves them away.
        const int count = std::min (cap, writeCount.load());
        auto notes = buildTakeNotes (captureBuffer.data(), count, beatsCapturedView.load());
        state.recordStartBeat = captureStartBeat;
        state.takeData = encodeTakeData (notes);
        const bool empty = notes.empty();
        publishTake (std::move (notes));
        setStateDirty (true);
        if (empty)
        {
            // publishTake has just raised takeRevision, so the marker names the revision of this
            // empty result and stops matching once another take is published.
            emptyTakeMarker = takeRevision;
            state.recordStartBeat = -1.0;
        }
        else
        {
            sendBackup (currentTake);
        }
    }
    releaseCaptureBuffer (waited);
    resetLiveView();
}

bool MidiRecorderMidiProcessor::finishRecordingIfPending()
{
    if (!endPending.load())
        return false;
    finishRecording();
    return true;
}

// Discards a running recording without a backup, as well as the finished take and its encoded copy
// in the state.
void MidiRecorderMidiProcessor::clearTake()
{
    setArmed (false);
    capturing.store (false);
    const bool waited = waitForAudioThread (2000);
    setEndPending (false);
    releaseCaptureBuffer (waited);
    resetLiveView();
    beatsCaptured = secondsCaptured = 0.0;
    beatsCapturedView.store (0.0);
    secondsCapturedView.store (0.0);
    limitReached.store (false);
    emptyTakeMarker = -1;
    state.recordStartBeat = -1.0;
    captureStartBeat = -1.0;
    publishTake ({});
    state.takeData = {};
    setStateDirty (true);
}

bool MidiRecorderMidiProcessor::loadTake (Take notes, const juce::String& takeName)
{
    if (notes.empty() || armed.load())
        return false;
    setEndPending (false);
    beatsCaptured = secondsCaptured = 0.0;
    beatsCapturedView.store (0.0);
    secondsCapturedView.store (0.0);
    limitReached.store (false);
    emptyTakeMarker = -1;
    state.recordStartBeat = captureStartBeat = -1.0;
    if (takeName.isNotEmpty())
        state.name = takeName;
    // renderSegment walks the notes by index and locate searches them by start, so both need this
    // order. The stable sort keeps notes with equal starts in the order they were given.
    std::stable_sort (notes.begin(), notes.end(), [] (const TakeNote& a, const TakeNote& b) { return a.start < b.start; });
    state.takeData = encodeTakeData (notes);
    publishTake (std::move (notes));
    setStateDirty (true);
    return true;
}

void MidiRecorderMidiProcessor::stopPlaybackForReplace()
{
    // A paused or stopped recorder still holds playbackTake, so checking playing alone would miss
    // a take that has to be retired.
    if (!playing.load() && playbackTake == nullptr)
        return;
    playing.exchange (false);
    playbackView.exchange (nullptr);
    if (waitForAudioThread (2000))
        playbackTake.reset();
    else if (playbackTake != nullptr)
        retiredTakes.push_back (std::move (playbackTake));
    playbackTake.reset();
    displayPosition.store (-1.0);
}

// Replaces the take but leaves state.takeData to the caller. takeRevision counts replaced takes,
// while viewRevision also moves with each live preview. An empty take gets loop length 0, which
// renderPlayback treats as no loop.
void MidiRecorderMidiProcessor::publishTake (Take notes)
{
    stopPlaybackForReplace();
    pausedBeat = -1.0;
    currentTake = makeShared (std::move (notes));
    ++takeRevision;
    ++viewRevision;
    takeEnd = takeEndBeat (*currentTake);
    loopLength = currentTake->empty() ? 0.0 : takeLengthInBeats (*currentTake, 4.0);
}

// The settings apply at once, even during a recording: a new time limit takes effect from the next
// block, though the buffer keeps the size chosen in beginRecording. Take, name and start beat are
// accepted only when the recorder is neither dirty nor armed.
void MidiRecorderMidiProcessor::setState (const juce::var& v)
{
    const auto incoming = MidiRecorderMidiState::fromVar (v);
    state.recordMode = incoming.recordMode;
    state.maxSeconds = incoming.maxSeconds;
    state.extraWidth = incoming.extraWidth;
    state.loopPlayback = incoming.loopPlayback;
    recordMode.store (incoming.recordMode);
    timeLimit.store ((double) incoming.maxSeconds);
    loopPlayback.store (incoming.loopPlayback);

    // A document that has not yet seen this recorder's newest take must not overwrite it.
    if (stateChanged.load() || armed.load())
        return;
    // Comparing the encoded text first means an unchanged take is not decoded again and does not
    // interrupt playback.
    if (incoming.takeData != state.takeData)
        publishTake (decodeTakeData (incoming.takeData));
    state.takeData = incoming.takeData;
    state.name = incoming.name;
    state.recordStartBeat = incoming.recordStartBeat;
    captureStartBeat = incoming.recordStartBeat;
}

juce::var MidiRecorderMidiProcessor::getState() const { return state.toVar(); }

// Stopping forgets the paused position, so the next start is from beat 0; only pausePlayback
// leaves a beat to resume from. A start is refused while armed or with an empty take.
void MidiRecorderMidiProcessor::setPlaying (bool shouldPlay)
{
    if (!shouldPlay)
    {
        pausedBeat = -1.0;
        if (playing.exchange (false))
            displayPosition.store (-1.0);
        return;
    }
    if (armed.load() || currentTake->empty())
        return;
    if (playbackTake != currentTake)
    {
        // The audio thread may still hold the old view: swap it out and retire it first.
        stopPlaybackForReplace();
        playbackTake = currentTake;
    }
    // View, loop length and start beat are stored before playing, so a block that sees playing set
    // also finds everything it needs.
    playbackView.store (playbackTake.get());
    playbackLoopLength.store (loopLength);
    playbackFinished.store (false);
    const double start = pausedBeat > 0.0 ? pausedBeat : 0.0;
    pausedBeat = -1.0;
    displayPosition.store (start);
    pendingStart.store (start);
    playing.store (true);
}

void MidiRecorderMidiProcessor::pausePlayback()
{
    if (!playing.load())
        return;
    // Read the position before it is overwritten with -1 below. The audio thread resets its cursor
    // when playing is clear, so resuming relies on this beat being posted again through
    // pendingStart.
    pausedBeat = std::max (displayPosition.load(), 0.0);
    playing.store (false);
    displayPosition.store (-1.0);
}

// While playing, the seek is handed to the next block; while paused, it moves the resume point;
// when stopped, it has no effect.
void MidiRecorderMidiProcessor::seekPlayback (double beat)
{
    beat = std::max (beat, 0.0);
    if (playing.load())
    {
        pendingSeek.store (beat);
        displayPosition.store (beat);
    }
    else if (pausedBeat >= 0.0)
    {
        pausedBeat = beat;
    }
}

// Passes the builder only the events added since the last call. Both the preview and the backup
// feed it, so newEvents records the arrival for the preview even if a backup fetched the events
// first.
void MidiRecorderMidiProcessor::feedBuilder()
{
    const int upTo = std::min (capacity.load(), writeCount.load());
    if (upTo > fedCount && !captureBuffer.empty())
    {
        builder.addEvents (captureBuffer.data() + fedCount, upTo - fedCount);
        fedCount = upTo;
        newEvents = true;
    }
}

bool MidiRecorderMidiProcessor::refreshLivePreview()
{
    if (!armed.load())
        return false;
    const double now = secondsCapturedView.load();
    // At most one rebuild per 0.1 s of captured time; the initial -1 lets the first call through
    // at once.
    if (lastPreviewSeconds >= 0.0 && now - lastPreviewSeconds < 0.1)
        return false;
    lastPreviewSeconds = now;
    feedBuilder();
    // Held notes grow with the clock, so the view must be rebuilt while any are open, even when no
    // new event has come in.
    if (!newEvents && !builder.hasOpenNotes())
        return false;
    newEvents = false;
    currentTake = makeShared (builder.notesUpTo (beatsCapturedView.load()));
    takeEnd = takeEndBeat (*currentTake);
    ++viewRevision;
    return true;
}

// Force skips only the 15-second interval, not the test for new material. The time of the last
// backup moves only when one is sent, so a quiet recording is looked at again on the next call.
bool MidiRecorderMidiProcessor::backupIfDue (bool force)
{
    if (!armed.load() || !backupSink())
        return false;
    const double now = secondsCapturedView.load();
    if (!force && now - lastBackupSeconds < backupIntervalSeconds)
        return false;
    feedBuilder();
    if (fedCount == fedAtLastBackup && !builder.hasOpenNotes())
        return false;
    auto notes = builder.notesUpTo (beatsCapturedView.load());
    if (notes.empty())
        return false;
    lastBackupSeconds = now;
    fedAtLastBackup = fedCount;
    sendBackup (makeShared (std::move (notes)));
    return true;
}

void MidiRecorderMidiProcessor::sendBackup (const SharedTake& take)
{
    auto& sink = backupSink();
    if (!sink || take == nullptr || take->empty())
        return;
    sink ({take, backupFile, backupName.isNotEmpty() ? backupName : state.name});
}

void MidiRecorderMidiProcessor::setBackupTarget (const juce::String& file, const juce::String& takeName)
{
    backupFile = file;
    backupName = takeName;
    backupTargetSet = true;
}

void MidiRecorderMidiProcessor::prepareToPlay (double rate)
{
    if (rate > 0.0)
        sampleRate.store (rate);
}

void MidiRecorderMidiProcessor::setTransportInfo (const TransportInfo& info) { transport = info; }

// ---- Audio thread --------------------------------------------------------------------------------------------------

void MidiRecorderMidiProcessor::reset()
{
    // There is no MIDI buffer here to write note-offs into, so they are requested and the next
    // renderPlayback sends them.
    if (playing.exchange (false))
        playbackFinished.store (true);
    cursor = 0.0;
    nextIndex = 0;
    notesOffRequested.store (true);
    displayPosition.store (-1.0);
}

void MidiRecorderMidiProcessor::processMidi (juce::MidiBuffer& midi, double bpm, double positionBeats, int numSamples)
{
    if (!transport.mainPass)
        return;
    // busy must be set before any flag or view is read, and blocksEntered raised after it;
    // waitForAudioThread relies on that order. Capture runs before playback so that events added
    // by playback are not recorded.
    busy.exchange (true);
    blocksEntered.fetch_add (1);
    captureBlock (midi, bpm, positionBeats, numSamples);
    renderPlayback (midi, bpm, numSamples);
    busy.store (false);
}

void MidiRecorderMidiProcessor::captureBlock (const juce::MidiBuffer& midi, double bpm, double blockBeat,
                                              int numSamples) noexcept
{
    const double rate = sampleRate.load();
    const int cap = capacity.load();
    CaptureEvent* events = captureView.load();
    if (!armed.load() || endPending.load() || transport.offlineExport || cap <= 0 || events == nullptr
        || numSamples <= 0 || rate <= 0.0)
        return;

    // At 120 bpm and 48000 Hz one sample is 1/24000 beat, so a 480-sample block is 0.02 beat.
    // Without a tempo the beat clock stands still while the seconds still advance.
    const double beatsPerSample = bpm > 0.0 ? bpm / (rate * 60.0) : 0.0;
    const bool rolling = transport.playing && !transport.countIn;
    const int mode = recordMode.load();

    if (!capturing.load())
    {
        // Mode 0 starts at once, mode 1 when the transport rolls outside a count-in, and mode 2 at
        // the first note-on. Beat 0 of the take is the start of the block that triggers, so a note
        // at sample 240 in the example above lands at beat 0.01, not 0.
        bool start = mode == 0 || (mode == 1 && rolling);
        if (mode == 2)
            for (const auto metadata : midi)
                if (RawMessage (metadata).noteOn())
                {
                    start = true;
                    break;
                }
        if (!start)
            return;
        capturing.store (true);
        captureStartBeat = rolling ? blockBeat : -1.0;
    }
    else if (mode == 1 && !rolling)
    {
        // In mode 1 the transport stopping ends the recording. Building the take allocates, so the
        // audio thread only raises the flag and finishRecordingIfPending does the rest.
        capturing.store (false);
        flip (endPending, true, endingRecorders);
        return;
    }

    int count = writeCount.load();
    for (const auto metadata : midi)
    {
        const RawMessage m (metadata);
        const double time = std::max (metadata.samplePosition, 0) * beatsPerSample + beatsCaptured;
        const auto channelBit = (uint16_t) (1u << (m.channel - 1));
        // Tested before the message is sorted, so with a full buffer any further message ends the
        // recording, including kinds that are not stored.
        if (count >= cap)
        {
            writeCount.store (count);
            capturing.store (false);
            limitReached.store (true);
            flip (endPending, true, endingRecorders);
            return;
        }

        CaptureEvent e;
        e.beat = time;
        e.channel = (uint8_t) m.channel;
        if (m.noteOn())
        {
            channelMask |= channelBit;
            e.kind = noteOnEvent;
            e.number = (uint8_t) m.data1;
            e.value = (uint8_t) m.data2;
        }
        else if (m.controller (123) || m.controller (120) || m.controller (121))
        {
            // These channel-wide messages are kept only on channels that have already had a
            // note-on or pedal event, so a reset sent to all 16 channels does not fill the buffer.
            if ((channelMask & channelBit) == 0)
                continue;
            e.kind = m.data1 == 123 ? allNotesOffEvent : m.data1 == 120 ? allSoundOffEvent : resetControllersEvent;
        }
        else if (m.noteOff())
        {
            e.kind = noteOffEvent;
            e.number = (uint8_t) m.data1;
        }
        else if (m.controller (64))
        {
            channelMask |= channelBit;
            e.kind = sustainPedalEvent;
            e.number = 64;
            e.value = (uint8_t) (m.data2 >= 64 ? 127 : 0);
        }
        else
        {
            continue;
        }
        events[count++] = e;
    }

    writeCount.store (count); // after the events: the message thread reads only below it
    secondsCaptured += numSamples / rate;
    beatsCaptured += numSamples * beatsPerSample;
    secondsCapturedView.store (secondsCaptured);
    beatsCapturedView.store (beatsCaptured);

    // Checked after the whole block has been counted, so a recording can run past the limit by
    // less than one block. A limit of 0 means none.
    const double limit = timeLimit.load();
    if (limit > 0.0 && secondsCaptured >= limit)
    {
        capturing.store (false);
        flip (endPending, true, endingRecorders);
    }
}

// Ends only the notes playback itself started and still tracks; notes played live through the slot
// are not in this list.
void MidiRecorderMidiProcessor::allNotesOff (juce::MidiBuffer& midi, int sample) noexcept
{
    for (int i = 0; i < soundingCount; ++i)
        midi.addEvent (juce::MidiMessage::noteOff (sounding[(size_t) i].channel, sounding[(size_t) i].note, (uint8_t) 0),
                       sample);
    soundingCount = 0;
}

// Notes that began before the target are not picked up midway: after a seek to beat 2, a note from
// beat 1 to 3 stays silent.
void MidiRecorderMidiProcessor::locate (juce::MidiBuffer& midi, const Take& take, double beat) noexcept
{
    allNotesOff (midi, 0);
    cursor = beat;
    nextIndex = firstNoteAtOrAfter (take, beat);
}

// Plays the beats from s to e, where consumed is the part of the block already rendered. With bps
// 1/1024, consumed 0.25 and an event 0.125 beat after s, the event lands on sample 384 of a
// 512-sample block. An event before s is placed at the segment's start.
void MidiRecorderMidiProcessor::renderSegment (juce::MidiBuffer& midi, const Take& take, double s, double e,
                                               double consumed, double bps, int numSamples) noexcept
{
    const int last = numSamples >= 2 ? numSamples - 1 : 0;
    const auto sampleAt = [&] (double t)
    { return (int) juce::jlimit (0.0, (double) last, std::trunc ((std::max (s, t) - s + consumed) / std::max (bps, 1e-9))); };
    // Segment ends are sums of block lengths and drift by rounding steps; the
    // allowance keeps an event on a beat line in the block that starts there.
    constexpr double drift = 1.0e-9;

    // Note-offs go first, so a repeated pitch is released before it starts again. Counting down
    // lets the last entry fill a freed slot, as that entry has already been examined. A note that
    // starts and ends within one segment gets its note-off at the start of the next.
    for (int i = soundingCount - 1; i >= 0; --i)
    {
        auto& n = sounding[(size_t) i];
        if (n.endBeat < e - drift)
        {
            midi.addEvent (juce::MidiMessage::noteOff (n.channel, n.note, (uint8_t) 0), sampleAt (n.endBeat));
            n = sounding[(size_t) --soundingCount];
        }
    }
    while (nextIndex < (int) take.size() && take[(size_t) nextIndex].start < e - drift)
    {
        const auto& n = take[(size_t) nextIndex++];
        // The index has already moved on, so a note skipped here, because it lies before the
        // segment or 64 notes are sounding, is dropped rather than delayed.
        if (n.start < s - drift || soundingCount >= maxSoundingNotes)
            continue;
        const auto channel = (uint8_t) juce::jlimit (1, 16, n.channel);
        const auto note = (uint8_t) juce::jlimit (0, 127, n.note);
        midi.addEvent (juce::MidiMessage::noteOn (channel, note, (uint8_t) juce::jlimit (1, 127, n.velocity)),
                       sampleAt (n.start));
        sounding[(size_t) soundingCount++] = {n.start + n.length, channel, note};
    }
}

void MidiRecorderMidiProcessor::renderPlayback (juce::MidiBuffer& midi, double bpm, int numSamples) noexcept
{
    if (transport.offlineExport)
        return;
    if (notesOffRequested.exchange (false))
        allNotesOff (midi, 0);

    // Taken in every rendered block, so a seek that arrives while nothing plays is discarded. When
    // start and seek are both waiting, the seek is applied last and wins.
    const double seek = pendingSeek.exchange (-1.0);
    const Take* take = playbackView.load();
    const bool active = playing.load() && take != nullptr && !take->empty();
    if (active)
    {
        const double start = pendingStart.exchange (-1.0);
        if (start >= 0.0)
            locate (midi, *take, start);
        if (seek >= 0.0)
            locate (midi, *take, seek);
    }

    const double rate = sampleRate.load();
    if (!active)
    {
        // The first block after a stop releases the sounding notes and rewinds; later idle blocks
        // find nothing to do.
        if (soundingCount > 0 || cursor != 0.0 || nextIndex != 0)
        {
            allNotesOff (midi, 0);
            cursor = 0.0;
            nextIndex = 0;
        }
        return;
    }
    if (numSamples <= 0 || rate <= 0.0 || bpm <= 0.0)
        return;

    const double loop = loopPlayback.load() ? playbackLoopLength.load() : 0.0;
    // Covers looping being switched on when the cursor is already past the loop's end, for example
    // at beat 9 of an 8-beat loop.
    if (loop > 0.0 && cursor >= loop)
        locate (midi, *take, 0.0);

    const double bps = bpm / (rate * 60.0);
    const double blockBeats = numSamples * bps;
    double consumed = 0.0;
    // A block may cross the loop end. With loop 4, cursor 3.75 and a block of 0.5 beat, it renders
    // 3.75 to 4, ends the notes halfway through the block, then renders 0 to 0.25. After eight
    // wraps the rest of the block is left out, which bounds the work for very short loops.
    for (int wraps = 0;;)
    {
        double end = cursor + (blockBeats - consumed);
        const bool wrap = loop > 0.0 && loop <= end;
        if (wrap)
            end = loop;
        renderSegment (midi, *take, cursor, end, consumed, bps, numSamples);
        consumed += end - cursor;
        cursor = end;
        if (!wrap)
            break;
        const int at = (int) juce::jlimit (0.0, (double) std::max (numSamples - 1, 0),
                                           std::trunc (consumed / std::max (bps, 1e-9)));
        allNotesOff (midi, at);
        cursor = 0.0;
        nextIndex = 0;
        if (++wraps >= 8)
            break;
    }
    displayPosition.store (cursor);

    // Playback ends only after the last note has also been released, not when it starts. The
    // message thread learns of it through takePlaybackFinished.
    if (loop <= 0.0 && nextIndex >= (int) take->size() && soundingCount == 0)
    {
        playing.store (false);
        playbackFinished.store (true);
        displayPosition.store (-1.0);
        cursor = 0.0;
        nextIndex = 0;
    }
}
