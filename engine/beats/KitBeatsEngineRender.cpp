// The render side of the drum engine: audio thread (or a render worker in its
// place), never two at once for one engine. Nothing here allocates, frees,
// locks or touches a file: rows, voices and queues are fixed arrays, and the
// engine lock is only tried.

#include "engine/beats/KitBeatsEngine.h"

#include "effects/dsp/SampleInterpolation.h"

#include <algorithm>
#include <cmath>

namespace
{
// Owed note-offs end a step's MIDI-out note 20 ms on.
constexpr double noteLengthSeconds = 0.02;
} // namespace

// Starting a voice needs numRows and the voices, which belong to the lock, so the step is only
// noted here. The row is checked against the fixed rowCount; renderRowsRouted checks it against
// numRows later. Steps beyond maxStepHits are dropped.
void KitBeatsEngine::triggerVoice (int row, float gain, float pan, int32_t startSample) noexcept
{
    // Kept until the render holds the lock; a segment never fires more.
    if (row >= 0 && row < rowCount && stepHitCount < maxStepHits)
        stepHits[(size_t)stepHitCount++] = {row, gain, pan, (int)startSample};
}

// The caller holds voiceLock. This only sets a voice to its start: the layer and sample are picked
// by renderDrumRow when the voice is first rendered.
void KitBeatsEngine::triggerDrum (int row, float velocity, float panOffset, int startOffset) noexcept
{
    if (row < 0 || row >= numRows)
        return;
    // Counted before the voice is chosen, so hits on muted rows and on rows without samples count
    // too.
    hitCounters[(size_t)row].fetch_add (1, std::memory_order_relaxed);
    auto& rowVoices = voices[(size_t)row];
    // With a limit of 1 the search is skipped and each hit restarts voice 0, cutting off the one
    // before.
    const int limit = juce::jlimit (1, (int)voicesPerRow, maxVoices);
    int chosen = 0;
    if (limit > 1)
    {
        chosen = -1;
        for (int v = 0; v < limit && chosen < 0; ++v)
            if (!rowVoices[(size_t)v].playing())
                chosen = v;
        // None idle: the one that has played longest is stolen (the first of equals).
        if (chosen < 0)
        {
            chosen = 0;
            // Positions count frames of the sample, not output samples. With positions 4800, 9600
            // and 1200, voice 1 is taken.
            for (int v = 1; v < limit; ++v)
                if (rowVoices[(size_t)v].position > rowVoices[(size_t)chosen].position)
                    chosen = v;
        }
    }
    auto& voice = rowVoices[(size_t)chosen];
    voice.position = 0.0;
    // A NaN would pass through the limits unchanged, so it is turned into 0 first. A velocity of
    // 1.3 becomes 1.0.
    voice.velocity = juce::jlimit (0.0f, 1.0f, std::isfinite (velocity) ? velocity : 0.0f);
    voice.panOffset = std::isfinite (panOffset) ? panOffset : 0.0f;
    voice.startOffset = std::max (startOffset, 0);
    // -1 asks renderDrumRow to pick the layer; `sample` has no meaning until then.
    voice.layer = -1;
    voice.sample = 0;
}

void KitBeatsEngine::renderRows (juce::AudioBuffer<float>& trackBuffer, int numSamples) noexcept
{
    // Empty outputs carry no row buffers and no MIDI, so each row is mixed into the track buffer.
    renderRowsRouted (trackBuffer, {}, numSamples);
}

// Under the lock the order is: a pending stop, queued auditions, the steps noted by triggerVoice,
// MIDI input, then the voices. Hits from all three sources are thus heard in this same segment.
// The steps must have been handed over before this call.
void KitBeatsEngine::renderRowsRouted (juce::AudioBuffer<float>& trackBuffer, RowOutputs outputs,
                                       int numSamples) noexcept
{
    // The row buffers may have another length; renderVoices limits each of them itself.
    numSamples = std::clamp (numSamples, 0, trackBuffer.getNumSamples());
    const auto* target = midiOutTarget.readForAudio();
    DeviceMidiOut* midiOut = outputs.midiOut;
    // Also decides the owed note-offs at the end: once this turns false, as when the target is
    // cleared, they end at offset 0.
    const bool sendsMidi = midiOut != nullptr && outputs.stepsFire && target != nullptr
                           && (target->kind == midiTargetDevice || target->kind == midiTargetTrack)
                           && target->device[0] != 0;

    // tryEnter never waits. Voices that were sounding keep their positions and go on from there in
    // the next segment that gets the lock.
    if (!voiceLock.tryEnter())
    {
        // An edit swaps rows just now: this segment stays silent and its
        // steps are lost; queued auditions wait for the next one.
        stepHitCount = 0;
    }
    else
    {
        // Must come before the new triggers, or the stop would also wipe the hits that start in
        // this segment.
        if (voicesStopPending.load (std::memory_order_relaxed))
            silenceAllVoices();
        // The ring can wrap, so the items come in two blocks. With 8 slots, a start at 6 and 4
        // items ready, the first block holds slots 6 and 7 and the second 0 and 1.
        const auto scope = triggerFifo.read (triggerFifo.getNumReady());
        for (int i = 0; i < scope.blockSize1; ++i)
        {
            const auto& t = triggerQueue[(size_t)(scope.startIndex1 + i)];
            triggerDrum (t.row, t.velocity, t.panOffset, 0);
        }
        for (int i = 0; i < scope.blockSize2; ++i)
        {
            const auto& t = triggerQueue[(size_t)(scope.startIndex2 + i)];
            triggerDrum (t.row, t.velocity, t.panOffset, 0);
        }

        for (int i = 0; i < stepHitCount; ++i)
        {
            const auto& hit = stepHits[(size_t)i];
            // The row may lie beyond the current kit. triggerDrum would ignore it, but
            // sendStepNote has no such check.
            if (hit.row >= numRows)
                continue;
            triggerDrum (hit.row, hit.velocity, hit.pan, hit.offset);
            // The MIDI offset must lie inside the block, while renderDrumRow limits the voice's
            // offset itself. The inner max keeps the bounds in order for an empty block.
            if (sendsMidi)
                sendStepNote (hit.row, hit.velocity, std::clamp (hit.offset, 0, std::max (numSamples - 1, 0)), *midiOut);
        }
        stepHitCount = 0;

        if (outputs.midiIn != nullptr)
            handleMidiInput (*outputs.midiIn);
        renderVoices (trackBuffer, outputs, numSamples);
        voiceLock.exit();
    }

    // Owed note-offs fall due outside the lock; without MIDI out they all end now.
    if (pendingCount == 0)
        return;
    for (int row = 0; row < maxPendingNotes; ++row)
    {
        auto& owed = pendingNotes[(size_t)row];
        if (!owed.active)
            continue;
        if (!sendsMidi)
            sendOwedNoteOff (row, 0, midiOut);
        else if (owed.samplesLeft < numSamples)
            sendOwedNoteOff (row, owed.samplesLeft, midiOut);
        else
            owed.samplesLeft -= numSamples;
    }
}

// Sends one step's note-on and books its note-off in the row's slot, which renderRowsRouted counts
// down from this same block on.
void KitBeatsEngine::sendStepNote (int row, float velocity, int offset, DeviceMidiOut& out) noexcept
{
    const int note = rowParams[(size_t)row].midiNote.load (std::memory_order_relaxed);
    const auto* target = midiOutTarget.readForAudio();
    // A row without a note has -1 and sends nothing.
    if (note < 0 || note > 127 || target == nullptr)
        return;
    // A row has one slot. A note still sounding must end here, before the new one starts, or its
    // note-off would be overwritten and lost.
    sendOwedNoteOff (row, offset, &out);
    const int channel = juce::jlimit (1, 16, target->channel);
    // At least 1, because MIDI reads a note-on with velocity 0 as a note-off. A velocity of 0.5
    // gives 64.
    const auto level = (juce::uint8)juce::jlimit (1, 127, (int)std::lround (velocity * 127.0f));
    const auto on = juce::MidiMessage::noteOn (channel, note, level);
    if (target->kind == midiTargetTrack)
        out.sendToTrack (target->device.data(), on, offset);
    else
        out.send (target->device.data(), on, offset);

    auto& owed = pendingNotes[(size_t)row];
    owed.active = true;
    // Note, channel and target are kept as sent, so the note-off follows its note-on even if the
    // row's note or the target changes in between.
    owed.note = note;
    owed.channel = channel;
    owed.hasTarget = true;
    owed.targetKind = target->kind;
    owed.targetDevice = target->device;
    // Counted from the block start, so the note lasts its 20 ms wherever it starts.
    owed.samplesLeft = offset + std::max (1, (int)std::lround (noteLengthSeconds * (sampleRate > 0.0 ? sampleRate : 44100.0)));
    // The call above has already taken off an earlier note of this row, so the count stays equal
    // to the active slots.
    ++pendingCount;
}

// Clears the slot and lowers the count even when `out` is null; then no message is sent.
void KitBeatsEngine::sendOwedNoteOff (int row, int offset, DeviceMidiOut* out) noexcept
{
    auto& owed = pendingNotes[(size_t)row];
    if (!owed.active)
        return;
    if (out != nullptr)
        sendPendingNoteOff (owed, offset, *out);
    owed = PendingDrumNoteOff{};
    pendingCount = std::max (pendingCount - 1, 0);
}

// Only voices are stopped. The owed notes stay in pendingNotes, since there is no MIDI out at hand
// here.
void KitBeatsEngine::playbackStopped() noexcept
{
    // The device hears the ends of the notes at once (the next render sends
    // them through its MIDI out). The voices stop now, or, while an edit
    // holds the lock, at the next render: a stopped kit never resumes a
    // hit from before the stop.
    if (voiceLock.tryEnter())
    {
        silenceAllVoices();
        voiceLock.exit();
    }
    else
        voicesStopPending.store (true, std::memory_order_relaxed);
}

// The caller holds voiceLock. Clearing the flag also settles an older stop request, which would
// otherwise cut off new hits at the next render.
void KitBeatsEngine::silenceAllVoices() noexcept
{
    voicesStopPending.store (false, std::memory_order_relaxed);
    for (auto& row : voices)
        for (auto& v : row)
            v = {};
}

// Note-ons start drums; note-offs only go to the event queue, because a drum hit plays to its end.
void KitBeatsEngine::handleMidiInput (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        // JUCE counts a note-on with velocity 0 as a note-off, so it does not trigger a drum.
        const bool on = message.isNoteOn();
        if (!on && !message.isNoteOff())
            continue;
        const float velocity = on ? message.getFloatVelocity() : 0.0f;
        // One item never wraps, so the first block is enough. When the queue is full the event is
        // dropped, but the drum still plays. Velocity 0 marks a note-off.
        if (const auto scope = midiEventFifo.write (1); scope.blockSize1 > 0)
            midiEvents[(size_t)scope.startIndex1] = {message.getNoteNumber(), velocity};
        if (!on)
            continue;
        // The search goes on after a match: rows that share a note all sound.
        for (int row = 0; row < numRows; ++row)
            if (rowParams[(size_t)row].midiNote.load (std::memory_order_relaxed) == message.getNoteNumber())
                triggerDrum (row, velocity, 0.0f, metadata.samplePosition);
    }
}

void KitBeatsEngine::renderVoices (juce::AudioBuffer<float>& trackBuffer, const RowOutputs& outputs,
                                   int numSamples) noexcept
{
    // Needs a pass of its own, since a solo on the last row already silences the first.
    bool soloActive = false;
    for (int row = 0; row < numRows; ++row)
        soloActive = soloActive || rowParams[(size_t)row].solo.load (std::memory_order_relaxed);

    const auto* routes = routing.readForAudio();
    const float outputGain = getOutputGainLinear();
    std::array<float, 2> peaks{};
    for (int row = 0; row < numRows; ++row)
    {
        const auto& p = rowParams[(size_t)row];
        const bool audible = !p.mute.load (std::memory_order_relaxed)
                             && (!soloActive || p.solo.load (std::memory_order_relaxed));
        auto& rowVoices = voices[(size_t)row];
        // Voices of a silent row are skipped without moving on, so they continue from the same
        // position once the row is audible again.
        if (!audible || std::none_of (rowVoices.begin(), rowVoices.end(), [] (const DrumVoice& v) { return v.playing(); }))
            continue;

        // A row with targets of its own plays into its row output only: the
        // mixdown sends it there, and with -1 among them the track render
        // adds it to the track buffer too (once, in one place for every
        // extra output).
        bool ownOutputOnly = true;
        // An empty list or one with only -1 keeps the row in the track buffer, and so do missing
        // routes or row buffers. A list of -1 and 3 sends it to its own buffer.
        if (routes != nullptr && outputs.buffers != nullptr && outputs.wroteAudio != nullptr)
            for (const auto id : routes->rows[(size_t)row])
                ownOutputOnly = ownOutputOnly && id == -1;
        auto& out = ownOutputOnly ? trackBuffer : (*outputs.buffers)[(size_t)row];
        if (!ownOutputOnly)
        {
            // Cleared only on the first write, so a call that finds the flag set adds to the audio
            // already there. A row with nothing to play leaves both buffer and flag untouched.
            auto& wrote = (*outputs.wroteAudio)[(size_t)row];
            if (wrote == 0)
                out.clear();
            wrote = 1;
        }
        const int rendered = std::min (numSamples, out.getNumSamples());
        renderDrumRow (row, out, rendered, p.volume.load (std::memory_order_relaxed) * outputGain,
                       p.pan.load (std::memory_order_relaxed), peaks);
    }

    const double rate = sampleRate;
    // The exponential is worked out again only when the rate or block length changes. A block of
    // 480 at 48000 Hz gives exp(-0.05), about 0.951.
    if (rate != peakRate || numSamples != peakBlock)
    {
        peakRate = rate;
        peakBlock = numSamples;
        peakDecay = rate > 0.0 && numSamples > 0 ? (float)std::exp (-numSamples / (rate * 0.2)) : 0.95f;
    }
    // A louder peak shows at once, a quieter one lets the old value sink: with a decay of 0.951,
    // 0.5 falls to about 0.476 after one silent block. The fall over time is the same for other
    // block lengths.
    for (size_t ch = 0; ch < 2; ++ch)
        outputPeaks[ch].store (std::max (peaks[ch], outputPeaks[ch].load (std::memory_order_relaxed) * peakDecay),
                               std::memory_order_relaxed);
}

// Adds the row's voices to `out`, so the buffer must already hold the mix so far or silence. A
// voice that has no sample or reaches its end is set back to idle here.
void KitBeatsEngine::renderDrumRow (int row, juce::AudioBuffer<float>& out, int numSamples, float rowGain, float rowPan,
                                    std::array<float, 2>& peaks) noexcept
{
    auto& layers = rowLayers[(size_t)row];
    const float pitch = rowParams[(size_t)row].pitch.load (std::memory_order_relaxed);
    // Pitch is in semitones: 12 gives a ratio of 2.0, -12 gives 0.5.
    const double pitchRatio = std::pow (2.0, (std::isfinite (pitch) ? pitch : 0.0f) / 12.0);
    const int limit = juce::jlimit (1, (int)voicesPerRow, maxVoices);
    const int channels = out.getNumChannels();

    for (int v = 0; v < limit; ++v)
    {
        auto& voice = voices[(size_t)row][(size_t)v];
        if (!voice.playing())
            continue;

        if (voice.layer < 0)
        {
            // The last layer whose minimum velocity the hit reaches, else the first.
            voice.layer = 0;
            // The loop does not stop at a match, so it relies on layers in rising order of
            // minVelocity. With minimums 0, 0.4 and 0.8, a velocity of 0.5 picks layer 1.
            for (int l = 0; l < (int)layers.layers.size(); ++l)
                if (layers.layers[(size_t)l].minVelocity <= voice.velocity)
                    voice.layer = l;
            if (voice.layer < (int)layers.layers.size())
            {
                const int count = (int)layers.layers[(size_t)voice.layer].samples.size();
                voice.sample = 0;
                if (count > 1)
                {
                    // The counter is shared by the row's layers and may come from one with more
                    // samples, hence the first modulo. At 3 with two samples it plays sample 1 and
                    // goes on to 0.
                    voice.sample = layers.roundRobin % count;
                    layers.roundRobin = (layers.roundRobin + 1) % count;
                }
            }
        }
        // Catches a row without layers and a layer without samples, where index 0 is already out
        // of range.
        if (voice.layer >= (int)layers.layers.size()
            || voice.sample >= (int)layers.layers[(size_t)voice.layer].samples.size())
        {
            voice = {};
            continue;
        }
        const auto& sample = layers.layers[(size_t)voice.layer].samples[(size_t)voice.sample];
        const int frames = sample.audio.getNumSamples();
        const int sampleChannels = sample.audio.getNumChannels();
        if (frames < 2 || sampleChannels < 1)
        {
            voice = {};
            continue;
        }

        const double rateRatio = sample.sampleRate > 0.0 && sampleRate > 0.0 ? sample.sampleRate / sampleRate : 1.0;
        // Frames of the file per output sample. A 44100 Hz file at 48000 Hz gives 0.91875, and
        // 1.8375 an octave up.
        const double step = pitchRatio * rateRatio;
        const float pan = juce::jlimit (-1.0f, 1.0f, rowPan + voice.panOffset);
        // Pan runs over a quarter circle, which keeps the summed power even: the centre gives
        // about 0.707 on both sides, -1 gives 1 on the left and 0 on the right.
        const float angle = (pan + 1.0f) * 0.5f * juce::MathConstants<float>::halfPi;
        const float gain = rowGain * voice.velocity;
        const float left = std::cos (angle) * gain, right = std::sin (angle) * gain;

        // Applies to the first segment only. An offset of 600 in a segment of 512 becomes 512, so
        // nothing sounds yet and the voice starts at the top of the next one.
        const int start = std::clamp (voice.startOffset, 0, numSamples);
        voice.startOffset = 0;
        const float* src0 = sample.audio.getReadPointer (0);
        // A mono file feeds both sides from its one channel.
        const float* src1 = sample.audio.getReadPointer (std::min (1, sampleChannels - 1));
        float* dst0 = channels > 0 ? out.getWritePointer (0) : nullptr;
        float* dst1 = channels > 1 ? out.getWritePointer (1) : nullptr;
        double position = voice.position;
        // The last frame is never read: a voice ends when it reaches it.
        const int last = frames - 1;
        int i = start;
        // The exact comparison works because pitch 0 and equal rates both give exactly 1.0. A
        // fractional position left by an earlier pitch still needs interpolation.
        if (step == 1.0 && position == std::floor (position))
        {
            // Whole frames at the file's own rate: read them as they are.
            const int first = (int)position;
            // Stops at the end of the segment or of the sample. With 1000 frames, position 900 and
            // 512 samples to fill, n is 99.
            const int n = std::max (0, std::min (numSamples - start, last - first));
            for (int k = 0; k < n; ++k)
            {
                const float a = src0[first + k] * left;
                const float b = src1[first + k] * right;
                if (dst0 != nullptr)
                    dst0[start + k] += a;
                if (dst1 != nullptr)
                    dst1[start + k] += b;
                peaks[0] = std::max (peaks[0], std::abs (a));
                peaks[1] = std::max (peaks[1], std::abs (b));
            }
            // Further channels take the matching file channel, or its last one, at the right
            // side's gain. They do not count in the peaks.
            for (int ch = 2; ch < channels; ++ch)
            {
                const float* src = sample.audio.getReadPointer (std::min (ch, sampleChannels - 1));
                float* dst = out.getWritePointer (ch);
                for (int k = 0; k < n; ++k)
                    dst[start + k] += src[first + k] * right;
            }
            position += n;
            i = start + n;
        }
        else
        {
            // Faster than the file: the row's kernel rows for this step, made once.
            auto* kernel = step > 1.0 ? stepKernels[(size_t)row].get() : nullptr;
            // Plain stereo gets a loop without checks for each sample. It runs `i` and `position`
            // to their end, so the general loop below then has nothing left to do.
            if (kernel != nullptr && channels <= 2 && dst0 != nullptr && dst1 != nullptr)
            {
                kernel->prepare (step);
                float peak0 = peaks[0], peak1 = peaks[1];
                for (; i < numSamples && position < last; ++i, position += step)
                {
                    float a = 0.0f, b = 0.0f;
                    kernel->readStereo (src0, src1, frames, position, a, b);
                    a *= left;
                    b *= right;
                    dst0[i] += a;
                    dst1[i] += b;
                    peak0 = std::max (peak0, std::abs (a));
                    peak1 = std::max (peak1, std::abs (b));
                }
                peaks = {peak0, peak1};
            }
            else if (kernel != nullptr)
                kernel->prepare (step);
            for (; i < numSamples && position < last; ++i, position += step)
            {
                float a = 0.0f, b = 0.0f;
                if (kernel != nullptr)
                    kernel->readStereo (src0, src1, frames, position, a, b);
                else
                    SampleInterpolation::readAtStereo (src0, src1, frames, position, step, a, b);
                a *= left;
                b *= right;
                if (dst0 != nullptr)
                    dst0[i] += a;
                if (dst1 != nullptr)
                    dst1[i] += b;
                peaks[0] = std::max (peaks[0], std::abs (a));
                peaks[1] = std::max (peaks[1], std::abs (b));
                for (int ch = 2; ch < channels; ++ch)
                    out.getWritePointer (ch)[i] += SampleInterpolation::readAt (
                                                       sample.audio.getReadPointer (std::min (ch, sampleChannels - 1)),
                                                       frames, position, step)
                                                   * right;
            }
        }
        // The fraction of the position is kept, so the next segment reads on without a jump.
        if (position >= last)
            voice = {};
        else
            voice.position = position;
    }
}
