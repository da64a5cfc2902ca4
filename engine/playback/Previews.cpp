/*
 * Runs the engine's previews. A track-preset preview is a whole temporary track, swapped in under
 * the engine lock, rendered straight into the master bus and counted down in samples. An audition
 * is a beat-timed event list behind a spin lock, merged block by block into live MIDI; a versioned
 * track mask and a voice-reset flag travel beside it through atomics. For the previews held in
 * loopState, planPreviewBlock works out once per block where the run ends or wraps, and
 * fillPreviewTransport copies that plan into the block's transport.
 */
#include "engine/HostAudioProcessor.h"

#include "Common/RenderPathGuard.h"
#include "engine/mixing/MixingRoutines.h"
#include "engine/render/EffectChainRender.h"
#include "engine/render/InstrumentStage.h"
#include "engine/render/RenderState.h"
#include "engine/ChainModulators.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Virodad
{
// A moved-from or empty holder has no track and returns at once. The instrument renders into a
// scratch buffer that is thrown away, so the closing block is not heard.
PreviewTrackHolder::~PreviewTrackHolder()
{
    if (track == nullptr)
        return;
    if (auto* instrument = track->builtInInstrument)
    {
        juce::MidiBuffer off;
        for (int channel = 1; channel <= 16; ++channel)
        {
            off.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
            off.addEvent (juce::MidiMessage::allSoundOff (channel), 0);
        }
        juce::AudioBuffer<float> scratch (2, 256);
        scratch.clear();
        instrument->render (scratch, off);
    }
}

PreviewTrackSlot::PreviewTrackSlot()
{
    startNotes.ensureSize (256);
    // Three controllers on 16 channels make 48 events; JUCE stores each three-byte message with 6
    // bytes of position and size, so 48 x 9 = 432 bytes.
    emptyMidi.ensureSize (1024); // room for the closing silence (48 events, 432 bytes) without allocating
}

// The remaining sample count is left alone; it means nothing while active is false, and the next
// start writes it before raising the flag.
PreviewTrackHolder PreviewTrackSlot::take()
{
    active.store (false);
    startNotes.clear();
    return PreviewTrackHolder (std::move (track));
}
} // namespace Virodad

//==============================================================================
void HostAudioProcessor::startTrackPresetPreview (std::unique_ptr<Track> track, double durationSeconds)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::startTrackPresetPreview");
    if (track == nullptr)
        return;

    track->volume = 0.8f;
    track->blocksCompletedProvider = blocksCompletedProvider;
    track->retireSink = [this] (std::shared_ptr<void> node) { retireNode (std::move (node)); };
    track->modulators.blocksCompletedProvider = blocksCompletedProvider;
    // The render reads the effect chain through its published payload, so publishing has to come
    // before the track enters the slot.
    track->publishEffectChain();
    track->publishMidiEffectChain();
    track->publishAutomationLanes();
    track->publishClipSnapshot();

    // A C major triad starts it.
    juce::MidiBuffer notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8)90), 0);
    notes.addEvent (juce::MidiMessage::noteOn (1, 52, (juce::uint8)80), 0);
    notes.addEvent (juce::MidiMessage::noteOn (1, 55, (juce::uint8)80), 0);

    const int block = std::max (currentBlockSize.load(), 1);
    // Allocated before the lock is taken, so the audio callback's try-lock does not fail for the
    // length of an allocation.
    juce::AudioBuffer<float> work (2, block);
    juce::AudioBuffer<float> tail (2, block);
    // The holder cannot be move-assigned. An optional declared out here can be filled inside the
    // lock and still be destroyed after it, where ending the old instrument's voices holds up
    // nobody.
    std::optional<Virodad::PreviewTrackHolder> replaced;
    {
        const juce::ScopedLock sl (engineLock);
        if (previewTrack.workBuffer.getNumChannels() != 2 || previewTrack.workBuffer.getNumSamples() != block)
        {
            // Both buffers are swapped together and so keep the same length; the closing block
            // relies on that to match the work block.
            std::swap (previewTrack.workBuffer, work);
            std::swap (previewTrack.tailScratch, tail);
        }
        replaced.emplace (previewTrack.take());
        previewTrack.track = std::move (track);
        previewTrack.startNotes.swapWith (notes);
        // 2 s at 48000 Hz count down from 96000 samples.
        previewTrack.remainingSamples.store ((int64_t)(durationSeconds * currentSampleRate));
        previewTrack.active.store (true);
    }
    // `replaced`, `work`, `tail` and the old notes go here, outside the lock.
}

// Must run inside the engine lock, since it uses the slot's track and buffers directly. It never
// frees the track: at the end it lowers the active flag, and the track waits in the slot for take.
void HostAudioProcessor::renderTrackPresetPreview (int numSamples, double bpm, double beat) noexcept
{
    auto& slot = previewTrack;
    auto* track = slot.track.get();
    if (!slot.active.load (std::memory_order_acquire) || track == nullptr)
        return;

    // A block longer than the work buffer is rendered only up to the buffer's length, because
    // growing it here would allocate.
    const int c = std::min (slot.workBuffer.getNumSamples(), numSamples);
    if (c <= 0)
        return;
    // A view onto the slot's memory with this block's length, so no sample storage is allocated.
    juce::AudioBuffer<float> work (slot.workBuffer.getArrayOfWritePointers(), 2, c);
    work.clear();

    auto renderInstrument = [track] (juce::AudioBuffer<float>& out, juce::MidiBuffer& midi)
    {
        // A hosted plugin that fails the guarded call is marked as crashed and not called again;
        // from then on the preview's instrument is silent.
        if (track->builtInInstrument != nullptr)
            track->builtInInstrument->render (out, midi);
        else if (track->hostedInstrument != nullptr && !track->instrumentCrashed.load())
            if (!Virodad::renderHostedPluginGuarded (*track->hostedInstrument, out, midi))
                track->instrumentCrashed.store (true);
    };
    renderInstrument (work, slot.startNotes);
    // The triad sits at sample 0 and must sound once; left in place, it would be struck again in
    // every block.
    slot.startNotes.clear();

    // The chain's modulators run with the block's tempo and beat as if
    // playing; slots take no sidechain and their MIDI is dropped.
    if (const auto* chain = track->effectChain.readForAudio(); chain != nullptr && !chain->empty())
    {
        slot.emptyMidi.clear();
        runChainModulators (*chain, bpm, beat, true, &slot.emptyMidi, c);
        Virodad::EffectChainRun run;
        run.buffer = &work;
        run.slotMidi = &slot.emptyMidi;
        run.bpm = bpm;
        run.sampleRate = currentSampleRate;
        Virodad::renderEffectSlots (*chain, run);
        slot.emptyMidi.clear();
    }

    if (!work.hasBeenCleared() && masterBus.getNumChannels() >= 2)
        for (int ch = 0; ch < 2; ++ch)
            masterBus.addFrom (ch, 0, work, ch, 0, c, track->volume);

    // The length is counted in whole blocks: with 488 samples left and a block of 512, the full
    // block is still mixed and the preview ends after it.
    const auto remaining = slot.remainingSamples.load (std::memory_order_relaxed);
    if (remaining - c > 0)
    {
        slot.remainingSamples.store (remaining - c, std::memory_order_relaxed);
        return;
    }

    // The preview is over: its voices end in a block nobody hears.
    const int tailSamples = std::min (c, slot.tailScratch.getNumSamples());
    if (tailSamples > 0)
    {
        juce::AudioBuffer<float> tail (slot.tailScratch.getArrayOfWritePointers(), 2, tailSamples);
        tail.clear();
        slot.emptyMidi.clear();
        slot.emptyMidi.addEvents (silenceControllersMidi, 0, -1, 0);
        renderInstrument (tail, slot.emptyMidi);
        slot.emptyMidi.clear();
    }
    slot.active.store (false, std::memory_order_release);
}

//==============================================================================
void HostAudioProcessor::startPreviewPlayback (std::vector<PreviewMidiEvent> events, double loopLengthBeats)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::startPreviewPlayback");
    if (playing.load())
    {
        const Virodad::TransportMutationScope sanctioned;
        stop();
    }
    if (!(currentSampleRate > 0.0))
        return;

    // Written as a negated comparison so that NaN beats go as well as negative ones; a NaN would
    // break the ordering the sort needs.
    events.erase (
        std::remove_if (events.begin(), events.end(), [] (const PreviewMidiEvent& e) { return !(e.beat >= 0.0); }),
        events.end());
    // Stable, so events on the same beat keep the caller's order, such as a note-off placed ahead
    // of the next note-on.
    std::stable_sort (events.begin(), events.end(),
                      [] (const PreviewMidiEvent& a, const PreviewMidiEvent& b) { return a.beat < b.beat; });

    // The old list is freed after the spin lock.
    const juce::SpinLock::ScopedLockType sl (midiPreview.lock);
    std::swap (midiPreview.events, events);
    midiPreview.nextIndex = 0;
    midiPreview.positionBeats = 0.0;
    if (!midiPreview.events.empty())
    {
        midiPreview.lengthBeats = loopLengthBeats > 0.0 ? loopLengthBeats : -1.0;
        midiPreview.active = true;
    }
}

// Returns whether a voice reset was already waiting. With raiseVoiceReset false the flag is read
// and left as it is.
bool HostAudioProcessor::stopPreviewPlayback (bool raiseVoiceReset)
{
    std::vector<PreviewMidiEvent> old;
    {
        const juce::SpinLock::ScopedLockType sl (midiPreview.lock);
        std::swap (old, midiPreview.events);
        midiPreview.nextIndex = 0;
        midiPreview.positionBeats = 0.0;
        midiPreview.lengthBeats = -1.0;
        midiPreview.active = false;
    }

    // A mask published before this is never applied.
    const auto written = previewMaskWritten.load (std::memory_order_acquire);
    auto consumed = previewMaskConsumed.load();
    // Consumed only ever rises: from 3 with 5 written it becomes 5. If another thread moves it
    // first, the failed exchange reloads it and the test runs again.
    while (consumed < written && !previewMaskConsumed.compare_exchange_weak (consumed, written))
    {
    }

    return raiseVoiceReset ? previewVoiceReset.exchange (true) : previewVoiceReset.load();
}

// Gives -1 when no audition runs. While this holds the lock, the render's try-lock fails and that
// block does not advance the audition.
double HostAudioProcessor::getMidiPreviewPosition() const
{
    const juce::SpinLock::ScopedLockType sl (midiPreview.lock);
    return midiPreview.active ? midiPreview.positionBeats : -1.0;
}

void HostAudioProcessor::setPreviewTrackMask (const std::vector<int>& trackIndices)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::setPreviewTrackMask");
    TrackSet mask;
    // The unsigned cast turns a negative index into a huge one, so a single comparison rejects
    // both ends of the range.
    for (int t : trackIndices)
        if ((unsigned)t < (unsigned)maxTracks)
            mask.set (t);

    // A sequence lock per slot: publish 3 marks its slot 5 while the words change and 6 once they
    // are complete. The plain load and later store of the version need a single writer at a time.
    // The version is stored last, so readers are not sent to a slot before it is filled.
    const uint64_t v = previewMaskWritten.load() + 1;
    auto& slot = previewMaskSlots[(size_t)(v % previewMaskSlots.size())];
    slot.sequence.store (2 * v - 1, std::memory_order_release);
    std::atomic_thread_fence (std::memory_order_release);
    slot.words[0].store (mask.words[0], std::memory_order_relaxed);
    slot.words[1].store (mask.words[1], std::memory_order_relaxed);
    slot.sequence.store (2 * v, std::memory_order_release);
    previewMaskWritten.store (v, std::memory_order_release);
}

// Returns false, with mask untouched, when there is nothing newer than the consumed version or
// when eight attempts all meet a slot being rewritten. Reading does not consume the mask.
bool HostAudioProcessor::readPreviewTrackMask (TrackSet& mask) const noexcept
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const uint64_t v = previewMaskWritten.load (std::memory_order_acquire);
        if (v <= previewMaskConsumed.load (std::memory_order_acquire))
            return false;
        const auto& slot = previewMaskSlots[(size_t)(v % previewMaskSlots.size())];
        if (slot.sequence.load (std::memory_order_acquire) != 2 * v)
            continue;
        TrackSet copy;
        copy.words[0] = slot.words[0].load (std::memory_order_relaxed);
        copy.words[1] = slot.words[1].load (std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_acquire);
        // The same even number before and after the copy proves that both words belong to one
        // publish.
        if (slot.sequence.load (std::memory_order_relaxed) == 2 * v)
        {
            mask = copy;
            return true;
        }
    }
    return false;
}

// Adds the audition's events for this block to blockMidi and moves its position on. Returns true
// only when the song's playback ended the audition; a one-shot list that runs out returns false.
// If the lock is taken, the block is skipped and the position stays.
bool HostAudioProcessor::advanceMidiPreview (juce::MidiBuffer& blockMidi, int numSamples, double sampleRate,
                                             bool transportPlaying) noexcept
{
    auto& p = midiPreview;
    const juce::SpinLock::ScopedTryLockType sl (p.lock);
    if (!sl.isLocked() || !p.active || numSamples <= 0 || sampleRate <= 0.0)
        return false;

    // The project's playback takes over from an audition.
    auto end = [this, &p]
    {
        p.active = false;
        p.nextIndex = 0;
        p.positionBeats = 0.0;
        const auto written = previewMaskWritten.load (std::memory_order_acquire);
        auto consumed = previewMaskConsumed.load();
        while (consumed < written && !previewMaskConsumed.compare_exchange_weak (consumed, written))
        {
        }
    };
    if (transportPlaying)
    {
        end();
        return true;
    }

    const double bpm = Virodad::sanitizeBpm (tempo.load (std::memory_order_relaxed));
    // 48000 Hz at 120 bpm gives 24000 samples per beat.
    const double samplesPerBeat = sampleRate * 60.0 / bpm;
    const int last = numSamples - 1;
    double from = p.positionBeats;
    double to = from + numSamples / samplesPerBeat;
    int offset = 0;

    // The second pass plays what follows a loop wrap. With a 4-beat loop, 24000 samples per beat
    // and a block from beat 3.99 to 4.01, the first pass stops at 4 and offset becomes 240; the
    // second runs from 0 to 0.01, so an event at beat 0.005 lands on sample 360.
    for (int pass = 0; pass < 2; ++pass)
    {
        // The end is exclusive: an event exactly on it belongs to the next block, or to the next
        // round of the loop. In a loop, events at or beyond its length are never reached.
        const double stop = p.lengthBeats > 0.0 ? std::min (to, p.lengthBeats) : to;
        for (; p.nextIndex < p.events.size() && p.events[p.nextIndex].beat < stop; ++p.nextIndex)
        {
            const auto& e = p.events[p.nextIndex];
            // Rounded: the beat arithmetic must not land an event a sample early.
            const int sample = offset + (int)std::lround ((e.beat - from) * samplesPerBeat);
            // Rounding can give numSamples itself for an event just before the block's end; the
            // clamp keeps it on the last sample.
            blockMidi.addEvent (e.message, std::clamp (sample, 0, last));
        }

        if (p.lengthBeats > 0.0 && to >= p.lengthBeats)
        {
            // The loop wraps inside this block: held notes end there.
            offset = std::clamp ((int)std::lround ((p.lengthBeats - from) * samplesPerBeat), 0, last);
            // Added before the second pass, so a note on beat 0 follows these messages on the same
            // sample and is not cut off.
            for (int channel = 1; channel <= 16; ++channel)
                blockMidi.addEvent (juce::MidiMessage::allNotesOff (channel), offset);
            to -= p.lengthBeats;
            from = 0.0;
            p.nextIndex = 0;
            continue;
        }
        break;
    }

    p.positionBeats = to;
    if (p.lengthBeats <= 0.0 && p.nextIndex >= p.events.size())
        end();
    return false;
}

// Asks each track that heard the audition to flush, then forgets them. The reset flag is consumed
// even when no track listened.
void HostAudioProcessor::endStoppedPreviewVoices (bool endedByPlayback) noexcept
{
    // Read every block so a raised flag never waits for a later stop.
    const bool stopped = previewVoiceReset.exchange (false);
    auto& listeners = midiPreview.listeners;
    if ((!stopped && !endedByPlayback) || !listeners.any())
        return;
    for (int t = 0; t < maxTracks; ++t)
        if (listeners.test (t))
            if (auto* track = getTrack (t))
                track->flushRequested.store (true, std::memory_order_release);
    listeners = {};
}

// Adds to the set block after block, so a track that was disarmed or lost its live input midway is
// still flushed when the audition ends.
void HostAudioProcessor::notePreviewListeners (int liveMidiTarget) noexcept
{
    // The tracks that take the block's live MIDI (collectTrackInputMidi).
    for (int t = 0; t < maxTracks; ++t)
        if (const auto* track = getTrack (t); track != nullptr && (t == liveMidiTarget || track->recordArmed))
            midiPreview.listeners.set (t);
}

//==============================================================================
HostAudioProcessor::PreviewBlockPlan HostAudioProcessor::planPreviewBlock (int64_t startPosition, double rate,
                                                                           bool playing) const noexcept
{
    PreviewBlockPlan p;
    if (!loopState.isPreviewMode())
        return p;

    const int32_t kind = loopState.kind.load (std::memory_order_acquire);
    p.mode = true;
    // An unknown kind becomes 0 while mode stays true.
    p.kind = kind >= LoopStateManager::midiPreview && kind <= LoopStateManager::trackPreview ? (uint32_t)kind : 0u;
    p.startSeconds = loopState.rangeStart.load (std::memory_order_relaxed);
    p.endSeconds = loopState.rangeEnd.load (std::memory_order_relaxed);
    p.contentId = (uint64_t)loopState.source.load (std::memory_order_relaxed);
    if (const int32_t index = auditionTrack.load (std::memory_order_relaxed); index >= 0)
        p.track = std::min (index, maxTracks - 1);
    if (p.kind == LoopStateManager::samplePreview)
        p.sample = loopState.samplePayload.readForAudio();
    if (p.kind == LoopStateManager::midiPreview)
        p.midi = loopState.midiPayload.readForAudio();
    p.loop = loopEnabled.load (std::memory_order_relaxed)
             || (p.kind == LoopStateManager::samplePreview && previewLooping.load (std::memory_order_relaxed));

    // Run length M and boundary N, both in seconds from the preview start.
    const double range = p.endSeconds - p.startSeconds;
    // A negative boundary means none. An open track preview starting at 0 has range -1, which
    // gives neither a boundary nor a usable length.
    double length = 0.0, boundary = -1.0;
    if (p.kind == LoopStateManager::trackPreview)
    {
        length = boundary = range;
    }
    else if (p.kind == LoopStateManager::samplePreview)
    {
        length = p.sample != nullptr ? p.sample->lengthSeconds : 0.0;
        boundary = p.sample != nullptr ? p.sample->lengthSeconds : -1.0;
    }
    else if (p.endSeconds >= 0.0)
    {
        length = range;
        boundary = p.kind == LoopStateManager::midiPreview ? range : p.endSeconds;
    }
    else
    {
        // Open-ended: the note sequence's end; looping, whole bars of it.
        length = p.midi != nullptr ? p.midi->endSeconds - p.startSeconds : 0.0;
        const double bpm = tempo.load (std::memory_order_relaxed);
        const int32_t denominator = timeSigDenominator.load (std::memory_order_relaxed);
        // Counted in quarter-note beats: 6/8 gives 6 x 4 / 8 = 3.
        const double beatsPerBar =
            denominator > 0 ? timeSigNumerator.load (std::memory_order_relaxed) * 4.0 / denominator : 0.0;
        if (p.loop && bpm > 0.0 && length > 0.0 && beatsPerBar > 0.0)
        {
            // At 120 bpm in 4/4, a 5 s sequence is 2.5 bars, rounds up to 3 and loops every 6 s; 4
            // s is exactly 2 bars and stays. The 1e-6 beat tolerance stops a rounding error from
            // adding an empty bar.
            const double bars = length * bpm / 60.0 / beatsPerBar;
            const double whole = std::floor (bars);
            const double barsUsed = std::max (1.0, (bars - whole) * beatsPerBar <= 1e-6 ? whole : whole + 1.0);
            length = barsUsed * beatsPerBar * 60.0 / bpm;
        }
    }

    // A looping sample without an owner loops at least a beat (0.25 to 2 s).
    if (p.loop && p.kind == LoopStateManager::samplePreview
        && loopState.state.load (std::memory_order_relaxed) == LoopStateManager::playingWithoutSource)
    {
        const double bpm = tempo.load (std::memory_order_relaxed);
        // At 120 bpm the minimum is 0.5 s, so a 0.1 s sample wraps every half second; 20 bpm would
        // give 3 s and is held to 2.
        const double minimum = std::clamp (60.0 / (bpm <= 1e-6 ? 120.0 : bpm), 0.25, 2.0);
        if (length > 0.0 && minimum > length)
            length = minimum;
        if (boundary >= 0.0)
            boundary = std::max (minimum, boundary);
    }

    const int64_t t = boundary >= 0.0 ? std::llround (boundary * rate) : -1;
    p.loopEndSamples = t;
    if (!playing)
        return p;

    const auto& r = *render;
    // A boundary already behind the position normally no longer counts. The exception is a loop
    // whose end has just moved: if it drops from sample 24000 to 12000 with the position at 20000,
    // the new boundary still applies, so the loop can wrap.
    if (t >= 0
        && (t >= startPosition || (p.loop && r.hasPreviousLoopEnd && t != r.previousLoopEndSamples && t > 0)))
        p.boundarySeconds = boundary;
    if (length > 0.0)
    {
        const int64_t e = std::llround (length * rate);
        // The length takes over when no boundary is set, as for an open-ended note sequence, or
        // when it is reached before the boundary.
        if ((startPosition < e || !p.loop || e > 0)
            && (p.boundarySeconds < 0.0 || (double)std::max (e, startPosition) < p.boundarySeconds * rate))
            p.boundarySeconds = length;
    }
    return p;
}

// The preview's range doubles as the block's loop range, with an open end passed on as -1.
void HostAudioProcessor::fillPreviewTransport (BlockTransport& transport, const PreviewBlockPlan& preview) const noexcept
{
    transport.previewActive = preview.mode;
    transport.previewKind = preview.kind;
    transport.previewTrack = preview.track;
    transport.previewStartSeconds = preview.startSeconds;
    transport.previewEndSeconds = preview.endSeconds;
    transport.previewContentId = preview.contentId;
    transport.samplePreview = preview.sample;
    transport.midiPreview = preview.midi;
    transport.loopStartSeconds = preview.startSeconds;
    transport.loopEndSeconds = preview.endSeconds;
    transport.loopEnabled = preview.loop;
}

// Works at any time, with or without a track in the slot. It also removes a track whose preview
// has already run out.
void HostAudioProcessor::releasePreviewTrack()
{
    std::optional<Virodad::PreviewTrackHolder> released;
    {
        const juce::ScopedLock sl (engineLock);
        released.emplace (previewTrack.take());
    }
    // `released` ends its instrument's voices and goes here, outside the lock.
}
