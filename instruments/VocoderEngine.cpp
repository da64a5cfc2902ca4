/*
 * Renders a polyphonic carrier through a bank of band-pass filters whose gains follow a modulator.
 * A render call takes all of the block's MIDI first, makes sure the filters match the current band
 * count and rate, then works in pieces of up to 64 samples. For each piece it finds a level and a
 * spectral shape, from the modulator audio or from a built-in pattern, and moves the band
 * envelopes one step. It then runs each carrier sample through the bank with those envelopes as
 * gains. Voices, filter states and envelopes carry over from block to block until reset clears
 * them.
 */
#include "VocoderEngine.h"

#include "Common/JsonReaders.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// The atomic_ref lets Params stay a struct of plain floats, which the binding by pointer in the
// constructor needs, while each store is still indivisible for a thread that reads the value
// atomically.
template <typename T> void storeAtomically (T& target, T value) noexcept
{
    std::atomic_ref<T> (target).store (value);
}
} // namespace

VocoderEngine::VocoderEngine()
{
    // Each target ties a stored value to its live twin and gives the range. setState does not
    // clamp to these ranges, so render limits mix, tone, width, clarity and sibilance again before
    // using them.
    addBoundModulationTarget ("modGain", &base.modGain, &live.modGain, 0.0f, 1.0f);
    addBoundModulationTarget ("gate", &base.gate, &live.gate, 0.0f, 1.0f);
    addBoundModulationTarget ("octave", &base.octave, &live.octave, -2.0f, 2.0f);
    addBoundModulationTarget ("tone", &base.tone, &live.tone, 0.0f, 1.0f);
    addBoundModulationTarget ("detune", &base.detune, &live.detune, 0.0f, 1.0f);
    addBoundModulationTarget ("attack", &base.attack, &live.attack, 0.005f, 0.5f);
    addBoundModulationTarget ("release", &base.release, &live.release, 0.02f, 1.2f);
    addBoundModulationTarget ("formant", &base.formant, &live.formant, -1.0f, 1.0f);
    addBoundModulationTarget ("clarity", &base.clarity, &live.clarity, 0.0f, 1.0f);
    addBoundModulationTarget ("sibilance", &base.sibilance, &live.sibilance, 0.0f, 1.0f);
    addBoundModulationTarget ("width", &base.width, &live.width, 0.0f, 1.0f);
    addBoundModulationTarget ("mix", &base.mix, &live.mix, 0.0f, 1.0f);
    addBoundModulationTarget ("masterLevel", &base.masterLevel, &live.masterLevel, 0.0f, 1.0f);
}

// Rounds up to the next supported size: 9 gives 16, 17 gives 24, and 25 or more gives 32. Zero and
// negative counts give 8. The result must not exceed 32, the length of the per-band arrays.
int VocoderEngine::quantiseBandCount (int count) noexcept
{
    if (count <= 8)
        return 8;
    if (count <= 16)
        return 16;
    if (count <= 24)
        return 24;
    return 32;
}

void VocoderEngine::prepare (double rate, int)
{
    // The rate is a divisor in the filter design and in each phase step, so zero or a negative
    // rate becomes 1.
    sampleRate = std::max (rate, 1.0);
    reset();
}

void VocoderEngine::reset()
{
    for (auto& v : voices)
        freeVoice (v);
    noiseSeed = 0x12345678u;
    patternPhase = 0.0f;
    vibratoPhase = 0.0;
    bendCents = modWheel = pressure = 0.0f;
    sustainDown = false;
    sustainedNotes.reset();
    for (int i = 0; i < 32; ++i)
        bandDisplay[i] = bandEnvelope[i] = carrierState1[i] = carrierState2[i] = analysisState1[i] = analysisState2[i] =
            modulatorShape[i] = 0.0f;
    topBandLevel = 0.0f;
    sibilanceLevel = 0.0f;
    // No quantised count equals 0, so this forces designBands to compute the coefficients afresh
    // at the next render.
    designedBands = 0;
    modulatorInput = nullptr;
}

void VocoderEngine::setState (const juce::var& state)
{
    modulatorSource.store (Virodad::readJsonInt (state, "modulatorSource", 0));
    carrierMode.store (Virodad::readJsonInt (state, "carrierMode", 0));
    // Quantised before it is stored, so getState reports the size in use: a state with 20 reads
    // back as 24.
    bandCount.store (quantiseBandCount (Virodad::readJsonInt (state, "bandCount", 16)));
    const Params defaults;
    // A key absent from the state puts that parameter back to its Params default; it does not keep
    // the earlier value.
    const auto read = [&] (const char* key, float& target, float fallback)
    { storeAtomically (target, Virodad::readJsonFloat (state, key, fallback)); };
    read ("modGain", base.modGain, defaults.modGain);
    read ("gate", base.gate, defaults.gate);
    read ("octave", base.octave, defaults.octave);
    read ("tone", base.tone, defaults.tone);
    read ("detune", base.detune, defaults.detune);
    read ("attack", base.attack, defaults.attack);
    read ("release", base.release, defaults.release);
    read ("formant", base.formant, defaults.formant);
    read ("clarity", base.clarity, defaults.clarity);
    read ("sibilance", base.sibilance, defaults.sibilance);
    read ("width", base.width, defaults.width);
    read ("mix", base.mix, defaults.mix);
    read ("masterLevel", base.masterLevel, defaults.masterLevel);
    presetName.set (Virodad::readJsonString (state, "presetName", {}));
}

juce::var VocoderEngine::getState()
{
    // The returned var takes a counted reference to this object and frees it with the last one.
    // The base values are written, not the live ones, so modulation does not leak into a saved
    // state.
    auto* o = new juce::DynamicObject();
    o->setProperty ("modulatorSource", modulatorSource.load());
    o->setProperty ("carrierMode", carrierMode.load());
    o->setProperty ("bandCount", bandCount.load());
    o->setProperty ("modGain", base.modGain);
    o->setProperty ("gate", base.gate);
    o->setProperty ("octave", base.octave);
    o->setProperty ("tone", base.tone);
    o->setProperty ("detune", base.detune);
    o->setProperty ("attack", base.attack);
    o->setProperty ("release", base.release);
    o->setProperty ("formant", base.formant);
    o->setProperty ("clarity", base.clarity);
    o->setProperty ("sibilance", base.sibilance);
    o->setProperty ("width", base.width);
    o->setProperty ("mix", base.mix);
    o->setProperty ("masterLevel", base.masterLevel);
    o->setProperty ("presetName", presetName.get());
    return juce::var (o);
}

// Ends the notes whose note-off arrived while the pedal was down. Notes still held by a key have
// no bit set here and keep sounding.
void VocoderEngine::releaseSustained() noexcept
{
    for (int note = 0; note < 128; ++note)
        if (sustainedNotes.test (static_cast<std::size_t> (note)))
        {
            sustainedNotes.reset (static_cast<std::size_t> (note));
            for (auto& v : voices)
                if (v.active && v.note == note)
                    freeVoice (v);
        }
}

void VocoderEngine::handleMidi (const juce::MidiBuffer& midi) noexcept
{
    // Event times within the block are not used: each event takes effect from the block's first
    // sample, in the order of the buffer.
    for (const auto metadata : midi)
    {
        const auto m = metadata.getMessage();
        if (m.isNoteOn())
        {
            const auto note = m.getNoteNumber();
            // A key struck again under the pedal is held once more, so lifting the pedal must not
            // end it.
            sustainedNotes.reset (static_cast<std::size_t> (note));
            // The first free voice is taken; with all eight busy, voice 0 is replaced. The fresh
            // Voice also starts its three oscillators at phase zero.
            Voice* target = &voices[0];
            for (auto& v : voices)
                if (!v.active)
                {
                    target = &v;
                    break;
                }
            *target = Voice();
            target->active = true;
            target->note = note;
            target->velocity = juce::jlimit (0.0f, 1.0f, m.getFloatVelocity());
        }
        else if (m.isNoteOff())
        {
            // Under the pedal the note is only marked, and releaseSustained frees it later.
            // Otherwise each voice on that note is freed, which covers a note struck twice.
            if (sustainDown)
                sustainedNotes.set (static_cast<std::size_t> (m.getNoteNumber()));
            else
                for (auto& v : voices)
                    if (v.active && v.note == m.getNoteNumber())
                        freeVoice (v);
        }
        else if (m.isController())
        {
            const auto cc = m.getControllerNumber();
            const auto value = m.getControllerValue();
            // All notes off and all sound off both free the voices at once and forget the pedal.
            // The mod wheel and pitch bend keep their positions.
            if (cc == 123 || cc == 120)
            {
                for (auto& v : voices)
                    freeVoice (v);
                pressure = 0.0f;
                sustainDown = false;
                sustainedNotes.reset();
            }
            else if (cc == 1)
                modWheel = static_cast<float> (value) / 127.0f;
            else if (cc == 64)
            {
                const bool down = value >= 64;
                // Only the change from down to up releases notes; a repeated value below 64 does
                // nothing more.
                if (sustainDown && !down)
                {
                    sustainDown = false;
                    releaseSustained();
                }
                sustainDown = down;
            }
            else if (cc == 121)
            {
                // Reset all controllers counts as lifting the pedal too, so notes that only the
                // pedal kept alive end here.
                bendCents = modWheel = pressure = 0.0f;
                for (auto& v : voices)
                    v.aftertouch = 0.0f;
                sustainDown = false;
                releaseSustained();
            }
        }
        else if (m.isPitchWheel())
            bendCents = static_cast<float> (m.getPitchWheelValue() - 8192) / 8192.0f * 200.0f;
        else if (m.isChannelPressure())
            pressure = static_cast<float> (m.getChannelPressureValue()) / 127.0f;
        else if (m.isAftertouch())
            for (auto& v : voices)
                if (v.active && v.note == m.getNoteNumber())
                    v.aftertouch = static_cast<float> (m.getAfterTouchValue()) / 127.0f;
    }
}

float VocoderEngine::nextNoise() noexcept
{
    // A linear congruential step that relies on unsigned wrap-around at 32 bits. The shift leaves
    // 23 bits, 0 to 8388607, which a float holds exactly; scaling gives 0 to just under 2, and the
    // subtraction moves that to -1 up to just under 1.
    noiseSeed = noiseSeed * 1664525u + 1013904223u;
    return static_cast<float> (noiseSeed >> 9) * (1.0f / 4194304.0f) - 1.0f;
}

double VocoderEngine::bandCentreHz (int band) const noexcept
{
    // Centres are spaced evenly in pitch between 80 Hz and 8 kHz. With 16 bands at 44.1 kHz, band
    // 0 lies near 92 Hz and band 15 near 6.9 kHz. Below a rate of 20 kHz the top falls to 0.4 of
    // the rate, which keeps it under half the rate. Before the first design the count is taken as
    // 1 to avoid dividing by zero.
    const int n = std::max (designedBands, 1);
    const double top = std::min (0.4 * sampleRate, 8000.0);
    const double bottom = std::min (0.5 * top, 80.0);
    return bottom * std::pow (top / bottom, (band + 0.5) / n);
}

void VocoderEngine::designBands (int n) noexcept
{
    // Called in every block, so the trigonometry runs only after a change of band count or rate.
    if (n == designedBands && sampleRate == designedRate)
        return;
    // Must be set before the loop, because bandCentreHz spaces the bands by this member.
    designedBands = n;
    designedRate = sampleRate;
    // The ratio between neighbouring centres when the bank spans 80 to 8000 Hz. For 16 bands it is
    // about 1.33, which gives a q of about 3.46, so each band's width roughly reaches its
    // neighbours.
    const double r = std::pow (2.0, std::log2 (100.0) / std::max (n, 1));
    const double q = std::sqrt (r) / (r - 1.0);
    for (int i = 0; i < n; ++i)
    {
        const double f = bandCentreHz (i);
        const double w = twoPi * f / sampleRate;
        // A band-pass with unity gain at its centre. Its middle input coefficient is zero and its
        // last is minus the first, so only b0 is stored and the filter loops use -b0 for the
        // other.
        const double alpha = std::sin (w) / (2.0 * q);
        b0[i] = static_cast<float> (alpha / (1.0 + alpha));
        a1[i] = static_cast<float> (-2.0 * std::cos (w) / (1.0 + alpha));
        a2[i] = static_cast<float> ((1.0 - alpha) / (1.0 + alpha));
        // Lifts high bands and lowers low ones before they are compared: the weight is 1 at 300
        // Hz, about 0.41 at 92 Hz, and reaches the limit of 8 near 4.8 kHz.
        bandWeight[i] = juce::jlimit (0.25f, 8.0f, static_cast<float> (std::pow (f / 300.0, 0.75)));
    }
    // Bands dropped by a smaller count are emptied, so they start from rest when the count grows
    // again.
    for (int i = n; i < 32; ++i)
        carrierState1[i] = carrierState2[i] = analysisState1[i] = analysisState2[i] = bandWeight[i] = 0.0f;
}

// Measures the mean rectified output of each band over one piece. It leaves the relative spectrum
// in modulatorShape and the strongest upper band in topBandLevel, and returns the overall level
// from 0 to 1. The filter states run on from piece to piece, so pieces must come in order.
float VocoderEngine::analyseModulator (const juce::AudioBuffer<float>& buffer, int start, int length, int n) noexcept
{
    float sum[32]{};
    const bool stereo = buffer.getNumChannels() >= 2;
    const float* left = buffer.getReadPointer (0);
    const float* right = stereo ? buffer.getReadPointer (1) : nullptr;
    for (int s = start; s < start + length; ++s)
    {
        const float x = stereo ? 0.5f * (left[s] + right[s]) : left[s];
        for (int i = 0; i < n; ++i)
        {
            const float y = b0[i] * x + analysisState1[i];
            analysisState1[i] = analysisState2[i] - a1[i] * y;
            analysisState2[i] = -b0[i] * x - a2[i] * y;
            sum[i] += std::abs (y);
        }
    }
    float level[32]{};
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        level[i] = sum[i] / static_cast<float> (std::max (length, 1)) * bandWeight[i];
        peak = std::max (peak, level[i]);
    }
    // Dividing by the loudest band makes the shape independent of volume, which the return value
    // carries instead. Silence gives a shape of zeros rather than a division by zero.
    const float g = peak > 1e-9f ? 1.0f / peak : 0.0f;
    // The power of 1.5 deepens the valleys: a band at half the peak becomes about 0.35, while the
    // peak stays 1.
    for (int i = 0; i < 32; ++i)
        modulatorShape[i] = i < n ? std::pow (level[i] * g, 1.5f) : 0.0f;
    topBandLevel = 0.0f;
    // The top quarter of the bank, at least one band: bands 12 to 15 of 16. render scales the
    // sibilant noise with it.
    for (int i = n - std::max (1, n / 4); i < n; ++i)
        topBandLevel = std::max (topBandLevel, modulatorShape[i]);
    return juce::jlimit (0.0f, 1.0f, live.modGain * peak * 6.0f);
}

float VocoderEngine::nextCarrierSample (int mode, float tone) noexcept
{
    vibratoPhase += twoPi * 5.5 / sampleRate;
    if (vibratoPhase > twoPi)
        vibratoPhase -= twoPi;
    // A 5.5 Hz vibrato. The full wheel swings the pitch by 0.02 octave, or 24 cents, each way.
    const double vib = std::pow (2.0, std::sin (vibratoPhase) * modWheel * 0.02);
    const double pw = tone * 0.35 + 0.35;
    double sum = 0.0;
    int active = 0;
    // Mode 1 is a pulse with a duty of 35 to 70 percent set by tone, 2 is noise, 3 is a sine and
    // the rest a sawtooth. In noise mode each call draws a new value, so a voice's three
    // oscillators differ.
    const auto osc = [&] (double phase) -> double
    {
        switch (mode)
        {
        case 1:
            return phase < pw ? 1.0 : -1.0;
        case 2:
            return nextNoise();
        case 3:
            return std::sin (twoPi * phase);
        default:
            return 2.0 * phase - 1.0;
        }
    };
    const auto wrap = [] (double p) { return p - std::floor (p); };
    for (auto& v : voices)
    {
        if (!v.active)
            continue;
        ++active;
        const double h =
            440.0 * std::pow (2.0, (v.note - 69) / 12.0) * std::pow (2.0, bendCents / 1200.0 + live.octave) * vib;
        const double u = osc (v.phase1), t = osc (v.phase2), w = osc (v.phase3);
        const double level =
            juce::jlimit (0.0, 1.5, static_cast<double> ((1.0f + v.aftertouch + pressure) * v.velocity));
        sum += (u + 0.55 * t + 0.55 * w) * 0.48 * level;
        v.phase1 = wrap (v.phase1 + h / sampleRate);
        // Full detune moves the second and third oscillators about 31 cents up and down from the
        // first.
        v.phase2 = wrap (v.phase2 + (1.0 + live.detune * 0.018) * h / sampleRate);
        v.phase3 = wrap (v.phase3 + (1.0 - live.detune * 0.018) * h / sampleRate);
    }
    // Dividing by the square root of the voice count keeps chords from growing in proportion to
    // their notes, and tanh bounds the sum to -1 to 1.
    return active == 0 ? 0.0f : static_cast<float> (std::tanh (sum / std::sqrt (static_cast<double> (active))));
}

void VocoderEngine::updateBandEnvelopes (int n, float level, float sibilanceTarget, float tone, float sibilance,
                                         float seconds, const float* shape) noexcept
{
    // The share of the gap that remains after one piece. With 64 samples at 44.1 kHz and an attack
    // of 0.035 s it is about 0.96, so the envelope covers some 4 percent of the gap. The floor of
    // 1 ms avoids a zero divisor.
    const float kUp = std::exp (-seconds / std::max (live.attack, 0.001f));
    const float kDown = std::exp (-seconds / std::max (live.release, 0.001f));
    const auto follow = [&] (float& env, float r)
    {
        env += (r - env) * (1.0f - (r > env ? kUp : kDown));
        // An exponential fall only approaches zero, so a silent band is set to zero once it is
        // negligible.
        if (r <= 0.0f && env < 1e-6f)
            env = 0.0f;
    };
    // Runs over all 32 slots so that bands above n get a target of zero and fade out.
    for (int i = 0; i < 32; ++i)
    {
        float r = 0.0f;
        if (i < n)
        {
            const float t = static_cast<float> (n);
            const float u = (static_cast<float> (i) + 0.5f) / t;
            const float s = live.formant * 0.18f;
            float value;
            if (shape != nullptr)
            {
                // Band i reads the shape at i plus the shift, interpolating between neighbours and
                // holding at the ends. Formant 1 with 16 bands shifts by 2.88, so band 4 takes its
                // level from position 6.88.
                const float position = juce::jlimit (0.0f, t - 1.0f, (u + s) * t - 0.5f);
                const int k = static_cast<int> (position);
                value = shape[k] + (shape[std::min (k + 1, n - 1)] - shape[k]) * (position - static_cast<float> (k));
            }
            else
                value = 0.45f + 0.3f * std::sin ((u + s) * 19.0f) + 0.18f * std::sin ((u * 2.2f - s) * 31.0f) +
                        std::max (0.0f, (u - 0.72f) * 3.0f) * sibilance;
            // Tone tips the bank around its middle: 0.5 leaves it flat, while 1 brings the top
            // band near 1.4 and the bottom near 0.6.
            const float tilt = juce::jlimit (0.2f, 1.8f, (2.0f * u - 1.0f) * (tone - 0.5f) * 0.8f + 1.0f);
            r = juce::jlimit (0.0f, 1.0f, value * level * (tone * 0.55f + 0.55f) * tilt);
        }
        follow (bandEnvelope[i], r);
        bandDisplay[i] = bandEnvelope[i];
    }
    follow (sibilanceLevel, sibilanceTarget);
}

void VocoderEngine::render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    // Comes before the empty-buffer return so that note and pedal changes are not lost with a
    // block of no samples.
    handleMidi (midi);
    const int numSamples = output.getNumSamples(), numChannels = output.getNumChannels();
    if (numSamples <= 0 || numChannels <= 0)
        return;

    const int n = quantiseBandCount (bandCount.load());
    const int mode = juce::jlimit (0, 3, carrierMode.load());
    const int character = juce::jlimit (0, 2, modulatorSource.load());
    const float master = live.masterLevel;
    const float mix = juce::jlimit (0.0f, 1.0f, live.mix);
    const float tone = juce::jlimit (0.0f, 1.0f, live.tone);
    const float width = juce::jlimit (0.0f, 1.0f, live.width);
    const float gate = live.gate;
    const float clarityGain = juce::jlimit (0.0f, 1.0f, live.clarity) * 0.65f + 0.35f;
    const float sibilance = juce::jlimit (0.0f, 1.0f, live.sibilance);
    designBands (n);

    const auto* modulator = modulatorInput;
    // The pointer serves one block, so it is dropped here; a block without a new one falls back to
    // the pattern.
    modulatorInput = nullptr;
    // A modulator shorter than the output would be read past its end, so the whole block uses the
    // pattern instead.
    if (modulator != nullptr && (modulator->getNumChannels() < 1 || modulator->getNumSamples() < numSamples))
        modulator = nullptr;

    // Envelopes move once per piece: a block of 150 samples gives pieces of 64, 64 and 22. The
    // true length goes into the envelope timing, so a short piece moves them less.
    for (int start = 0; start < numSamples; start += 64)
    {
        const int length = std::min (64, numSamples - start);
        float level, sibilanceTarget;
        const float* shape = nullptr;
        if (modulator != nullptr)
        {
            float m = analyseModulator (*modulator, start, length, n);
            // At or below the gate the level drops to 18 percent instead of to zero.
            if (m <= gate)
                m *= 0.18f;
            level = juce::jlimit (0.0f, 1.0f, m);
            sibilanceTarget = juce::jlimit (0.0f, 1.0f, level * topBandLevel);
            shape = modulatorShape;
        }
        else
        {
            float velocityMax = 0.0f;
            for (const auto& v : voices)
                if (v.active)
                    velocityMax = std::max (velocityMax, v.velocity);
            // Pattern speed in cycles per second. Character 1 switches between two levels, while
            // the others swing smoothly.
            const float rate = character == 1 ? 8.0f : (character == 2 ? 2.5f : 4.2f);
            patternPhase += static_cast<float> (std::max (1, length) * rate * twoPi / sampleRate);
            patternPhase = std::fmod (patternPhase, static_cast<float> (twoPi));
            const float p = std::sin (patternPhase);
            const float pattern = character == 1   ? 0.35f + 0.65f * (p > 0.0f ? 1.0f : 0.15f)
                                  : character == 2 ? 0.45f + 0.55f * (0.5f * p + 0.5f)
                                                   : 0.56f + 0.44f * p;
            // No active voice means level zero, so the bands close with their release time.
            level =
                velocityMax <= 0.0f ? 0.0f : juce::jlimit (0.0f, 1.0f, (pattern * velocityMax + 0.12f) * live.modGain);
            if (level <= gate)
                level *= 0.18f;
            sibilanceTarget = level;
        }
        updateBandEnvelopes (n, level, sibilanceTarget, tone, sibilance, static_cast<float> (length / sampleRate),
                             shape);

        for (int s = start; s < start + length; ++s)
        {
            const float c = nextCarrierSample (mode, tone);
            float voiced = 0.0f;
            for (int i = 0; i < n; ++i)
            {
                const float y = b0[i] * c + carrierState1[i];
                carrierState1[i] = carrierState2[i] - a1[i] * y;
                carrierState2[i] = -b0[i] * c - a2[i] * y;
                voiced += y * bandEnvelope[i];
            }
            const float noise = nextNoise();
            // Mix fades between the filtered voice with its noise and the plain carrier at 0.35.
            // The noise is outside the filter bank and scaled by the smoothed sibilance level.
            const float out = (noise * sibilance * sibilanceLevel * 0.16f + 2.0f * voiced * clarityGain) * mix +
                              c * 0.35f * (1.0f - mix);
            // Width is a level difference only: at 0.45 the left gets 0.964 and the right 1.036.
            // Samples are added to what the buffer already holds.
            output.addSample (0, s, out * (1.0f - 0.08f * width) * master);
            if (numChannels > 1)
                output.addSample (1, s, out * (1.0f + 0.08f * width) * master);
            for (int ch = 2; ch < numChannels; ++ch)
                output.addSample (ch, s, out * master);
        }
    }
}
