/*
 * Distorts audio by raising its rate, shaping two channels sample by sample and bringing the rate
 * down again. processBlock copies the state into the kernel atomics, splits the block where ramps
 * are active, and passes each part through processPart to processChunk, which never exceeds the
 * prepared size. Filter memory in channels carries over from chunk to chunk, so chunks must run in
 * order. prepareToPlay has to come first, as it sizes the scratch buffer and sets the filter
 * coefficients.
 */
#include "effects/processors/OverdriveEffectProcessor.h"

#include "effects/framework/ModulationSubBlocks.h"

#include <cmath>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
}

OverdriveEffectProcessor::OverdriveEffectProcessor()
{
    // The slots are fixed: processBlock reads 0 as drive, 1 as tone and 2 as gainDb. The model has
    // no ramp.
    ramps[0] = addModulatableParameter ("drive", state.drive.data(), 0.0f, 1.0f, 0);
    ramps[1] = addModulatableParameter ("tone", state.tone.data(), 0.0f, 1.0f, 0);
    ramps[2] = addModulatableParameter ("gainDb", state.gainDb.data(), -12.0f, 12.0f, 0);
}

void OverdriveEffectProcessor::updateFromState()
{
    model.store (juce::jlimit (0, 4, state.model.load()), relaxed);
    drive.store (juce::jlimit (0.0f, 1.0f, state.drive.load()), relaxed);
    tone.store (juce::jlimit (0.0f, 1.0f, state.tone.load()), relaxed);
    gainDb.store (juce::jlimit (-12.0f, 12.0f, state.gainDb.load()), relaxed);
}

void OverdriveEffectProcessor::clearChannels() noexcept
{
    for (auto& c : channels)
        c = {};
    peak.store (0.0f, relaxed);
}

void OverdriveEffectProcessor::prepareToPlay (double rate, int maxBlock)
{
    hostRate = rate;
    // At least 1, because processPart advances by blockSize and would never finish with 0.
    blockSize = std::max (maxBlock, 1);
    oversampler.reset();
    oversampler.initProcessing ((size_t)blockSize);
    scratch.setSize (2, blockSize);
    // The factor 4 matches the oversampler's two doubling stages; the filters below run at this
    // higher rate.
    fs = 4.0 * (rate > 0.0 ? rate : 44100.0);
    const double twoPi = juce::MathConstants<double>::twoPi;
    // One-pole low-pass coefficients, 1 - exp(-2 pi f / fs). At 48000 Hz, fs is 192000 and k1 is
    // about 0.0233.
    k1 = (float)(1.0 - std::exp (-twoPi * 720.0 / fs));
    k2 = (float)(1.0 - std::exp (-twoPi * 723.0 / fs));
    // Puts the DC blocker's corner near 10 Hz, about 0.99967 at a 48000 Hz rate. The upper limit
    // keeps the pole below 1 and takes effect at 192000 Hz, where the formula gives about 0.99992.
    dcPole = (float)juce::jlimit (0.0, 0.9999, 1.0 - twoPi * 10.0 / fs);
    clearChannels();
    updateFromState();
}

void OverdriveEffectProcessor::reset()
{
    clearChannels();
    oversampler.reset();
}

// The oversampler is built without integer latency, so its delay may be fractional and is rounded
// to the nearest sample.
int OverdriveEffectProcessor::getLatencySamples() const
{
    return (int)std::lround (oversampler.getLatencyInSamples());
}

void OverdriveEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    // Also undoes the previous block's modulation, which left its last sub-block values in the
    // kernel atomics.
    updateFromState();
    const auto plan = planSubBlocks ({ramps[0], ramps[1], ramps[2]});
    if (plan.count <= 1)
    {
        processPart (buffer);
        return;
    }
    forEachSubBlock (buffer, plan.count,
                     [this] (juce::AudioBuffer<float>& part, int j)
                     {
                         // A parameter without modulation keeps following the live state while
                         // others move with their ramps.
                         const auto value = [j] (const ParameterRamp* r, float live)
                         { return modulated (r) ? segmentMean (r, j) : live; };
                         drive.store (juce::jlimit (0.0f, 1.0f, value (ramps[0], state.drive)), relaxed);
                         tone.store (juce::jlimit (0.0f, 1.0f, value (ramps[1], state.tone)), relaxed);
                         gainDb.store (juce::jlimit (-12.0f, 12.0f, value (ramps[2], state.gainDb)), relaxed);
                         processPart (part);
                     });
}

// A block longer than announced is cut to the size the oversampler and scratch were prepared for:
// with blockSize 512, 1200 samples run as 512, 512 and 176. Before prepareToPlay the scratch is
// empty and the audio passes unchanged.
void OverdriveEffectProcessor::processPart (juce::AudioBuffer<float>& part) noexcept
{
    if (part.getNumChannels() == 0 || scratch.getNumSamples() < 1)
        return;
    const int n = part.getNumSamples();
    for (int start = 0; start < n; start += blockSize)
        processChunk (part, start, std::min (blockSize, n - start));
}

void OverdriveEffectProcessor::processChunk (juce::AudioBuffer<float>& buffer, int start, int n) noexcept
{
    const int c = buffer.getNumChannels();
    const int processed = std::min (c, 2);
    for (int k = 0; k < 2; ++k)
    {
        // The oversampler works on two channels, so mono input fills both scratch channels from
        // channel 0. Channels past the second are left as they are.
        const float* in = buffer.getReadPointer (std::min (k, c - 1), start);
        float* s = scratch.getWritePointer (k);
        for (int i = 0; i < n; ++i)
            s[i] = std::isfinite (in[i]) ? in[i] : 0.0f;
    }
    juce::dsp::AudioBlock<float> block (scratch.getArrayOfWritePointers(), 2, 0, (size_t)n);
    auto up = oversampler.processSamplesUp (block);
    const int nOs = (int)up.getNumSamples();

    const int currentModel = model.load (relaxed);
    const float currentDrive = drive.load (relaxed);
    const float g = std::pow (10.0f, gainDb.load (relaxed) / 20.0f);
    // Tone moves the low-pass cutoff linearly from 1500 to 16000 Hz; 0.5 gives 8750 Hz.
    const float a =
        (float)std::exp (-juce::MathConstants<double>::twoPi * (tone.load (relaxed) * 14500.0 + 1500.0) / fs);
    const float b = 1.0f - a;
    float blockPeak = 0.0f;
    for (int ch = 0; ch < processed; ++ch)
    {
        float* x = up.getChannelPointer ((size_t)ch);
        auto& st = channels[(size_t)ch];
        if (exactShaping)
            shapeChannel<ExactMathFunctions> (st, x, nOs, currentModel, currentDrive, b, blockPeak);
        else
            shapeChannel<FastMathFunctions> (st, x, nOs, currentModel, currentDrive, b, blockPeak);
        if (std::abs (g - 1.0f) > 1.0e-4f)
            juce::FloatVectorOperations::multiply (x, g, nOs);
    }

    // A NaN or infinity in any field makes the whole sum non-finite, so one test covers both
    // channels. Clearing the memory lets the next chunk start from silence.
    float sum = 0.0f;
    for (const auto& st : channels)
        sum += st.low + st.shaped + st.tone + st.dcIn + st.dcOut;
    if (!std::isfinite (sum))
    {
        for (auto& st : channels)
            st = {};
        peak.store (0.0f, relaxed);
    }
    else
    {
        const float p = std::min (blockPeak, 8.0f);
        // The held peak falls with a time constant of 0.3 s, counted in oversampled samples: 2048
        // of them at fs 192000 scale it by about 0.965.
        const float decayed = peak.load (relaxed) * (float)std::exp (-nOs / (fs * 0.3));
        peak.store (p > decayed ? p : decayed, relaxed);
    }

    oversampler.processSamplesDown (block);
    for (int k = 0; k < processed; ++k)
        buffer.copyFrom (k, start, scratch, k, 0, n);
}

// Runs one channel in place at the raised rate, updating st as it goes. blockPeak collects the
// level before shaping and is shared by the channels, so it ends as the louder one's peak.
template <typename Math>
void OverdriveEffectProcessor::shapeChannel (ChannelState& st, float* x, int n, int currentModel, float currentDrive,
                                             float b, float& blockPeak) noexcept
{
    const float tsGain = currentDrive * currentDrive * 50.0f + 1.0f;
    for (int i = 0; i < n; ++i)
    {
        const float in = x[i];
        blockPeak = std::max (blockPeak, std::abs (in));
        float y;
        if (currentModel == 0)
        {
            // Model 0 splits the signal at 720 Hz: only the part above is driven into tanh, then
            // smoothed, and the clean lows are added back. The gain runs from 1 at drive 0 to 51
            // at drive 1; drive 0.2 gives 3.
            st.low += (in - st.low) * k1;
            const float s = Math::tanh ((in - st.low) * tsGain);
            st.shaped += (s - st.shaped) * k2;
            y = st.shaped + st.low;
        }
        else
            y = overdriveShapeWith<Math> (currentModel, in, currentDrive);
        // Taken before the update, since the DC blocker needs the difference between the new and
        // the previous tone output.
        const float previousTone = st.tone;
        st.tone += (y - st.tone) * b;
        // DC blocker on the tone output.
        const float out = st.tone - previousTone + dcPole * st.dcOut;
        st.dcIn = st.tone;
        st.dcOut = out;
        x[i] = out;
    }
}
