/*
 * Colours a signal with a tone filter, a saturation stage with sagging gain and moving bias, a DC
 * blocker and a presence filter, then raises the level towards that of the input. setState designs
 * filters on the message thread and leaves them in a waiting slot. processBlock picks the set up
 * under a small spin lock and parks the old one in a retired slot, which the next setState
 * empties. prepareToPlay must come first, as it sizes the buffers and sets the rate-dependent
 * coefficients.
 */
#include "effects/processors/TubeEffectProcessor.h"

#include "effects/dsp/FastMath.h"

#include <cmath>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
using Designs = juce::dsp::IIR::ArrayCoefficients<float>;

// The six values are b0, b1, b2, a0, a1, a2. JUCE divides by a0 and stores five, and the returned
// pointer owns the new object by reference count.
juce::dsp::IIR::Coefficients<float>::Ptr coefficientsOf (const std::array<float, 6>& c)
{
    return new juce::dsp::IIR::Coefficients<float> (c[0], c[1], c[2], c[3], c[4], c[5]);
}
} // namespace

TubeEffectProcessor::TubeEffectProcessor()
{
    addModulatableParameter ("drive", &drive, 0.0f, 1.0f, 0);
    addModulatableParameter ("sag", &sag, 0.0f, 1.0f, 0);
    addModulatableParameter ("presence", &presence, 0.0f, 1.0f, 0);
    // These values pass the signal unchanged and give updatePresence an object to write into.
    presenceCoefficients = new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}

TubeEffectProcessor::~TubeEffectProcessor() = default;

// Fixed filter ahead of the saturation. An exponent of 0.3 is 6 dB, since 10^(6/20) = 10^0.3; the
// others are 9, 3 and 12 dB.
std::array<float, 6> TubeEffectProcessor::toneDesign (int model, double rate) noexcept
{
    switch (model)
    {
    case 1:
        return Designs::makeLowShelf (rate, 200.0f, 0.7f, std::pow (10.0f, 0.3f));
    case 2:
        return Designs::makePeakFilter (rate, 800.0f, 0.9f, std::pow (10.0f, 0.45f));
    case 3:
        return Designs::makeHighShelf (rate, 6000.0f, 0.8f, std::pow (10.0f, 0.15f));
    case 4:
        return Designs::makePeakFilter (rate, 720.0f, 1.0f, std::pow (10.0f, 0.6f));
    default:
        // The cutoff stays below half the sample rate: at 32 kHz it is 15680 Hz instead of 20000
        // Hz.
        return Designs::makeLowPass (rate, std::min (20000.0f, (float)(0.49 * rate)), 0.70710678f);
    }
}

std::array<float, 6> TubeEffectProcessor::tubeToneFilter (int m, float p, double rate) noexcept
{
    // Maps 0 to 1 onto -1 to 1, so 0.5 is the neutral middle. For model 2 that makes a shelf from
    // -7.5 to 4.5 dB, and for model 3 one from -4.5 to 7.5 dB.
    const float c = (p - 0.5f) * 2.0f;
    const float top = std::min (20000.0f, (float)(0.49 * rate));
    switch (m)
    {
    case 1:
        return Designs::makeHighShelf (rate, 4000.0f, 0.7f, std::pow (10.0f, 6.0f * c / 20.0f));
    case 2:
        return Designs::makeHighShelf (rate, 5000.0f, 0.7f, std::pow (10.0f, (6.0f * c - 1.5f) / 20.0f));
    case 3:
        return Designs::makeHighShelf (rate, 8000.0f, 0.8f, std::pow (10.0f, (6.0f * c + 1.5f) / 20.0f));
    case 4:
        return Designs::makeLowPass (rate, std::min (p * 5000.0f + 2000.0f, top), 0.70710678f);
    default:
    {
        const float db = 4.0f * c;
        // Near the middle, for p between about 0.4875 and 0.5125, the shelf gives way to a
        // low-pass at the top of the band.
        if (std::abs (db) <= 0.1f)
            return Designs::makeLowPass (rate, top, 0.70710678f);
        return Designs::makeHighShelf (rate, 4000.0f, 0.7f, std::pow (10.0f, db / 20.0f));
    }
    }
}

// Allocates, so it is called from setState and prepareToPlay, while processBlock uses
// updatePresence instead.
std::shared_ptr<TubeEffectProcessor::FilterSet> TubeEffectProcessor::makeTubeFilters (int m, float p, double rate)
{
    auto set = std::make_shared<FilterSet>();
    set->tone = coefficientsOf (toneDesign (m, rate));
    set->presence = coefficientsOf (tubeToneFilter (m, p, rate));
    return set;
}

void TubeEffectProcessor::setState (const juce::var& v)
{
    const auto s = TubeState::fromVar (v);
    {
        // The mutex guards the whole record shared with getState. processBlock does not take it
        // and reads the separate atomics below.
        const std::lock_guard<std::mutex> lock (stateMutex);
        pendingRecord = s;
    }
    pendingModel.store (s.model, relaxed);
    pendingDriveValue.store (s.drive, relaxed);
    pendingSagValue.store (s.sag, relaxed);
    pendingPresenceValue.store (s.presence, relaxed);
    pendingStateDirty.store (true, std::memory_order_release);
    // Without a sample rate no filter can be designed. The values are already stored, and
    // prepareToPlay builds the filters from them.
    if (!(sampleRate > 0.0))
        return;
    std::shared_ptr<FilterSet> built;
    // The built values describe the last set made, installed or not, so repeating the same state
    // does not design it again.
    if (s.model != builtModel || std::abs (s.presence - builtPresence) > 1.0e-6f || sampleRate != builtRate)
    {
        built = makeTubeFilters (s.model, s.presence, sampleRate);
        builtModel = s.model;
        builtPresence = s.presence;
        builtRate = sampleRate;
    }
    // Declared outside the locked stretch, so whatever they end up holding is freed after the lock
    // is released.
    std::shared_ptr<FilterSet> released, replaced;
    int expected = 0;
    // A failed exchange writes the value it saw into expected, which must go back to 0 before the
    // next try.
    while (!setLock.compare_exchange_weak (expected, 1, std::memory_order_acquire))
        expected = 0; // the audio thread holds it for a few assignments only
    // Emptying the retired slot in the same locked stretch that fills the waiting one guarantees
    // processBlock a free slot when it swaps.
    released = std::move (retired);
    if (built != nullptr)
    {
        replaced = std::move (waiting);
        waiting = std::move (built);
    }
    setLock.store (0, std::memory_order_release);
    // `released` and `replaced` go here, on the message thread.
}

juce::var TubeEffectProcessor::getState() const
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    return pendingRecord.toVar();
}

void TubeEffectProcessor::applyPendingState()
{
    // The model is not copied here, because processBlock and prepareToPlay read its atomic
    // themselves.
    if (!pendingStateDirty.exchange (false, std::memory_order_acquire))
        return;
    drive = pendingDriveValue.load (relaxed);
    sag = pendingSagValue.load (relaxed);
    presence = pendingPresenceValue.load (relaxed);
}

void TubeEffectProcessor::loadModel (int m) noexcept
{
    model = juce::jlimit (0, 4, m);
    parameters = tubeModelParameters (model);
    // Uses appliedDrive, which must therefore be set before this call.
    curveGain = tubeModelCurveAt (model, appliedDrive);
}

// Overwrites the shared coefficients in place, without allocating, so both presence filters follow
// at once. The stored order is b0, b1, b2, a1, a2, each divided by a0.
void TubeEffectProcessor::updatePresence (float p) noexcept
{
    appliedPresence = p;
    if (!(sampleRate > 0.0))
        return;
    const auto c = tubeToneFilter (model, p, sampleRate);
    auto* raw = presenceCoefficients->getRawCoefficients();
    raw[0] = c[0] / c[3];
    raw[1] = c[1] / c[3];
    raw[2] = c[2] / c[3];
    raw[3] = c[4] / c[3];
    raw[4] = c[5] / c[3];
    ++presenceUpdates;
}

void TubeEffectProcessor::installFilterSet (const FilterSet& set) noexcept
{
    for (auto& f : toneFilters)
        f.coefficients = set.tone;
    // Copying the numbers keeps the processor's own object in use, so a later updatePresence does
    // not write into the installed set.
    if (presenceCoefficients->coefficients.size() == set.presence->coefficients.size())
        std::copy (set.presence->coefficients.begin(), set.presence->coefficients.end(),
                   presenceCoefficients->coefficients.begin());
    else
        presenceCoefficients = set.presence;
    for (auto& f : presenceFilters)
        f.coefficients = presenceCoefficients;
}

void TubeEffectProcessor::resetKernel() noexcept
{
    for (auto& f : toneFilters)
        f.reset();
    for (auto& f : presenceFilters)
        f.reset();
    // A supply of 1 is full gain without sag; the other states start from silence.
    supply = {1.0f, 1.0f};
    bias = {};
    dcIn = {};
    dcOut = {};
    if (oversampling)
        oversampler.reset();
}

void TubeEffectProcessor::prepareToPlay (double rate, int block)
{
    sampleRate = rate;
    maxBlock = block;
    // Runs first so that the applied values below start from the newest state.
    applyPendingState();
    appliedModel = pendingModel.load (relaxed);
    appliedDrive = juce::jlimit (0.0f, 1.0f, drive);
    appliedSag = juce::jlimit (0.0f, 1.0f, sag);
    appliedPresence = juce::jlimit (0.0f, 1.0f, presence);
    loadModel (appliedModel);

    // Per-sample steps of two one-pole followers, 20 ms for the supply and 200 ms for the bias. At
    // 48 kHz kS is about 0.00104. The oversampled pair uses four times the rate to keep the same
    // times.
    kS = (float)(1.0 - std::exp (-1.0 / (rate * 0.02)));
    kB = (float)(1.0 - std::exp (-1.0 / (rate * 0.2)));
    if (block > 0)
    {
        oversampler.reset();
        oversampler.initProcessing ((size_t)block);
        kSOs = (float)(1.0 - std::exp (-1.0 / (4.0 * rate * 0.02)));
        kBOs = (float)(1.0 - std::exp (-1.0 / (4.0 * rate * 0.2)));
        scratch.setSize (2, block);
        oversampling = true;
    }
    else
    {
        kSOs = kS;
        kBOs = kB;
        oversampling = false;
    }
    // Pole of a DC blocker at 5 Hz, about 0.99935 at 48 kHz.
    dcPole = (float)std::exp (-juce::MathConstants<double>::twoPi * 5.0 / rate);
    // Fresh second-order objects, so their states are sized before the first block.
    presenceCoefficients = new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    for (auto& f : toneFilters)
        f.coefficients = new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    for (auto& f : presenceFilters)
        f.coefficients = presenceCoefficients;
    resetKernel();
    updatePresence (appliedPresence);

    auto set = makeTubeFilters (appliedModel, appliedPresence, rate);
    installFilterSet (*set);
    waiting.reset();
    retired.reset();
    current = set;
    // Recorded so that a following setState with the same values builds nothing.
    builtModel = appliedModel;
    builtPresence = appliedPresence;
    builtRate = rate;
    makeUpGain = 1.0f;
    makeUpLevelDb = 0.0f;
}

void TubeEffectProcessor::reset()
{
    resetKernel();
    // The make-up level starts from 0 dB as after a load: kept, it would carry
    // the loudness of what played before into the next render's first blocks.
    makeUpGain = 1.0f;
    makeUpLevelDb = 0.0f;
    inputLevel.store (0.0f, relaxed);
}

int TubeEffectProcessor::getLatencySamples() const
{
    return oversampling ? (int)std::lround (oversampler.getLatencyInSamples()) : 0;
}

// A peak is taken at once, then fades with a 300 ms time constant: 480 silent samples at 48 kHz
// leave about 97 percent. A non-finite peak counts as 0 and the ceiling is 8.
void TubeEffectProcessor::decayInputLevel (float peak, int n) noexcept
{
    const float p = std::isfinite (peak) ? juce::jlimit (0.0f, 8.0f, peak) : 0.0f;
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const float level = inputLevel.load (relaxed);
    inputLevel.store (p > level ? p : level * (float)std::exp (-n / (rate * 0.3)), relaxed);
}

void TubeEffectProcessor::saturate (float* x, int n, float ks, float kb, int ch) noexcept
{
    // A clean model skips the curve and its output gain entirely.
    if (parameters.clean)
        return;
    if (exactShaping)
        saturateWith<ExactMathFunctions> (x, n, ks, kb, ch);
    else
        saturateWith<FastMathFunctions> (x, n, ks, kb, ch);
}

template <typename Math> void TubeEffectProcessor::saturateWith (float* x, int n, float ks, float kb, int ch) noexcept
{
    const float scale = (appliedDrive * 1.6f + 0.2f) * parameters.inputGain * parameters.driveScale;
    const float biasDepth = -(appliedDrive * 0.08f + 0.03f) * (appliedSag * 0.5f + 0.5f);
    const float k = parameters.hardness, o = parameters.bias, t = parameters.outputFactor;
    // References to the channel's stored state, so both envelopes continue across chunks and
    // blocks.
    float& s = supply[(size_t)ch];
    float& b = bias[(size_t)ch];
    // The envelopes run sample by sample; the curve then runs over whole
    // chunks, which the array forms take four at a time.
    constexpr int chunk = 64;
    float rising[chunk], falling[chunk];
    for (int start = 0; start < n; start += chunk)
    {
        const int m = std::min (chunk, n - start);
        float* y = x + start;
        for (int i = 0; i < m; ++i)
        {
            const float a = std::abs (y[i]);
            // Louder input pulls the gain down: at a level of 0.5 and a sag of 0.5 it heads for
            // 0.75.
            s += ((1.0f - a * appliedSag) - s) * ks;
            // Follows the level towards a negative offset. Limiting the level to 1 keeps an
            // overshooting input from shifting the bias further.
            b += (biasDepth * std::min (a, 1.0f) - b) * kb;
            const float u = scale * s * (y[i] + b);
            rising[i] = k * (u + o);
            falling[i] = k * (o - u);
        }
        Math::softPlus (rising, m);
        Math::softPlus (falling, m);
        // At u = 0 both halves are equal and cancel, whatever the offset o is. Dividing by k
        // undoes the scaling put in above, so the hardness must not be 0.
        for (int i = 0; i < m; ++i)
            y[i] = (rising[i] - falling[i]) / k * t;
        Math::tanh (y, m);
        for (int i = 0; i < m; ++i)
            y[i] *= curveGain;
    }
}

void TubeEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    const int channels = std::min (buffer.getNumChannels(), 2), n = buffer.getNumSamples();
    if (channels == 0 || n == 0)
        return;
    // Model 0 leaves the audio untouched, while the input meter keeps falling.
    if (pendingModel.load (relaxed) == 0)
    {
        makeUpGain = 1.0f;
        decayInputLevel (0.0f, n);
        return;
    }

    int expected = 0;
    // One try without waiting: if setState holds the lock, the new set is picked up in a later
    // block.
    if (setLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
    {
        if (waiting != nullptr)
        {
            installFilterSet (*waiting);
            retired = std::move (current);
            current = std::move (waiting);
            // Lies outside 0 to 1, so the comparison below must fire and replace the set's
            // presence with the live, perhaps modulated, one.
            appliedPresence = -1.0f;
        }
        setLock.store (0, std::memory_order_release);
    }

    const int wantedModel = pendingModel.load (relaxed);
    // Comes before the presence update, which designs its filter for the loaded model.
    if (wantedModel != appliedModel)
    {
        appliedModel = wantedModel;
        loadModel (wantedModel);
    }
    const float p = juce::jlimit (0.0f, 1.0f, presence);
    if (std::abs (p - appliedPresence) > 1.0e-6f)
        updatePresence (p);
    const float d = juce::jlimit (0.0f, 1.0f, drive);
    if (std::abs (d - appliedDrive) > 1.0e-6f)
    {
        appliedDrive = d;
        curveGain = tubeModelCurveAt (model, d);
    }
    const float sg = juce::jlimit (0.0f, 1.0f, sag);
    if (std::abs (sg - appliedSag) > 1.0e-6f)
        appliedSag = sg;

    float peak = 0.0f;
    double energy = 0.0;
    for (int c = 0; c < channels; ++c)
    {
        const float* x = buffer.getReadPointer (c);
        for (int i = 0; i < n; ++i)
        {
            peak = std::max (peak, std::abs (x[i]));
            energy += (double)x[i] * x[i];
        }
    }
    // Measured before the tone filter, as the reference for the make-up level at the end.
    const double inputRms = std::sqrt (energy / ((double)n * channels));
    decayInputLevel (peak, n);

    for (int c = 0; c < channels; ++c)
    {
        float* x = buffer.getWritePointer (c);
        for (int i = 0; i < n; ++i)
            x[i] = toneFilters[(size_t)c].processSample (x[i]);
    }
    // The scratch buffer and oversampler are sized for maxBlock, so a longer block is shaped at
    // the plain rate with the matching coefficients.
    if (oversampling && n <= maxBlock)
    {
        // The oversampler is given two channels; with mono input channel 0 fills both, though just
        // the first is shaped and copied back.
        for (int k = 0; k < 2; ++k)
            scratch.copyFrom (k, 0, buffer, std::min (k, channels - 1), 0, n);
        juce::dsp::AudioBlock<float> block (scratch.getArrayOfWritePointers(), 2, 0, (size_t)n);
        auto up = oversampler.processSamplesUp (block);
        for (int c = 0; c < channels; ++c)
            saturate (up.getChannelPointer ((size_t)c), (int)up.getNumSamples(), kSOs, kBOs, c);
        oversampler.processSamplesDown (block);
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, scratch, c, 0, n);
    }
    else
        for (int c = 0; c < channels; ++c)
            saturate (buffer.getWritePointer (c), n, kS, kB, c);

    energy = 0.0;
    for (int c = 0; c < channels; ++c)
    {
        float* x = buffer.getWritePointer (c);
        for (int i = 0; i < n; ++i)
        {
            const float y = x[i];
            // Removes the constant offset that the bias can leave: for a steady input the
            // difference is 0 and the output dies away.
            const float out = y - dcIn[(size_t)c] + dcPole * dcOut[(size_t)c];
            dcIn[(size_t)c] = y;
            dcOut[(size_t)c] = out;
            const float shaped = presenceFilters[(size_t)c].processSample (out);
            // Summed before the make-up gain, so the gain does not feed back into its own
            // measurement.
            energy += (double)shaped * shaped;
            // This gain was worked out at the end of the previous block.
            x[i] = shaped * makeUpGain;
        }
    }
    const double outputRms = std::sqrt (energy / ((double)n * channels));

    double target = 0.0;
    // Make-up can raise the level but not cut it, by at most 20 dB. An input RMS of 0.2 against an
    // output of 0.1 asks for about 6 dB; near silence asks for 0.
    if (inputRms > 1.0e-6 && outputRms > 1.0e-6)
        target = std::max (0.0, 20.0 * std::log10 (juce::jlimit (0.01, 10.0, inputRms / outputRms)));
    if (sampleRate > 0.0)
    {
        // Rises slowly and falls fast. For 480 samples at 48 kHz the level covers about 17 percent
        // of the way up, or 75 percent of the way down.
        const double tc = target > makeUpLevelDb ? 0.052 : 0.0072;
        makeUpLevelDb += (float)((target - makeUpLevelDb) * (1.0 - std::exp (-(n / sampleRate) / tc)));
    }
    else
        makeUpLevelDb = (float)target;
    makeUpGain = std::pow (10.0f, makeUpLevelDb / 20.0f);
}
