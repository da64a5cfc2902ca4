/*
 * Limits peaks to a ceiling by delaying the audio while the gain moves ahead of it. Each sample's
 * peak, optionally measured on a four-times oversampled copy, gives a gain state; its sliding
 * minimum is averaged over the lookahead and multiplied onto the delayed samples. All channels
 * share that one gain, which preserves their balance. The setters only store values: process picks
 * up a new lookahead or release at its next block, and prepare must have sized the buffers first.
 */
#include "effects/dsp/LookaheadLimiterKernel.h"

#include "effects/framework/StateValues.h"

#include <algorithm>
#include <cmath>

namespace
{
// Extra channels are oversampled in pieces of this size, so their detector needs no buffer for a
// whole block.
constexpr int extraChunk = 64;

std::unique_ptr<juce::dsp::Oversampling<float>> makeDetector (int channels, int block)
{
    // The factor of 2 means two doublings, so each input sample yields four output samples; the 4
    // * i indexing in the detection loops depends on it.
    auto os = std::make_unique<juce::dsp::Oversampling<float>> (
        (size_t)channels, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    os->initProcessing ((size_t)block);
    return os;
}
} // namespace

LookaheadLimiterKernel::LookaheadLimiterKernel() = default;
LookaheadLimiterKernel::~LookaheadLimiterKernel() = default;

int LookaheadLimiterKernel::lookaheadSamples (float ms, double sr) noexcept
{
    if (!(sr > 0.0))
        return 0;
    // 5 ms at 48 kHz gives 240 samples and 0.5 ms gives 24; the lower limit of 1 keeps the modulo
    // by lookahead valid at very low rates.
    return std::max (1, (int)std::lround (std::clamp (ms, 0.5f, 5.0f) * 0.001 * sr));
}

void LookaheadLimiterKernel::prepare (double newSampleRate, int maximumBlock)
{
    sampleRate = newSampleRate;
    maxBlock = std::max (1, maximumBlock);
    maxLookahead = std::max (1, (int)std::lround (sampleRate * 0.005));
    // Rounds up to a multiple of four: 241 becomes 244, while 240 stays.
    lineCapacity = (maxLookahead + 3) / 4 * 4;
    delayLines.assign ((size_t)(maxChannels * lineCapacity), 0.0f);
    // The window spans lookahead + 1 gains, and a new one is pushed before the expired one is
    // removed, hence the two additional entries.
    queue.assign ((size_t)(maxLookahead + 2), {0, 1.0f});
    averageRing.assign ((size_t)std::max (1, maxLookahead), 1.0f);
    scratch.setSize (2, maxBlock);
    truePeaks.assign ((size_t)maxBlock, 0.0f);
    stereoDetector = makeDetector (2, maxBlock);
    extraDetector = makeDetector (maxChannels - 2, extraChunk);
    // These values match no usable setting, so the next process call sets up the lookahead and
    // computes the release coefficient.
    lookahead = 0;
    windowLength = 1;
    releaseOfCoeff = -1.0f;
    reset();
}

void LookaheadLimiterKernel::zeroDelayLines() noexcept
{
    std::fill (delayLines.begin(), delayLines.end(), 0.0f);
}

void LookaheadLimiterKernel::reset() noexcept
{
    zeroDelayLines();
    if (stereoDetector != nullptr)
        stereoDetector->reset();
    if (extraDetector != nullptr)
        extraDetector->reset();
    extraChannelsSeen = 0;
    channelsSeen = 0;
    resetGainState();
    blockGain = 1.0f;
}

void LookaheadLimiterKernel::resetGainState() noexcept
{
    gainState = 1.0f;
    delayIndex = 0;
    queueHead = queueSize = 0;
    sampleCounter = 0;
    averagePosition = 0;
    // The ring, its sum and the count of ones must agree: a ring full of ones sums to its length,
    // which means no reduction.
    const int fill = std::max (1, lookahead);
    for (int i = 0; i < fill && i < (int)averageRing.size(); ++i)
        averageRing[(size_t)i] = 1.0f;
    onesCount = fill;
    runningSum = fill;
}

float LookaheadLimiterKernel::setCeilingDb (float db) noexcept
{
    // A non-finite value leaves the ceiling as it was. Gain is capped at 40 dB, a factor of 100.
    if (std::isfinite (db))
        ceiling = db <= -100.0f ? 0.0f : std::pow (10.0f, std::min (db, 40.0f) / 20.0f);
    return ceiling;
}

void LookaheadLimiterKernel::setLookaheadMs (float ms) noexcept
{
    lookaheadMs = limitFinite (ms, 0.5f, 5.0f, lookaheadMs);
}

void LookaheadLimiterKernel::setReleaseMs (float ms) noexcept
{
    releaseMs = limitFinite (ms, 10.0f, 1000.0f, releaseMs);
}

void LookaheadLimiterKernel::detectTruePeaks (const juce::AudioBuffer<float>& buffer, int channels, int n) noexcept
{
    scratch.copyFrom (0, 0, buffer, 0, 0, n);
    // Mono is copied to both detector channels, so the stereo detector's two filter histories keep
    // running whatever the channel count.
    scratch.copyFrom (1, 0, buffer, channels > 1 ? 1 : 0, 0, n);
    juce::dsp::AudioBlock<float> block (scratch.getArrayOfWritePointers(), 2, (size_t)n);
    auto up = stereoDetector->processSamplesUp (block);
    for (int i = 0; i < n; ++i)
    {
        float p = 0.0f;
        for (size_t c = 0; c < 2; ++c)
        {
            const auto* u = up.getChannelPointer (c) + 4 * i;
            p = std::max ({p, std::fabs (u[0]), std::fabs (u[1]), std::fabs (u[2]), std::fabs (u[3])});
        }
        truePeaks[(size_t)i] = p;
    }

    if (channels >= 3)
        detectExtraChannelPeaks (buffer, channels, n);
    else
        extraChannelsSeen = 0;
}

void LookaheadLimiterKernel::detectExtraChannelPeaks (const juce::AudioBuffer<float>& buffer, int channels,
                                                      int n) noexcept
{
    const int extra = channels - 2;
    // The filter history belongs to the former set of channels, so a changed count has to start
    // afresh.
    if (extra != extraChannelsSeen)
        extraDetector->reset();
    extraChannelsSeen = extra;

    float* pointers[maxChannels - 2]{};
    for (int start = 0; start < n; start += extraChunk)
    {
        const int len = std::min (extraChunk, n - start);
        // The detector reads these channels only; its up-sampling leaves the input alone.
        for (int c = 0; c < extra; ++c)
            pointers[c] = const_cast<float*> (buffer.getReadPointer (c + 2)) + start;
        juce::dsp::AudioBlock<float> block (pointers, (size_t)extra, (size_t)len);
        auto up = extraDetector->processSamplesUp (block);
        for (int i = 0; i < len; ++i)
        {
            float p = truePeaks[(size_t)(start + i)];
            for (int c = 0; c < extra; ++c)
            {
                const auto* u = up.getChannelPointer ((size_t)c) + 4 * i;
                p = std::max ({p, std::fabs (u[0]), std::fabs (u[1]), std::fabs (u[2]), std::fabs (u[3])});
            }
            truePeaks[(size_t)(start + i)] = p;
        }
    }
}

void LookaheadLimiterKernel::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (!(sampleRate > 0.0))
        return;
    const int channels = std::min (buffer.getNumChannels(), maxChannels);
    const int n = buffer.getNumSamples();
    if (channels == 0 || n == 0)
        return;

    const int wanted = lookaheadSamples (lookaheadMs, sampleRate);
    // The delay lines and the average ring wrap at the lookahead, so their old contents would be
    // out of place at a new length. Clearing them means the next lookahead samples of output are
    // silent.
    if (wanted != lookahead && wanted <= maxLookahead)
    {
        lookahead = wanted;
        windowLength = lookahead + 1;
        zeroDelayLines();
        resetGainState();
    }

    if (releaseMs != releaseOfCoeff)
    {
        releaseOfCoeff = releaseMs;
        releaseCoeff = std::exp (-1.0f / (releaseMs * 0.001f * (float)sampleRate));
    }

    if (lookahead == 0)
        return;

    // A channel that left and comes back starts from silence, not from the
    // tail it had when it left.
    for (int c = channelsSeen; c < channels; ++c)
        std::fill_n (delayLines.begin() + c * lineCapacity, lineCapacity, 0.0f);
    channelsSeen = channels;

    // Keeps the division and the final clamp working with a ceiling of at least -80 dB, even when
    // the stored one is 0.
    const float g = std::max (ceiling, 1e-4f);
    // Scratch and truePeaks hold maxBlock samples, so a longer block falls back to plain sample
    // peaks.
    const bool detectTrue = truePeak && n <= maxBlock;
    if (detectTrue)
        detectTruePeaks (buffer, channels, n);
    else
        extraChannelsSeen = 0;

    float* data[maxChannels]{};
    for (int c = 0; c < channels; ++c)
        data[c] = buffer.getWritePointer (c);

    const int queueCapacity = (int)queue.size();
    float minimum = 1.0f;
    for (int i = 0; i < n; ++i)
    {
        const auto now = sampleCounter;
        float p = 0.0f;
        for (int c = 0; c < channels; ++c)
            p = std::max (p, std::fabs (data[c][i]));
        if (detectTrue)
            p = std::max (p, truePeaks[(size_t)i]);

        const float f = p > g ? g / p : 1.0f;
        // Gain drops at once but recovers exponentially: from 0.5 with a coefficient of 0.9 the
        // next state is at most 0.55.
        gainState = std::min (f, 1.0f - (1.0f - gainState) * releaseCoeff);

        // Monotonic queue: the minimum of the last L + 1 gain states at its head.
        while (queueSize > 0 && queue[(size_t)((queueHead + queueSize - 1) % queueCapacity)].gain >= gainState)
            --queueSize;
        // The removed entries were no smaller and older than this one, so they could not become
        // the minimum again. Gains therefore rise from head to tail.
        queue[(size_t)((queueHead + queueSize) % queueCapacity)] = {now, gainState};
        ++queueSize;
        // With a lookahead of 4 the window is 5: at sample 10, entries up to 5 expire and 6 to 10
        // remain.
        while (queueSize > 0 && queue[(size_t)queueHead].sample <= now - windowLength)
        {
            queueHead = (queueHead + 1) % queueCapacity;
            --queueSize;
        }
        const float w = queue[(size_t)queueHead].gain;

        // A peak arriving at sample t leaves the delay at t + L, where L is the lookahead. The
        // average then covers the minima of t + 1 to t + L, each of which still includes the
        // peak's gain, so the average has come down far enough in time.
        runningSum += w - averageRing[(size_t)averagePosition];
        averageRing[(size_t)averagePosition] = w;
        if (++averagePosition >= lookahead)
        {
            averagePosition = 0;
            // Summing anew once per turn of the ring stops rounding errors from building up in the
            // running sum.
            double exact = 0.0;
            for (int k = 0; k < lookahead; ++k)
                exact += averageRing[(size_t)k];
            runningSum = exact;
        }

        float e;
        // After a full lookahead of ones the gain is exactly 1, not a rounded average, so audio
        // below the ceiling passes unchanged apart from the delay. One smaller minimum restarts
        // the count.
        if (w >= 1.0f && onesCount >= lookahead)
            e = 1.0f;
        else
        {
            onesCount = w >= 1.0f ? std::min (onesCount + 1, lookahead) : 0;
            e = onesCount >= lookahead ? 1.0f : std::clamp ((float)(runningSum / lookahead), 0.0f, 1.0f);
        }

        for (int c = 0; c < channels; ++c)
        {
            // The slot is read before it is overwritten, and the index wraps at the lookahead, so
            // each sample comes out exactly that many samples later.
            auto& slot = delayLines[(size_t)(c * lineCapacity + delayIndex)];
            const float out = e * slot;
            slot = data[c][i];
            data[c][i] = out;
        }
        delayIndex = (delayIndex + 1) % lookahead;
        ++sampleCounter;
        minimum = std::min (minimum, e);
    }

    // Catches what rounding in the average may leave above the ceiling.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            data[c][i] = std::clamp (data[c][i], -g, g);

    blockGain = minimum;
}
