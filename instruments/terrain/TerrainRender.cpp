// The audio-thread side of TerrainInstrumentEngine: MIDI, the refresh
// schedule, the optional oversampling and the eight voices.

#include "instruments/terrain/TerrainInstrumentEngine.h"
#include "instruments/ChannelMidiBytes.h"

#include "effects/dsp/FastMath.h"

#include <algorithm>
#include <cmath>

// Plays the wavetables on the audio thread. For each block, render copies the live values for the
// worker, sets the envelopes, applies the MIDI events, runs the refresh schedule, takes over a
// finished table and adopts a change of quality. It then calls renderVoices, either directly or
// between the oversampler's up and down steps. handleMidi starts and releases voices; renderVoices
// frees one when its amp envelope is idle. Phases, filter memory, envelopes and the table
// crossfade carry over from block to block, and prepare must come first to set the rates and build
// the oversampler.
float TerrainInstrumentEngine::readCycleCubic (const float* cycle, float phase) noexcept
{
    const float x = phase * (float)cycleLength;
    const int i = (int)x;
    const float t = x - (float)i;
    // The remainder of a negative number is negative in C++, so the length is added and the
    // remainder taken again: -1 becomes 2047 and 2049 becomes 1. The four points can therefore
    // straddle the cycle's seam.
    const auto at = [cycle] (int k) { return cycle[(k % cycleLength + cycleLength) % cycleLength]; };
    // The cubic passes through the samples: t = 0 returns y0 and t near 1 approaches y1. The slope
    // at each sample is half the difference of its neighbours, so adjoining pieces meet without a
    // kink. Phase 0.25 gives x = 512 and returns sample 512 itself.
    const float ym1 = at (i - 1), y0 = at (i), y1 = at (i + 1), y2 = at (i + 2);
    const float c1 = 0.5f * (y1 - ym1);
    const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
    return ((c3 * t + c2) * t + c1) * t + y0;
}

// The rate is the one the voices run at, twice the host's in high quality. Base values serve here;
// render sets the envelopes again from the live ones in each block.
void TerrainInstrumentEngine::resetVoices (double rate)
{
    for (auto& v : voices)
    {
        v.active = v.releasing = false;
        v.age = 0;
        v.note = -1;
        v.frequency = 440.0f;
        v.velocity = 0.0f;
        v.ampEnv.reset();
        v.filterEnv.reset();
        v.ampEnv.setSampleRate (rate);
        v.filterEnv.setSampleRate (rate);
        v.ampEnv.setParameters (base.ampAttack / 1000.0f, base.ampDecay / 1000.0f, base.ampSustain, base.ampRelease / 1000.0f);
        v.filterEnv.setParameters (base.filtEnvAttack / 1000.0f, base.filtEnvDecay / 1000.0f, base.filtEnvSustain,
                                   base.filtEnvRelease / 1000.0f);
        v.left = {};
        v.right = {};
        v.polyAftertouch = 0.0f;
        std::fill (std::begin (v.phases), std::end (v.phases), 0.0f);
    }
}

// Allocates the oversampler, so it must not run while a block renders. The quality flag is settled
// before internalRate is used, as the crossfade length and the envelope rates depend on it.
void TerrainInstrumentEngine::prepare (double rate, int maximumBlockSize)
{
    // A rate of 1 or less, or one that is not a number, falls back to 44100.
    sampleRate = rate > 1.0 ? rate : 44100.0;
    maximumBlock = std::max (maximumBlockSize, 64);
    preparedHighQuality = highQuality;
    refreshAccumulator = 0.0;
    // At 44100 Hz this is 1102.5 samples, or 40 refreshes a second, and 80 in high quality. render
    // adjusts it for the speed afterwards.
    refreshInterval = sampleRate / (preparedHighQuality ? 80.0 : 40.0);
    // Eight milliseconds at the internal rate: 352 samples at 44100 Hz and 705 at 88200 Hz.
    crossfadeLength = (int)std::clamp (internalRate() * 0.008, 64.0, 8192.0);
    // Two channels and one doubling stage. It is built even when high quality is off, so that
    // switching it on while rendering allocates nothing.
    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler->initProcessing ((size_t)maximumBlock);
    reset();
    // The request is set before the wake, so a first build can start before any block is rendered.
    terrainDirty.store (true);
    requestPending.store (true);
    wakeWorker();
}

// The tables and a running crossfade are left alone. The oversampler is tested because it does not
// exist before prepare.
void TerrainInstrumentEngine::reset()
{
    resetVoices (internalRate());
    sustainPedal = false;
    std::fill (std::begin (sustained), std::end (sustained), false);
    bend = modWheel = channelPressure = 0.0f;
    refreshAccumulator = 0.0;
    motionPhase = 0.0;
    if (oversampler != nullptr)
        oversampler->reset();
}

// The voice stays active and sounding; renderVoices frees it once the amp envelope has run out.
void TerrainInstrumentEngine::releaseNote (Voice& v) noexcept
{
    v.ampEnv.noteOff();
    v.filterEnv.noteOff();
    v.releasing = true;
}

// render passes all of a block's events here before the first sample is made, so their positions
// within the block have no effect on the sound.
void TerrainInstrumentEngine::handleMidi (const juce::MidiMessage& m)
{
    if (m.isNoteOn())
    {
        const int n = m.getNoteNumber();
        // A key struck again while the pedal is down is held by the finger once more, so lifting
        // the pedal must not release it.
        sustained[n] = false;
        Voice* chosen = nullptr;
        bool stolen = false;
        for (auto& v : voices)
            if (!v.active)
            {
                chosen = &v;
                break;
            }
        // With all eight voices busy, the oldest releasing one is taken, and the oldest of all
        // only if none is releasing. A smaller age is older: with releasing voices aged 3 and 7
        // and a held one aged 1, the voice aged 3 goes.
        if (chosen == nullptr)
        {
            stolen = true;
            for (auto& v : voices)
                if (v.releasing && (chosen == nullptr || v.age < chosen->age))
                    chosen = &v;
            if (chosen == nullptr)
                for (auto& v : voices)
                    if (chosen == nullptr || v.age < chosen->age)
                        chosen = &v;
        }
        auto& v = *chosen;
        v.active = true;
        v.releasing = false;
        v.age = ++noteCounter;
        v.note = n;
        // Equal temperament around note 69: note 81 gives 880 Hz, note 60 about 261.6 Hz.
        v.frequency = 440.0f * std::exp2 ((float)(n - 69) / 12.0f);
        v.velocity = m.getFloatVelocity();
        v.polyAftertouch = 0.0f;
        // A stolen voice keeps its phases, filter memory and envelope state, so its waveform runs
        // on without a restart. A free one starts clean, with all eight phases drawn at random
        // even when fewer unison copies play, so copies added later do not start in step.
        if (!stolen)
        {
            v.ampEnv.reset();
            v.filterEnv.reset();
            v.left = {};
            v.right = {};
            for (auto& p : v.phases)
                p = phaseRandom.nextFloat();
        }
        v.ampEnv.noteOn();
        v.filterEnv.noteOn();
    }
    else if (m.isNoteOff())
    {
        const int n = m.getNoteNumber();
        // With the pedal down the note is only marked and released when the pedal lifts. Otherwise
        // every voice on this note is released, as repeated strikes can occupy several.
        if (sustainPedal)
            sustained[n] = true;
        else
            for (auto& v : voices)
                if (v.active && v.note == n)
                    releaseNote (v);
    }
    else if (m.isController())
    {
        const int cc = m.getControllerNumber(), value = m.getControllerValue();
        const auto releaseSustained = [this]
        {
            sustainPedal = false;
            for (int n = 0; n < 128; ++n)
                if (sustained[n])
                    for (auto& v : voices)
                        if (v.active && v.note == n)
                            releaseNote (v);
            std::fill (std::begin (sustained), std::end (sustained), false);
        };
        if (cc == 64)
        {
            if (value >= 64)
                sustainPedal = true;
            else
                releaseSustained();
        }
        else if (cc == 1)
            modWheel = value / 127.0f;
        else if (cc == 123 || cc == 120)
        {
            // Voices go into their release stage and are not cut off. The loop also marks idle
            // voices as releasing, which does no harm, since note-on clears the mark.
            sustainPedal = false;
            std::fill (std::begin (sustained), std::end (sustained), false);
            for (auto& v : voices)
                releaseNote (v);
        }
        else if (cc == 121)
        {
            // Keys still held keep sounding; only notes that the pedal was holding are released.
            bend = modWheel = channelPressure = 0.0f;
            for (auto& v : voices)
                v.polyAftertouch = 0.0f;
            releaseSustained();
        }
    }
    else if (m.isPitchWheel())
        bend = std::clamp ((m.getPitchWheelValue() - 8192) / 8192.0f, -1.0f, 1.0f) * 2.0f;
    else if (m.isChannelPressure())
        channelPressure = m.getChannelPressureValue() / 127.0f;
    else if (m.isAftertouch())
    {
        for (auto& v : voices)
            if (v.active && v.note == m.getNoteNumber())
                v.polyAftertouch = m.getAfterTouchValue() / 127.0f;
    }
}

void TerrainInstrumentEngine::render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    // Stored ahead of any build request below, so the worker has this block's modulated values to
    // build from.
    workerMorph.store (live.morph, std::memory_order_relaxed);
    workerHeight.store (live.height, std::memory_order_relaxed);
    workerRadius.store (live.radius, std::memory_order_relaxed);
    workerStereo.store (live.stereo, std::memory_order_relaxed);
    workerAlgorithmA.store (algorithmA, std::memory_order_relaxed);
    workerAlgorithmB.store (algorithmB, std::memory_order_relaxed);
    // Channels beyond the second stay silent, and the oversampler is fed silence on its way up.
    output.clear();
    const int numSamples = output.getNumSamples();

    // Done before the MIDI events, so a note starting in this block already has the current times.
    // Amp bypass still uses 2 ms ramps, which soften the start and end of a note.
    for (auto& v : voices)
    {
        if (ampEnvBypass != 0)
            v.ampEnv.setParameters (0.002f, 0.0f, 1.0f, 0.002f);
        else
            v.ampEnv.setParameters (live.ampAttack / 1000.0f, live.ampDecay / 1000.0f, live.ampSustain, live.ampRelease / 1000.0f);
        v.filterEnv.setParameters (live.filtEnvAttack / 1000.0f, live.filtEnvDecay / 1000.0f, live.filtEnvSustain,
                                   live.filtEnvRelease / 1000.0f);
    }
    // Judged in place; a message is built only from a short channel event, which never allocates.
    for (const auto metadata : midi)
        if (isShortChannelMessage (metadata.data, metadata.numBytes))
            handleMidi (metadata.getMessage());

    // Wavetable refresh schedule.
    const bool dirty = terrainDirty.exchange (false);
    // With blocks of 512 at 44100 Hz and an interval of 1102.5, the third block reaches 1536 and
    // triggers a refresh; 433.5 is carried on, which keeps the average pace. A block spanning
    // several intervals asks for one build only.
    const double elapsed = refreshAccumulator + numSamples;
    refreshAccumulator = elapsed;
    if (elapsed >= refreshInterval)
    {
        refreshAccumulator = std::fmod (elapsed, refreshInterval);
        updateOrbitMotion (elapsed);
        // With automatic motion the orbit moves on, so every interval needs a table; otherwise
        // only a changed value does. The exchange has already cleared the dirty flag, so both
        // branches must honour it or the change would be lost.
        if (autoMotion || dirty || live.morph != lastMorph || live.height != lastHeight || live.radius != lastRadius
            || live.stereo != lastStereo)
            requestBuild();
    }
    else if (dirty)
        requestBuild();
    // The acquire pairs with the worker's release, so its finished samples are visible here. Doing
    // this before the voices run keeps one table set in use for the whole block.
    if (tableReady.load (std::memory_order_acquire))
        handOver();

    // Read once: the panel may flip it while this block runs.
    const bool wantHighQuality = highQuality;
    // The filter memory and the envelope rates belong to the old sample rate, so they are cleared
    // or set anew, and the crossfade is resized to stay at 8 ms.
    if (wantHighQuality != preparedHighQuality)
    {
        const double rate = std::max (sampleRate * (wantHighQuality ? 2.0 : 1.0), 1.0);
        for (auto& v : voices)
        {
            for (auto* env : {&v.ampEnv, &v.filterEnv})
                env->setSampleRate (rate);
            v.ampEnv.setParameters (base.ampAttack / 1000.0f, base.ampDecay / 1000.0f, base.ampSustain, base.ampRelease / 1000.0f);
            v.filterEnv.setParameters (base.filtEnvAttack / 1000.0f, base.filtEnvDecay / 1000.0f, base.filtEnvSustain,
                                       base.filtEnvRelease / 1000.0f);
            v.left = {};
            v.right = {};
        }
        crossfadeLength = (int)std::clamp (rate * 0.008, 64.0, 8192.0);
        if (oversampler != nullptr)
            oversampler->reset();
        preparedHighQuality = wantHighQuality;
    }
    // Speeds up to 2 keep the basic pace; speed 10 gives a factor of 5 and 220.5 samples at 44100
    // Hz. The result counts from the next block on.
    refreshInterval = sampleRate / (std::clamp (live.speed / 2.0, 1.0, 6.0) * (preparedHighQuality ? 80.0 : 40.0));

    if (numSamples <= 0 || output.getNumChannels() < 1)
        return;
    // The oversampler was prepared for two channels and maximumBlock samples, so a mono or longer
    // block takes the direct path at the host's rate.
    if (preparedHighQuality && oversampler != nullptr && output.getNumChannels() >= 2 && numSamples <= maximumBlock)
    {
        float* channels[2] = {output.getWritePointer (0), output.getWritePointer (1)};
        // The block wraps the output's own memory. The voices overwrite the upsampled buffer, and
        // the down step writes the result back into the output.
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t)numSamples);
        auto up = oversampler->processSamplesUp (block);
        renderVoices (up.getChannelPointer (0), up.getChannelPointer (1), (int)up.getNumSamples(), sampleRate * 2.0);
        oversampler->processSamplesDown (block);
    }
    else
        renderVoices (output.getWritePointer (0), output.getNumChannels() > 1 ? output.getWritePointer (1) : nullptr,
                      numSamples, sampleRate);
}

void TerrainInstrumentEngine::renderVoices (float* outLeft, float* outRight, int numSamples, double rate)
{
    // The floor keeps 1 / Q finite, at 100 or less.
    const double Q = std::max ((double)live.resonance, 0.01);
    const bool bypass = filterBypass != 0;
    const float envAmount = (bypass || filterEnvBypass != 0) ? 0.0f : live.filtEnvAmount;
    const double d = std::clamp ((double)live.drive, 0.0, 1.0);
    const bool driveOn = !bypass && d > 0.000001;
    // Dividing by tanh (D) keeps full scale at full scale: drive 0.5 gives D = 2 and a factor of
    // about 1.037. At zero drive this would divide by zero, hence the threshold.
    const double D = 4.0 * d, driveNorm = driveOn ? 1.0 / std::tanh (D) : 1.0;
    const int count = std::clamp (unisonVoices.load(), 1, 8);
    float ratio[8], gainL[8], gainR[8];
    for (int i = 0; i < count; ++i)
    {
        if (count > 1)
        {
            // Copies spread evenly from -1 to 1: three copies at 8 cents get about 0.9954, 1 and
            // 1.0046. The same x pans them from left to right with equal power, and the single
            // copy below sits in the middle at 0.707.
            const float x = 2.0f * (float)i / (float)(count - 1) - 1.0f;
            ratio[i] = std::exp2 (x * live.unisonDetune / 1200.0f);
            const float angle = (0.5f * x + 0.5f) * juce::MathConstants<float>::halfPi;
            gainL[i] = std::cos (angle);
            gainR[i] = std::sin (angle);
        }
        else
        {
            ratio[i] = 1.0f;
            gainL[i] = gainR[i] = std::cos (juce::MathConstants<float>::pi / 4.0f);
        }
    }
    const float outputGain = live.volumeDb <= -59.999f ? 0.0f : std::pow (10.0f, live.volumeDb / 20.0f);
    const float wheel = std::clamp (modWheel, 0.0f, 1.0f), pressure = std::clamp (channelPressure, 0.0f, 1.0f);
    // The bend is in semitones, up to 2 either way, so a full upward bend multiplies the pitch by
    // about 1.122.
    const float bendRatio = std::exp2 (bend / 12.0f);
    const bool differs = rightDiffers.load (std::memory_order_relaxed);
    const float log2Top = std::log2 (20000.0f), log2Bottom = std::log2 (20.0f);

    struct CopyRead
    {
        float increment;
        int level;
    };
    // Filled only for active voices and the copies in use; the sample loop reads just those, as no
    // voice starts within the block. Pitch is therefore fixed for the block.
    CopyRead reads[voiceCount][8];
    for (int vi = 0; vi < voiceCount; ++vi)
    {
        auto& v = voices[(size_t)vi];
        if (!v.active)
            continue;
        for (int i = 0; i < count; ++i)
        {
            const float f = v.frequency * ratio[i] * bendRatio;
            int level = 0;
            if (f > 0.0f && rate > 1.0)
            {
                // The number of harmonics that fit below 0.475 of the rate. At 44100 Hz and 440 Hz
                // that is about 47.6: the first limit not above it is 45, so j = 7, L is about
                // 6.84 and rounding up gives level 7. Rounding down would pick 64 harmonics and
                // alias.
                const double r = rate * 0.475 / f;
                if (r < 512.0)
                {
                    int j = 15;
                    for (int k = 1; k < levelCount; ++k)
                        if (harmonicLimits[(size_t)k] <= r)
                        {
                            j = k;
                            break;
                        }
                    double L = j;
                    const double span = std::log2 ((double)harmonicLimits[(size_t)j - 1]) - std::log2 ((double)harmonicLimits[(size_t)j]);
                    if (span > 0.000001)
                        L = j - std::clamp ((std::log2 (r) - std::log2 ((double)harmonicLimits[(size_t)j])) / span, 0.0, 1.0);
                    level = std::clamp ((int)std::ceil (L - 0.0001), 0, 15);
                }
            }
            reads[vi][i] = {(float)(f / rate), level};
        }
        // Cleared while bypassed, so switching the filter back on does not release old energy.
        if (bypass)
        {
            v.left = {};
            v.right = {};
        }
    }

    const int N = std::max (crossfadeLength, 1);
    int n = crossfadeRemaining;
    for (int s = 0; s < numSamples; ++s)
    {
        // The new table's share: 0 when the fade starts with n equal to N, 0.5 halfway, 1 once n
        // reaches 0.
        const float m = n < 1 ? 1.0f : 1.0f - (float)n / (float)N;
        float sumL = 0.0f, sumR = 0.0f;
        for (int vi = 0; vi < voiceCount; ++vi)
        {
            auto& v = voices[(size_t)vi];
            if (!v.active)
                continue;
            double left = 0.0, right = 0.0;
            for (int i = 0; i < count; ++i)
            {
                const auto& rd = reads[vi][i];
                float& p = v.phases[i];
                const float* curL = current[0].levels.data() + (size_t)rd.level * cycleLength;
                const float* curR = current[1].levels.data() + (size_t)rd.level * cycleLength;
                // A sine stands in while no valid table exists.
                float l = tablesValid ? readCycleCubic (curL, p) : std::sin (juce::MathConstants<float>::twoPi * p);
                float r = differs && tablesValid ? readCycleCubic (curR, p) : l;
                if (n > 0)
                {
                    // The old table is read at the same phase and level, so the two waves stay
                    // aligned while they blend.
                    const float pl = readCycleCubic (previous[0].levels.data() + (size_t)rd.level * cycleLength, p);
                    const float pr = differs ? readCycleCubic (previous[1].levels.data() + (size_t)rd.level * cycleLength, p) : pl;
                    l = m * l + (1.0f - m) * pl;
                    r = m * r + (1.0f - m) * pr;
                }
                p += rd.increment;
                if (p >= 1.0f)
                    p -= std::floor (p);
                left += gainL[i] * l;
                right += gainR[i] * r;
            }
            // Advanced even when the filter is bypassed, so the envelope keeps its place in the
            // note.
            const double e = v.filterEnv.nextSample();
            double g = 0.0;
            if (!bypass)
            {
                float c = live.cutoff;
                // Key tracking pivots on note 60: at full tracking, note 72 doubles a cutoff of
                // 1000 Hz to 2000 Hz.
                if (v.note >= 0 && live.keyTrack > 0.001f)
                    c = std::clamp (c * std::exp2 ((float)(v.note - 60) * live.keyTrack / 12.0f), 20.0f, 20000.0f);
                const float Lc = std::log2 (std::max (c, 20.0f));
                const float a = std::clamp ((float)(envAmount * e) + wheel + std::max (v.polyAftertouch, pressure), -1.0f, 1.0f);
                // Moves in octaves towards whichever end the sign of a points to. With a cutoff of
                // 200 Hz, a = 0.5 gives 2000 Hz and a = -0.5 about 63 Hz.
                const float cutoff = std::clamp (a >= 0.0f ? std::exp2 (Lc + a * (log2Top - Lc)) : std::exp2 (Lc + a * (Lc - log2Bottom)),
                                                 20.0f, 20000.0f);
                // The TPT state-variable filter's coefficients for this sample.
                g = std::tan (juce::MathConstants<double>::pi * std::min ((double)cutoff, 0.49 * rate) / rate);
            }
            // An average, so more copies do not drive the shaper harder.
            left /= count;
            right /= count;
            if (driveOn)
            {
                left = FastMath::tanh ((float)(left * D)) * driveNorm;
                right = FastMath::tanh ((float)(right * D)) * driveNorm;
            }
            if (!bypass)
            {
                const double R2 = 1.0 / Q;
                const double h = 1.0 / (1.0 + R2 * g + g * g);
                const auto tick = [&] (Voice::Filter& f, double x)
                {
                    // Dividing by the loop's own response through h solves the feedback within the
                    // sample. Each output must use the old s1 or s2 before that memory is updated,
                    // so the order of these lines matters.
                    const double yHP = h * (x - (R2 + g) * f.s1 - f.s2);
                    const double yBP = g * yHP + f.s1;
                    f.s1 = g * yHP + yBP;
                    const double yLP = g * yBP + f.s2;
                    f.s2 = g * yBP + yLP;
                    return yLP;
                };
                left = tick (v.left, left);
                right = tick (v.right, right);
            }
            const double amp = v.ampEnv.nextSample();
            sumL += (float)(amp * v.velocity * left);
            sumR += (float)(amp * v.velocity * right);
            // Note -1 keeps later note-offs and aftertouch from matching the freed voice.
            if (v.ampEnv.isIdle())
            {
                v.active = v.releasing = false;
                v.note = -1;
            }
        }
        outLeft[s] = sumL * outputGain;
        if (outRight != nullptr)
            outRight[s] = sumR * outputGain;
        if (n > 0)
            --n;
    }
    // A fade longer than the block goes on in the next one.
    crossfadeRemaining = n;
}
