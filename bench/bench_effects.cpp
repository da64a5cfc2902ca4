#include "effects/dsp/ExciterKernel.h"
#include "effects/dsp/LegacyOptoKernel.h"
#include "effects/dsp/MaximizeKernel.h"
#include "effects/dsp/VcaCompressorKernel.h"
#include "effects/processors/DelayEffectProcessor.h"
#include "effects/processors/LimiterEffectProcessor.h"
#include "effects/processors/Reverb2EffectProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

// Every effect at 48 kHz stereo in 128-sample blocks. The "block_pct" counter
// is the processing time in percent of the block period (2.667 ms) on one core
// (shown with a seconds suffix by the counter formatting).
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr double blockPeriod = blockSize / sampleRate;

juce::AudioBuffer<float> programme()
{
    // A second of noisy, decaying chords so that dynamics and tails are busy.
    juce::AudioBuffer<float> b (2, 48000);
    juce::Random random (7);
    for (int i = 0; i < 48000; ++i)
    {
        const double t = (i % 12000) / sampleRate;
        const float env = (float)std::exp (-t * 6.0);
        const float tone = (float)(std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / sampleRate) +
                                   0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 3300.0 * i / sampleRate));
        b.setSample (0, i, 0.6f * env * tone + 0.05f * (random.nextFloat() - 0.5f));
        b.setSample (1, i, 0.6f * env * tone * 0.9f + 0.05f * (random.nextFloat() - 0.5f));
    }
    return b;
}

template <typename Body> void runBlocks (benchmark::State& state, Body&& body)
{
    static const auto source = programme();
    juce::AudioBuffer<float> block (2, blockSize);
    int position = 0;
    for (auto _ : state)
    {
        block.copyFrom (0, 0, source, 0, position, blockSize);
        block.copyFrom (1, 0, source, 1, position, blockSize);
        position = (position + blockSize) % (source.getNumSamples() - blockSize);
        body (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    state.counters["block_pct"] = benchmark::Counter ((double)state.iterations() * blockPeriod / 100.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        o->setProperty (key, value);
    return juce::var (o);
}

template <typename Processor> void runProcessor (benchmark::State& state, const juce::var& settings)
{
    Processor p;
    p.prepareToPlay (sampleRate, blockSize);
    p.setState (settings);
    runBlocks (state,
               [&] (juce::AudioBuffer<float>& b)
               {
                   p.applyPendingState();
                   p.processBlock (b);
               });
}
} // namespace

static void BM_LegacyOptoKernel (benchmark::State& state)
{
    LegacyOptoKernel k;
    k.prepare (sampleRate);
    k.setThreshold (0.6f);
    runBlocks (state, [&] (auto& b) { k.process (b); });
}
BENCHMARK (BM_LegacyOptoKernel);

static void BM_VcaCompressorKernel (benchmark::State& state)
{
    VcaCompressorKernel k;
    k.prepare (sampleRate);
    k.setThreshold (0.6f);
    runBlocks (state, [&] (auto& b) { k.process (b); });
}
BENCHMARK (BM_VcaCompressorKernel);

static void BM_LimiterLegacyOpto (benchmark::State& state)
{
    runProcessor<LimiterEffectProcessor> (state, object ({{"optoVersion", 1}}));
}
BENCHMARK (BM_LimiterLegacyOpto);

static void BM_LimiterOpto (benchmark::State& state)
{
    runProcessor<LimiterEffectProcessor> (state, object ({{"optoVersion", 2}}));
}
BENCHMARK (BM_LimiterOpto);

static void BM_LimiterBrickwallTruePeak (benchmark::State& state)
{
    runProcessor<LimiterEffectProcessor> (state, object ({{"brickwall", true}, {"gain", 12.0}, {"truePeak", true}}));
}
BENCHMARK (BM_LimiterBrickwallTruePeak);

static void BM_DelayPlain (benchmark::State& state)
{
    runProcessor<DelayEffectProcessor> (state, object ({{"time", 120.0}, {"release", 3000.0}}));
}
BENCHMARK (BM_DelayPlain);

static void BM_DelayToneAndDrift (benchmark::State& state)
{
    runProcessor<DelayEffectProcessor> (state,
                                        object ({{"time", 60.0}, {"release", 4000.0}, {"tone", 0.4}, {"drift", 0.6}}));
}
BENCHMARK (BM_DelayToneAndDrift);

static void BM_MaximizeKernel (benchmark::State& state)
{
    MaximizeKernel k;
    k.setLowAmount (0.7f);
    k.setHighAmount (1.0f);
    k.prepare (sampleRate, blockSize, 2);
    runBlocks (state, [&] (auto& b) { k.processBuffer (b); });
}
BENCHMARK (BM_MaximizeKernel);

static void BM_ExciterOversampled (benchmark::State& state)
{
    ExciterKernel k (ExciterKernel::oversampled);
    k.prepare (sampleRate, blockSize, 2);
    k.setAmount (0.75f);
    runBlocks (state, [&] (auto& b) { k.process (b); });
}
BENCHMARK (BM_ExciterOversampled);

static void BM_ExciterDirect (benchmark::State& state)
{
    ExciterKernel k (ExciterKernel::direct);
    k.prepare (sampleRate, blockSize, 2);
    k.setAmount (0.75f);
    runBlocks (state, [&] (auto& b) { k.process (b); });
}
BENCHMARK (BM_ExciterDirect);

static void BM_AeroShimmer (benchmark::State& state)
{
    runProcessor<Reverb2EffectProcessor> (state, object ({{"mode", 0}, {"shimmer", 1.0}, {"maximize", 0.5}}));
}
BENCHMARK (BM_AeroShimmer);

static void BM_AeroJpverb (benchmark::State& state)
{
    runProcessor<Reverb2EffectProcessor> (state, object ({{"mode", 1}, {"maximize", 0.5}, {"stateVersion", 1}}));
}
BENCHMARK (BM_AeroJpverb);

static void BM_AeroDarkStar (benchmark::State& state)
{
    runProcessor<Reverb2EffectProcessor> (state, object ({{"mode", 2}, {"maximize", 0.5}, {"stateVersion", 1}}));
}
BENCHMARK (BM_AeroDarkStar);

BENCHMARK_MAIN();
