/*
 * Adds, scales, ramps and checks blocks of float samples for the mix, and writes the MIDI messages
 * that silence channels. The sample routines clamp the requested length to what their buffers
 * hold, so an oversized block is shortened rather than overrun. Most of them also test JUCE's
 * cleared flag first: a silent source or buffer costs nothing and keeps its flag, because taking a
 * write pointer would remove it. Both block additions go through one small helper, while the ramps
 * step their gain sample by sample. No state is kept between calls, so callers carry the last gain
 * or width from one block to the next.
 */
#include "engine/mixing/MixingRoutines.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// Checks nothing itself: the callers must have validated both channels and clamped n to both
// buffers. The source is read from its first sample; only the destination is offset.
void addChannel (juce::AudioBuffer<float>& dest, int destChannel, int destStart, const juce::AudioBuffer<float>& source,
                 int sourceChannel, int n, float gain) noexcept
{
    juce::FloatVectorOperations::addWithMultiply (dest.getWritePointer (destChannel, destStart),
                                                  source.getReadPointer (sourceChannel), gain, n);
}
} // namespace

bool addBufferWithGains (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& source, int numSamples,
                         float gainL, float gainR, float monoGain, int destStart) noexcept
{
    if (destStart < 0 || dest.getNumChannels() == 0 || source.getNumChannels() == 0)
        return false;

    // A start beyond the end makes the middle term negative, so it falls out at the next test.
    // With 512 destination samples, a start of 500 and 64 requested, n is 12.
    const int n = std::min ({numSamples, dest.getNumSamples() - destStart, source.getNumSamples()});
    if (n <= 0)
        return false;
    // True means the block was valid, not that samples changed. Returning here also leaves the
    // destination's cleared flag in place.
    if (source.hasBeenCleared())
        return true;

    // A buffer flagged clear holds zeros (JUCE keeps it so), so adding into
    // it is the overwrite; the write pointers unflag it.
    const int destChannels = dest.getNumChannels();
    const int sourceChannels = source.getNumChannels();

    if (destChannels >= 2 && sourceChannels >= 2)
    {
        addChannel (dest, 0, destStart, source, 0, n, gainL);
        addChannel (dest, 1, destStart, source, 1, n, gainR);
        return true;
    }

    // With one destination channel and a stereo source only source channel 0 is added, at
    // monoGain; the right side is not folded in.
    const bool monoSide = sourceChannels < 2 || destChannels < 2;
    for (int ch = 0; ch < std::min (destChannels, sourceChannels); ++ch)
        addChannel (dest, ch, destStart, source, ch, n, monoSide ? monoGain : gainL);

    // The loop above stopped after the one shared channel, so the mono source still has to reach
    // the right side.
    if (destChannels >= 2 && sourceChannels == 1)
        addChannel (dest, 1, destStart, source, 0, n, monoGain);

    return true;
}

// Picks one of three layouts: a direct channel-for-channel copy for kind 2, a stereo pair from
// firstChannel, or a single channel when firstChannel is the destination's last. gainL and gainR
// apply only to sources of two or more channels outside kind 2; the other cases use gain.
bool addBufferToChannelPair (juce::AudioBuffer<float>& dest, int firstChannel, const ChannelTargetDescriptor& descriptor,
                             const juce::AudioBuffer<float>& source, int numSamples, float gainL, float gainR,
                             float gain, float lastChannelFactor, int destStart) noexcept
{
    if (destStart < 0 || source.getNumChannels() == 0 || firstChannel < 0 || firstChannel >= dest.getNumChannels())
        return false;

    const int n = std::min ({numSamples, dest.getNumSamples() - destStart, source.getNumSamples()});
    if (n <= 0)
        return false;
    if (source.hasBeenCleared())
        return true;

    const int sourceChannels = source.getNumChannels();

    if (descriptor.kind == 2)
    {
        // The smallest of the three counts wins, so surplus source channels are dropped and the
        // addition never runs past the destination's last channel. A channelCount of 0 adds
        // nothing and returns false.
        const int count =
            std::min ({sourceChannels, dest.getNumChannels() - firstChannel, (int)descriptor.channelCount});
        for (int i = 0; i < count; ++i)
            addChannel (dest, firstChannel + i, destStart, source, i, n, gain);
        return count > 0;
    }

    if (firstChannel + 1 < dest.getNumChannels())
    {
        if (sourceChannels == 1)
        {
            addChannel (dest, firstChannel, destStart, source, 0, n, gain);
            addChannel (dest, firstChannel + 1, destStart, source, 0, n, gain);
        }
        else
        {
            addChannel (dest, firstChannel, destStart, source, 0, n, gainL);
            addChannel (dest, firstChannel + 1, destStart, source, 1, n, gainR);
        }
        return true;
    }

    // No right-hand neighbour exists here, so both sides share one channel. Halving each keeps the
    // sum in range: at unity gains, 0.6 left and 0.2 right add 0.4.
    if (sourceChannels == 1)
    {
        addChannel (dest, firstChannel, destStart, source, 0, n, gain * lastChannelFactor);
    }
    else
    {
        addChannel (dest, firstChannel, destStart, source, 0, n, gainL * 0.5f);
        addChannel (dest, firstChannel, destStart, source, 1, n, gainR * 0.5f);
    }
    return true;
}

// The source pointer carries no length, so the caller must guarantee at least as many samples as
// are added.
void addWithGainRamp (juce::AudioBuffer<float>& dest, int channel, int startSample, const float* source, int numSamples,
                      float startGain, float endGain) noexcept
{
    if (numSamples <= 0 || source == nullptr || channel < 0 || channel >= dest.getNumChannels() || startSample < 0)
        return;

    const int n = std::min (numSamples, dest.getNumSamples() - startSample);
    if (n <= 0)
        return;

    auto* d = dest.getWritePointer (channel, startSample);
    // Divides by the requested length, not the clamped n, so a shortened block keeps the same
    // slope. From 0 to 1 over 4 samples the gains are 0, 0.25, 0.5 and 0.75; endGain itself is
    // left for the first sample of the next block.
    const float step = (endGain - startGain) / (float)numSamples;
    float g = startGain;
    for (int i = 0; i < n; ++i)
    {
        d[i] += source[i] * g;
        g += step;
    }
}

std::pair<float, float> equalPowerPanGains (float pan, float gain) noexcept
{
    // Maps pan -1..1 to an angle of 0..pi/2, whose cosine and sine squares sum to 1, which keeps
    // the power constant. Pan 0 gives pi/4 and so 0.7071 on both sides; values outside the range
    // act as the nearest end.
    const double angle = ((double)std::clamp (pan, -1.0f, 1.0f) + 1.0) * 0.25 * juce::MathConstants<double>::pi;
    return {(float)(std::cos (angle) * gain), (float)(std::sin (angle) * gain)};
}

std::pair<float, float> blockPeak (const juce::AudioBuffer<float>& buffer, int numSamples, float gainL,
                                   float gainR) noexcept
{
    const int n = std::min (numSamples, buffer.getNumSamples());
    if (n <= 0 || buffer.getNumChannels() == 0 || buffer.hasBeenCleared())
        return {0.0f, 0.0f};

    // The gain's magnitude is used, so an inverted channel still gives a positive peak. A mono
    // buffer is measured with gainL alone.
    const float left = buffer.getMagnitude (0, 0, n) * std::abs (gainL);
    if (buffer.getNumChannels() < 2)
        return {left, left};

    return {left, buffer.getMagnitude (1, 0, n) * std::abs (gainR)};
}

void addChannelModeMessages (juce::MidiBuffer& midi, int samplePosition, bool resetControllers,
                             uint16_t keepMask) noexcept
{
    for (int channel = 1; channel <= 16; ++channel)
    {
        // Channels are numbered from 1 but mask bits from 0: a keepMask of 0x0005 spares channels
        // 1 and 3.
        if ((keepMask >> (channel - 1)) & 1u)
            continue;

        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 123, 0), samplePosition);
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 120, 0), samplePosition);
        if (resetControllers)
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, 121, 0), samplePosition);
    }
}

void applyGainRamp (juce::AudioBuffer<float>& buffer, int channel, int numSamples, float startGain,
                    float endGain) noexcept
{
    const int n = std::min (numSamples, buffer.getNumSamples());
    if (n <= 0 || channel < 0 || channel >= buffer.getNumChannels() || buffer.hasBeenCleared())
        return;

    // Equal gains need no ramp, and a gain of exactly 1 does not touch the buffer at all.
    if (startGain == endGain)
    {
        if (startGain != 1.0f)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), startGain, n);
        return;
    }

    auto* d = buffer.getWritePointer (channel);
    // Here the step uses the clamped n, unlike addWithGainRamp, so a short buffer still covers the
    // whole move.
    const float step = (endGain - startGain) / (float)n;
    float g = startGain;
    for (int i = 0; i < n; ++i)
    {
        d[i] *= g;
        g += step;
    }
}

void applyGainRamp (juce::AudioBuffer<float>& buffer, int numSamples, float startGain, float endGain) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        applyGainRamp (buffer, ch, numSamples, startGain, endGain);
}

float gainRampFraction (float prevL, float prevR, float prevScalar, float targetL, float targetR, float targetScalar,
                        int numSamples, double sampleRate) noexcept
{
    if (numSamples <= 0 || sampleRate <= 0.0)
        return 1.0f;

    // The largest gain move this segment may make, at 1.0 per 5 ms. At 48000 Hz, 5 ms is 240
    // samples, so 64 samples allow about 0.267.
    const double e = (double)numSamples / (sampleRate * 0.005);
    if (e >= 1.0)
        return 1.0f;

    // The largest of the three moves sets one fraction for all, which keeps their proportions.
    // With 0.267 allowed, a move of 1.0 returns 0.267, while a largest move of 0.2 fits and
    // returns 1.
    const double h = std::max ({std::abs ((double)targetL - prevL), std::abs ((double)targetR - prevR),
                                std::abs ((double)targetScalar - prevScalar)});
    if (h > 0.0 && e < h)
        return (float)(e / h);

    return 1.0f;
}

bool clearIfNonFinite (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (buffer.hasBeenCleared())
        return false;

    const int n = std::min (numSamples, buffer.getNumSamples());
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        // Not below the limit: NaN, infinite or too loud. One pass without an early exit, so it vectorises.
        const auto* s = buffer.getReadPointer (ch);
        int bad = 0;
        for (int i = 0; i < n; ++i)
            bad |= !(std::abs (s[i]) <= 100000.0f) ? 1 : 0;
        if (bad != 0)
        {
            // One bad channel silences the whole buffer, including samples after numSamples, and
            // sets the flag that lets the other routines skip it.
            buffer.clear();
            return true;
        }
    }
    return false;
}
void applyStereoWidth (juce::AudioBuffer<float>& buffer, int numSamples, float fromWidth, float toWidth) noexcept
{
    const int n = std::min (numSamples, buffer.getNumSamples());
    if (buffer.getNumChannels() < 2 || n <= 0 || buffer.hasBeenCleared())
        return;
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const float step = (toWidth - fromWidth) / (float)n;
    for (int i = 0; i < n; ++i)
    {
        // Computed from the index rather than accumulated, so rounding errors do not build up. The
        // last sample stays one step short of toWidth.
        const float w = fromWidth + step * (float)i;
        const float mid = (left[i] + right[i]) * 0.5f;
        // Only the difference between the sides is scaled, so their sum is unchanged. Left 1 and
        // right 0 become 0.5 and 0.5 at width 0, and 1.5 and -0.5 at width 2.
        const float side = (left[i] - right[i]) * 0.5f * w;
        left[i] = mid + side;
        right[i] = mid - side;
    }
}
} // namespace Virodad
