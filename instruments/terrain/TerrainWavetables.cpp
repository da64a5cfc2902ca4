// The terrain's wavetables: orbit motion, the cycle read along the orbit, its
// sixteen band-limited levels, the worker thread that builds them and the
// audio thread's hand-over of a finished set.

#include "instruments/terrain/TerrainInstrumentEngine.h"

#include "effects/dsp/FftwRealTransform.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <complex>
#include <thread>

// Builds table sets away from the audio thread. Two flags pass the work along: requestPending asks
// for a build, and tableReady says that the worker sets are full and stay untouched until handOver
// clears it. The thread holds only a reference to the engine, so it has to end before the engine's
// members go.
class TerrainInstrumentEngine::WavetableWorker : public juce::Thread
{
public:
    explicit WavetableWorker (TerrainInstrumentEngine& e) : juce::Thread ("TerrainWavetable"), engine (e) {}

    void run() override
    {
        for (;;)
        {
            // The stop mark lives in the wake word itself, so one read sees
            // both: a stop set after this read changes the word and ends the wait.
            const int seen = engine.wakeWord.load (std::memory_order_acquire);
            if (stopping (seen))
                return;
            // Null by default, so the loop runs straight on. A function stored here is called
            // between the read of the wake word and the test for a request, which holds the thread
            // in exactly that gap.
            if (auto* pause = workerPauseHook.load (std::memory_order_relaxed))
                pause();
            // The request is tested after the word was read. If the word has moved on from seen by
            // now, wait returns at once, so a wake landing in between is not slept through.
            if (!engine.requestPending.load())
                engine.wakeWord.wait (seen, std::memory_order_acquire);
            while (!stopping (engine.wakeWord.load (std::memory_order_acquire)) && engine.requestPending.load())
            {
                if (engine.tableReady.load (std::memory_order_acquire))
                {
                    // The audio thread has not taken the last set yet.
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
                    continue;
                }
                // Cleared before the build, not after: a request that arrives while the build runs
                // sets it again and gets another pass. Requests made before this point share one
                // build.
                engine.requestPending.store (false);
                engine.buildWorkerSets();
                // The release store publishes the worker sets and rightDiffers, written without
                // ordering of their own, to a reader that loads this flag with acquire.
                engine.tableReady.store (true, std::memory_order_release);
            }
        }
    }

private:
    static bool stopping (int word) noexcept { return (word & stopMark) != 0; }

    TerrainInstrumentEngine& engine;
};

std::atomic<void (*)()> TerrainInstrumentEngine::workerPauseHook {nullptr};

TerrainInstrumentEngine::TerrainInstrumentEngine()
{
    for (auto& v : voices)
    {
        v.ampEnv.setCurve (2);
        v.filterEnv.setCurve (2);
    }
    auto& cycle = current[0].cycle;
    for (int i = 0; i < cycleLength; ++i)
        cycle[(size_t)i] = (float)std::sin (2.0 * juce::MathConstants<double>::pi * i / cycleLength);
    buildBandLimitedLevels (cycle.data(), current[0].levels.data());
    // All six sets start as the same sine, so both sides and a crossfade have valid data to read
    // before the first build is handed over.
    for (auto* set : {&worker[0], &previous[0], &worker[1], &current[1], &previous[1]})
    {
        set->cycle = current[0].cycle;
        set->levels = current[0].levels;
    }
    registerTargets();
    // The thread starts last, since run uses flags and sets that must be in place by then.
    workerThread = std::make_unique<WavetableWorker> (*this);
    workerThread->startThread();
}

TerrainInstrumentEngine::~TerrainInstrumentEngine()
{
    // The mark changes the word before the notify, so a waiting thread wakes and leaves. A running
    // build is not cut short: the mark is read again after it, and stopThread waits up to 2000 ms
    // for that.
    wakeWord.fetch_or (stopMark, std::memory_order_release);
    wakeWord.notify_one();
    workerThread->stopThread (2000);
    workerThread.reset();
}

// Moves the orbit's centre and stores it in the two atomics that buildWorkerSets reads. Modes 1 to
// 3 work the position out from motionPhase alone; the default mode steps on from the stored
// position, so it continues from wherever another mode left the orbit.
void TerrainInstrumentEngine::updateOrbitMotion (double elapsed) noexcept
{
    if (!autoMotion)
        return;
    // Time counts in fortieths of a second at any sample rate: 1200 samples at 48000 give t = 1.
    const double t = elapsed / std::max (sampleRate / 40.0, 1.0);
    const double s = live.speed * 0.5;
    const double R = live.radius;
    // The widest swing about 50 that keeps the rim clear of the edges. With R = 10, A is 38, so
    // the centre runs from 12 to 88 and the rim from 2 to 98.
    const double A = 50.0 - R - 2.0;
    const auto clampCoordinate = [R] (double c) { return c < R ? R : std::min (c, 99.0 - R); };
    double x = orbitX.load (std::memory_order_relaxed), y = orbitY.load (std::memory_order_relaxed);
    switch (motionMode)
    {
        case 1:
            motionPhase += s * 0.012 * t;
            x = 50.0 + A * std::sin (3.0 * motionPhase);
            y = 50.0 + A * std::sin (2.0 * motionPhase + juce::MathConstants<double>::halfPi);
            break;
        case 2:
        {
            motionPhase += s * 0.036 * t;
            // A triangle wave drives the spiral's width out and back. At phase 10, w is 1.5 and
            // tri 0.5, so A = 38 gives an amplitude of 36 * 0.5 + 2 = 20.
            const double w = std::fmod (0.15 * motionPhase, 2.0);
            const double tri = w < 1.0 ? w : 2.0 - w;
            const double amplitude = (A - 2.0) * tri + 2.0;
            x = 50.0 + amplitude * std::cos (motionPhase);
            y = 50.0 + amplitude * std::sin (motionPhase);
            break;
        }
        case 3:
            motionPhase += s * 0.016 * t;
            // The three weights add up to 1, so the offset cannot exceed A, and the uneven
            // frequency ratios keep the path from soon repeating.
            x = 50.0 + A * (0.3 * std::sin (2.7183 * motionPhase) + 0.5 * std::sin (motionPhase) + 0.2 * std::sin (4.2361 * motionPhase));
            y = 50.0 + A * (0.3 * std::sin (3.1416 * motionPhase) + 0.5 * std::sin (1.4142 * motionPhase) + 0.2 * std::sin (5.3851 * motionPhase));
            break;
        default:
        {
            x += bounceX * s * t;
            y += bounceY * s * t;
            // The direction flips once the rim crosses 0 or 99; the clamp below then puts the
            // centre back on its limit.
            if (x - R < 0.0 || x + R > 99.0)
                bounceX = -bounceX;
            if (y - R < 0.0 || y + R > 99.0)
                bounceY = -bounceY;
            break;
        }
    }
    orbitX.store ((float)clampCoordinate (x), std::memory_order_relaxed);
    orbitY.store ((float)clampCoordinate (y), std::memory_order_relaxed);
}

namespace
{
// The unit circle at the cycle's 2048 angles, and each level's gain per
// spectrum bin: tables made once, shared by every engine's worker.
struct BuildTables
{
    std::vector<double> cosine, sine;
    std::vector<float> binGain; // level n, bin i at n * 1024 + i
    BuildTables() : cosine (TerrainInstrumentEngine::cycleLength), sine (TerrainInstrumentEngine::cycleLength),
                    binGain ((size_t)TerrainInstrumentEngine::levelCount * 1024)
    {
        for (int i = 0; i < TerrainInstrumentEngine::cycleLength; ++i)
        {
            const double angle = 2.0 * juce::MathConstants<double>::pi * i / TerrainInstrumentEngine::cycleLength;
            cosine[(size_t)i] = std::cos (angle);
            sine[(size_t)i] = std::sin (angle);
        }
        for (int n = 0; n < TerrainInstrumentEngine::levelCount; ++n)
        {
            const int H = std::clamp (TerrainInstrumentEngine::harmonicLimits[(size_t)n], 1, 1023);
            // Full gain up to 78 percent of the limit, then half a cosine down to zero. For H =
            // 100, k0 is 78 and bin 89, halfway down, gets 0.5. The soft edge rings less than a
            // hard cut.
            const int k0 = std::max ((int)std::floor (0.78 * H), 1);
            for (int i = 1; i <= 1023; ++i)
            {
                float gain = 0.0f;
                if (i <= k0)
                    gain = 1.0f;
                else if (i < H)
                    gain = (float)(0.5 * (1.0 + std::cos (juce::MathConstants<double>::pi * (i - k0) / std::max (H - k0, 1))));
                binGain[(size_t)n * 1024 + (size_t)i] = gain;
            }
        }
    }
};

const BuildTables& buildTables()
{
    // Made on the first call. The language lets one thread construct it while others wait, and
    // afterwards it is only read.
    static const BuildTables tables;
    return tables;
}
} // namespace

// Samples the terrain round the circle, shapes the heights into a waveform without offset and
// derives the levels from it. The caller provides room for cycleLength floats in cycle and
// levelCount times as many in levels.
void TerrainInstrumentEngine::buildOrbitCycle (float cx, float cy, float radius, float heightGain, int a, int b, float morph,
                                               float* cycle, float* levels)
{
    const auto& tables = buildTables();
    float lo = 1e10f, hi = -1e10f;
    for (int i = 0; i < cycleLength; ++i)
    {
        const auto px = (float)(cx + radius * tables.cosine[(size_t)i]), py = (float)(cy + radius * tables.sine[(size_t)i]);
        float v = terrainHeight (px, py, a);
        if (morph > 0.0001f)
            v = (1.0f - morph) * v + morph * terrainHeight (px, py, b);
        cycle[i] = v;
        lo = std::min (lo, v);
        hi = std::max (hi, v);
    }
    double mean = 0.0;
    for (int i = 0; i < cycleLength; ++i)
    {
        // The floor on the range guards against flat ground. There each sample becomes -1, the
        // mean of -1 brings it to 0, and peak2 stays too small for the last scaling, so the cycle
        // is silent.
        cycle[i] = (cycle[i] - lo) / std::max (hi - lo, 0.001f) * 2.0f - 1.0f;
        mean += cycle[i];
    }
    mean /= cycleLength;
    float peak = 0.000001f;
    for (int i = 0; i < cycleLength; ++i)
    {
        cycle[i] -= (float)mean;
        peak = std::max (peak, std::abs (cycle[i]));
    }
    float peak2 = 0.000001f;
    for (int i = 0; i < cycleLength; ++i)
    {
        // A heightGain of 2 flattens whatever lies beyond half the peak. A gain of 0.5 leaves a
        // peak of 0.5, which the next step scales back to 1.
        cycle[i] = std::clamp (cycle[i] / peak * heightGain, -1.0f, 1.0f);
        peak2 = std::max (peak2, std::abs (cycle[i]));
    }
    if (peak2 > 0.00001f && peak2 < 0.95f)
        for (int i = 0; i < cycleLength; ++i)
            cycle[i] /= peak2;
    buildBandLimitedLevels (cycle, levels);
}

// Transforms the cycle once, then makes each level by weighting the bins and transforming back.
// The spectrum itself is left unchanged, so no level inherits the losses of another. Level n lands
// at n * cycleLength in levels.
void TerrainInstrumentEngine::buildBandLimitedLevels (const float* cycle, float* levels)
{
    static const FftwRealTransform fft (11);
    constexpr int bins = cycleLength / 2 + 1;
    alignas (64) std::array<float, cycleLength> samples;
    alignas (64) std::array<std::complex<float>, bins> spectrum, work;
    float sourcePeak = 0.000001f;
    for (int i = 0; i < cycleLength; ++i)
    {
        samples[(size_t)i] = cycle[i];
        sourcePeak = std::max (sourcePeak, std::abs (cycle[i]));
    }
    fft.forward (samples.data(), spectrum.data());
    const auto& tables = buildTables();
    for (int n = 0; n < levelCount; ++n)
    {
        // Every bin from the level's limit up has no gain.
        const int limit = std::clamp (harmonicLimits[(size_t)n], 1, 1023);
        const float* gains = tables.binGain.data() + (size_t)n * 1024;
        work[0] = spectrum[0];
        for (int i = 1; i < limit; ++i)
            work[(size_t)i] = spectrum[(size_t)i] * gains[i];
        std::fill (work.begin() + limit, work.end(), std::complex<float> {});
        fft.inverse (work.data(), samples.data());
        double mean = 0.0;
        for (int i = 0; i < cycleLength; ++i)
            mean += samples[(size_t)i];
        mean /= cycleLength;
        float levelPeak = 0.000001f;
        for (int i = 0; i < cycleLength; ++i)
            levelPeak = std::max (levelPeak, std::abs (samples[(size_t)i] - (float)mean));
        // Brings the level back towards the source's peak, within a factor of two either way. A
        // source peak of 1 and a level peak of 0.4 ask for 2.5 but get 2, so the level peaks at
        // 0.8.
        const float gain = std::clamp (sourcePeak / levelPeak, 0.5f, 2.0f);
        float* out = levels + (size_t)n * cycleLength;
        for (int i = 0; i < cycleLength; ++i)
            out[i] = std::clamp ((samples[(size_t)i] - (float)mean) * gain, -1.0f, 1.0f);
    }
}

void TerrainInstrumentEngine::buildWorkerSets()
{
    const float x = orbitX.load (std::memory_order_relaxed), y = orbitY.load (std::memory_order_relaxed);
    const float R = workerRadius.load (std::memory_order_relaxed);
    const float gain = workerHeight.load (std::memory_order_relaxed) / 5.0f;
    const float morph = workerMorph.load (std::memory_order_relaxed);
    const float s = std::clamp (workerStereo.load (std::memory_order_relaxed), 0.0f, 1.0f);
    const int a = workerAlgorithmA.load (std::memory_order_relaxed), b = workerAlgorithmB.load (std::memory_order_relaxed);
    // Without stereo width one build serves both sides, which saves the second pass over the
    // terrain.
    if (s < 0.001f)
    {
        buildOrbitCycle (x, y, R, gain, a, b, morph, worker[0].cycle.data(), worker[0].levels.data());
        worker[1].cycle = worker[0].cycle;
        worker[1].levels = worker[0].levels;
        rightDiffers.store (false, std::memory_order_relaxed);
    }
    else
    {
        // The sideways shift stops where either circle would leave 0 to 99, and at 18 at most.
        // With x = 50, R = 10 and s = 0.5 it is 9, so the centres are 41 and 59.
        const float m = std::min (std::max (std::min (99.0f - R - x, x - R), 0.0f), 18.0f) * s;
        buildOrbitCycle (x - m, y, R, gain, a, b, morph, worker[0].cycle.data(), worker[0].levels.data());
        buildOrbitCycle (x + m, y, R, gain, a, b, morph, worker[1].cycle.data(), worker[1].levels.data());
        rightDiffers.store (true, std::memory_order_relaxed);
    }
    buildCount.fetch_add (1);
}

void TerrainInstrumentEngine::requestBuild() noexcept
{
    lastMorph = live.morph;
    lastHeight = live.height;
    lastRadius = live.radius;
    lastStereo = live.stereo;
    // Set before the wake, or the thread could wake, find nothing pending and go back to sleep.
    requestPending.store (true);
    wakeWorker();
}

// Takes over a finished worker set and starts a crossfade to it. It does not test tableReady
// itself, so the caller must have seen it true with acquire first.
void TerrainInstrumentEngine::handOver() noexcept
{
    if (crossfadeRemaining < 1)
        for (int c = 0; c < 2; ++c)
        {
            std::copy (current[(size_t)c].cycle.begin(), current[(size_t)c].cycle.end(), previous[(size_t)c].cycle.begin());
            std::copy (current[(size_t)c].levels.begin(), current[(size_t)c].levels.end(), previous[(size_t)c].levels.begin());
        }
    else
    {
        // A fade is still running, so the blend reached so far becomes the new starting point and
        // the sound does not jump. With 250 of 1000 samples left, f is 0.75 and previous becomes a
        // quarter of itself plus three quarters of current.
        const float f = std::clamp (1.0f - (float)crossfadeRemaining / (float)std::max (crossfadeLength, 1), 0.0f, 1.0f);
        for (int c = 0; c < 2; ++c)
            for (auto [p, q] : {std::pair {&previous[(size_t)c].cycle, &current[(size_t)c].cycle},
                                std::pair {&previous[(size_t)c].levels, &current[(size_t)c].levels}})
                for (size_t i = 0; i < p->size(); ++i)
                    (*p)[i] = (*p)[i] * (1.0f - f) + (*q)[i] * f;
    }
    for (int c = 0; c < 2; ++c)
    {
        std::copy (worker[(size_t)c].cycle.begin(), worker[(size_t)c].cycle.end(), current[(size_t)c].cycle.begin());
        std::copy (worker[(size_t)c].levels.begin(), worker[(size_t)c].levels.end(), current[(size_t)c].levels.begin());
    }
    crossfadeRemaining = crossfadeLength;
    tablesValid = true;
    // Comes after the copies, because from here the worker may overwrite its sets.
    tableReady.store (false, std::memory_order_release);
}

std::vector<float> TerrainInstrumentEngine::getWaveformSnapshot (int count) const
{
    const int n = std::clamp (count, 16, cycleLength);
    const bool ready = tableReady.load (std::memory_order_acquire);
    std::vector<float> source ((size_t)cycleLength);
    const float f = 1.0f - (float)std::min (crossfadeLength, crossfadeRemaining) / (float)std::max (crossfadeLength, 1);
    for (int i = 0; i < cycleLength; ++i)
    {
        float v = crossfadeRemaining > 0 ? f * current[0].cycle[(size_t)i] + (1.0f - f) * previous[0].cycle[(size_t)i]
                                         : current[0].cycle[(size_t)i];
        // A finished set still waiting to be taken counts for half of the drawn shape.
        if (ready)
            v = 0.5f * (v + worker[0].cycle[(size_t)i]);
        source[(size_t)i] = v;
    }
    std::vector<float> points ((size_t)n);
    for (int i = 0; i < n; ++i)
    {
        // The last point sits at position 2048, which wraps to sample 0, so the drawn curve ends
        // on the value it began with.
        const double position = (double)i / std::max (n - 1, 1) * cycleLength;
        const int j = (int)position;
        const double t = position - j;
        points[(size_t)i] = (float)((1.0 - t) * source[(size_t)(j % cycleLength)] + t * source[(size_t)((j + 1) % cycleLength)]);
    }
    return points;
}
