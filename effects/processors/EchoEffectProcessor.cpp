/*
 * Renders a stereo echo around two long circular lines that hold the input plus feedback. For each
 * sample it forms a wet signal in up to three ways (plain tap, bbd, reversed), weighted by the
 * mode ramps, shapes it for feedback, writes the lines and mixes the ducked wet signal with the
 * dry input. prepareToPlay sizes the lines and must run first; until then processBlock leaves the
 * buffer alone. Most parameters glide through ramps, while delay times change by crossfading
 * between two reads.
 */
#include "effects/processors/EchoEffectProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double twoPi = 6.283185307179586;
// Indexes state.values, ramps and EchoState::params(), so the order must match that table. The
// block loop starts at 2 to skip the two times, which are not ramped.
enum Row
{
    timeL,
    timeR,
    feedback,
    mix,
    lowCut,
    highCut,
    diffusion,
    drive,
    modulation,
    modRate,
    duck,
    duckRelease
};
} // namespace

EchoEffectProcessor::EchoEffectProcessor()
{
    for (size_t i = 0; i < (size_t)EchoState::paramCount; ++i)
    {
        const auto& p = EchoState::params()[i];
        addModulatableParameter (p.key, state.values[i].data(), p.minimum, p.maximum,
                                 p.logarithmic ? ModulatableParameter::logarithmic : ModulatableParameter::linear);
    }
}

void EchoEffectProcessor::setTempo (double bpm)
{
    tempo = std::isfinite (bpm) ? std::clamp (bpm, 20.0, 400.0) : 120.0;
}

void EchoEffectProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = std::isfinite (newSampleRate) ? std::clamp (newSampleRate, 8000.0, 768000.0) : 44100.0;
    // readReverse looks back as far as twice the delay, so the lines must be longer than a plain
    // tap needs. At 48 kHz this is about 1.15 million samples per channel.
    const int length = (int)std::ceil (sampleRate * 24.02) + 4;
    // Cleared a block at a time: 24 s of samples filled value by value cost the
    // sanitizer builds more than the rest of a prepare.
    for (auto& l : lines)
    {
        l.resize ((size_t)length);
        std::memset (l.data(), 0, l.size() * sizeof (float));
    }
    const double ms[2][4] = {{7.1, 11.3, 17.9, 23.3}, {8.3, 12.7, 19.1, 29.3}};
    for (size_t c = 0; c < 2; ++c)
    {
        for (size_t k = 0; k < 4; ++k)
        {
            const int n = (int)std::lround (sampleRate * ms[c][k] / 1000.0);
            channelState[c].diffusers[k].line.assign ((size_t)(n < 2 ? 1 : n), 0.0f);
        }
        channelState[c].bbd.prepare (sampleRate);
    }
    const int rampLength = (int)std::floor (sampleRate * 0.02);
    for (auto& r : ramps)
        r.length = rampLength, r.jump();
    for (auto& r : modeRamps)
        r.length = (int)std::floor (sampleRate * 0.03), r.jump();
    pingPongRamp.length = rampLength;
    pingPongRamp.jump();
    crossfadePeriod = std::max (1, (int)std::lround (sampleRate * 0.03));
    duckAttack = (float)std::exp (-1.0 / (sampleRate * 0.005));
    reset();
}

void EchoEffectProcessor::reset()
{
    // The lines are not cleared; the zero fill counts mark their samples as unwritten. firstBlock
    // makes the next block start at its targets instead of gliding from old ones.
    fillCount = 0;
    writePosition = 0;
    for (auto& ch : channelState)
    {
        for (auto& d : ch.diffusers)
            d.position = d.fill = 0;
        ch.hp = ch.lp = 0.0f;
        ch.tap = {};
        ch.reverse = {};
        ch.bbd.reset();
    }
    duckEnvelope = 0.0f;
    modulationPhase = 0.0;
    bbdWasActive = diffusionWasActive = false;
    firstBlock = true;
}

// The clamp keeps reads three samples clear of both ends. It needs a prepared line: with an empty
// one the lower bound would exceed the upper.
float EchoEffectProcessor::readMain (int channel, double delay) const noexcept
{
    const auto& line = lines[(size_t)channel];
    const int length = (int)line.size();
    return readDelayLine (line.data(), length, writePosition, fillCount, std::clamp (delay, 3.0, (double)length - 3.0));
}

// Plays backwards by letting the delay grow two samples per sample, so the read point retreats by
// one. The two reads are half a cycle apart, their weights sum to 1, and each weight is zero where
// its delay jumps back to the start. With length 1000, phase 0.25 and no offset the delays are 503
// and 1503, each weighted 0.5.
float EchoEffectProcessor::readReverse (int channel, double length, double phase, float offset) const noexcept
{
    double other = phase + 0.5;
    if (other >= 1.0)
        other -= 1.0;
    const float h = 0.5f - 0.5f * (float)std::cos (twoPi * phase);
    return h * readMain (channel, 2.0 * length * phase + 3.0 + offset) +
           (1.0f - h) * readMain (channel, 2.0 * length * other + 3.0 + offset);
}

void EchoEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples(), channels = buffer.getNumChannels();
    if (lines[0].empty() || n == 0 || channels == 0)
        return;
    const juce::ScopedNoDenormals noDenormals;

    for (size_t i = 2; i < (size_t)EchoState::paramCount; ++i)
    {
        const auto& p = EchoState::params()[i];
        float v = std::isfinite (state.values[i]) ? std::clamp (state.values[i].load(), p.minimum, p.maximum) : p.defaultValue;
        // Cutoffs become one-pole coefficients, with the frequency capped at 0.45 of the sample
        // rate: 1000 Hz at 48 kHz gives about 0.123. The ramp then glides the coefficient, not the
        // frequency.
        if (i == lowCut || i == highCut)
            v = (float)(1.0 - std::exp (-twoPi * std::min (0.45 * sampleRate, (double)v) / sampleRate));
        else if (i == duckRelease)
            v = (float)std::exp (-1.0 / (v * sampleRate * 0.001));
        ramps[i].setTarget (v, rampTolerance);
    }
    pingPongRamp.setTarget (state.pingPong ? 1.0f : 0.0f, rampTolerance);
    const int mode = std::clamp (state.mode.load(), 0, 2);
    for (int m = 0; m < 3; ++m)
        modeRamps[(size_t)m].setTarget (m == mode ? 1.0f : 0.0f, rampTolerance);

    const double times[2] = {state.delayTimeSeconds (0, getTempo()) * sampleRate,
                             state.delayTimeSeconds (1, getTempo()) * sampleRate};
    if (firstBlock)
    {
        for (auto& r : ramps)
            r.jump();
        for (auto& r : modeRamps)
            r.jump();
        pingPongRamp.jump();
        for (int c = 0; c < 2; ++c)
        {
            auto& ch = channelState[(size_t)c];
            ch.tap.current = ch.tap.pending = times[c];
            ch.tap.crossfade = 0;
            ch.reverse.length = ch.reverse.pendingLength = times[c];
            ch.reverse.phase = ch.reverse.pendingPhase = 0.0;
            ch.reverse.crossfade = 0;
        }
        firstBlock = false;
    }

    const int length = (int)lines[0].size();
    float* left = buffer.getWritePointer (0);
    float* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    for (int i = 0; i < n; ++i)
    {
        float inL = left[i];
        float inR = right != nullptr ? right[i] : inL;
        if (!std::isfinite (inL))
            inL = 0.0f;
        if (!std::isfinite (inR))
            inR = 0.0f;

        for (auto& r : ramps)
            r.next();
        const float fb = ramps[feedback].current, wetMix = ramps[mix].current, kLow = ramps[lowCut].current,
                    kHigh = ramps[highCut].current, diff = ramps[diffusion].current, drv = ramps[drive].current,
                    mod = ramps[modulation].current, rate = ramps[modRate].current, duckAmount = ramps[duck].current,
                    kRelease = ramps[duckRelease].current;
        const float p = pingPongRamp.next();
        const float wD = modeRamps[0].next(), wB = modeRamps[1].next(), wR = modeRamps[2].next();

        const float depth = (float)(sampleRate * 0.002) * mod;
        // Left and right follow sine and cosine, a quarter cycle apart. At modulation 1 and 48 kHz
        // the swing is 96 samples each way.
        const float offsets[2] = {depth > 0.0f ? (float)std::sin (modulationPhase) * depth : 0.0f,
                                  depth > 0.0f ? (float)std::cos (modulationPhase) * depth : 0.0f};

        // The bbd is not fed while its weight is zero, so on waking it is filled from the main
        // line's history.
        if (wB > 0.0f && !bbdWasActive)
            for (int c = 0; c < 2; ++c)
                channelState[(size_t)c].bbd.prefill (lines[(size_t)c].data(), length, writePosition, fillCount, times[c]);
        bbdWasActive = wB > 0.0f;

        float wet[2];
        for (int c = 0; c < 2; ++c)
        {
            auto& ch = channelState[(size_t)c];
            float digital = 0.0f;
            if (wD > 0.0f)
            {
                auto& tap = ch.tap;
                // A new time is taken up only when no crossfade is running; later changes wait for
                // its end. With a period of 1440 the new tap's weight climbs from 0 to 1439/1440,
                // then pending becomes current.
                if (tap.crossfade == 0 && std::abs (times[c] - tap.current) > 0.01)
                    tap.pending = times[c], tap.crossfade = crossfadePeriod;
                digital = readMain (c, tap.current + offsets[c]);
                if (tap.crossfade > 0)
                {
                    const float fresh = readMain (c, tap.pending + offsets[c]);
                    digital += (fresh - digital) * (1.0f - (float)tap.crossfade / (float)crossfadePeriod);
                    if (tap.crossfade-- == 1)
                        tap.current = tap.pending;
                }
            }
            float reversed = 0.0f;
            if (wR > 0.0f)
            {
                auto& r = ch.reverse;
                if (r.crossfade == 0 && std::abs (times[c] - r.length) > 0.01)
                    r.pendingLength = times[c], r.pendingPhase = r.phase, r.crossfade = crossfadePeriod;
                reversed = readReverse (c, r.length, r.phase, offsets[c]);
                if (r.crossfade > 0)
                {
                    const float fresh = readReverse (c, r.pendingLength, r.pendingPhase, offsets[c]);
                    reversed += (fresh - reversed) * (1.0f - (float)r.crossfade / (float)crossfadePeriod);
                    r.pendingPhase += 1.0 / std::max (r.pendingLength, 1.0);
                    if (r.pendingPhase >= 1.0)
                        r.pendingPhase -= std::floor (r.pendingPhase);
                }
                r.phase += 1.0 / std::max (r.length, 1.0);
                if (r.phase >= 1.0)
                    r.phase -= std::floor (r.phase);
                if (r.crossfade > 0 && r.crossfade-- == 1)
                    r.length = r.pendingLength, r.phase = r.pendingPhase;
            }
            wet[c] = wD * digital + wB * ch.bbd.output() + wR * reversed;
        }

        modulationPhase += twoPi * rate / sampleRate;
        if (modulationPhase >= twoPi)
            modulationPhase -= twoPi;

        // Empties the diffusers once diffusion reaches zero, so old sound does not return when it
        // is turned up again.
        if (diff <= 0.0f && diffusionWasActive)
            for (auto& ch : channelState)
                for (auto& d : ch.diffusers)
                    d.position = d.fill = 0;
        diffusionWasActive = diff > 0.0f;

        float fbSignal[2];
        for (int c = 0; c < 2; ++c)
        {
            auto& ch = channelState[(size_t)c];
            const float x = wet[c];
            // hp follows the signal below the high cut and lp the part of that below the low cut,
            // so their difference is the band between. The output takes wet before this point, so
            // these stages colour only the repeats, once more on each pass.
            ch.hp += (x - ch.hp) * kHigh;
            ch.lp += (ch.hp - ch.lp) * kLow;
            float y = ch.hp - ch.lp;
            if (diff > 0.0f)
            {
                float in = y;
                for (auto& d : ch.diffusers)
                {
                    const int len = (int)d.line.size();
                    // An all-pass stage: it smears the sound in time but leaves the level of each
                    // frequency unchanged. The delayed value counts as silence until the line has
                    // filled.
                    const float v = d.fill >= len ? d.line[(size_t)d.position] : 0.0f;
                    const float o = v - 0.65f * in;
                    d.line[(size_t)d.position] = o * 0.65f + in;
                    if (++d.position == len)
                        d.position = 0;
                    d.fill = std::min (d.fill + 1, len);
                    in = o;
                }
                y += (in - y) * diff;
            }
            if (drv > 0.00001f)
            {
                // Dividing by g keeps quiet signals near their level while loud ones flatten: at
                // drive 1, g is 8, so 1.0 becomes about 0.125 and 0.01 hardly changes.
                const float g = 1.0f + 7.0f * drv;
                y += (std::tanh (g * y) / g - y) * drv;
            }
            fbSignal[c] = fb * y;
        }

        auto limit = [] (float v) { return std::isfinite (v) ? std::clamp (v, -8.0f, 8.0f) : 0.0f; };
        // With p at 0 each side records its own input and feedback. At 1 the left line takes the
        // mono input, the right takes none, and feedback swaps sides, so echoes alternate. The
        // limit keeps feedback from growing without bound and stops a non-finite value from
        // circulating.
        const float writeL = limit (inL + p * ((inL + inR) * 0.5f - inL) + fbSignal[0] + p * (fbSignal[1] - fbSignal[0]));
        const float writeR = limit ((1.0f - p) * inR + fbSignal[1] + p * (fbSignal[0] - fbSignal[1]));
        lines[0][(size_t)writePosition] = writeL;
        lines[1][(size_t)writePosition] = writeR;
        if (wB > 0.0f)
        {
            channelState[0].bbd.process (writeL, times[0], offsets[0]);
            channelState[1].bbd.process (writeR, times[1], offsets[1]);
        }

        const float level = std::min (std::max (std::abs (inL), std::abs (inR)), 8.0f);
        // The dry input alone drives the envelope. With duck 1 and an envelope of 0.5 the wet gain
        // falls to 1/9 of the mix.
        duckEnvelope = level + (duckEnvelope - level) * (level > duckEnvelope ? duckAttack : kRelease);
        const float gain = wetMix / (1.0f + 16.0f * duckAmount * duckEnvelope);
        // A mono buffer gets the average of both wet signals without ping-pong and their sum with
        // it, as the echoes then alternate between the lines.
        if (right != nullptr)
        {
            left[i] = wet[0] * gain + (1.0f - wetMix) * inL;
            right[i] = wet[1] * gain + (1.0f - wetMix) * inR;
        }
        else
            left[i] = gain * (0.5f + 0.5f * p) * (wet[0] + wet[1]) + (1.0f - wetMix) * inL;

        if (++writePosition == length)
            writePosition = 0;
        fillCount = std::min (fillCount + 1, length);
    }
}
