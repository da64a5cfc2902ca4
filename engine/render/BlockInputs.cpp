/*
 * Shapes the device input at the start of a block and adds the side signals near its end.
 * renderPreparedBlock trims and meters the input in place first, so capture, the per-track copies
 * and the monitor bus get trimmed samples. buildMonitorBus must run before the device buffer is
 * cleared for output, and mixMonitorBus later adds its result to the master bus. The two share the
 * listen masks and gains in the render state. The test tone goes into the aligned bus, which
 * outputAlignedBus delays and adds to the device after the master.
 */
#include "engine/HostAudioProcessor.h"

#include "engine/mixing/MixingRoutines.h"
#include "engine/render/RenderState.h"

#include <algorithm>
#include <cmath>

// The block render's device inputs (trims, meters, direct monitoring) and
// its aligned bus (test tone, metronome), delayed like the music.

void HostAudioProcessor::trimAndMeterInputs (juce::AudioBuffer<float>& buffer, int channels, int n,
                                             bool offline) noexcept
{
    auto& r = *render;
    std::array<float, maxInputTrims> peaks{}, clipLevels{};
    const int count = std::clamp (channels, 0, maxInputTrims);
    for (int i = 0; i < count; ++i)
    {
        float low = 0.0f, high = 0.0f;
        // When the scan is skipped, low and high stay 0 and the meters get silence; the trim below
        // still applies.
        if (!buffer.hasBeenCleared() && n > 0 && !meterBank.isUnseen())
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (i), n);
            low = range.getStart();
            high = range.getEnd();
        }
        const float peak = std::max (std::abs (low), std::abs (high));

        float gain = 1.0f;
        if (!offline)
        {
            const float db = inputTrimDb[(size_t)i].load (std::memory_order_relaxed);
            // 0 dB skips the pow, -20 dB gives 0.1, and -100 dB or lower mutes fully.
            gain = db == 0.0f ? 1.0f : (db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f);
        }
        auto& previous = r.inputTrimGain[(size_t)i];
        // The ramp runs from the last block's gain to avoid a step. It is also needed when the new
        // gain is 1 but the previous one was not; only unity to unity may be skipped.
        if (n > 0 && (gain != 1.0f || previous != 1.0f))
        {
            buffer.applyGainRamp (i, 0, n, previous, gain);
            previous = gain;
        }

        peaks[(size_t)i] = peak * gain;
        // Takes the louder of before and after the trim: a raw peak of 1.0 trimmed by 0.5 meters
        // as 0.5 but still reports 1.0 here.
        clipLevels[(size_t)i] = std::max (peak * gain, peak);
        meterBank.pushInputHistory (i, low * gain, high * gain);
    }
    meterBank.updateInputMeters (peaks.data(), count, clipLevels.data());
}

void HostAudioProcessor::buildMonitorBus (const juce::AudioBuffer<float>& buffer, int channels, int n,
                                          bool offline) noexcept
{
    auto& r = *render;
    r.monitorBusUsed = false;
    if (offline)
    {
        // Offline, the state is zeroed so that live monitoring fades in from silence afterwards.
        r.listenMaskNow = r.listenMaskBefore = 0;
        r.monitorGainNow = r.monitorGainTarget = 0.0f;
        return;
    }

    r.listenMaskBefore = r.listenMaskNow;
    r.listenMaskNow = inputListenMask.load (std::memory_order_relaxed);
    r.monitorGainTarget = r.listenMaskNow != 0 ? 1.0f : 0.0f;
    if ((r.listenMaskNow == 0 && r.listenMaskBefore == 0) || n <= 0 ||
        (r.monitorGainTarget <= 0.0f && r.monitorGainNow <= 0.0f))
        return;

    // Inputs that were just switched off keep sounding while the gain falls.
    auto& bus = r.monitorBus;
    bus.setSize (2, n, false, false, true);
    bus.clear();
    const uint32_t mask = r.listenMaskNow | r.listenMaskBefore;
    // The listen mask has 32 bits, so a higher channel cannot be selected and the shift stays in
    // range.
    const int count = std::clamp (channels, 0, 32);
    for (int i = 0; i < count; ++i)
        if (((mask >> i) & 1u) != 0)
            for (int ch = 0; ch < 2; ++ch)
                bus.addFrom (ch, 0, buffer, i, 0, n);
    r.monitorBusUsed = true;
}

void HostAudioProcessor::mixMonitorBus (int n) noexcept
{
    auto& r = *render;
    if (!r.monitorBusUsed || masterBus.getNumChannels() < 2 ||
        (r.monitorGainNow <= 0.0f && r.monitorGainTarget <= 0.0f))
        return;

    for (int ch = 0; ch < 2; ++ch)
        masterBus.addFromWithRamp (ch, 0, r.monitorBus.getReadPointer (ch), n, r.monitorGainNow, r.monitorGainTarget);
    // The next block's ramp starts where this one ended.
    r.monitorGainNow = r.monitorGainTarget;
}

void HostAudioProcessor::addTestTone (int n, double rate) noexcept
{
    if (!testToneEnabled.load (std::memory_order_relaxed) || n <= 0 || rate <= 0.0)
        return;

    auto& bus = render->alignedBus;
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    // Radians per sample: 440 Hz at 44100 Hz gives about 0.0627. The phase is stored after the
    // loop so the sine continues unbroken across blocks.
    const double step = twoPi * testToneFrequency.load (std::memory_order_relaxed) / rate;
    double phase = testTonePhase.load (std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
    {
        const float v = 0.3f * (float)std::sin (phase);
        for (int ch = 0; ch < bus.getNumChannels(); ++ch)
            bus.addSample (ch, i, v);
        phase += step;
        if (phase > twoPi)
            phase -= twoPi;
    }
    testTonePhase.store (phase, std::memory_order_relaxed);
    render->alignedBusUsed = true;
}

void HostAudioProcessor::outputAlignedBus (juce::AudioBuffer<float>& device, int firstChannel, int32_t delay,
                                           bool playing, int n) noexcept
{
    auto& r = *render;
    if (!r.alignedBusUsed && !r.alignedLineHoldsSound)
        return;

    auto& bus = r.alignedBus;
    auto& line = alignedBusDelayLine;
    if (delay > 0 && playing)
    {
        // The exchange consumes the request, so the line is wiped once, at the first delayed
        // playing block after a stop.
        if (alignedBusClearRequested.exchange (false, std::memory_order_acq_rel))
        {
            line.clear();
            alignedBusWritePos = 0;
        }
        const int length = line.getNumSamples();
        if (length > 1)
        {
            // The line carries what is still on its way; it sounds until a line's length of silence went in.
            const int d = std::min (length - 1, (int)delay);
            int pos = std::clamp (alignedBusWritePos, 0, length - 1);
            auto* lineL = line.getWritePointer (0);
            auto* lineR = line.getWritePointer (std::min (1, line.getNumChannels() - 1));
            auto* busL = bus.getWritePointer (0);
            auto* busR = bus.getWritePointer (1);
            for (int i = 0; i < n; ++i)
            {
                // Adding length keeps the index non-negative: pos 3, d 10 and length 100 read slot
                // 93. The input is stored in the line before its bus sample is overwritten.
                const int read = (pos - d + length) % length;
                lineL[pos] = busL[i];
                lineR[pos] = busR[i];
                busL[i] = lineL[read];
                busR[i] = lineR[read];
                pos = pos + 1 == length ? 0 : pos + 1;
            }
            alignedBusWritePos = pos;
            // With a 48000-sample line and blocks of 512, the line counts as sounding until the
            // 94th unused block in a row.
            r.alignedSilentSamples = r.alignedBusUsed ? 0 : r.alignedSilentSamples + n;
            r.alignedLineHoldsSound = r.alignedSilentSamples < length;
        }
    }
    else
    {
        r.alignedLineHoldsSound = false;
        if (!playing)
            alignedBusClearRequested.store (true, std::memory_order_relaxed); // nothing of before a stop comes out later
    }

    Virodad::addBufferToChannelPair (device, firstChannel, {}, bus, n, 1.0f, 1.0f, 1.0f, 0.5f, 0);
}
