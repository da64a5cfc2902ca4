#include "effects/dsp/JpReverbEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr int primeIndex[JpReverbEngine::allpassCount] = {34,  48,  63,  78,  98,  113, 128, 143, 180, 210,
                                                          245, 280, 320, 355, 395, 440, 490, 545, 610, 680};
constexpr int prefetchAhead = 64;
constexpr float rotCos = 0.6496369f, rotSin = 0.7602446f;

// The same for every engine and every preparation: found once per process
// (trial division of the first 4096 primes took milliseconds per prepare).
const std::vector<int>& firstPrimes()
{
    static const std::vector<int> table = []
    {
        std::vector<int> found;
        found.reserve (4096);
        for (int candidate = 2; (int)found.size() < 4096; ++candidate)
        {
            bool isPrime = true;
            for (int p : found)
            {
                if (p * p > candidate)
                    break;
                if (candidate % p == 0)
                {
                    isPrime = false;
                    break;
                }
            }
            if (isPrime)
                found.push_back (candidate);
        }
        return found;
    }();
    return table;
}
} // namespace

float onePoleCoefficient (double sampleRate, float hz, int stages) noexcept
{
    // Worked in double: the reverb renders stay the same to the bit.
    const double sr = sampleRate;
    const double f = std::clamp ((double)hz, 10.0, 0.499 * sr);
    const double c = std::pow (0.5, 1.0 / std::max (stages, 1));
    const double g = 1.0 - std::cos (twoPi * f / sr) * c;
    const double h = 1.0 - c;
    if (g * g - h * h <= 0.0 || h <= 0.000001)
        return 0.0f;
    const double p = (g - std::sqrt (g * g - h * h)) / h;
    return (float)std::clamp (p, 0.0, 0.999);
}

void JpReverbEngine::prepare (double sr)
{
    sampleRate = sr > 0.0 ? sr : 44100.0;
    primes = firstPrimes();
    // The allpass lines, then the two main lines, in one block of zeros.
    std::array<ZeroLine, allpassCount + 2> lines;
    std::array<std::size_t, allpassCount + 2> lengths{};
    for (int j = 0; j < allpassCount; ++j)
    {
        const int p = primes[(size_t)std::min (primeIndex[j] * 5, 4095)];
        lengths[(size_t)j] = (size_t)std::max (1, (int)(p * sampleRate / 44100.0));
    }
    lengths[allpassCount] = lengths[allpassCount + 1] = (size_t)std::max ((int)(sampleRate * 0.05), 1);
    lineBlock.carve (lines.data(), lengths.data(), lines.size());
    for (int j = 0; j < allpassCount; ++j)
    {
        allpass[(size_t)j] = lines[(size_t)j];
        allpassMaxDelay[(size_t)j] = std::max (1.0f, (float)allpass[(size_t)j].size() - 1.0f);
    }
    mainLines = {lines[allpassCount], lines[allpassCount + 1]};
    lfoRate = -1.0f; // its step is per sample
    resetState(); // the lines were just filled with zeros
}

void JpReverbEngine::reset() noexcept
{
    for (auto& line : allpass)
        std::fill (line.begin(), line.end(), 0.0f);
    for (auto& line : mainLines)
        std::fill (line.begin(), line.end(), 0.0f);
    resetState();
}

void JpReverbEngine::resetState() noexcept
{
    allpassWrite.fill (0);
    mainWrite.fill (0);
    feedbackL = feedbackR = 0.0f;
    dampState.fill (0.0f);
    lowState.fill (0.0f);
    midState.fill (0.0f);
    lengthsInitialised = false;
    steadyLengths = false;
    // The modulation starts again from phase 0, as after a prepare: a render
    // after a reset sounds the same whatever played before it.
    lfoPhase = 0.0;
    lfoSamplesToRestart = 0;
}

void JpReverbEngine::updateParameters (float decay, float size, float damping, float early, float depth, float lowCut,
                                       float highCut) noexcept
{
    if (primes.empty())
        return;
    // The same settings at steady lengths give the same values again.
    const std::array<float, 7> settings{decay, size, damping, early, depth, lowCut, highCut};
    if (steadyLengths && lengthsInitialised && settings == lastSettings)
        return;
    lastSettings = settings;
    earlyCoefficient = std::clamp (early, 0.0f, 0.75f);
    dampingPole = onePoleCoefficient (sampleRate, (1.0f - std::clamp (damping, 0.0f, 1.0f)) * 19500.0f + 1500.0f, 1);
    lowCoefficient = (float)std::clamp (lowCut * twoPi / sampleRate, 0.001, 0.5);
    highCoefficient = (float)std::clamp (highCut * twoPi / sampleRate, 0.001, 0.5);
    const double w = sampleRate / 44100.0;
    modulationDepth = (float)(depth * 50.0 * w);
    baseOffset = (float)(10.0 * w * size);

    const double t = std::max (std::pow (std::max ((double)decay, 0.05), 1.08) * 0.85, 0.05);
    lengthCoefficient = (float)std::clamp (1.0 - std::exp (-1.0 / (0.15 * sampleRate)), 0.00001, 1.0);
    for (int j = 0; j < allpassCount; ++j)
    {
        const int index = std::clamp ((int)(primeIndex[j] * size), 0, 4095);
        targetLength[(size_t)j] = (int)(primes[(size_t)index] * sampleRate / 44100.0);
        if (!lengthsInitialised)
            smoothedLength[(size_t)j] = (float)targetLength[(size_t)j];
        gains[(size_t)j] =
            (float)std::clamp (std::pow (10.0, -3.0 * targetLength[(size_t)j] / (sampleRate * t)), 0.0, 1.0);
    }
    lengthsInitialised = true;

    // A smoothed length at its target no longer moves (the step is exactly 0),
    // and the clamped delay of a whole length is whole: then the reads need no
    // per-sample smoothing or position arithmetic. They interpolate with a
    // fraction of 0 all the same, so the result is the same to the bit.
    steadyLengths = true;
    shortestSteadyDelay = allpass[0].size() > 0 ? (int)allpass[0].size() : 1;
    for (int j = 0; j < allpassCount; ++j)
    {
        steadyLengths = steadyLengths && smoothedLength[(size_t)j] == (float)targetLength[(size_t)j];
        steadyDelay[(size_t)j] = (int)std::clamp (smoothedLength[(size_t)j], 1.0f, allpassMaxDelay[(size_t)j]);
        shortestSteadyDelay = std::min (shortestSteadyDelay, steadyDelay[(size_t)j]);
    }
}

[[gnu::always_inline]] inline float JpReverbEngine::readLinear (const ZeroLine& line, int writeIndex, float delay) noexcept
{
    // The delay is within [1, length - 1] and the write index below the length,
    // so one wrap brings the position into the line.
    const int length = (int)line.size();
    float pos = (float)writeIndex - delay;
    pos += pos < 0.0f ? (float)length : 0.0f;
    int i0 = (int)pos;
    i0 -= i0 >= length ? length : 0;
    const int i1 = i0 + 1 < length ? i0 + 1 : 0;
    const float t = pos - (float)(int)pos;
    const float* data = line.data();
    return data[i0] + (data[i1] - data[i0]) * t;
}

template <bool steady>
[[gnu::always_inline]] inline float JpReverbEngine::runAllpass (int j, float input, float coefficient) noexcept
{
    auto& line = allpass[(size_t)j];
    const int length = (int)line.size();
    auto& w = allpassWrite[(size_t)j];
    float a;
    if constexpr (steady)
    {
        const int d = steadyDelay[(size_t)j];
        __builtin_prefetch (line.data() + w + prefetchAhead, 1);
        __builtin_prefetch (line.data() + (w - d) + prefetchAhead + (w < d ? length : 0), 0);
        // readLinear at a whole delay: the same positions and a fraction of 0.
        const int i0 = w < d ? w - d + length : w - d;
        const int i1 = i0 + 1 < length ? i0 + 1 : 0;
        const float* data = line.data();
        const float t = 0.0f;
        a = data[i0] + (data[i1] - data[i0]) * t;
    }
    else
    {
        auto& smoothed = smoothedLength[(size_t)j];
        smoothed += ((float)targetLength[(size_t)j] - smoothed) * lengthCoefficient;
        const float delay = std::clamp (smoothed, 1.0f, allpassMaxDelay[(size_t)j]);
        // Lines reach hundreds of KB, so the next write and read positions are
        // fetched a few cache lines ahead: the loop's reads and writes otherwise
        // wait on memory. A prefetch past the line's end is harmless.
        __builtin_prefetch (line.data() + w + prefetchAhead, 1);
        __builtin_prefetch (line.data() + (w - (int)delay) + prefetchAhead + (w < (int)delay ? length : 0), 0);
        a = readLinear (line, w, delay);
    }
    const float v = a * coefficient + input;
    line.data()[w] = v * gains[(size_t)j];
    w = w + 1 == length ? 0 : w + 1;
    return a - v * coefficient;
}

template <bool steady> void JpReverbEngine::run (float& a, float& b, float s, float c) noexcept
{
    for (int k = 0; k < 4; ++k)
    {
        const float left = runAllpass<steady> (2 * k, a, earlyCoefficient);
        const float right = runAllpass<steady> (2 * k + 1, b, earlyCoefficient);
        a = right * rotCos + left * rotSin;
        b = right * rotSin - left * rotCos;
    }

    float mainOut[2];
    const float reads[2] = {modulationDepth * s + baseOffset, modulationDepth * c + baseOffset};
    const float inputs[2] = {a, b};
    for (int ch = 0; ch < 2; ++ch)
    {
        auto& line = mainLines[(size_t)ch];
        auto& w = mainWrite[(size_t)ch];
        line[(size_t)w] = inputs[ch];
        if (++w == (int)line.size())
            w = 0;
        const float delay = std::clamp (reads[ch], 1.0f, std::max (1.0f, (float)line.size() - 1.0f));
        mainOut[ch] = readLinear (line, w, delay);
    }

    a = mainOut[0];
    b = mainOut[1];
    for (int k = 0; k < 6; ++k)
    {
        const float left = runAllpass<steady> (8 + 2 * k, a, loopCoefficient);
        const float right = runAllpass<steady> (9 + 2 * k, b, loopCoefficient);
        a = right * rotCos + left * rotSin;
        b = right * rotSin - left * rotCos;
    }
}

[[gnu::always_inline]] inline void JpReverbEngine::lfo (float rate, float& s, float& c) noexcept
{
    // A rotation per sample instead of a sine and a cosine, started again
    // from the phase every lfoRestartEvery samples: the rotation's error stays
    // near the double's rounding, far below the float it is rounded to. It
    // counts samples, not calls of a block, so any block size gives the same.
    if (rate != lfoRate)
    {
        lfoRate = rate;
        lfoStep = rate * twoPi / sampleRate;
        lfoStepSin = std::sin (lfoStep);
        lfoStepCos = std::cos (lfoStep);
        lfoSamplesToRestart = 0;
    }
    if (lfoSamplesToRestart <= 0 || exactLfoForTest)
    {
        lfoSin = std::sin (lfoPhase);
        lfoCos = std::cos (lfoPhase);
        lfoSamplesToRestart = lfoRestartEvery;
    }
    --lfoSamplesToRestart;
    s = (float)lfoSin;
    c = (float)lfoCos;
    const double nextSin = lfoSin * lfoStepCos + lfoCos * lfoStepSin;
    lfoCos = lfoCos * lfoStepCos - lfoSin * lfoStepSin;
    lfoSin = nextSin;
    lfoPhase += lfoStep;
    if (lfoPhase >= twoPi)
        lfoPhase -= twoPi;
}

[[gnu::always_inline]] inline void JpReverbEngine::filterOutput (float a, float b, float low, float mid, float high,
                                                                 float& outL, float& outR) noexcept
{
    const float d[2] = {dampingPole * dampState[0] + (1.0f - dampingPole) * a,
                        dampingPole * dampState[1] + (1.0f - dampingPole) * b};

    float out[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        dampState[(size_t)ch] = d[ch];
        auto& lo = lowState[(size_t)ch];
        auto& mi = midState[(size_t)ch];
        lo += (d[ch] - lo) * lowCoefficient;
        mi += (d[ch] - lo - mi) * highCoefficient;
        const float hi = d[ch] - lo - mi;
        out[ch] = lo * low + mi * mid + hi * high;
    }
    outL = out[0];
    outR = out[1];
}

void JpReverbEngine::process (float inL, float inR, float low, float mid, float high, float rate, float& outL,
                              float& outR) noexcept
{
    if (primes.empty())
    {
        outL = outR = 0.0f;
        return;
    }
    float s, c;
    lfo (rate, s, c);

    float a = inL + feedbackL, b = inR + feedbackR;
    if (steadyLengths)
        run<true> (a, b, s, c);
    else
        run<false> (a, b, s, c);
    filterOutput (a, b, low, mid, high, outL, outR);
}

// Four samples at a time, stage by stage: the late stages of samples m..m+3
// read the main lines at least five samples back (a read takes the sample
// after its position too), so at samples up to m, whose early stages ran
// already; the early stages of m+1..m+4 then take the outputs of m..m+3.
// The allpasses' delays are longer than four. So every stage is independent
// across the four, and each sample sees the same values in the same
// arithmetic as one by one.
bool JpReverbEngine::canRunFourAtATime() const noexcept
{
    if (!steadyLengths || mainLines[0].size() != mainLines[1].size() || shortestSteadyDelay < lanes + 2)
        return false;
    const float longest = std::max (1.0f, (float)mainLines[0].size() - 1.0f);
    // The modulated delay is never below this: rounding is monotonic.
    const float shortest = std::clamp (baseOffset - std::abs (modulationDepth), 1.0f, longest);
    return shortest >= (float)(lanes + 1);
}

// Groups of four from here on in which no line's reads or writes wrap; the
// read position of every line into reads.
int JpReverbEngine::groupsWithoutWrap (int* reads) const noexcept
{
    int groups = std::numeric_limits<int>::max();
    for (int j = 0; j < allpassCount; ++j)
    {
        const int length = (int)allpass[(size_t)j].size();
        const int w = allpassWrite[(size_t)j], d = steadyDelay[(size_t)j];
        const int r = w < d ? w - d + length : w - d;
        reads[j] = r;
        // The last group writes w .. w + 3 and reads r .. r + 4.
        groups = std::min ({groups, (length - w) / lanes, (length - 1 - r) / lanes});
    }
    return std::max (groups, 0);
}

template <bool unwrapped>
[[gnu::always_inline]] inline void JpReverbEngine::runAllpasses (int first, Lanes& x, Lanes& y, float coefficient,
                                                                 int count, int* reads) noexcept
{
    const Lanes coefficients = {coefficient, coefficient, coefficient, coefficient};
    const Lanes zero = {};
    const auto stage = [&] (int j, Lanes& io) __attribute__ ((always_inline))
    {
        auto& line = allpass[(size_t)j];
        const int length = (int)line.size();
        const int d = steadyDelay[(size_t)j];
        int& w = allpassWrite[(size_t)j];
        float* data = line.data();
        const Lanes g = {gains[(size_t)j], gains[(size_t)j], gains[(size_t)j], gains[(size_t)j]};
        if constexpr (unwrapped)
        {
            // The arithmetic of the checked way below, without its checks.
            int& r = reads[j];
            __builtin_prefetch (data + w + prefetchAhead, 1);
            __builtin_prefetch (data + r + prefetchAhead, 0);
            Lanes x0, x1;
            std::memcpy (&x0, data + r, sizeof x0);
            std::memcpy (&x1, data + r + 1, sizeof x1);
            const Lanes read = x0 + (x1 - x0) * zero;
            const Lanes v = read * coefficients + io;
            const Lanes written = v * g;
            std::memcpy (data + w, &written, sizeof written);
            io = read - v * coefficients;
            w += lanes;
            r += lanes;
            return;
        }
        __builtin_prefetch (data + w + prefetchAhead, 1);
        __builtin_prefetch (data + (w - d) + prefetchAhead + (w < d ? length : 0), 0);
        if (count == lanes && w >= d && w + lanes <= length && w - d + lanes < length)
        {
            // No wrap in the reads or writes: runAllpass's arithmetic on four at once.
            Lanes x0, x1;
            std::memcpy (&x0, data + (w - d), sizeof x0);
            std::memcpy (&x1, data + (w - d + 1), sizeof x1);
            const Lanes read = x0 + (x1 - x0) * zero;
            const Lanes v = read * coefficients + io;
            const Lanes written = v * g;
            std::memcpy (data + w, &written, sizeof written);
            io = read - v * coefficients;
            w = w + lanes == length ? 0 : w + lanes;
            return;
        }
        Lanes read = {};
        int at[lanes] = {};
        for (int k = 0; k < count; ++k)
        {
            at[k] = w;
            const int i0 = w < d ? w - d + length : w - d;
            const int i1 = i0 + 1 < length ? i0 + 1 : 0;
            const float t = 0.0f;
            read[k] = data[i0] + (data[i1] - data[i0]) * t;
            w = w + 1 == length ? 0 : w + 1;
        }
        const Lanes v = read * coefficients + io;
        const Lanes written = v * g;
        for (int k = 0; k < count; ++k)
            data[at[k]] = written[k];
        io = read - v * coefficients;
    };
    const Lanes cosines = {rotCos, rotCos, rotCos, rotCos}, sines = {rotSin, rotSin, rotSin, rotSin};
    const int pairs = first == 0 ? 4 : 6;
    for (int k = 0; k < pairs; ++k)
    {
        Lanes left = x, right = y;
        stage (first + 2 * k, left);
        stage (first + 2 * k + 1, right);
        x = right * cosines + left * sines;
        y = right * sines - left * cosines;
    }
}

template <bool unwrapped>
void JpReverbEngine::runEarlyStages (const float* inL, const float* inR, const float* previousL,
                                     const float* previousR, int count, int* reads) noexcept
{
    Lanes a = {}, b = {};
    for (int k = 0; k < count; ++k)
    {
        a[k] = inL[k] + previousL[k];
        b[k] = inR[k] + previousR[k];
    }
    runAllpasses<unwrapped> (0, a, b, earlyCoefficient, count, reads);
    for (int ch = 0; ch < 2; ++ch)
    {
        auto& line = mainLines[(size_t)ch];
        const int length = (int)line.size();
        const Lanes& v = ch == 0 ? a : b;
        int& w = mainWrite[(size_t)ch];
        for (int k = 0; k < count; ++k)
        {
            line.data()[w] = v[k];
            w = w + 1 == length ? 0 : w + 1;
        }
    }
}

template <bool unwrapped>
void JpReverbEngine::runLateStages (int& slot, float low, float mid, float high, const float* sines,
                                    const float* cosines, float* outL, float* outR, int* reads) noexcept
{
    Lanes a, b;
    const int length = (int)mainLines[0].size();
    const float longest = std::max (1.0f, (float)length - 1.0f);
    for (int k = 0; k < lanes; ++k)
    {
        const float s = sines[k], c = cosines[k];
        // As after the sample's write: the write position one on.
        slot = slot + 1 == length ? 0 : slot + 1;
        a[k] = readLinear (mainLines[0], slot, std::clamp (modulationDepth * s + baseOffset, 1.0f, longest));
        b[k] = readLinear (mainLines[1], slot, std::clamp (modulationDepth * c + baseOffset, 1.0f, longest));
    }
    runAllpasses<unwrapped> (8, a, b, loopCoefficient, lanes, reads);
    for (int k = 0; k < lanes; ++k)
        filterOutput (a[k], b[k], low, mid, high, outL[k], outR[k]);
}

void JpReverbEngine::processBlock (const float* inL, const float* inR, int n, float low, float mid, float high,
                                   float rate, float* outL, float* outR) noexcept
{
    int i = 0;
    if (!primes.empty() && n >= lanes + 1 && canRunFourAtATime())
    {
        // The early stage of the first sample, then the late stages of four
        // and the early stages of the next four, the last time of three.
        int slot = mainWrite[0];
        const float firstL = feedbackL, firstR = feedbackR;
        std::array<int, allpassCount> reads{};
        runEarlyStages<false> (inL, inR, &firstL, &firstR, 1, reads.data());
        // The modulation of the samples taken four at a time, ahead in runs:
        // the same calls in the same order, apart from the stages' chain.
        const int fourWide = n / lanes * lanes;
        int lfoFrom = 0, lfoTo = 0;
        const auto lfoAhead = [&]
        {
            if (i + lanes <= lfoTo)
                return;
            lfoFrom = i;
            lfoTo = std::min (fourWide, i + lfoRun);
            for (int k = lfoFrom; k < lfoTo; ++k)
                lfo (rate, lfoSines[(size_t)(k - lfoFrom)], lfoCosines[(size_t)(k - lfoFrom)]);
        };
        while (i + lanes <= n)
        {
            // Runs of groups without a wrap skip the checks; the group at a
            // wrap and the last (its early stages take three) keep them.
            const int groups = std::min (groupsWithoutWrap (reads.data()), (n - i - lanes) / lanes);
            for (int g = 0; g < groups; ++g, i += lanes)
            {
                lfoAhead();
                runLateStages<true> (slot, low, mid, high, lfoSines.data() + (i - lfoFrom),
                                     lfoCosines.data() + (i - lfoFrom), outL + i, outR + i, reads.data());
                runEarlyStages<true> (inL + i + 1, inR + i + 1, outL + i, outR + i, lanes, reads.data());
            }
            if (groups > 0)
                for (int j = 0; j < allpassCount; ++j)
                    if (allpassWrite[(size_t)j] == (int)allpass[(size_t)j].size())
                        allpassWrite[(size_t)j] = 0;
            if (i + lanes > n)
                break;
            lfoAhead();
            runLateStages<false> (slot, low, mid, high, lfoSines.data() + (i - lfoFrom),
                                  lfoCosines.data() + (i - lfoFrom), outL + i, outR + i, reads.data());
            runEarlyStages<false> (inL + i + 1, inR + i + 1, outL + i, outR + i,
                                   i + 2 * lanes <= n ? lanes : lanes - 1, reads.data());
            i += lanes;
        }
        feedbackL = outL[i - 1];
        feedbackR = outR[i - 1];
    }
    for (; i < n; ++i)
    {
        process (inL[i], inR[i], low, mid, high, rate, outL[i], outR[i]);
        feedbackL = outL[i];
        feedbackR = outR[i];
    }
}
