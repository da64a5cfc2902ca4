// The curve EQ, the modulator hand-over, the waveform level cache and
// controller-driver discovery. Audio figures at 48 kHz stereo in 128-sample
// blocks: "block_pct" is the time in percent of the block period (2.667 ms).

#include "Common/WaveformLevelCache.h"
#include "effects/eqcurve/EQCurveEffectProcessor.h"
#include "effects/recorder/RecorderEffectProcessor.h"
#include "rack/RackModulatorPanelController.h"
#include "rack/controllers/ControllerRuntimeManager.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// Times audio paths (curve EQ, modulators, recorder) and control paths (target publishing,
// waveform levels, driver discovery), with setup kept ahead of the timed loops. The audio
// benchmarks push one 128-sample block per iteration and finish with setBlockShare, which turns
// the measured time into a share of real time. The two modulator benchmarks build the same
// fixture, and the two waveform ones share a single take.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr double blockPeriod = blockSize / sampleRate;

// Call it after the timed loop, when the iteration count is final. kIsRate divides the value by
// the measured time and kInvert takes the reciprocal, leaving time * 100 / (iterations *
// blockPeriod). For example 1000 blocks in 0.02667 s give 0.02667 / 0.02667 = 1, so one percent.
void setBlockShare (benchmark::State& state)
{
    state.counters["block_pct"] = benchmark::Counter ((double) state.iterations() * blockPeriod / 100.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Nine bands of every kind and placement, two of them dynamic.
juce::var nineBands()
{
    EQCurveState s;
    s.numBands = 9;
    const int types[] = {eqLowCut, eqLowShelf, eqPeak, eqPeak, eqNotch, eqPeak, eqHighShelf, eqAllPass, eqHighCut};
    for (int b = 0; b < 9; ++b)
    {
        auto& band = s.bands[(size_t) b];
        band.type = types[b];
        // One octave between neighbours: band 0 sits at 40 Hz, band 4 at 640 Hz and band 8 at
        // 10240 Hz, still below half the sample rate.
        band.freq = 40.0f * std::pow (2.0f, (float) b);
        band.gain = b % 2 == 0 ? 3.0f : -3.0f;
        band.slope = 4;
        band.placement = b % 5;
    }
    s.bands[2].dynOn = s.bands[5].dynOn = true;
    return s.toVar();
}

void runEq (benchmark::State& state, bool modulated)
{
    EQCurveEffectProcessor eq;
    eq.setState (nineBands());
    eq.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::Random random (3);
    const auto& parameters = eq.getModulatableParameters();
    int n = 0;
    for (auto _ : state)
    {
        // The block is refilled on every pass so that the EQ gets fresh input instead of what the
        // last pass left behind. The sample position n * blockSize + i carries the sine on across
        // block borders, and the right channel runs at twice the left's frequency. The fill is
        // inside the timing, so its cost is part of both EQ figures.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (c, i, 0.3f * std::sin (0.01f * (float) (n * blockSize + i) * (1.0f + (float) c)) + 0.01f * random.nextFloat());
        if (modulated)
            for (int b = 0; b < 9; ++b)
            {
                // A sweep that moves every block, so every segment redesigns.
                auto* ramp = parameters[(size_t) b * 8].ramp;
                // The stride of eight picks parameters 0, 8, 16 and so on up to 64, one for each
                // band. It relies on the order of the processor's parameter list, so a change in
                // the number of parameters per band has to be followed here.
                ramp->active = true;
                ramp->pointCount = 33;
                // The points climb by one and carry on from block to block: band 0 starts block 1
                // at 200 + 33 = 233. At n = 15, p = 5 the count reaches 500 and wraps, so the
                // value drops from 699 to 200.
                for (int p = 0; p < 33; ++p)
                    ramp->points[(size_t) p] = 200.0f + 100.0f * (float) b + (float) ((n * 33 + p) % 500);
            }
        eq.processBlock (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        ++n;
    }
    setBlockShare (state);
}
} // namespace

static void CurveEqNineBandsTwoDynamic (benchmark::State& state) { runEq (state, false); }
BENCHMARK (CurveEqNineBandsTwoDynamic);

static void CurveEqEveryFrequencyModulated33Points (benchmark::State& state) { runEq (state, true); }
BENCHMARK (CurveEqEveryFrequencyModulated33Points);

namespace
{
// Eight oscillators, each with eight connections to 64 distinct floats.
struct EightByEight
{
    // Declared before the controller, so it is destroyed after it; the controller is handed a
    // pointer to this engine.
    ModulatorEngine engine;
    RackModulatorPanelController controller;
    std::array<float, 64> values{};

    EightByEight()
    {
        engine.setSampleRate (sampleRate);
        // There are no knobs here, so this resolver supplies the targets: it reads the parameter
        // id as a number and returns the address of that float. It captures this and hands out
        // pointers into values, so the fixture must stay where it was built. It is set before
        // publishTargets, which needs the targets resolved.
        controller.fallbackTargetResolver = [this] (const RackSlotStyle::ModulatorConnection& c)
        {
            RackModulatorPanelController::ResolvedTarget r;
            r.value = &values[(size_t) c.paramId.getIntValue()];
            return r;
        };
        juce::Array<juce::var> slots;
        for (int s = 0; s < 8; ++s)
        {
            RackSlotStyle::ModulatorSlot slot;
            slot.type = RackSlotStyle::Oscillator;
            slot.tempoSync = false;
            slot.rateHz = 1.0f + (float) s;
            // Ids run from "0" to "63" without repeats: s = 3, c = 5 gives "29" and so values[29].
            // No two connections share a target.
            for (int c = 0; c < 8; ++c)
                slot.connections.push_back ({0.3f, juce::String (s * 8 + c), -1});
            auto v = RackSlotStyle::modulatorSlotToVar (slot);
            v.getDynamicObject()->setProperty ("slot", s);
            slots.add (v);
        }
        controller.setModulationHost (&engine);
        controller.setModulatorsFromVar (slots);
        controller.publishTargets();
    }
};
} // namespace

static void ModulatorsEightByEightPerBlock (benchmark::State& state)
{
    EightByEight m;
    const juce::MidiBuffer midi;
    for (auto _ : state)
    {
        // The order is that of one render block: MIDI first, then the modulators advance, then
        // their outputs go to the targets. The values are observed before endBlock closes the
        // block.
        m.engine.scanMidi (midi);
        m.engine.processBlock (blockSize);
        m.engine.applyToTargets();
        benchmark::DoNotOptimize (m.values.data());
        m.engine.endBlock();
    }
    setBlockShare (state);
}
BENCHMARK (ModulatorsEightByEightPerBlock);

static void PublishTargetsEightByEight (benchmark::State& state)
{
    EightByEight m;
    uint64_t blocks = 0;
    // The engine reads the counter by reference, so each increase in the loop below is seen by the
    // next publish.
    m.engine.setBlocksCompletedProvider ([&blocks] { return blocks; });
    for (auto _ : state)
    {
        m.controller.publishTargets();
        blocks += 2; // the render moves on, so retired tables are freed as they would be
    }
}
BENCHMARK (PublishTargetsEightByEight)->Unit (benchmark::kMicrosecond);

namespace
{
const juce::AudioBuffer<float>& tenMinuteTake()
{
    // Built on the first call and kept until the program ends, so both waveform benchmarks use one
    // copy and neither times its making. At 28.8 million samples per channel it holds about 230
    // MB.
    static const auto take = []
    {
        juce::AudioBuffer<float> b (2, (int) (sampleRate * 600));
        juce::Random random (5);
        for (int c = 0; c < 2; ++c)
        {
            auto* d = b.getWritePointer (c);
            for (int i = 0; i < b.getNumSamples(); ++i)
                d[i] = random.nextFloat() * 2.0f - 1.0f;
        }
        return b;
    }();
    return take;
}
} // namespace

static void LevelsOfTenMinuteStereoTake (benchmark::State& state)
{
    const auto& take = tenMinuteTake();
    for (auto _ : state)
    {
        // A new cache on each pass has nothing stored, so the full computation is timed, along
        // with the cache's destruction.
        WaveformLevelCache cache;
        benchmark::DoNotOptimize (cache.ensureLevels (take, sampleRate, 14062.5, 0.5, 2048, 4, false));
    }
}
BENCHMARK (LevelsOfTenMinuteStereoTake)->Unit (benchmark::kMillisecond);

static void LevelsOfTenMinuteStereoTakeCached (benchmark::State& state)
{
    const auto& take = tenMinuteTake();
    WaveformLevelCache cache;
    // This untimed call fills the cache. The loop repeats it with identical arguments, so only the
    // lookup is measured.
    cache.ensureLevels (take, sampleRate, 14062.5, 0.5, 2048, 4, false);
    for (auto _ : state)
        benchmark::DoNotOptimize (cache.ensureLevels (take, sampleRate, 14062.5, 0.5, 2048, 4, false));
}
BENCHMARK (LevelsOfTenMinuteStereoTakeCached)->Unit (benchmark::kMicrosecond);

static void DiscoveryOfTwoHundredDriverFolders (benchmark::State& state)
{
    // Only the unique path is wanted. It becomes a folder once files are created beneath it, and
    // it is removed as a tree at the end.
    juce::TemporaryFile name;
    const auto root = name.getFile();
    Virodad::ControllerRuntimeManager::Folders folders;
    folders.appFolders.add (root.getChildFile ("app/Controllers"));
    folders.userFolder = root.getChildFile ("user/Controllers");
    folders.logFolder = root.getChildFile ("user/ControllerLogs");
    // create() also makes the missing parent folders.
    root.getChildFile ("app/Controllers/fl_compat/_runtime.py").create();
    for (int i = 0; i < 200; ++i)
    {
        const auto f = root.getChildFile ("app/Controllers/Driver" + juce::String (i) + "/device_driver.py");
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("# name=Driver Number " + juce::String (i) + "\n# supportedHardwareIds=00 20 6B 02\nimport os\n");
    }
    for (auto _ : state)
    {
        // The manager is built anew each time, so nothing it found on an earlier pass is reused.
        Virodad::ControllerRuntimeManager manager (folders);
        benchmark::DoNotOptimize (manager.getDrivers().size());
    }
    root.deleteRecursively();
}
BENCHMARK (DiscoveryOfTwoHundredDriverFolders)->Unit (benchmark::kMillisecond);

// The recorder capturing a take, and playing one back through its slot.
static void RecorderCapturing (benchmark::State& state)
{
    RecorderEffectProcessor recorder;
    recorder.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            block.setSample (c, i, 0.1f * (float) std::sin (0.01 * (i + c)));
    recorder.startRecording();
    int blocks = 0;
    for (auto _ : state)
    {
        recorder.processBlock (block);
        // Counting before the test puts the first restart after block 1024, not at block 0. A take
        // is then 1024 * 128 = 131072 samples, about 2.7 s.
        if (++blocks % 1024 == 0)
        {
            // A new take every 1024 blocks, so the figure is the capture's and memory stays small.
            state.PauseTiming();
            recorder.stopRecording();
            recorder.startRecording();
            state.ResumeTiming();
        }
    }
    recorder.stopRecording();
    setBlockShare (state);
}
BENCHMARK (RecorderCapturing);

static void RecorderPlayingBack (benchmark::State& state)
{
    RecorderEffectProcessor recorder;
    // The take recorded below is 400 blocks, 51200 samples or about 1.07 s, and the timed loop can
    // run for far more blocks than that. Looping keeps it playing instead of running out.
    recorder.setState (juce::JSON::parse (R"({"loopPlayback": true})"));
    recorder.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    recorder.startRecording();
    for (int b = 0; b < 400; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (c, i, 0.1f * (float) std::sin (0.01 * (b * blockSize + i + c)));
        recorder.processBlock (block);
    }
    recorder.stopRecording();
    recorder.setAuditionPlaying (true);
    for (auto _ : state)
    {
        // Playback starts from silence each time, so the previous pass's output is not fed back in
        // as input.
        block.clear();
        recorder.processBlock (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    setBlockShare (state);
}
BENCHMARK (RecorderPlayingBack);

BENCHMARK_MAIN();
