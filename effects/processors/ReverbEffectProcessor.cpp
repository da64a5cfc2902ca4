/*
 * Renders one reverb mode at a time on a wet copy of the input, then adds the result to the scaled
 * dry signal. prepareToPlay sizes the buffers and must run before processBlock, which takes over
 * pending state, clears engines when the mode changes and hands the audio to renderPiece in
 * bounded pieces. renderPiece picks the plate, spring, expanse or classic path by mode number,
 * applies the mode's trim and lets the safety guard inspect the wet signal before the mix.
 * setState reaches the block parameters only through atomics and a dirty flag.
 */
#include "effects/processors/ReverbEffectProcessor.h"

#include "effects/framework/StateValues.h"

#include <algorithm>
#include <cmath>

namespace
{
// The order is a contract: the constructor, setState, getState and applyPendingState each build an
// eight-entry array in this order and match it by index, so a new or moved parameter must change
// in all of them.
constexpr const char* parameterIds[8] = {"roomSize", "damping", "wet", "dry", "width", "freeze", "shimmerAmount", "warp"};

// These modes share one plate network. The list has to agree with the plate cases in renderPiece,
// because changeMode uses it to decide when the plate is resized or cleared.
bool isPlateMode (int mode) noexcept
{
    return mode == 1 || mode == 7 || mode == 8;
}

float clamp01 (float v) noexcept
{
    return std::clamp (v, 0.0f, 1.0f);
}

juce::Reverb::Parameters classicStartParameters() noexcept
{
    juce::Reverb::Parameters p;
    p.roomSize = 0.5f, p.damping = 0.5f, p.wetLevel = 0.33f, p.dryLevel = 0.4f, p.width = 1.0f, p.freezeMode = 0.0f;
    return p;
}

// The classic tank's gains glide; from a prepare or a reset they glide from
// where a new tank starts, so what played before is not heard in the glide.
// At the rate it was prepared for its lines keep their size: nothing is
// allocated, only cleared.
void restartClassic (juce::Reverb& classic, double sampleRate)
{
    // The parameters come first because JUCE's setSampleRate snaps the smoothed gains to their
    // current targets; reset then clears only the delay lines.
    classic.setParameters (classicStartParameters());
    classic.setSampleRate (sampleRate);
    classic.reset();
}
} // namespace

// Each case overrides just the fields that differ from the struct's defaults, so an unlisted mode
// gets no diffusion, no modulation and no trim.
ReverbModeProfile ReverbModeProfile::forMode (int mode) noexcept
{
    ReverbModeProfile p;
    switch (mode)
    {
        case 0:
            p.diffusionStages = 4, p.modulated = true, p.modulationDepthMs = 0.45f, p.rateAHz = 0.47f;
            p.cutoff0Hz = 11000.0f, p.cutoff1Hz = 2200.0f;
            break;
        case 1:
            p.cutoff0Hz = 9000.0f, p.cutoff1Hz = 1400.0f;
            break;
        case 2:
            p.diffusionStages = 2, p.diffusionCoefficient = 0.66f;
            p.cutoff0Hz = 12000.0f, p.cutoff1Hz = 3600.0f;
            break;
        case 3:
            p.cutoff0Hz = 5200.0f, p.cutoff1Hz = 1400.0f;
            break;
        case 4:
            p.diffusionStages = 4, p.modulated = true, p.modulationDepthMs = 0.35f, p.rateAHz = 0.53f,
            p.rateBHz = 0.37f;
            p.cutoff0Hz = 17000.0f, p.cutoff1Hz = 4600.0f;
            break;
        case 5:
            p.diffusionStages = 2, p.diffusionCoefficient = 0.72f, p.modulated = true, p.modulationDepthMs = 0.2f,
            p.rateAHz = 0.71f, p.rateBHz = 0.43f;
            p.cutoff0Hz = 8000.0f, p.cutoff1Hz = 2200.0f;
            break;
        case 6:
            p.cutoff0Hz = 16000.0f, p.cutoff1Hz = 5200.0f;
            break;
        case 7:
            p.cutoff0Hz = 8000.0f, p.cutoff1Hz = 1300.0f, p.excursionMs = 5.0f;
            break;
        case 8:
            p.cutoff0Hz = 5000.0f, p.cutoff1Hz = 1150.0f, p.trimDb = -3.0f;
            break;
        case 9:
            p.trimDb = 6.0f;
            break;
        default:
            break;
    }
    return p;
}

// Carries over what the shared mode routines read. The diffusion stages, their coefficient and the
// trim stay behind, since runClassic and renderPiece use them directly.
ReverbModeTuning ReverbModeProfile::tuning() const noexcept
{
    ReverbModeTuning t;
    t.diffusion = modulated;
    t.modulationDepthMs = modulationDepthMs;
    t.rateAHz = rateAHz;
    t.rateBHz = rateBHz;
    t.brightHz = cutoff0Hz;
    t.darkHz = cutoff1Hz;
    t.excursion = excursionMs;
    return t;
}

// Turns the guard's times into sample counts: at 44100 Hz a 0.25 s overload limit is 11025, the
// base mute 44100, the recovery 220500 and the 2 ms fade 88. Changing the rate also ends any
// running mute.
void ReverbSafetyGuard::prepare (double sampleRate) noexcept
{
    const double sr = std::max (sampleRate, 1.0);
    sustainLimit = (int)std::floor (0.25 * sr);
    baseMute = std::max (1, (int)std::floor (sr));
    recoveryTime = std::max (1, (int)std::floor (5.0 * sr));
    fadeLength = std::max (1, (int)std::floor (0.002 * sr));
    clearCounters();
}

// Scans the piece once, then either trips or passes it on. It trips at once on a non-finite sample
// or a peak of 32 or more, and on peaks from 8 up to 32 only when they last for sustainLimit
// samples in a row of pieces.
bool ReverbSafetyGuard::check (juce::AudioBuffer<float>& wet, int channels, int n) noexcept
{
    double sum = 0.0;
    float peak = 0.0f;
    for (int c = 0; c < channels; ++c)
    {
        const float* d = wet.getReadPointer (c);
        for (int i = 0; i < n; ++i)
        {
            const float m = std::abs (d[i]);
            sum += m;
            // A NaN is stored explicitly because std::max (peak, NaN) would keep the old peak.
            // Once peak is NaN it stays so, as every later comparison with it is false.
            peak = std::isnan (m) ? m : std::max (peak, m);
        }
    }
    const bool finite = std::isfinite (sum) && std::isfinite (peak);
    bool trip = !finite;
    if (finite)
    {
        if (peak >= 32.0f)
            trip = true;
        else if (peak >= 8.0f)
        {
            // Whole pieces are counted, not single samples. With 512-sample pieces at 44100 Hz the
            // 22nd hot piece in a row reaches 11264 and trips; one piece that peaks below 8 starts
            // the count again.
            overRange += n;
            trip = overRange >= sustainLimit;
        }
        else
            overRange = 0;
    }

    if (trip)
    {
        // The shift uses the escalation from before this trip, so successive trips mute for 1, 2,
        // 4 and 8 times baseMute, and the cap of 3 holds it at 8.
        muteRemaining = baseMute << std::min (escalation, 3);
        escalation = std::min (escalation + 1, 3);
        overRange = recovery = 0;
        // A finite tail is clamped to +-1 and ramped to zero over the fade to avoid a click. A
        // non-finite one cannot be scaled down, so the fade is 0 and the whole piece is zeroed.
        const int fade = finite ? std::min (n, fadeLength) : 0;
        for (int c = 0; c < channels; ++c)
        {
            float* d = wet.getWritePointer (c);
            for (int i = 0; i < n; ++i)
                d[i] = i < fade ? std::clamp (d[i], -1.0f, 1.0f) * (1.0f - (float)i / (float)fade) : 0.0f;
        }
        return true;
    }

    // Only pieces that were rendered get here, since renderPiece skips the check while muted. The
    // recovery time therefore starts after the mute has ended.
    if (escalation > 0)
    {
        recovery += n;
        if (recovery >= recoveryTime)
            recovery = escalation = 0;
    }
    // Hot pieces that do not trip yet are still limited to +-8 on their way out. A peak of exactly
    // 8 counts as over range but needs no clipping.
    if (peak > 8.0f)
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::clip (wet.getWritePointer (c), wet.getReadPointer (c), -8.0f, 8.0f, n);
    return false;
}

ReverbEffectProcessor::ReverbEffectProcessor()
{
    float* targets[8] = {&block.roomSize, &block.damping, &block.wet,    &block.dry,
                         &block.width,    &block.freeze,  &block.shimmerAmount, &block.warp};
    const ReverbState defaults;
    const float initial[8] = {defaults.roomSize, defaults.damping, defaults.wet,           defaults.dry,
                              defaults.width,    defaults.freeze,  defaults.shimmerAmount, defaults.warp};
    for (size_t i = 0; i < 8; ++i)
    {
        pending.values[i].store (initial[i]);
        // Modulation gets the address of the block field, not of the pending atomic, so it changes
        // what is rendered without altering what getState reports.
        addModulatableParameter (parameterIds[i], targets[i], 0.0f, 1.0f);
    }
    classic.setParameters (classicStartParameters());
    classic.setSampleRate (44100.0);
}

// Limits the record through fromVar before publishing it. The mutex guards only the stored copy;
// the audio side never takes it.
void ReverbEffectProcessor::setState (const juce::var& state)
{
    const auto s = ReverbState::fromVar (state);
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        stored = s;
    }
    pending.mode.store (s.mode);
    pending.enabled.store (s.enabled);
    const float values[8] = {s.roomSize, s.damping, s.wet, s.dry, s.width, s.freeze, s.shimmerAmount, s.warp};
    for (size_t i = 0; i < 8; ++i)
        pending.values[i].store (values[i]);
    // Raised last, with release order, so a block that sees the flag also sees the values stored
    // before it.
    pendingStateDirty.store (true, std::memory_order_release);
}

// Starts from the stored record, which holds the preset name, and overlays the mode, the enabled
// flag and the eight values from the atomics.
juce::var ReverbEffectProcessor::getState() const
{
    ReverbState s;
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        s = stored;
    }
    s.mode = std::clamp (pending.mode.load(), 0, ReverbState::modeCount - 1);
    s.enabled = pending.enabled.load();
    float* fields[8] = {&s.roomSize, &s.damping, &s.wet, &s.dry, &s.width, &s.freeze, &s.shimmerAmount, &s.warp};
    for (size_t i = 0; i < 8; ++i)
        *fields[i] = limitFinite (pending.values[i].load(), 0.0f, 1.0f, *fields[i]);
    return s.toVar();
}

void ReverbEffectProcessor::applyPendingState()
{
    // The flag is lowered before the values are read. A setState that overlaps the copy raises it
    // again afterwards, and the next block then picks up the complete record.
    if (!pendingStateDirty.exchange (false, std::memory_order_acquire))
        return;
    block.mode = std::clamp (pending.mode.load(), 0, ReverbState::modeCount - 1);
    float* fields[8] = {&block.roomSize, &block.damping, &block.wet,           &block.dry,
                        &block.width,    &block.freeze,  &block.shimmerAmount, &block.warp};
    for (size_t i = 0; i < 8; ++i)
        *fields[i] = limitFinite (pending.values[i].load(), 0.0f, 1.0f, 0.0f);
}

void ReverbEffectProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    maximumBlock = std::max (1, maximumBlockSize);
    restartClassic (classic, sampleRate);

    toneStage.prepare (sampleRate);
    const double diffuserMs[4] = {4.77, 3.6, 8.31, 6.14};
    for (size_t c = 0; c < 2; ++c)
        for (size_t k = 0; k < 4; ++k)
        {
            // The second channel's lines are 1.18 times longer so that the two sides do not
            // diffuse alike. At 44100 Hz the first stage is 210 samples on the left and 248 on the
            // right.
            const int d = std::max (4, (int)std::lround (diffuserMs[k] * (c == 1 ? 1.18 : 1.0) * 0.001 * sampleRate));
            diffusers[c][k].allocate (d + 1);
            diffusers[c][k].delay = d;
        }
    modulatedAllPasses.prepare (sampleRate);

    const int ring = std::max (1, (int)std::ceil (sampleRate * 0.25));
    for (auto& r : earlyRings)
        r.assign ((size_t)ring, 0.0f);
    const double tapSeconds[4] = {0.011, 0.019, 0.031, 0.047};
    // Taps stay between 1 and ring - 1, which the reader in runClassic relies on to wrap its index
    // with a single addition. The 11 ms tap is 485 samples at 44100 Hz.
    for (size_t k = 0; k < 4; ++k)
        earlyTaps[k] = std::clamp ((int)std::lround (sampleRate * tapSeconds[k]), 1, std::max (1, ring - 1));
    earlyIndex = 0;

    // Per-sample factor of an exponential release with a 12 ms time constant.
    gateRelease = (float)std::exp (-1.0 / std::max (1.0, 0.012 * sampleRate));
    gateGain = 1.0f;
    gateHold = 0;
    safety.prepare (sampleRate);
    plate.prepare (sampleRate);
    spring.prepare (sampleRate);
    expanse.prepare (sampleRate);

    wetBuffer.setSize (2, maximumBlock);
    wetBuffer.clear();
    // Forces a full copy even if no state is waiting, so the block parameters start from the
    // pending values.
    pendingStateDirty.store (true);
    applyPendingState();
    // No mode has this number, so the next block is bound to run changeMode, which sets the plate
    // size for the mode.
    lastMode = -1;
}

void ReverbEffectProcessor::clearDiffusers() noexcept
{
    for (auto& channel : diffusers)
        for (auto& d : channel)
            d.clear();
    modulatedAllPasses.reset();
}

void ReverbEffectProcessor::clearEarly() noexcept
{
    for (auto& r : earlyRings)
        std::fill (r.begin(), r.end(), 0.0f);
    earlyIndex = 0;
}

// Empties the tails but leaves the guard's counters alone: it runs right after a trip, and
// clearing them would cancel the mute just started.
void ReverbEffectProcessor::clearEngines() noexcept
{
    classic.reset();
    toneStage.reset();
    toneStage.forgetInstalledMode();
    clearDiffusers();
    clearEarly();
    gateGain = 1.0f;
    gateHold = 0;
    plate.clear();
    spring.clear();
    expanse.reset();
}

void ReverbEffectProcessor::reset()
{
    clearEngines();
    restartClassic (classic, sampleRate);
    lastMode = -1;
    safety.clearCounters();
}

// Clears what the old and the new mode use, so a tail left from an earlier visit is not heard on
// return. Engines that neither mode uses are left as they are.
void ReverbEffectProcessor::changeMode (int from, int to) noexcept
{
    classic.reset();
    if (from == 9 || to == 9)
        expanse.reset();
    if (isPlateMode (to))
    {
        const float before = plate.getSize();
        plate.setSize (to == 1 ? 1.0f : 2.2f);
        // Entering from a non-plate mode at an unchanged size needs an explicit clear. Between
        // modes 7 and 8 both sizes are 2.2, so no clear is made here and the plate carries on.
        if (!isPlateMode (from) && plate.getSize() == before)
            plate.clear();
    }
    else if (isPlateMode (from))
        plate.clear();
    if (from == 3 || to == 3)
        spring.clear();
    if (from == 5 || to == 5)
        gateGain = 1.0f, gateHold = 0;
    if (from == 6 || to == 6)
        clearEarly();
    clearDiffusers();
    toneStage.reset();
    toneStage.forgetInstalledMode();
}

void ReverbEffectProcessor::processBlock (juce::AudioBuffer<float>& io)
{
    const juce::ScopedNoDenormals noDenormals;
    applyPendingState();
    // Channels beyond the second are neither read nor written, and pass through with no dry gain.
    const int channels = std::min (io.getNumChannels(), 2);
    const int n = io.getNumSamples();
    if (channels == 0 || n == 0)
        return;
    // The mode is compared once per block, ahead of the loop, so all pieces of a block run in the
    // same mode.
    if (block.mode != lastMode)
    {
        changeMode (lastMode, block.mode);
        lastMode = block.mode;
    }
    // A block longer than prepared is rendered in prepared-size pieces, so nothing grows here.
    const int piece = std::min (maximumBlock, wetBuffer.getNumSamples());
    for (int start = 0; start < n; start += piece)
    {
        const int length = std::min (piece, n - start);
        juce::AudioBuffer<float> view (io.getArrayOfWritePointers(), io.getNumChannels(), start, length);
        renderPiece (view, channels, length);
    }
}

void ReverbEffectProcessor::renderPiece (juce::AudioBuffer<float>& io, int channels, int n) noexcept
{
    // The input is copied because io must stay dry until the final mix: the gate and the early
    // reflections still read it after the wet buffer has been overwritten.
    for (int c = 0; c < 2; ++c)
    {
        if (c < channels && !io.hasBeenCleared())
            wetBuffer.copyFrom (c, 0, io, c, 0, n);
        else
            wetBuffer.clear (c, 0, n);
    }

    if (safety.muteRemaining > 0)
    {
        // The mute ends on a piece boundary: with 100 samples left, a 512-sample piece is still
        // fully silent. The engines do not run meanwhile, while the dry signal goes on below.
        safety.muteRemaining = std::max (0, safety.muteRemaining - n);
        wetBuffer.clear (0, n);
    }
    else
    {
        const auto profile = ReverbModeProfile::forMode (block.mode);
        ReverbShape shape;
        shape.roomSize = block.roomSize, shape.damping = block.damping, shape.wet = block.wet;
        shape.width = block.width, shape.freeze = block.freeze, shape.shimmerAmount = block.shimmerAmount;
        shape.warp = block.warp;
        const auto tuning = profile.tuning();
        switch (block.mode)
        {
            case 1:
            case 7:
            case 8:
                renderPlate (wetBuffer, shape, tuning, n, channels);
                break;
            case 3:
                renderSpring (wetBuffer, shape, tuning, n, channels);
                break;
            case 9:
                renderExpanse (wetBuffer, shape, n, channels);
                break;
            default:
                runClassic (io, channels, n, profile);
                break;
        }
        if (profile.trimDb != 0.0f)
        {
            // Converts decibels to gain: +6 dB gives about 1.995 and -3 dB about 0.708.
            const float g = profile.trimDb <= -100.0f ? 0.0f : std::pow (10.0f, profile.trimDb / 20.0f);
            wetBuffer.applyGain (0, n, g);
        }
        // The check comes after the trim, so its limits apply to the level that is about to be
        // mixed.
        if (safety.check (wetBuffer, channels, n))
            clearEngines();
    }

    for (int c = 0; c < channels; ++c)
    {
        float* out = io.getWritePointer (c);
        const float* w = wetBuffer.getReadPointer (c);
        for (int i = 0; i < n; ++i)
            out[i] = block.dry * out[i] + w[i];
    }
}

void ReverbEffectProcessor::applyModulatedDiffusion (juce::AudioBuffer<float>& wet, const ReverbModeTuning& tuning,
                                                     int numSamples, int numChannels) noexcept
{
    modulatedAllPasses.apply (wet, tuning, numSamples, numChannels);
}

void ReverbEffectProcessor::applyModeTone (juce::AudioBuffer<float>& wet, int mode, const ReverbModeTuning& tuning,
                                           float damping, int numSamples, int numChannels) noexcept
{
    toneStage.apply (wet, mode, tuning, damping, numSamples, numChannels);
}

void ReverbEffectProcessor::renderSpring (juce::AudioBuffer<float>& wet, const ReverbShape& shape,
                                          const ReverbModeTuning& tuning, int numSamples, int numChannels) noexcept
{
    // The spring network scales its channels by 3 x wet itself.
    spring.process (springTailSettings (shape, tuning), shape.wet, wet, numChannels, numSamples);
}

void ReverbEffectProcessor::renderPlate (juce::AudioBuffer<float>& wet, const ReverbShape& shape,
                                         const ReverbModeTuning& tuning, int numSamples, int numChannels) noexcept
{
    // The loop time depends on the size that changeMode installed, so the settings are derived
    // again for each piece.
    plate.process (plateTailSettings (block.mode, shape, tuning, plate.loopTime()), wet, numSamples);
    applyWidthAndLevel (wet, shape.width, shape.wet, numSamples, numChannels);
}

void ReverbEffectProcessor::applyWidthAndLevel (juce::AudioBuffer<float>& wet, float width, float wetLevel,
                                                int numSamples, int numChannels) noexcept
{
    applyReverbWidthAndLevel (wet, width, wetLevel, numSamples, numChannels);
}

void ReverbEffectProcessor::renderExpanse (juce::AudioBuffer<float>& wet, const ReverbShape& shape, int numSamples,
                                           int numChannels) noexcept
{
    expanse.process (wet, shape, numSamples, numChannels);
}

// Runs diffusion, JUCE's reverb, modulation and tone in that order on the wet buffer, then the
// gate for mode 5 or the reflections for mode 6. The input argument is the untouched dry signal.
void ReverbEffectProcessor::runClassic (const juce::AudioBuffer<float>& input, int channels, int n,
                                        const ReverbModeProfile& profile) noexcept
{
    const int mode = block.mode;
    float r = block.roomSize, d = block.damping, w = block.width, wetLevel = block.wet;
    // Squeezes the knobs into each mode's range: in mode 6 a room size of 0 to 1 becomes 0.08 to
    // 0.30. The clamp matters in mode 4, where full width would give 1.05.
    switch (mode)
    {
        case 2:
            r = clamp01 (0.55f * r + 0.2f), d = clamp01 (0.4f * d + 0.55f), w = clamp01 (0.85f * w);
            break;
        case 4:
            r = clamp01 (0.85f * r + 0.15f), d = clamp01 (0.45f * d + 0.35f), w = clamp01 (0.95f * w + 0.1f);
            break;
        case 5:
            r = clamp01 (0.42f * r + 0.18f), d = clamp01 (0.45f * d + 0.45f), w = clamp01 (0.75f * w);
            break;
        case 6:
            r = clamp01 (0.22f * r + 0.08f), d = clamp01 (0.35f * d + 0.45f), w = clamp01 (0.85f * w);
            wetLevel = clamp01 (0.45f * wetLevel);
            break;
        default:
            break;
    }

    float inputGain = 1.0f;
    // Freeze is built from longer feedback and less damping instead of JUCE's on/off freeze, so it
    // can be set by degrees. With r = 0.5 and freeze 0.5, feedback0 is 0.84, p is 0.75 and the
    // feedback rises to about 0.877, which maps back to r of about 0.634. At full freeze p is 0,
    // so feedback reaches its 0.98 cap and damping is 0.
    if (block.freeze > 0.0f)
    {
        const float f = block.freeze;
        const float feedback0 = 0.28f * r + 0.7f;
        const float p = 1.0f - f * f;
        const float feedback = std::max (feedback0, std::min (0.98f, std::pow (feedback0, p)));
        r = clamp01 ((feedback - 0.7f) / 0.28f);
        d = clamp01 (p * d);
        inputGain = reverbFeedbackCompensation (feedback, feedback0);
    }
    classicInputGain = inputGain;

    // Each channel owns four diffuser lines, so a larger stage count must not index past them.
    const int stages = std::min (profile.diffusionStages, 4);
    for (int c = 0; c < channels; ++c)
    {
        float* x = wetBuffer.getWritePointer (c);
        for (int k = 0; k < stages; ++k)
        {
            auto& line = diffusers[(size_t)c][(size_t)k];
            for (int i = 0; i < n; ++i)
                x[i] = line.allPass (x[i], profile.diffusionCoefficient);
        }
    }
    if (inputGain < 1.0f)
        wetBuffer.applyGain (0, n, inputGain);

    juce::Reverb::Parameters p;
    // The dry level is 0 because renderPiece adds the dry signal itself.
    p.roomSize = r, p.damping = d, p.wetLevel = wetLevel, p.dryLevel = 0.0f, p.width = w, p.freezeMode = 0.0f;
    classic.setParameters (p);
    lastClassic = p;
    if (channels == 1)
        classic.processMono (wetBuffer.getWritePointer (0), n);
    else
        classic.processStereo (wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (1), n);

    applyModulatedDiffusion (wetBuffer, profile.tuning(), n, channels);
    // The tone stage gets the damping knob as set, not the remapped and freeze-reduced d.
    applyModeTone (wetBuffer, mode, profile.tuning(), block.damping, n, channels);

    if (mode == 5)
    {
        // The hold follows the unmapped room size: 0.08 s at 0, 0.29 s at 0.5 and 0.5 s at 1.
        const int hold = (int)std::floor ((0.08f + 0.42f * block.roomSize) * (float)sampleRate);
        for (int i = 0; i < n; ++i)
        {
            // The louder channel drives one shared gain, so both sides open and close together.
            float level = 0.0f;
            for (int c = 0; c < channels; ++c)
                level = std::max (level, std::abs (input.getSample (c, i)));
            if (level > 0.0008f)
            {
                gateGain = 1.0f;
                gateHold = hold;
            }
            else if (gateHold > 0)
                --gateHold;
            else
            {
                // The gate opens in one step but closes gradually: after the hold it needs about
                // 91 ms to fall below 0.0005, where it is set to exactly zero.
                gateGain *= gateRelease;
                if (gateGain < 0.0005f)
                    gateGain = 0.0f;
            }
            for (int c = 0; c < channels; ++c)
                wetBuffer.getWritePointer (c)[i] *= gateGain;
        }
    }
    else if (mode == 6)
    {
        const int ring = (int)earlyRings[0].size();
        auto at = [&] (const std::vector<float>& r, int distance)
        {
            // Valid for distances below the ring length, where adding it once is enough to wrap.
            int k = earlyIndex - distance;
            if (k < 0)
                k += ring;
            return r[(size_t)k];
        };
        for (int i = 0; i < n; ++i)
        {
            for (int c = 0; c < channels; ++c)
            {
                auto& r = earlyRings[(size_t)c];
                // The taps are read before the current sample is written, so each distance counts
                // back from the present one.
                const float early = 0.36f * at (r, earlyTaps[0]) + 0.25f * at (r, earlyTaps[1]) +
                                    0.18f * at (r, earlyTaps[2]) + 0.12f * at (r, earlyTaps[3]);
                r[(size_t)earlyIndex] = input.hasBeenCleared() ? 0.0f : input.getSample (c, i);
                wetBuffer.getWritePointer (c)[i] += 0.7f * block.wet * early;
            }
            // The index moves on only after every channel has used it, which keeps the rings
            // aligned.
            if (++earlyIndex == ring)
                earlyIndex = 0;
        }
    }
}
