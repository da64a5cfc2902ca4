/*
 * Renders a stereo echo in place, in chunks of up to 256 samples: each chunk's input goes into two
 * rings, tap tables read the echoes back out, and the wet sum is mixed with the dry signal.
 * prepare comes first, as it sizes the rings and ends in reset, which builds the first tables.
 * Changed settings arrive through rebuildRequested; process holds the rebuild until a running
 * crossfade has ended, so two tables at most sound at once. writeIndex, ringLength and taps.filled
 * together describe the stored history, so code that changes one must keep the others in step.
 */
#include "effects/dsp/AdsrEchoEngine.h"

#include "Common/EffectRoutines.h"
#include "effects/dsp/Interpolation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}
} // namespace

AdsrEchoEngine::AdsrEchoEngine()
{
    // Both pointers lead to members of this same object, so it has to stay at one address; its
    // atomic members already rule out copying and moving.
    colourGroups.colour = &colour;
    taps.groupProcessor = &colourGroups;
}

double AdsrEchoEngine::echoReachSeconds (float attackMs, float decayMs, float releaseMs, bool tempoSync) noexcept
{
    if (tempoSync)
        return fullReachSeconds;
    // The last echo sits below the envelope's span plus one period, and a
    // period is at most the longest delay time.
    const double span = (std::max (0.0f, attackMs) + std::max (0.0f, decayMs) + std::max (0.0f, releaseMs) + 100.0) / 1000.0;
    // With attack 0, decay 200 and release 1000 ms the span is 1.3 s and the reach 3.3 s.
    const double reach = span + 2.0;
    // An infinite time falls back to the full reach; a NaN time already counted as 0 in the max
    // above.
    return std::isfinite (reach) ? std::min (reach, fullReachSeconds) : fullReachSeconds;
}

int AdsrEchoEngine::ringLengthFor (double rate, double reachSeconds) noexcept
{
    // The full ring of ten seconds and a chunk; a shorter reach needs its
    // samples, the interpolation's few beyond and the chunk written before the
    // reads.
    const int full = (int)(fullReachSeconds * rate) + 257;
    const double reach = std::clamp (reachSeconds, 0.0, fullReachSeconds);
    // A reach of 3 s at 48000 Hz gives 144000 + 8 + 257 = 144265 samples, against 480257 for the
    // full ring.
    return std::min (full, (int)std::ceil (reach * rate) + 8 + 257);
}

void AdsrEchoEngine::offerReach (double reachSeconds) noexcept
{
    if (capacitySamples == 0)
        return; // not prepared: the prepare backs what it uses
    // Only backing grows here. ringLength stays as it is until rebuildTaps lengthens it, so a
    // block running meanwhile keeps its wrap point.
    const int length = std::min (ringLengthFor (sampleRate, reachSeconds), (int)rings[0].size());
    if (length <= backedLength)
        return;
    // Rounding down takes in the page the old end falls in: 144265 floats end at byte 577060, so
    // the range starts at byte 573440 and leaves no gap.
    const size_t from = ((size_t)backedLength * sizeof (float)) & ~(size_t)4095; // whole pages
    for (auto& ring : rings)
        backZeroPagesInUse (reinterpret_cast<char*> (ring.data()) + from, (size_t)length * sizeof (float) - from);
    backedLength = length;
}

void AdsrEchoEngine::lengthenRings (int length) noexcept
{
    length = std::min (length, (int)rings[0].size());
    if (length <= ringLength)
        return;
    // The samples written since the reset keep their distance behind the
    // write index: a run that wraps moves its older part to the new end.
    const int history = std::min (taps.filled, ringLength);
    // Ring length 1000, write index 300 and a full history give 700 wrapped samples: lengthening
    // to 1500 moves 300-999 to 800-1499. The ranges can overlap, hence memmove. Zero or less means
    // the history lies in one run before the write index and can stay.
    const int wrapped = history - writeIndex;
    if (wrapped > 0)
        for (auto& ring : rings)
            std::memmove (ring.data() + length - wrapped, ring.data() + ringLength - wrapped,
                          (size_t)wrapped * sizeof (float));
    ringLength = length;
}

double AdsrEchoEngine::echoDelaySamples (float ms, int division) const noexcept
{
    return Virodad::delayTimeSamples (sampleRate, ms, tempoSync, tempo, division, capacitySamples);
}

// With attack 0, decay 0.2, sustain 0.5 and release 1, t = 0.1 gives 0.75 halfway down the decay,
// and t = 0.7 gives 0.25 halfway through the release.
float echoEnvelopeGain (double t, double a, double d, double s, double r) noexcept
{
    if (t < 0.0)
        return 0.0f;
    if (t < a && a > 0.0)
        return (float)(t / a);
    if (t - a < d && d > 0.0)
        return (float)(1.0 + (s - 1.0) * (t - a) / d);
    // Without a release, whatever lies past the decay is silent; returning here also avoids the
    // division by zero below.
    if (r <= 0.0)
        return 0.0f;
    const double u = (t - a - d) / r;
    return u >= 1.0 ? 0.0f : (float)((1.0 - u) * s);
}

float AdsrEchoEngine::echoEnvelopeAt (double t) const noexcept
{
    return echoEnvelopeGain (t, attackMs / 1000.0, decayMs / 1000.0, sustain, releaseMs / 1000.0);
}

void AdsrEchoEngine::buildEchoTaps (double x, EchoTapTable& table) const noexcept
{
    // Emptied first, so that each early return leaves a valid table without echoes.
    table.groupEnds.fill (0);
    table.count = 0;
    if (!(sampleRate > 0.0))
        return;

    const double span = (attackMs + decayMs + releaseMs + 100.0) / 1000.0;
    // A span of 1.3 s and a period of 0.5 s give 2.6, so 3 echoes. The 1 ms floor keeps a tiny
    // period from dividing by zero.
    const int wanted = std::clamp ((int)std::ceil (span / std::max (0.001, x / sampleRate)), 1, EchoTapTable::maxTaps);

    std::array<double, EchoTapTable::maxTaps> delays{};
    std::array<float, EchoTapTable::maxTaps> gains{};
    int n = 0;
    for (int k = 1; k <= wanted; ++k)
    {
        const double e = k * x;
        // Delays rise with k, so the first echo beyond the ring's capacity ends the list.
        if (e > capacitySamples - 3)
            break;
        // From 3 samples up, the four interpolation points lie before the current sample. The gain
        // still follows the unclamped time.
        delays[(size_t)n] = std::max (3.0, e);
        gains[(size_t)n] = echoEnvelopeAt (e / sampleRate);
        ++n;
    }
    if (n == 0)
        return;

    float m = 0.0f;
    for (int i = 0; i < n; ++i)
        m = std::max (m, gains[(size_t)i]);
    // An envelope that is silent at every echo still gives one: with all gains 0 the first becomes
    // 0.1, and the normalisation below raises it to 1.
    if (m < 0.1f)
        gains[0] += 0.1f - m;

    // The envelope would still sound at the next echo, so the table or ring limit cut it off. The
    // last echoes, eight at most, taper instead of stopping dead: of eight, the first is scaled by
    // 8/9 and the last by 1/9.
    if (echoEnvelopeAt ((n + 1) * x / sampleRate) > 1e-4f)
    {
        const int g = std::min (n, 8);
        for (int j = 1; j <= g; ++j)
            gains[(size_t)(n - j)] *= (float)j / (float)(g + 1);
    }

    // Silent echoes at the end are dropped to save their reads; silent ones between audible echoes
    // keep their place, because the groups go by echo number.
    int c = n;
    while (c > 0 && !(gains[(size_t)c - 1] > 0.0f))
        --c;

    // Uses the peak from before the taper, so the loudest untapered echo comes out at 1.
    const float norm = 1.0f / std::max (0.1f, m);
    for (int i = 0; i < c; ++i)
    {
        // A delay of 22050.25 gives whole 22051, offset 22052 and fraction 0.75: the read starts
        // one sample before the pair it interpolates between.
        const double d = delays[(size_t)i];
        const double whole = std::ceil (d);
        auto& tap = table.taps[(size_t)i];
        tap.offset = 1 + (int)whole;
        tap.weights = catmullRomWeights ((float)(whole - d));
        for (auto& w : tap.weights)
            w *= gains[(size_t)i] * norm;
    }
    table.count = c;
    // Ends are cumulative: 3 echoes give 1, 2, 3, 3, 3, 3, 3, which leaves the groups from the
    // fourth on empty.
    for (int g = 0; g < EchoTapTable::groupCount; ++g)
        table.groupEnds[(size_t)g] = std::min (c, 1 << g);
}

void AdsrEchoEngine::rebuildTaps() noexcept
{
    if (!(sampleRate > 0.0) || capacitySamples < 3)
        return;
    // Has to precede the new tables, whose echoes may reach further back than the ring used so
    // far.
    lengthenRings (ringLengthFor (sampleRate, echoReachSeconds (attackMs, decayMs, releaseMs, tempoSync)));
    const double left = echoDelaySamples (timeLeftMs, divisionLeft);
    const double right = echoDelaySamples (timeRightMs, divisionRight);
    // Nothing has sounded yet, so the tables take effect at once and previous is a mere copy.
    if (firstBlock)
    {
        buildEchoTaps (left, taps.current[0]);
        buildEchoTaps (right, taps.current[1]);
        taps.previous = taps.current;
        taps.crossfadePosition = 1.0f;
    }
    else
    {
        // Saved before the build overwrites it. This relies on the last crossfade being complete;
        // otherwise the sound would jump from the blend to the full table.
        taps.previous = taps.current;
        buildEchoTaps (left, taps.current[0]);
        buildEchoTaps (right, taps.current[1]);
        taps.crossfadePosition = 0.0f;
    }
}

void AdsrEchoEngine::prepare (double newSampleRate, double reachSeconds)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    capacitySamples = (int)(10.0 * sampleRate) + 1;
    const int fullLength = (int)(10.0 * sampleRate) + 257;
    ringLength = ringLengthFor (sampleRate, reachSeconds);
    // At an unchanged rate the old samples stay in the rings; the reset below hides them by
    // setting taps.filled to 0.
    if (rings[0].size() != (size_t)fullLength)
    {
        for (auto& ring : rings)
            Ring ((size_t)fullLength).swap (ring); // fresh zero pages, never cleared by hand
        backedLength = 0;
    }
    // Backed here even for a render that leaves memory to its first write:
    // seconds of playing write the whole used part, and its pages faulted in
    // one by one through the render's first blocks. The rest of the mapping
    // costs nothing until longer echoes use it; a second prepare backs only
    // what the first did not.
    if (ringLength > backedLength)
    {
        const size_t from = ((size_t)backedLength * sizeof (float)) & ~(size_t)4095; // whole pages
        for (auto& ring : rings)
            backZeroPages (reinterpret_cast<char*> (ring.data()) + from, (size_t)ringLength * sizeof (float) - from);
        backedLength = ringLength;
    }

    const int rampSamples = (int)std::floor (0.02 * sampleRate);
    echoVolume.reset (rampSamples);
    dryWet.reset (rampSamples);
    darkness.reset (rampSamples);
    drift.reset (rampSamples);
    echoVolume.setCurrentAndTargetValue (echoVolumeTarget.load());
    dryWet.setCurrentAndTargetValue (dryWetTarget.load());
    darkness.setCurrentAndTargetValue (darknessTarget.load());
    drift.setCurrentAndTargetValue (driftTarget.load());

    colour.prepare (sampleRate);
    // At 48000 Hz this is 1/240 per sample; the lower bound of one sample keeps the step from
    // exceeding 1.
    taps.crossfadeIncrement = 1.0f / (float)std::max (0.005 * sampleRate, 1.0);
    // Comes last because rebuilding the tables needs the rate, capacity and ring length set above.
    reset();
}

void AdsrEchoEngine::reset() noexcept
{
    writeIndex = 0;
    taps.filled = 0;
    colour.reset();
    taps.groupMask.fill (0);
    // Set before the rebuild, so that it takes the branch without a crossfade.
    firstBlock = true;
    rebuildTaps();
}

void AdsrEchoEngine::prefetchTaps (int count) const noexcept
{
    // Each echo reads a short run from seconds back in a ring of megabytes:
    // asking for all of this block's runs at once lets their fetches overlap
    // instead of each tap stalling on its first cache lines.
    constexpr int floatsPerLine = 16;
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* data = rings[(size_t)ch].data();
        const auto& table = taps.current[(size_t)ch];
        for (int t = 0; t < table.count; ++t)
        {
            int read = writeIndex - table.taps[(size_t)t].offset;
            while (read < 0)
                read += ringLength;
            // A tap reads count + 3 samples; the extra line covers a run that starts in the middle
            // of a cache line.
            for (int i = 0; i < count + 3 + floatsPerLine; i += floatsPerLine)
            {
                const int k = read + i < ringLength ? read + i : read + i - ringLength;
                __builtin_prefetch (data + k, 0);
            }
        }
    }
}

void AdsrEchoEngine::process (juce::AudioBuffer<float>& buffer) noexcept
{
    // Requests that arrive during a crossfade merge into one pending rebuild, which then uses the
    // latest settings.
    if (rebuildRequested)
    {
        rebuildPending = true;
        rebuildRequested = false;
    }
    if (rebuildPending && taps.crossfadePosition >= 1.0f)
    {
        rebuildPending = false;
        rebuildTaps();
    }

    const int n = buffer.getNumSamples();
    if (n == 0 || buffer.getNumChannels() < 2 || ringLength < 9)
        return;

    auto retarget = [] (juce::SmoothedValue<float>& s, float target)
    {
        // Setting a target restarts the whole 20 ms ramp, so an unchanged one is left alone.
        if (std::abs (s.getTargetValue() - target) > 1e-7f)
            s.setTargetValue (target);
    };
    if (firstBlock)
    {
        echoVolume.setCurrentAndTargetValue (echoVolumeTarget.load());
        dryWet.setCurrentAndTargetValue (dryWetTarget.load());
        darkness.setCurrentAndTargetValue (darknessTarget.load());
        drift.setCurrentAndTargetValue (driftTarget.load());
        appliedDarkness = darkness.getCurrentValue();
        appliedDrift = drift.getCurrentValue();
        colour.setAmounts (appliedDarkness, appliedDrift);
        // Cleared only when audio is really processed: until then, rebuilds skip the crossfade and
        // levels jump to their targets.
        firstBlock = false;
    }
    else
    {
        retarget (echoVolume, echoVolumeTarget.load());
        retarget (dryWet, dryWetTarget.load());
        retarget (darkness, darknessTarget.load());
        retarget (drift, driftTarget.load());
    }

    prefetchTaps (n);

    float* io[2] = {buffer.getWritePointer (0), buffer.getWritePointer (1)};
    for (int done = 0; done < n; done += chunkSize)
    {
        const int k = std::min (chunkSize, n - done);
        const int chunkStart = writeIndex;

        // Non-finite input is written as silence, so it cannot echo for the ring's ten seconds.
        for (int ch = 0; ch < 2; ++ch)
        {
            // Up to the ring's end, then on from its start (a chunk is far shorter than the ring).
            auto* ring = rings[(size_t)ch].data();
            const float* in = io[ch] + done;
            // With ring length 1000, start 900 and 256 samples, 100 go to the end and 156 to the
            // start.
            const int beforeWrap = std::min (k, ringLength - chunkStart);
            for (int i = 0; i < beforeWrap; ++i)
                ring[chunkStart + i] = finiteOrZero (in[i]);
            for (int i = beforeWrap; i < k; ++i)
                ring[i - beforeWrap] = finiteOrZero (in[i]);
        }
        writeIndex = (chunkStart + k) % ringLength;

        // The colour amounts move once per chunk, to the ramp's value at the chunk's end, and are
        // reapplied only after a change above 1e-4.
        darkness.skip (k);
        drift.skip (k);
        if (std::abs (darkness.getCurrentValue() - appliedDarkness) > 1e-4f ||
            std::abs (drift.getCurrentValue() - appliedDrift) > 1e-4f)
        {
            appliedDarkness = darkness.getCurrentValue();
            appliedDrift = drift.getCurrentValue();
            colour.setAmounts (appliedDarkness, appliedDrift);
        }

        const bool grouped = colour.isActive();
        const bool crossfadeRunning = taps.crossfadePosition < 1.0f;
        taps.buffers = {rings[0].data(), rings[1].data()};
        // On this path the mix below takes taps.output as it stands and neither blends nor stores
        // the crossfade position. The other path renders old and new tables apart for the blend
        // below.
        if (grouped)
            Virodad::renderDelayTaps (taps, k, ringLength, chunkStart, crossfadeRunning);
        else
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto& cur = taps.current[(size_t)ch];
                const auto& old = taps.previous[(size_t)ch];
                Virodad::renderDelayTapRange (cur, 0, cur.count, rings[(size_t)ch].data(), ringLength, taps.filled,
                                              chunkStart, newWet[(size_t)ch].data(), k);
                if (crossfadeRunning)
                    Virodad::renderDelayTapRange (old, 0, old.count, rings[(size_t)ch].data(), ringLength,
                                                  taps.filled, chunkStart, oldWet[(size_t)ch].data(), k);
                taps.groupMask[(size_t)ch] = 0;
            }
        }

        float position = taps.crossfadePosition;
        if (!echoVolume.isSmoothing() && !dryWet.isSmoothing() && (grouped || position >= 1.0f))
        {
            // Settled levels and no crossfade: the same mix with the levels read once.
            const float g = echoVolume.getTargetValue(), m = dryWet.getTargetValue();
            const float* wet[2] = {grouped ? taps.output[0].data() : newWet[0].data(),
                                   grouped ? taps.output[1].data() : newWet[1].data()};
            for (int ch = 0; ch < 2; ++ch)
            {
                float* o = io[ch] + done;
                const float* w = wet[ch];
                // With g 0.5, m 0.5, wet 0.8 and dry 0.4 the result is 0.2 + 0.2 = 0.4.
                for (int i = 0; i < k; ++i)
                    o[i] = g * w[i] * m + (1.0f - m) * finiteOrZero (o[i]);
            }
            taps.filled = std::min (ringLength, taps.filled + k);
            continue;
        }
        for (int i = 0; i < k; ++i)
        {
            // Drawn once per frame, so both channels share one ramp.
            const float g = echoVolume.getNextValue();
            const float m = dryWet.getNextValue();
            float wetL, wetR;
            if (grouped)
            {
                wetL = taps.output[0][(size_t)i];
                wetR = taps.output[1][(size_t)i];
            }
            else if (position >= 1.0f)
            {
                wetL = newWet[0][(size_t)i];
                wetR = newWet[1][(size_t)i];
            }
            else
            {
                wetL = oldWet[0][(size_t)i] + (newWet[0][(size_t)i] - oldWet[0][(size_t)i]) * position;
                wetR = oldWet[1][(size_t)i] + (newWet[1][(size_t)i] - oldWet[1][(size_t)i]) * position;
                position = std::min (1.0f, position + taps.crossfadeIncrement);
            }
            const float inL = finiteOrZero (io[0][done + i]), inR = finiteOrZero (io[1][done + i]);
            io[0][done + i] = g * wetL * m + (1.0f - m) * inL;
            io[1][done + i] = g * wetR * m + (1.0f - m) * inR;
        }
        if (!grouped)
            taps.crossfadePosition = position;
        taps.filled = std::min (ringLength, taps.filled + k);
    }
}
