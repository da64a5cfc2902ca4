/*
 * Records incoming audio into preallocated chunks, turns the result into a take, and plays that
 * take back with its edits applied. processBlock runs capture and playback on the audio thread,
 * while allocation, disk streaming, collection and edits belong to other threads. The armed flag
 * is the gate between them: startRecording prepares everything and sets it last, and stopRecording
 * clears it and waits for inCapture to drop before touching shared storage. A finished take is
 * flagged by takeComplete, gathered by collectCompletedTake and published through audition.
 * stateLock guards the document state.
 */
#include "effects/recorder/RecorderEffectProcessor.h"

#include "Common/AppLog.h"
#include "Common/AudioFormats.h"
#include "Common/RenderPathGuard.h"
#include "effects/dsp/SampleEditApply.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <new>

namespace
{
std::atomic<int> armedCount{0}, completeCount{0}, unsavedCount{0}, documentCount{0};
// Negative, so a take never collides with a project clip id.
std::atomic<int64_t> lastTakeId{0};

// A flag and its process-wide counter move together, once per flip.
void setCounted (std::atomic<bool>& flag, std::atomic<int>& counter, bool value) noexcept
{
    // The audio thread in endTake and another thread in stopRecording may clear the same flag
    // together. The exchange lets just one of them see the flip, so the counter drops once.
    if (flag.exchange (value) != value)
        counter.fetch_add (value ? 1 : -1);
}

void log (const juce::String& line) { Virodad::AppLog::write ("[RECORDER] " + line); }
} // namespace

int RecorderEffectProcessor::pendingRecorderWork() noexcept
{
    // A sum over all recorders, and one recorder may count more than once, for instance with a
    // take that is unsaved and a document that needs an update. Read it as zero or not zero, not
    // as a number of recorders.
    return armedCount.load() + completeCount.load() + unsavedCount.load() + documentCount.load();
}

// The first recorder gets -1, the next -2, and so on.
RecorderEffectProcessor::RecorderEffectProcessor() : takeId (-(lastTakeId.fetch_add (1) + 1))
{
    ownedChunks.reserve (4);
}

RecorderEffectProcessor::~RecorderEffectProcessor()
{
    // The counters outlive this object, so each flag still set must be taken back here; otherwise
    // pendingRecorderWork would stay above zero for the rest of the process.
    setCounted (armed, armedCount, false);
    setCounted (takeComplete, completeCount, false);
    setCounted (takeUnsaved, unsavedCount, false);
    setCounted (documentNeedsUpdate, documentCount, false);
    streamWritable.store (false);
    stream.close();
}

void RecorderEffectProcessor::prepareToPlay (double sampleRate, int)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    // A take has a single rate, fixed in captureRate when it was armed, so a rate change ends it.
    // This runs before currentRate is replaced, so the stop still works with the old rate.
    if (armed.load() && rate != currentRate)
        stopRecording();
    currentRate = rate;
    drainRetiredAuditionBuffers();
}

void RecorderEffectProcessor::setTempo (double bpm)
{
    if (bpm > 0.0)
        tempo.store (bpm);
}

void RecorderEffectProcessor::setTransportInfo (const TransportInfo& info)
{
    transport = info;
    beatsPerBar.store (std::max (1, info.timeSignatureNumerator));
}

// Entering offline rendering ends the audition and forgets its paused place. An armed take stays
// armed: captureStep passes over blocks while this flag is set and carries on afterwards.
void RecorderEffectProcessor::setNonRealtime (bool isNonRealtime)
{
    nonRealtime.store (isNonRealtime);
    if (isNonRealtime)
    {
        playing.store (false);
        pausedPosition.store (-1);
    }
    drainRetiredAuditionBuffers();
}

//==============================================================================
void RecorderEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    // Capture comes before playback because playbackStep adds the audition to the same buffer,
    // which would otherwise be recorded. blocksDone rises last, once this block has finished with
    // its take pointer; audition is given that count when takes are published and drained.
    captureStep (buffer);
    playbackStep (buffer);
    blocksDone.fetch_add (1);
}

// Called from the audio thread, so it flips flags and leaves copying and file work to
// collectCompletedTake.
void RecorderEffectProcessor::endTake() noexcept
{
    setCounted (armed, armedCount, false);
    capturing = false;
    setCounted (takeComplete, completeCount, true);
}

void RecorderEffectProcessor::captureStep (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (!armed.load() || nonRealtime.load() || transport.offlineExport)
    {
        capturing = false;
        return;
    }
    // A count-in does not count as rolling, so mode 1 waits through it.
    const bool rolling = transport.playing && !transport.countIn;
    const int mode = recordMode.load (std::memory_order_relaxed);
    const int channels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();
    // Mode 1 follows the transport: before the first frame a stopped transport just means waiting,
    // but once frames exist the stop ends the take.
    if (mode == 1 && !rolling)
    {
        capturing = false;
        if (framesCaptured.load() > 0)
            endTake();
        return;
    }
    // Mode 2 waits for a level, and only until the first frame is captured, so later quiet
    // passages are kept. The block that reaches the threshold is recorded from its first sample,
    // not from the peak.
    if (mode == 2 && framesCaptured.load() == 0)
    {
        float peak = 0.0f;
        if (!buffer.hasBeenCleared())
            for (int c = 0; c < channels; ++c)
                peak = std::max (peak, buffer.getMagnitude (c, 0, n));
        if (threshold.load (std::memory_order_relaxed) > peak)
        {
            capturing = false;
            return;
        }
    }

    // Raise inCapture first, then read armed again. A stopping thread does the reverse, clearing
    // armed and then polling inCapture, so either this block sees the disarm or the other thread
    // sees the block and waits. Swapping these two steps would let chunks be released during a
    // copy.
    inCapture.store (true);
    if (armed.load())
    {
        const int captured = framesCaptured.load();
        int room = chunksReady.load() * chunkFrames - captured;
        bool cutAtLimit = false;
        // The configured length wins when it is reached no later than the end of the allocated
        // storage. Example: limit 1000, 900 captured, a block of 256 leaves room for 100, and the
        // end counts as planned rather than as running short.
        if (frameLimit > 0 && frameLimit - captured <= room)
        {
            room = frameLimit - captured;
            cutAtLimit = true;
        }
        const int take = juce::jlimit (0, std::max (n, 0), room);
        const float* left = channels > 0 ? buffer.getReadPointer (0) : nullptr;
        const float* right = channels > 0 ? buffer.getReadPointer (std::min (1, channels - 1)) : nullptr;
        for (int done = 0; done < take;)
        {
            const int frame = captured + done;
            const auto& chunk = chunkTable[(size_t) (frame / chunkFrames)];
            const int offset = frame % chunkFrames;
            // A block can straddle chunks, so each pass copies up to the nearer of the block's end
            // and the chunk's end.
            const int piece = std::min (take - done, chunkFrames - offset);
            if (left != nullptr)
            {
                juce::FloatVectorOperations::copy (chunk.left + offset, left + done, piece);
                juce::FloatVectorOperations::copy (chunk.right + offset, right + done, piece);
            }
            else
            {
                // With no input channels silence is written, so the take keeps its timing.
                juce::FloatVectorOperations::clear (chunk.left + offset, piece);
                juce::FloatVectorOperations::clear (chunk.right + offset, piece);
            }
            done += piece;
        }
        // The start beat is noted once, with the first captured block; -1 means the transport was
        // not rolling then.
        if (!takeStarted)
        {
            startBeat = rolling ? transport.beatPosition : -1.0;
            takeStarted = true;
        }
        // Stored after the samples are in place, so a thread that reads this count, such as
        // publishLiveTake, finds that many finished frames.
        framesCaptured.store (captured + take);
        capturing = true;
        if (streamWritable.load() && left != nullptr && take > 0)
        {
            const float* planes[2] = {left, right};
            stream.write (planes, take);
        }
        // A block that does not fit whole ends the take. If the limit falls exactly on a block's
        // end, the next block does it: with a limit of 1024 and blocks of 512, the third takes 0
        // frames and ends it.
        if (n > 0 && take < n)
        {
            endedEarly.store (true);
            if (!(cutAtLimit && captured + take >= frameLimit))
                ranShort.store (true);
            endTake();
        }
    }
    // Lowered after endTake, so a thread that already sees takeComplete still waits until this
    // block has left the chunks.
    inCapture.store (false);
}

void RecorderEffectProcessor::playbackStep (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto* source = audition.readForAudio();
    // A changed pointer means a new take was published, so the fractional position from the old
    // one no longer applies. A take of one sample or none cannot be interpolated and stops
    // playback.
    if (source != lastAuditionBuffer)
    {
        lastAuditionBuffer = source;
        fraction = 0.0;
        if (source != nullptr && source->getNumSamples() <= 1)
            playing.store (false);
    }
    if (!playing.load() || source == nullptr || nonRealtime.load() || transport.offlineExport)
        return;
    const int64_t length = source->getNumSamples();
    const int takeChannels = source->getNumChannels();
    if (length <= 1 || takeChannels < 1 || buffer.getNumChannels() < 1)
        return;

    int64_t start = juce::jlimit<int64_t> (0, length - 1, selectionStart.load());
    int64_t end = selectionEnd.load();
    // An end of -1, as setAuditionSelection stores for no selection, runs to the take's end: start
    // 200 in 1000 frames plays 200 to 1000.
    if (start >= end || end > length)
        end = length;
    // Fewer than two frames cannot be played, so the whole take is used, for example when the
    // start is the last frame.
    if (end - start < 2)
    {
        start = 0;
        end = length;
    }
    int64_t pos = position.load();
    if (pos < start || pos >= end)
        pos = start;
    // Take frames advanced per output sample: a 44.1 kHz take in a 48 kHz session moves 0.91875,
    // and a 96 kHz take moves 2.
    const double step = takeRate.load() / std::max (currentRate, 1.0);
    const bool looping = loop.load();
    const float gain = playbackGain.load();
    bool finished = false;
    const int n = buffer.getNumSamples();
    for (int i = 0; i < n && !finished; ++i)
    {
        // The neighbour for interpolation. On the last frame it is the loop's start, which joins
        // the loop smoothly, or the frame itself, which avoids reading past the range.
        const int64_t next = pos + 1 < end ? pos + 1 : looping ? start : pos;
        const float t = (float) fraction;
        for (int j = 0; j < buffer.getNumChannels(); ++j)
        {
            // Output channels beyond the take's last one repeat it, so a mono take is heard on
            // both sides.
            const float* s = source->getReadPointer (std::min (j, takeChannels - 1));
            buffer.addSample (j, i, gain * (s[pos] + t * (s[next] - s[pos])));
        }
        fraction += step;
        // A loop rather than a test, because a step above 1 passes several frames per sample. The
        // remainder stays in fraction, also across a loop's wrap, so the pitch does not drift.
        while (fraction >= 1.0)
        {
            fraction -= 1.0;
            if (++pos >= end)
            {
                if (looping)
                    pos = start;
                else
                {
                    finished = true;
                    break;
                }
            }
        }
    }
    if (finished)
    {
        playing.store (false);
        position.store (start);
        fraction = 0.0;
    }
    else
        position.store (pos);
}

//==============================================================================
bool RecorderEffectProcessor::waitForCaptureToLeave (int milliseconds) const
{
    const auto until = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    // Meaningful once armed is clear, since otherwise the next block raises the flag again. On
    // false a block may still be writing, and callers must neither free chunks nor close the
    // stream.
    while (inCapture.load())
    {
        if (juce::Time::getMillisecondCounterHiRes() > until)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

// Makes the first count chunks usable, in order. Blocks that are already owned are registered
// again without allocating, which is how startRecording reuses kept storage after setting
// chunksReady to 0.
bool RecorderEffectProcessor::ensureCaptureChunks (int count)
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::ensureCaptureChunks");
    count = juce::jlimit (0, maxChunks, count);
    for (int index = chunksReady.load(); index < count; ++index)
    {
        // Growing may move this vector's elements, which does not disturb a running capture
        // because captureStep reads chunkTable instead.
        if ((int) ownedChunks.size() <= index)
            ownedChunks.resize ((size_t) index + 1);
        auto& block = ownedChunks[(size_t) index];
        if (block == nullptr)
            block.reset (new (std::nothrow) float[(size_t) chunkFrames * 2]);
        // Chunks made ready earlier stay ready, so a running take continues until they are full
        // and then ends as short.
        if (block == nullptr)
        {
            outOfMemory = true;
            log ("out of memory after " + juce::String (index) + " capture chunks (" + juce::String ((int64_t) index * chunkFrames)
                 + " frames) - the take ends here");
            return false;
        }
        // One allocation serves both sides: the left channel is its first half, the right its
        // second.
        chunkTable[(size_t) index] = {block.get(), block.get() + chunkFrames};
        chunksReady.store (index + 1); // only after the entry is filled
    }
    return true;
}

// Has to be called regularly while armed, because captureStep cannot allocate and ends the take
// when the ready chunks are full.
void RecorderEffectProcessor::pumpCaptureChunks()
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::pumpCaptureChunks");
    if (!armed.load())
        return;
    const int needed = frameLimit > 0 ? (frameLimit + chunkFrames - 1) / chunkFrames : 0;
    // Covers the chunk being written and three beyond it: while chunk index 2 fills, 2 + 4 = 6
    // chunks, indexes 0 to 5, are wanted. A frame limit that needs fewer lowers the target.
    const int lookahead = std::min (maxChunks, framesCaptured.load() / chunkFrames + 4);
    const int target = frameLimit > 0 && needed < lookahead ? needed : lookahead;
    ensureCaptureChunks (std::max (target, 1));
}

void RecorderEffectProcessor::releaseCaptureChunksFrom (int count)
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::releaseCaptureChunksFrom");
    count = juce::jlimit (0, maxChunks, count);
    // The ready count drops first, then the table entries, then the memory, so no published entry
    // points at freed storage. Capture must have left beforehand, since a block already inside
    // keeps using its chunk.
    chunksReady.store (std::min (chunksReady.load(), count));
    for (size_t i = (size_t) count; i < ownedChunks.size(); ++i)
        chunkTable[i] = {};
    if ((int) ownedChunks.size() > count)
        ownedChunks.resize ((size_t) count);
}

void RecorderEffectProcessor::openTakeStream (double sampleRate)
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::openTakeStream");
    streamFile = juce::File();
    juce::String name;
    {
        const std::lock_guard<std::mutex> lock (stateLock);
        name = state.name.isNotEmpty() ? state.name : juce::String ("Take");
    }
    const auto target = Virodad::reserveTakeStreamTarget (name);
    // An empty file means there is nowhere to stream to; the take is then held in memory alone.
    if (target.file == juce::File())
        return;
    if (stream.open (target.file, sampleRate, 2, target.bitsPerSample))
    {
        streamOpen = true;
        streamWritable.store (true);
    }
    else
        log ("could not stream the take to " + target.file.getFullPathName() + " - recording anyway, with no crash safety net");
}

void RecorderEffectProcessor::finishTakeStream()
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::finishTakeStream");
    // Stops further writes before the stream is closed. The callers that end a take come here
    // after waitForCaptureToLeave succeeded, as a block already past the streamWritable test could
    // still be writing.
    streamWritable.store (false);
    if (!streamOpen)
    {
        stream.close();
        return;
    }
    streamOpen = false;
    const bool abandoned = stream.isAbandoned();
    const auto file = stream.getFile();
    stream.close();
    if (!abandoned && file.existsAsFile() && file.getSize() > 0)
        streamFile = file;
    else
    {
        streamFile = juce::File();
        if (abandoned)
        {
            log ("the take's disk stream fell behind and was abandoned - the take is intact and will be written at stop");
            file.deleteFile();
        }
    }
}

void RecorderEffectProcessor::discardTakeStreamFile (bool deleteFile)
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::discardTakeStreamFile");
    if (streamFile == juce::File())
        return;
    juce::String named;
    {
        const std::lock_guard<std::mutex> lock (stateLock);
        named = state.sampleFilePath;
    }
    // The file is spared when the document's state names it, because it then holds the saved take.
    // Without deleteFile it is just forgotten and stays on disk.
    if (deleteFile && streamFile.getFullPathName() != named)
        streamFile.deleteFile();
    streamFile = juce::File();
}

void RecorderEffectProcessor::publishTake (std::shared_ptr<const juce::AudioBuffer<float>> next, double rate)
{
    // The unedited audio is kept apart from take, so each change of edits starts from the original
    // instead of piling onto an earlier result. The rebuild is forced because new audio can arrive
    // with an unchanged signature.
    sourceTake = std::move (next);
    sourceRate = rate > 0.0 ? rate : 44100.0;
    rebuildProcessedTake (true);
}

namespace
{
// Empty when the take plays as recorded; the gain counts only through normalising.
juce::String processingSignatureOf (const RecorderState& s)
{
    const bool ops = s.sampleEditOps.isArray() && s.sampleEditOps.size() > 0;
    if (!ops && !s.reverse && !s.removeDc && !s.reversePolarity && !s.normalize)
        return {};
    // Two states with equal text give equal audio. With reverse alone set, the flags part reads
    // 1000 and no gain follows.
    return juce::JSON::toString (s.sampleEditOps, true, 15) + "|" + juce::String ((int) s.reverse)
           + juce::String ((int) s.removeDc) + juce::String ((int) s.reversePolarity) + juce::String ((int) s.normalize)
           + (s.normalize ? "|" + juce::String (s.gain, 9) : juce::String());
}
} // namespace

void RecorderEffectProcessor::rebuildProcessedTake (bool force)
{
    const auto s = copyState();
    const auto signature = processingSignatureOf (s);
    // Rebuilding also returns the audition to position 0, so an unforced call with unchanged edits
    // leaves playback alone.
    if (!force && signature == processedSignature)
        return;
    processedSignature = signature;
    // Without edits the take shares the source buffer and nothing is copied.
    auto processed = sourceTake;
    double rate = sourceRate;
    if (sourceTake != nullptr && sourceTake->getNumSamples() > 0 && signature.isNotEmpty())
    {
        SampleEditOpList ops;
        sampleEditOpsFromVar (ops, s.sampleEditOps);
        auto out = std::make_shared<juce::AudioBuffer<float>>();
        double length = 0.0;
        bool hasAudio = false;
        applySampleEditOps (*sourceTake, sourceRate, ops, s.removeDc, s.normalize, s.reversePolarity, s.reverse, *out,
                            rate, length, hasAudio, s.gain);
        processed = std::move (out);
    }
    take = std::move (processed);
    takeRate.store (rate > 0.0 ? rate : 44100.0);
    republishAudition();
}

void RecorderEffectProcessor::drainRetiredAuditionBuffers()
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::drainRetiredAuditionBuffers");
    audition.drainExpired ([this] { return blocksDone.load(); });
}

void RecorderEffectProcessor::republishAudition()
{
    // Retired takes go first, then the current one is handed to the audio thread from the start.
    drainRetiredAuditionBuffers();
    audition.publish (take, [this] { return blocksDone.load(); });
    position.store (0);
    pausedPosition.store (-1);
}

bool RecorderEffectProcessor::startRecording()
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::startRecording");
    setAuditionPlaying (false);
    // Disarm and wait before anything is reshaped. On a timeout a block may still be using the
    // chunks, so recording is refused.
    setCounted (armed, armedCount, false);
    if (!waitForCaptureToLeave (250))
    {
        log ("capture did not quiesce in 250 ms - REFUSING to arm (the capture storage cannot be re-shaped safely).");
        return false;
    }
    // Clears a takeComplete left by a take that ended by itself, so that it cannot be mistaken for
    // the end of the new one.
    collectCompletedTake();

    const auto s = copyState();
    // Zero seconds means no limit. Otherwise 30 s at 48 kHz gives 1,440,000 frames; the cap of
    // 3600 s and the clamp to 2^30 keep the count within an int at high rates.
    frameLimit = s.maxSeconds == 0 ? 0
                                   : (int) juce::jlimit<int64_t> (1, int64_t (1) << 30,
                                                                  std::llround (std::min (s.maxSeconds, 3600) * std::max (currentRate, 1.0)));
    releaseCaptureChunksFrom (keptChunks);
    finishTakeStream();
    discardTakeStreamFile (true);
    chunksReady.store (0);
    outOfMemory = false;
    ranShort.store (false);
    framesCaptured.store (0);

    const int first = frameLimit > 0 ? std::min ((frameLimit + chunkFrames - 1) / chunkFrames, 4) : 4;
    // A failure here returns before the state, the unsaved flag and the published take are
    // changed.
    if (!ensureCaptureChunks (std::max (first, 1)))
    {
        log ("could not allocate the capture - REFUSING to arm");
        return false;
    }
    setCounted (takeUnsaved, unsavedCount, false);
    {
        const std::lock_guard<std::mutex> lock (stateLock);
        state.sampleFilePath = {};
        state.recordStartBeat = -1.0;
        state.clearTakeEdits();
    }
    ++takeGeneration;
    liveTake.reset();
    framesPublished = 0;
    lastPublicationMs = publicationIntervalMs = 0.0;
    publishTake (nullptr, currentRate);

    captureRate = currentRate;
    openTakeStream (std::max (currentRate, 1.0));
    endedEarly.store (false);
    takeStarted = false;
    startBeat = -1.0;
    recordMode.store (s.recordMode);
    // setState may change recordMode during the take, so the mode it was armed with is kept for
    // the silence check in collectCompletedTake.
    modeAtArm = s.recordMode;
    threshold.store (s.linearThreshold());
    capturing = false;
    setCounted (armed, armedCount, true); // publishes everything above to the audio thread
    return true;
}

void RecorderEffectProcessor::stopRecording()
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::stopRecording");
    setCounted (armed, armedCount, false);
    const bool settled = waitForCaptureToLeave (2000);
    if (!settled)
        log ("capture still in flight after 2000 ms at stop - the take is valid but may be missing its final block, and its disk "
             "stream is abandoned unfinished (nothing may be freed under a live block).");
    capturing = false;
    // If a block is still in flight the stream is left open, as that block may be writing to it.
    if (settled)
        finishTakeStream();
    // endTake may have set takeComplete already; setting it again does not count twice. With no
    // frames there is nothing to collect and the empty take is dropped.
    if (framesCaptured.load() > 0)
    {
        setCounted (takeComplete, completeCount, true);
        collectCompletedTake();
        return;
    }
    setCounted (takeComplete, completeCount, false);
    discardEmptyTake();
}

// Raising documentNeedsUpdate also makes setState hold on to the recorder's own file path and
// edits until the flag is cleared.
void RecorderEffectProcessor::discardEmptyTake()
{
    discardTakeStreamFile (true);
    ++takeGeneration;
    publishTake (nullptr, currentRate);
    setCounted (documentNeedsUpdate, documentCount, true);
}

bool RecorderEffectProcessor::collectCompletedTake()
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::collectCompletedTake");
    // The exchange claims the take, so a second call finds nothing to collect. The counter is
    // lowered by hand because setCounted does not report whether the flag flipped.
    if (!takeComplete.exchange (false))
        return false;
    completeCount.fetch_sub (1);
    liveTake.reset(); // the collected take replaces it
    framesPublished = 0;

    const bool settled = waitForCaptureToLeave (2000);
    if (settled)
        finishTakeStream();
    else
        log ("the capture had not settled when the take was collected - the take is committed from memory and its disk stream is "
             "abandoned unfinished.");

    const int frames = framesCaptured.load();
    if (frames <= 0)
    {
        discardEmptyTake();
        return false;
    }

    // Mode 2 began on a level over its threshold, so it skips this check. Other takes need one
    // sample above 0.001, which is -60 dBFS, and the scan stops at the first.
    if (modeAtArm != 2)
    {
        bool heard = false;
        for (int f = 0; f < frames && !heard; ++f)
        {
            const auto& chunk = chunkTable[(size_t) (f / chunkFrames)];
            const int at = f % chunkFrames;
            heard = std::abs (chunk.left[at]) > 0.001f || std::abs (chunk.right[at]) > 0.001f;
        }
        if (!heard)
        {
            log ("discarded a silent take (" + juce::String (frames) + " frames, peak never cleared -60 dBFS)");
            framesCaptured.store (0);
            if (settled)
                releaseCaptureChunksFrom (keptChunks);
            discardEmptyTake();
            // Read after discardEmptyTake has raised takeGeneration, so it matches the generation
            // that the discard produced.
            silentDiscardGeneration = takeGeneration;
            return false;
        }
    }
    if (endedEarly.load() && ranShort.load())
        log ("the take stopped short of its length - " + juce::String (outOfMemory ? "out of memory" : "the capture allocator was not pumped in time")
             + " (" + juce::String (frames) + " frames kept)");

    // The chunks hold the only copy in memory, so it is taken before the count is cleared and
    // chunks are released.
    auto buffer = copyCapturedFrames (frames);
    framesCaptured.store (0);
    if (settled)
        releaseCaptureChunksFrom (keptChunks);
    {
        const std::lock_guard<std::mutex> lock (stateLock);
        state.sampleFilePath = {};
        state.clearTakeEdits();
        state.recordStartBeat = takeStarted ? startBeat : -1.0;
        takeStartBeat = state.recordStartBeat;
    }
    // While this is set, setState does not let the document replace the take's file path or start
    // beat.
    setCounted (takeUnsaved, unsavedCount, true);
    setCounted (documentNeedsUpdate, documentCount, false);
    ++takeGeneration;
    // Uses captureRate, since currentRate may have changed between the take's end and its
    // collection.
    publishTake (std::move (buffer), captureRate);
    return true;
}

void RecorderEffectProcessor::forgetTakeSource (const juce::String& name)
{
    setAuditionPlaying (false);
    // Must come before the path is cleared, because it compares the stream file with that path to
    // spare a saved file. It must also come before the lock, which it takes itself and which is
    // not recursive.
    discardTakeStreamFile (true);
    const std::lock_guard<std::mutex> lock (stateLock);
    state.sampleFilePath = {};
    state.recordStartBeat = -1.0;
    state.clearTakeEdits();
    if (name.isNotEmpty())
        state.name = name;
}

void RecorderEffectProcessor::clearTake()
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::clearTake");
    forgetTakeSource ({});
    setCounted (takeUnsaved, unsavedCount, false);
    setCounted (documentNeedsUpdate, documentCount, false);
    ++takeGeneration;
    publishTake (nullptr, currentRate);
}

void RecorderEffectProcessor::beginAdoptedTake (const juce::String& name)
{
    if (armed.load())
        stopRecording();
    forgetTakeSource (name);
}

void RecorderEffectProcessor::adoptSourceBuffer (std::shared_ptr<const juce::AudioBuffer<float>> buffer,
                                                 double sampleRate, const juce::String& name)
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::adoptSourceBuffer");
    // Unusable audio is refused before the present take is touched. Writing the rate test as a
    // negation rejects NaN as well.
    if (buffer == nullptr || buffer->getNumChannels() <= 0 || buffer->getNumSamples() <= 0 || !(sampleRate > 0.0))
        return;
    beginAdoptedTake (name);
    setCounted (takeUnsaved, unsavedCount, true);
    setCounted (documentNeedsUpdate, documentCount, false);
    ++takeGeneration;
    publishTake (std::move (buffer), sampleRate);
}

bool RecorderEffectProcessor::adoptSourceFile (const juce::File& file, const juce::String& name)
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::adoptSourceFile");
    if (!file.existsAsFile())
        return false;
    beginAdoptedTake (name);
    // The previous take has already been dropped here, so a file that cannot be loaded leaves the
    // recorder with no take and an empty path.
    const bool loaded = loadTakeFile (file);
    if (!loaded)
        publishTake (nullptr, currentRate);
    {
        const std::lock_guard<std::mutex> lock (stateLock);
        state.sampleFilePath = loaded ? file.getFullPathName() : juce::String();
    }
    // The file is on disk already: nothing waits to be written.
    setCounted (takeUnsaved, unsavedCount, false);
    setCounted (documentNeedsUpdate, documentCount, false);
    ++takeGeneration;
    return loaded;
}

void RecorderEffectProcessor::markTakePersisted (const juce::File& file)
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::markTakePersisted");
    {
        const std::lock_guard<std::mutex> lock (stateLock);
        state.sampleFilePath = file == juce::File() ? juce::String() : file.getFullPathName();
    }
    // With both flags down and nothing armed, setState follows the document completely again,
    // including its file path.
    setCounted (takeUnsaved, unsavedCount, false);
    setCounted (documentNeedsUpdate, documentCount, false);
}

void RecorderEffectProcessor::setDocumentNeedsUpdate (bool needsUpdate)
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::setDocumentNeedsUpdate");
    setCounted (documentNeedsUpdate, documentCount, needsUpdate);
}

//==============================================================================
void RecorderEffectProcessor::setAuditionSelection (int64_t startFrame, int64_t endFrame)
{
    selectionStart.store (std::max<int64_t> (startFrame, 0));
    // An empty or reversed range stores -1: 500 to 200 becomes a start of 500 with no end, which
    // playbackStep plays through to the take's end.
    selectionEnd.store (startFrame < endFrame ? endFrame : -1);
}

void RecorderEffectProcessor::setAuditionPlaying (bool shouldPlay)
{
    if (!shouldPlay)
    {
        pausedPosition.store (-1);
        playing.store (false);
        return;
    }
    if (!hasTakeAudio() || armed.load())
        return;
    // The exchange uses up the paused place, so it is resumed once; without one, playback begins
    // at the selection. The position is stored before playing, so the first audible block starts
    // there.
    const auto paused = pausedPosition.exchange (-1);
    position.store (paused >= 0 ? paused : std::max<int64_t> (selectionStart.load(), 0));
    playing.store (true);
}

void RecorderEffectProcessor::pauseAudition()
{
    if (playing.load())
    {
        pausedPosition.store (std::max<int64_t> (position.load(), 0));
        playing.store (false);
    }
}

bool RecorderEffectProcessor::hasTakeAudio() const { return take != nullptr && take->getNumSamples() > 0; }

std::shared_ptr<const juce::AudioBuffer<float>> RecorderEffectProcessor::getTake() const { return take; }

// Returns false, leaving out and outRate untouched, when there is no audio, the selection is
// empty, or the whole take is wanted without edits or gain. Sample edits need no work here, as
// take already contains them.
bool RecorderEffectProcessor::renderTakeForPlacement (juce::AudioBuffer<float>& out, double& outRate, double selStart,
                                                      double selEnd) const
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::renderTakeForPlacement");
    const auto audio = take;
    if (audio == nullptr || audio->getNumSamples() <= 0)
        return false;
    const double rate = takeRate.load() > 0.0 ? takeRate.load() : 44100.0;
    const int64_t total = audio->getNumSamples();
    int64_t first = 0, length = total;
    bool excerpt = false;
    if (selStart >= 0.0 && selStart < selEnd)
    {
        // The selection is in seconds: 1.0 to 2.5 at 44.1 kHz gives frames 44100 to 110250, a
        // length of 66150. Clamping last to at least first keeps the length from going negative.
        first = juce::jlimit<int64_t> (0, total, std::llround (selStart * rate));
        const int64_t last = juce::jlimit<int64_t> (first, total, std::llround (selEnd * rate));
        excerpt = first != 0 || last != total;
        length = last - first;
    }
    const auto s = copyState();
    const bool gained = std::abs (s.gain - 1.0f) >= 1.0e-6f;
    const bool edited = (s.sampleEditOps.isArray() && s.sampleEditOps.size() > 0) || s.reverse || s.removeDc
                        || s.reversePolarity || s.normalize || gained;
    if (length <= 0 || !(excerpt || edited))
        return false;
    if (out.getNumChannels() != audio->getNumChannels() || out.getNumSamples() != (int) length)
        out.setSize (audio->getNumChannels(), (int) length);
    for (int c = 0; c < audio->getNumChannels(); ++c)
        out.copyFrom (c, 0, *audio, c, (int) first, (int) length);
    if (gained)
        out.applyGain (s.gain);
    outRate = rate;
    return true;
}

void RecorderEffectProcessor::setPendingExcerpt (const juce::AudioBuffer<float>& buffer, double sampleRate,
                                                 const juce::String& name)
{
    pendingExcerpt.makeCopyOf (buffer);
    pendingExcerptRate = sampleRate;
    pendingExcerptName = name;
}

bool RecorderEffectProcessor::takePendingExcerpt (juce::AudioBuffer<float>& out, double& outRate, juce::String& outName)
{
    if (pendingExcerpt.getNumSamples() < 1 || !(pendingExcerptRate > 0.0))
        return false;
    out = std::move (pendingExcerpt);
    outRate = pendingExcerptRate;
    outName = pendingExcerptName;
    // Emptied so that an excerpt is handed out once; the next call fails the sample count test
    // above.
    pendingExcerpt = {};
    pendingExcerptRate = 0.0;
    pendingExcerptName = {};
    return true;
}

RecorderState RecorderEffectProcessor::copyState() const
{
    // Callers work on the copy, so slow edits and file loading run without the lock. None may hold
    // stateLock when calling this.
    const std::lock_guard<std::mutex> lock (stateLock);
    return state;
}

//==============================================================================
bool RecorderEffectProcessor::loadTakeFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // Files longer than the largest possible capture are refused, the same ceiling a recording
    // has.
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > (int64_t) maxChunks * chunkFrames)
        return false;
    // Channels beyond the second are not loaded.
    auto buffer = std::make_shared<juce::AudioBuffer<float>> ((int) std::max (1u, std::min (2u, reader->numChannels)),
                                                              (int) reader->lengthInSamples);
    reader->read (buffer.get(), 0, buffer->getNumSamples(), 0, true, buffer->getNumChannels() > 1);
    publishTake (std::move (buffer), reader->sampleRate);
    return true;
}

juce::var RecorderEffectProcessor::syncStateFromDocument (const TakeEdits& edits)
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::syncStateFromDocument");
    {
        const std::lock_guard<std::mutex> lock (stateLock);
        state.sampleEditOps = edits.sampleEditOps;
        state.reverse = edits.reverse;
        state.removeDc = edits.removeDc;
        state.reversePolarity = edits.reversePolarity;
        state.normalize = edits.normalize;
        state.gain = edits.gain;
        state.slicePoints = edits.slicePoints;
        if (edits.name.isNotEmpty())
            state.name = edits.name;
    }
    playbackGain.store (edits.gain);
    // While a take is running the edits are just stored; the audition is not rebuilt under it.
    if (!armed.load())
    {
        rebuildProcessedTake (true);
        republishAudition();
    }
    return getState();
}

void RecorderEffectProcessor::setState (const juce::var& json)
{
    const auto next = RecorderState::fromVar (json);
    const auto current = copyState();
    // These atomics are set in every case, so mode, threshold, gain and looping reach the audio
    // thread even when the document's take is turned down below.
    recordMode.store (next.recordMode);
    threshold.store (next.linearThreshold());
    playbackGain.store (next.gain);
    loop.store (next.loopPlayback);

    if (takeUnsaved.load() || documentNeedsUpdate.load() || armed.load())
    {
        // The recorder's take is newer than the document: keep its file and start.
        const std::lock_guard<std::mutex> lock (stateLock);
        state.enabled = next.enabled;
        state.name = next.name;
        state.recordMode = next.recordMode;
        state.signalThresholdDb = next.signalThresholdDb;
        state.maxSeconds = next.maxSeconds;
        state.extraWidth = next.extraWidth;
        state.loopPlayback = next.loopPlayback;
        // A take that is merely unsaved still accepts the document's edits. During capture, or
        // while the document lags behind, its edits may belong to an earlier take and are ignored.
        if (!armed.load() && !documentNeedsUpdate.load())
        {
            state.sampleEditOps = next.sampleEditOps;
            state.slicePoints = next.slicePoints;
            state.reverse = next.reverse;
            state.removeDc = next.removeDc;
            state.reversePolarity = next.reversePolarity;
            state.normalize = next.normalize;
            state.gain = next.gain;
        }
    }
    else
    {
        // The file is read again only when its path changes, so ordinary setting changes neither
        // reload nor interrupt the take.
        if (next.sampleFilePath != current.sampleFilePath)
        {
            discardTakeStreamFile (false);
            if (next.sampleFilePath.isEmpty() || !juce::File::isAbsolutePath (next.sampleFilePath)
                || !loadTakeFile (juce::File (next.sampleFilePath)))
                publishTake (nullptr, currentRate); // a missing file: no take, the path stays for the editor
            ++takeGeneration;
        }
        // Locked after the loading, because publishTake reaches copyState, which takes the same
        // lock. That load used the old edits; the unforced rebuild below applies the new ones if
        // their signature differs.
        const std::lock_guard<std::mutex> lock (stateLock);
        state = next;
    }
    if (!armed.load())
        rebuildProcessedTake (false); // the document's edits are heard and placed
    drainRetiredAuditionBuffers();
}

juce::var RecorderEffectProcessor::getState() const { return copyState().toVar(); }

std::shared_ptr<juce::AudioBuffer<float>> RecorderEffectProcessor::copyCapturedFrames (int frames) const
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, frames);
    for (int frame = 0; frame < frames;)
    {
        const auto& chunk = chunkTable[(size_t) (frame / chunkFrames)];
        // Runs to the end of the current chunk or of the take: if chunks held 1000 frames, 2500
        // frames would copy as 1000, 1000 and 500.
        const int piece = std::min (frames - frame, chunkFrames - frame % chunkFrames);
        buffer->copyFrom (0, frame, chunk.left + frame % chunkFrames, piece);
        buffer->copyFrom (1, frame, chunk.right + frame % chunkFrames, piece);
        frame += piece;
    }
    return buffer;
}

// Gives a snapshot of the take while it is still being recorded. Capture only appends beyond
// framesCaptured, so the frames copied here are no longer being written.
bool RecorderEffectProcessor::publishLiveTake()
{
    Virodad::warnIfOnRenderPath ("RecorderEffectProcessor::publishLiveTake");
    const double now = juce::Time::getMillisecondCounterHiRes();
    const int frames = framesCaptured.load();
    if (!armed.load() || now - lastPublicationMs < std::max (publicationIntervalMs, 125.0) || frames <= framesPublished)
        return false;
    auto buffer = copyCapturedFrames (frames);
    liveTake = std::move (buffer);
    framesPublished = frames;
    lastPublicationMs = now;
    // The next wait is 40 times the copy's duration: 10 ms of copying gives 400 ms, and 200 ms
    // reaches the 4000 ms cap.
    ++publicationCount;
    // About 2.5 % of the message thread however long the take grows.
    publicationIntervalMs = juce::jlimit (125.0, 4000.0, (juce::Time::getMillisecondCounterHiRes() - now) * 40.0);
    return true;
}
