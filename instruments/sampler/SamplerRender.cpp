// The audio-thread side of SamplerEngine: the deferred and preview MIDI,
// voice allocation and the per-sample voice loop.

#include "instruments/sampler/SamplerEngine.h"
#include "instruments/sampler/SamplerLayerLock.h"
#include "instruments/ChannelMidiBytes.h"

#include "effects/dsp/SampleInterpolation.h"

#include <algorithm>
#include <cmath>

// Turns MIDI into sound on the audio thread, using settings that render gathers into this struct
// once per block. render tries to take the layer lock; if it fails, the block's MIDI is kept for a
// later block. With the lock held it replays that MIDI, merges in preview notes and cuts the block
// at each event, so that handleMidiEvent changes the voices between calls to renderVoices. Voices
// point to layers by index, which is why the lock is held until the block is done.
struct SamplerEngine::BlockValues
{
    bool loop = false;
    int loopMode = 0, filterMode = 0, velocityCurve = 0;
    // With more than one layer, velocity picks the sample and no longer scales the volume.
    bool severalLayers = false;
    bool filterEnvOn = false, pitchEnvOn = false, driveOn = false;
    double driveGain = 0.0, driveNorm = 1.0;
    float velToVolume = 1.0f;
};

// Raising the epoch makes MIDI deferred before this call stale: render then drops its note-ons but
// still carries out its releases. The records stay in the queue until render empties it.
void SamplerEngine::clearMidiState() noexcept
{
    sustainPedal = false;
    std::fill (std::begin (sustainedKeys), std::end (sustainedKeys), false);
    bendRatio = 1.0;
    modWheel = channelPressure = 0.0f;
    previews.clear();
    deferred.epoch.fetch_add (1);
    playedPosition.store (-1.0f, std::memory_order_relaxed);
}

// Takes no lock, unlike reset, so it relies on render not running at the same time.
void SamplerEngine::prepare (double rate, int /*maximumBlockSize*/)
{
    // The rate is a divisor in startVoice and in the filter, so zero or a negative rate is
    // replaced.
    sampleRate = rate > 0.0 ? rate : 44100.0;
    // Reserving the space here keeps render from allocating when it copies a block's events.
    blockMidi.ensureSize (8192);
    resetVoices();
    clearMidiState();
}

// While this holds the lock, render fails to get it and defers its MIDI, so no block is rendered
// from half-reset voices.
void SamplerEngine::reset()
{
    LayerLock lock (layerLock);
    resetVoices();
    clearMidiState();
}

// Queues a half-second preview, 22050 samples at 44100 Hz. A timed preview that is still running
// is ended first, because only one countdown is kept. render adds the queued notes to its own
// MIDI.
void SamplerEngine::startPreviewNote()
{
    if (previews.timedPreviewNote >= 0)
        previews.noteOff (previews.timedPreviewNote);
    previews.noteOn (60);
    previews.timedPreviewNote = 60;
    previews.timedPreviewSamplesLeft = (int)(sampleRate * 0.5);
}

void SamplerEngine::previewNoteOn (int note)
{
    if (note < 0 || note > 127)
        return;
    previews.noteOn (note);
    // A note held by the user has no countdown, so the timed preview's is cancelled; -1 means that
    // none is running.
    previews.timedPreviewNote = -1;
    previews.timedPreviewSamplesLeft = 0;
}

void SamplerEngine::previewNoteOff (int note) { previews.noteOff (note); }

// With the pedal down the key is only marked and its voice keeps its gate; releaseSustainedNotes
// ends it later. The range check protects the index into sustainedKeys.
void SamplerEngine::releaseNote (int note) noexcept
{
    if (note < 0 || note > 127)
        return;
    if (sustainPedal)
    {
        sustainedKeys[note] = true;
        return;
    }
    // Voices already in release have no gate and are skipped, so a second note-off doesn't restart
    // their release.
    for (auto& v : voices)
        if (v.note == note && v.gate)
        {
            v.gate = false;
            v.ampEnv.noteOff();
            v.filterEnv.noteOff();
            v.pitchEnv.noteOff();
        }
}

// Closes the gates itself instead of calling releaseNote, which would only mark the keys again if
// the pedal were still down.
void SamplerEngine::releaseSustainedNotes() noexcept
{
    for (int n = 0; n < 128; ++n)
        if (sustainedKeys[n])
            for (auto& v : voices)
                if (v.note == n && v.gate)
                {
                    v.gate = false;
                    v.ampEnv.noteOff();
                    v.filterEnv.noteOff();
                    v.pitchEnv.noteOff();
                }
    std::fill (std::begin (sustainedKeys), std::end (sustainedKeys), false);
}

void SamplerEngine::startVoice (SamplerVoice& v, int note, float velocity)
{
    // Picks the last layer whose minVelocity the velocity reaches. With layers at 0, 0.5 and 0.8,
    // a velocity of 0.6 picks index 1. If even the first layer starts higher, index 0 is used.
    int chosen = 0;
    for (int i = 0; i < (int)layers.size() && velocity >= layers[(size_t)i]->minVelocity; ++i)
        chosen = i;
    const auto& layer = *layers[(size_t)chosen];
    const int frames = layer.processed.getNumSamples();
    // Returning before the voice is touched lets a voice chosen for reuse go on with its former
    // note.
    if (!layer.loaded || frames <= 0)
        return;
    // Twelve semitones double the speed: note 72 with root note 60 and no tuning gives 2.0.
    const double ratio = std::exp2 ((live.tuneCents / 100.0 + live.tuneSemitones + note - fixed.rootNote) / 12.0);
    v.position = std::clamp ((int)(frames * (double)live.sampleStart), 0, frames - 1);
    // Frames of the file per output sample: a 44100 Hz file at an 88200 Hz output with ratio 2
    // advances by exactly 1.0.
    v.increment = layer.fileSampleRate / sampleRate * ratio;
    v.direction = 1;
    v.loopEntered = false;
    v.note = note;
    v.layer = chosen;
    v.gate = true;
    v.velocity = velocity;
    v.ampEnv.noteOn();
    // The rising number lets render find the voice that started last.
    v.startOrder = ++startCounter;
    v.filterEnv.reset();
    v.pitchEnv.reset();
    v.filterEnv.noteOn();
    v.pitchEnv.noteOn();
    v.pressure = 0.0f;
    // Old filter state would let the former note ring on into the new one.
    std::fill (std::begin (v.filterState), std::end (v.filterState), 0.0);
}

// Applies one event at the current point of the block. The MIDI channel isn't looked at, so events
// from different channels act on the same voices. A null block means that no layer is loaded:
// controllers and note activity are still followed, but no voice starts.
void SamplerEngine::handleMidiEvent (const juce::MidiMessage& m, const BlockValues* block)
{
    if (m.isNoteOn())
    {
        const int note = m.getNoteNumber();
        const float velocity = m.getFloatVelocity();
        noteActivity.push (note, velocity);
        // A key pressed again is held by the finger, so lifting the pedal must not release it.
        sustainedKeys[note] = false;
        if (block == nullptr)
            return;
        // The search goes from least to most audible loss: a voice still holding this note, then
        // an idle one, then the quietest in release, and finally the quietest of all.
        SamplerVoice* chosen = nullptr;
        for (auto& v : voices)
            if (v.note == note && v.gate)
            {
                chosen = &v;
                break;
            }
        if (chosen == nullptr)
            for (auto& v : voices)
                if (v.ampEnv.isIdle())
                {
                    chosen = &v;
                    break;
                }
        if (chosen == nullptr)
            for (auto& v : voices)
                if (v.ampEnv.getStage() == AdsrEnvelope::release
                    && (chosen == nullptr || v.ampEnv.getLevel() < chosen->ampEnv.getLevel()))
                    chosen = &v;
        if (chosen == nullptr)
            for (auto& v : voices)
                if (chosen == nullptr || v.ampEnv.getLevel() < chosen->ampEnv.getLevel())
                    chosen = &v;
        startVoice (*chosen, note, velocity);
    }
    else if (m.isNoteOff())
    {
        // JUCE counts a note-on with velocity 0 as a note-off, so those arrive here too.
        noteActivity.push (m.getNoteNumber(), 0.0f);
        releaseNote (m.getNoteNumber());
    }
    else if (m.isController())
    {
        const int cc = m.getControllerNumber(), value = m.getControllerValue();
        if (cc == 64)
        {
            // The pedal is down from 64 upwards: 63 releases the marked keys, 64 holds them.
            sustainPedal = value >= 64;
            if (!sustainPedal)
                releaseSustainedNotes();
        }
        else if (cc == 1)
            modWheel = value / 127.0f;
        else if (cc == 123)
        {
            // This goes through releaseNote and so respects the pedal: with it down, the notes
            // sound on until it is lifted. Controller 120 cuts them regardless.
            for (auto& v : voices)
                if (v.note >= 0 && v.gate)
                    releaseNote (v.note);
        }
        else if (cc == 120)
            resetVoices();
        else if (cc == 121)
        {
            sustainPedal = false;
            releaseSustainedNotes();
            bendRatio = 1.0;
            modWheel = channelPressure = 0.0f;
            for (auto& v : voices)
                v.pressure = 0.0f;
        }
    }
    else if (m.isChannelPressure())
        channelPressure = m.getChannelPressureValue() / 127.0f;
    else if (m.isAftertouch())
    {
        for (auto& v : voices)
            if (v.note == m.getNoteNumber())
                v.pressure = m.getAfterTouchValue() / 127.0f;
    }
    else if (m.isPitchWheel())
        bendRatio = std::exp2 (live.pitchBendRange * ((m.getPitchWheelValue() - 8192) / 8192.0) / 12.0);
}

void SamplerEngine::render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi)
{
    int expected = 0;
    // One attempt without waiting, since the audio thread must not spin. The strong form is used
    // because the weak one may fail even when the lock is free, which would skip a block for
    // nothing.
    if (!layerLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
    {
        deferred.capture (midi);
        return;
    }
    const int numSamples = output.getNumSamples();

    BlockValues block;
    const auto& L = live;
    block.loopMode = fixed.loopMode;
    block.loop = fixed.loopMode != 0;
    block.filterMode = fixed.filterMode;
    block.velocityCurve = fixed.velocityCurve;
    block.severalLayers = layers.size() > 1;
    // An amount near zero counts as off, which saves an exp2 per sample in renderVoices.
    block.filterEnvOn = std::abs (L.filtEnvAmount) > 1e-6f && fixed.filterEnvBypass == 0;
    block.pitchEnvOn = std::abs (L.pitchEnvAmount) > 1e-6f && fixed.pitchEnvBypass == 0;
    const double d = std::clamp ((double)L.filterDrive, 0.0, 1.0);
    block.driveOn = d > 1e-6;
    block.driveGain = 4.0 * d;
    // Scales the tanh curve so that an input of 1.0 still comes out as 1.0. At drive 0.5 the gain
    // is 2, tanh(2) is about 0.964 and the factor about 1.037. Without drive the division would be
    // by zero, hence the fixed 1.0.
    block.driveNorm = block.driveOn ? 1.0 / std::tanh (4.0 * d) : 1.0;
    block.velToVolume = std::clamp (L.velToVolume, 0.0f, 1.0f);

    // Deferred MIDI of skipped blocks first: stale note-ons drop, releases never.
    if (deferred.count > 0 || deferred.overflowChannelMask != 0)
    {
        const int generation = deferred.epoch.load (std::memory_order_relaxed);
        for (int i = 0; i < deferred.count; ++i)
        {
            const auto& r = deferred.records[i];
            if (r.epoch == generation || DeferredMidiQueue::isReleaseMessage (&r, r.size))
                handleMidiEvent (juce::MidiMessage (r.bytes, r.size, 0.0), &block);
        }
        for (int c = 0; c < 16; ++c)
            if ((deferred.overflowChannelMask & (1u << c)) != 0)
            {
                // Bit c stands for channel c + 1, as JUCE numbers channels from 1. Controller 123
                // alone would leave notes sounding under a held pedal, so controller 64 at 0 lifts
                // it as well.
                handleMidiEvent (juce::MidiMessage::controllerEvent (c + 1, 123, 0), &block);
                handleMidiEvent (juce::MidiMessage::controllerEvent (c + 1, 64, 0), &block);
            }
        deferred.count = 0;
        deferred.overflowChannelMask = 0;
    }

    // The block's MIDI with the preview requests, in our own pre-sized buffer.
    // Only channel messages are copied: a SysEx would outgrow the reserve.
    blockMidi.clear();
    for (const auto metadata : midi)
        if (isShortChannelMessage (metadata.data, metadata.numBytes))
            blockMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    previews.inject (blockMidi, numSamples);

    bool anyLoaded = false;
    for (const auto& layer : layers)
        anyLoaded = anyLoaded || layer->loaded;
    if (!anyLoaded)
    {
        // The events are still consumed, so pedal, wheel and pressure are right once a sample is
        // loaded.
        for (const auto metadata : blockMidi)
            handleMidiEvent (metadata.getMessage(), nullptr);
        playedPosition.store (-1.0f, std::memory_order_relaxed);
        // render took the lock without LayerLock, so each way out after that point has to free it
        // by hand.
        layerLock.store (0, std::memory_order_release);
        return;
    }

    // Voices add into the buffer; flag it written even when none sounds.
    if (output.getNumChannels() > 0)
        output.setNotClear();

    for (auto& v : voices)
    {
        // The bypassed envelope becomes a plain gate at full level, with 2 ms ramps instead of
        // hard edges. Setting the parameters on each block lets changes reach notes that are
        // already sounding.
        if (fixed.ampEnvBypass != 0)
            v.ampEnv.setParameters (0.002f, 0.0f, 1.0f, 0.002f);
        else
            v.ampEnv.setParameters (L.attack, L.decay, L.sustain, L.release);
        v.filterEnv.setParameters (L.filtEnvAttack, L.filtEnvDecay, L.filtEnvSustain, L.filtEnvRelease);
        v.pitchEnv.setParameters (L.pitchEnvAttack, L.pitchEnvDecay, L.pitchEnvSustain, L.pitchEnvRelease);
    }

    int position = 0;
    for (const auto metadata : blockMidi)
    {
        // Events at 100 and 300 in a block of 512 give the stretches 0-100, 100-300 and 300-512. A
        // position past the end is clamped, so its event is handled after the last sample.
        const int at = std::clamp (metadata.samplePosition, 0, numSamples);
        if (at > position)
        {
            renderVoices (output, position, at, block);
            position = at;
        }
        handleMidiEvent (metadata.getMessage(), &block);
    }
    if (position < numSamples)
        renderVoices (output, position, numSamples, block);

    // The display position follows the newest voice still sounding, as a fraction of its layer:
    // frame 12000 of 48000 gives 0.25, and -1 means silence.
    const SamplerVoice* newest = nullptr;
    for (const auto& v : voices)
        if (!v.ampEnv.isIdle() && (newest == nullptr || v.startOrder > newest->startOrder))
            newest = &v;
    float played = -1.0f;
    if (newest != nullptr)
    {
        const auto& layer = *layers[(size_t)std::clamp (newest->layer, 0, (int)layers.size() - 1)];
        const int frames = layer.processed.getNumSamples();
        if (frames > 0)
            played = (float)(newest->position / frames);
    }
    playedPosition.store (played, std::memory_order_relaxed);
    layerLock.store (0, std::memory_order_release);
}

// Adds each sounding voice to the samples from from up to, but not including, to. Gain, cutoff
// offset and loop bounds are worked out once per call, which is enough because MIDI events fall
// between calls.
void SamplerEngine::renderVoices (juce::AudioBuffer<float>& output, int from, int to, const BlockValues& block)
{
    const int channels = output.getNumChannels();
    if (channels < 1)
        return;
    const auto& Lv = live;
    for (auto& v : voices)
    {
        if (v.note < 0 && v.ampEnv.isIdle())
            continue;
        const auto& layer = *layers[(size_t)std::clamp (v.layer, 0, (int)layers.size() - 1)];
        if (!layer.loaded)
        {
            v.ampEnv.reset();
            v.note = -1;
            continue;
        }
        const int n = layer.processed.getNumSamples();
        const float* left = layer.processed.getReadPointer (0);
        const float* right = layer.processed.getNumChannels() > 1 ? layer.processed.getReadPointer (1) : nullptr;

        // The range always keeps at least one frame, even with start and end crossed: 1000 frames
        // with start 0.8 and end 0.2 give 800 to 801.
        const int s = std::clamp ((int)(n * (double)Lv.sampleStart), 0, n - 1);
        const int e = std::max (s + 1, std::min (n, (int)(n * (double)Lv.sampleEnd)));
        int ls = s, le = e;
        if (block.loop)
        {
            // The loop has to end by e, but it may begin before the sample start.
            ls = std::clamp ((int)(n * (double)Lv.loopStart), 0, e - 1);
            le = std::max (ls + 1, std::min (e, (int)(n * (double)Lv.loopEnd)));
        }
        double vel = v.velocity;
        if (block.velocityCurve == 1)
            vel = vel * vel;
        else if (block.velocityCurve == 2)
            vel = std::sqrt (vel);
        // velToVolume blends between no effect and full effect: a velocity of 0.5 at 0.5 gives a
        // gain of 0.75.
        const double gain = block.severalLayers ? 1.0 : 1.0 + block.velToVolume * (vel - 1.0);
        double cutoff = Lv.filterCutoff;
        // Offsets add up in octaves and use the velocity before its curve. Full velocity with
        // velToFilter at 0.5 raises a 1000 Hz cutoff by two octaves, to 4000 Hz.
        const double octaves = v.velocity * Lv.velToFilter * 4.0 + (modWheel + channelPressure) * 2.0 + v.pressure * 2.0;
        if (octaves != 0.0)
            cutoff *= std::exp2 (octaves);
        // The fade reads frames before ls, so it can't be longer than ls. A loop from 1000 to 1100
        // gets min(1000, 25, 64) = 25 frames, and a loop starting at frame 0 gets none.
        const double crossfade = std::min ({(double)ls, (le - ls) / 4.0, 64.0});
        const double k = 1.0 / Lv.filterResonance;

        for (int i = from; i < to; ++i)
        {
            const double a = v.ampEnv.nextSample();
            if (v.ampEnv.isIdle())
            {
                v.note = -1;
                break;
            }
            // Both envelopes advance even when their effect is off, so they stay in step with the
            // note.
            const double f = v.filterEnv.nextSample();
            const double p = v.pitchEnv.nextSample();
            const double step = bendRatio * v.increment * (block.pitchEnvOn ? std::exp2 (p * Lv.pitchEnvAmount / 12.0) : 1.0);

            double l = 0.0, r = 0.0;
            bool read = false;
            if (block.loop)
            {
                bool skip = false;
                if (block.loopMode == 1)
                {
                    // fmod wraps correctly even when a step passes several loop lengths: with a
                    // loop from 100 to 200, 350.5 becomes 150.5.
                    if (v.position >= le)
                        v.position = ls + std::fmod (v.position - ls, (double)(le - ls));
                }
                else if (block.loopMode == 2)
                {
                    // The first pass runs forward to the sample end e; only then does the voice
                    // jump to the loop's end and play backward. Until that happens, skip keeps the
                    // ls test from moving a voice that started before the loop.
                    if (v.position >= (v.loopEntered ? le : e))
                    {
                        v.loopEntered = true;
                        v.direction = -1;
                        v.position = le - 1;
                    }
                    else if (!v.loopEntered)
                        skip = true;
                    if (!skip && v.position < ls)
                        v.position = le - 1;
                }
                else
                {
                    if (v.position >= (v.loopEntered ? le - 1 : e))
                    {
                        v.loopEntered = true;
                        v.direction = -1;
                        // Mirrors the overshoot at the last loop frame: with le at 200, 199.6
                        // becomes 198.4. If e lies far beyond the loop, the mirrored position can
                        // fall below ls, and the limits below bring it back inside.
                        v.position = 2.0 * (le - 1) - v.position;
                    }
                    else if (!v.loopEntered)
                        skip = true;
                    if (!skip)
                    {
                        if (v.position < ls)
                        {
                            v.direction = 1;
                            v.position = std::max (2.0 * ls - v.position, (double)ls);
                        }
                        v.position = std::min (v.position, (double)(le - 1));
                    }
                }
                if (block.loopMode == 1 && crossfade > 1.0 && le - v.position >= 0.0 && le - v.position < crossfade)
                {
                    // w falls from 1 to 0 towards le while the frames leading up to ls fade in, so
                    // the jump to ls continues what is already heard. With a loop from 1000 to
                    // 1100 and a fade of 25, position 1090 gives w = 0.4 and reads frame 990 as
                    // well.
                    const double w = (le - v.position) / crossfade;
                    const double other = ls - (le - v.position);
                    l = w * SampleInterpolation::readAt (left, n, v.position, step) + (1.0 - w) * SampleInterpolation::readAt (left, n, other, step);
                    r = right == nullptr ? l
                                         : w * SampleInterpolation::readAt (right, n, v.position, step)
                                               + (1.0 - w) * SampleInterpolation::readAt (right, n, other, step);
                    read = true;
                }
                (void)skip;
            }
            else if (v.position >= e || v.position < s)
            {
                // Without a loop the voice ends at once, with no release. As s follows the live
                // start point, moving that past a sounding voice ends it too.
                v.ampEnv.reset();
                v.note = -1;
                break;
            }
            if (!read)
            {
                if (right == nullptr)
                    l = r = SampleInterpolation::readAt (left, n, v.position, step);
                else
                {
                    float fl, fr;
                    SampleInterpolation::readAtStereo (left, right, n, v.position, step, fl, fr);
                    l = fl;
                    r = fr;
                }
            }
            if (block.driveOn)
            {
                l = std::tanh (l * block.driveGain) * block.driveNorm;
                r = std::tanh (r * block.driveGain) * block.driveNorm;
            }
            if (block.filterMode != 0)
            {
                // A full envelope at amount 0.5 raises the cutoff by two octaves, from 500 to 2000
                // Hz.
                double h = block.filterEnvOn ? cutoff * std::exp2 (f * Lv.filtEnvAmount * 4.0) : cutoff;
                // tan grows without bound as the cutoff nears half the sample rate, so it stops at
                // 0.49 of the rate, 21609 Hz at 44100.
                h = h < 20.0 ? 20.0 : std::min (h, 0.49 * sampleRate);
                const double g = std::tan (juce::MathConstants<double>::pi * h / sampleRate);
                const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = a1 * g, a3 = a2 * g;
                // One step of a state-variable filter, whose two state values carry over to the
                // next sample. Low-pass and band-pass come straight from it, and the other modes
                // subtract them from the input.
                const auto tick = [&] (double x, double& s1, double& s2)
                {
                    const double t = x - s2;
                    const double bp = a1 * s1 + a2 * t;
                    const double lp = s2 + a2 * s1 + a3 * t;
                    s1 = 2.0 * bp - s1;
                    s2 = 2.0 * lp - s2;
                    switch (block.filterMode)
                    {
                        case 1: return lp;
                        case 2: return x - k * bp - lp;
                        case 3: return bp;
                        default: return x - k * bp;
                    }
                };
                // Left and right keep separate state; sharing it would mix the channels.
                l = tick (l, v.filterState[0], v.filterState[1]);
                r = tick (r, v.filterState[2], v.filterState[3]);
            }
            const float out = (float)(gain * a * Lv.masterLevel) * Lv.sampleGain;
            // Channels beyond the second receive nothing, and a mono output gets the average of
            // both sides.
            if (channels >= 2)
            {
                output.addSample (0, i, out * (float)l);
                output.addSample (1, i, out * (float)r);
            }
            else
                output.addSample (0, i, (float)(l + r) * 0.5f * out);
            // Moves only after the read, so the first sample heard is the start position; a
            // direction of -1 plays backward.
            v.position += v.direction * step;
        }
    }
}
