/*
 * Bends peaks towards a ceiling in an oversampled domain, then clips whatever still exceeds it.
 * The first two channels go through a scratch copy, later ones are handled in place in short
 * chunks, and each group has its own oversampler and filter memory. prepare sizes the scratch and
 * the oversamplers, so it must run before process can shape anything; larger blocks than prepared
 * are only clipped. The displayed gain is worked out from the input peak and does not affect the
 * audio.
 */
#include "effects/processors/CeilingSoftClipper.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int extraChunk = 64;
constexpr int maxChannels = 12;

std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int channels)
{
    // The 2 is an exponent, so the rate rises 2^2 = 4 times. The last argument turns off
    // whole-sample latency, which is why latencySamples returns a float.
    return std::make_unique<juce::dsp::Oversampling<float>> (
        (size_t)channels, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
}

void shape (juce::dsp::AudioBlock<float>& block, float h) noexcept
{
    // Values are in units of the ceiling. Up to 0.8 they pass unchanged; above, tanh joins with
    // the same slope and approaches knee + span, just under 1. An input of 1.0 gives 0.8 + 0.2 *
    // tanh (1) = 0.952.
    constexpr float knee = 0.8f, span = 0.19999999f;
    for (size_t c = 0; c < block.getNumChannels(); ++c)
    {
        auto* u = block.getChannelPointer (c);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            float v = u[i] / h;
            if (std::fabs (v) > knee)
                v = std::copysign (knee + span * std::tanh ((std::fabs (v) - knee) / span), v);
            u[i] = v * h;
        }
    }
}
} // namespace

CeilingSoftClipper::CeilingSoftClipper() : stereo (makeOversampler (2)), extra (makeOversampler (maxChannels - 2)) {}
CeilingSoftClipper::~CeilingSoftClipper() = default;

float CeilingSoftClipper::latencySamples() const noexcept
{
    return stereo->getLatencyInSamples();
}

void CeilingSoftClipper::prepare (double newSampleRate, int maximumBlock)
{
    sampleRate = newSampleRate;
    preparedBlock = std::max (1, maximumBlock);
    stereo->reset();
    stereo->initProcessing ((size_t)preparedBlock);
    scratch.setSize (2, preparedBlock);
    extra->initProcessing ((size_t)extraChunk);
    stereo->reset();
    extra->reset();
    extraChannels = 0;
    gainState = reported = 1.0f;
}

void CeilingSoftClipper::reset() noexcept
{
    stereo->reset();
    extra->reset();
    extraChannels = 0;
    gainState = reported = 1.0f;
}

void CeilingSoftClipper::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    if (!(sampleRate > 0.0) || buffer.getNumChannels() == 0 || n == 0)
        return;
    const int channels = std::min (buffer.getNumChannels(), maxChannels);
    // The lower bound keeps the divisions by h, here and in shape, away from zero.
    const float h = std::max (ceiling, 1e-4f);

    float peak = 0.0f;
    if (!buffer.hasBeenCleared())
        for (int c = 0; c < channels; ++c)
            peak = std::max (peak, buffer.getMagnitude (c, 0, n));
    float g = peak > h ? h / peak : 1.0f;
    // A falling gain is taken at once; a rising one recovers towards 1 with a time constant of
    // 0.25 s. At 48 kHz, 480 samples after a gain of 0.5 it is 1 - 0.961 * 0.5 = 0.52.
    if (g >= gainState)
        g = 1.0f - std::exp (-(float)n / ((float)sampleRate * 0.25f)) * (1.0f - gainState);
    gainState = reported = g;

    // The scratch and the stereo oversampler hold no more than preparedBlock samples, and nothing
    // is allocated here to enlarge them.
    if (n > preparedBlock || scratch.getNumSamples() < n)
    {
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::clip (buffer.getWritePointer (c), buffer.getReadPointer (c), -h, h, n);
        return;
    }

    scratch.copyFrom (0, 0, buffer, 0, 0, n);
    // The stereo oversampler is built for two channels, so mono input fills both, and only the
    // first is copied back.
    scratch.copyFrom (1, 0, buffer, buffer.getNumChannels() > 1 ? 1 : 0, 0, n);
    juce::dsp::AudioBlock<float> block (scratch.getArrayOfWritePointers(), 2, (size_t)n);
    auto up = stereo->processSamplesUp (block);
    shape (up, h);
    stereo->processSamplesDown (block);
    // The filter that brings the rate back down can overshoot, so the ceiling is enforced again
    // after it.
    juce::FloatVectorOperations::clip (buffer.getWritePointer (0), scratch.getReadPointer (0), -h, h, n);
    if (buffer.getNumChannels() > 1)
        juce::FloatVectorOperations::clip (buffer.getWritePointer (1), scratch.getReadPointer (1), -h, h, n);

    // Setting the count to 0 makes processExtraChannels reset its oversampler when further
    // channels return, so no old filter memory is heard.
    if (channels >= 3)
        processExtraChannels (buffer, channels, h);
    else
        extraChannels = 0;
}

void CeilingSoftClipper::processExtraChannels (juce::AudioBuffer<float>& buffer, int channels, float h) noexcept
{
    const int count = channels - 2;
    if (count != extraChannels)
        extra->reset();
    extraChannels = count;

    const int n = buffer.getNumSamples();
    float* pointers[maxChannels - 2]{};
    // The extra oversampler is prepared for 64 samples at a time. Its filter memory runs on from
    // chunk to chunk; 100 samples go through as 64 and 36.
    for (int start = 0; start < n; start += extraChunk)
    {
        const int len = std::min (extraChunk, n - start);
        for (int c = 0; c < count; ++c)
            pointers[c] = buffer.getWritePointer (c + 2) + start;
        juce::dsp::AudioBlock<float> block (pointers, (size_t)count, (size_t)len);
        auto up = extra->processSamplesUp (block);
        shape (up, h);
        extra->processSamplesDown (block);
    }
    for (int c = 2; c < channels; ++c)
        juce::FloatVectorOperations::clip (buffer.getWritePointer (c), buffer.getReadPointer (c), -h, h, n);
}
