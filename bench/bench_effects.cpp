/*
 * Measures the processing load of the audio and MIDI effects on generated input, mostly as a
 * percentage of real time. For audio, runBlocks cuts a fixed test signal into stereo blocks and
 * passes them to a body that drives a kernel or a whole processor; runProcessor supplies that body
 * for the many effects that need just a type and a settings object. For MIDI, runMidi replays one
 * prepared buffer of notes in the same way. Construction, settings and file writing come before
 * the timed loop, so the results cover the per-block work and not the setup. Benchmarks that
 * change parameters while running, or must empty a queue, have their own body or loop.
 */
#include "effects/dsp/ExciterKernel.h"
#include "effects/dsp/LegacyOptoKernel.h"
#include "effects/dsp/MaximizeKernel.h"
#include "effects/dsp/PitchToMidiConverter.h"
#include "effects/dsp/VcaCompressorKernel.h"
#include "effects/eq/ParametricEqChain.h"
#include "effects/midirecorder/MidiRecorderMidiProcessor.h"
#include "effects/eq/SpectrumAnalyser.h"
#include "effects/hrtf/BinauralChannelRenderer.h"
#include "effects/processors/ArpeggiatorMidiProcessor.h"
#include "effects/processors/BitcrusherEffectProcessor.h"
#include "effects/processors/CompressorEffectProcessor.h"
#include "effects/processors/DelayEffectProcessor.h"
#include "effects/processors/EQCurve3EffectProcessor.h"
#include "effects/processors/EchoEffectProcessor.h"
#include "effects/processors/ExciterEffectProcessor.h"
#include "effects/processors/FilterEffectProcessor.h"
#include "effects/processors/GainEffectProcessor.h"
#include "effects/processors/GateEffectProcessor.h"
#include "effects/processors/HumanizerMidiProcessor.h"
#include "effects/processors/IREffectProcessor.h"
#include "effects/processors/JChorusEffectProcessor.h"
#include "effects/processors/LimiterEffectProcessor.h"
#include "effects/processors/MaximizeEffectProcessor.h"
#include "effects/processors/MicroShiftEffectProcessor.h"
#include "effects/processors/MidiRouterMidiProcessor.h"
#include "effects/processors/MultibandEffectProcessor.h"
#include "effects/processors/OverdriveEffectProcessor.h"
#include "effects/processors/Pan2DEffectProcessor.h"
#include "effects/processors/Pan3DEffectProcessor.h"
#include "effects/processors/PhaserEffectProcessor.h"
#include "effects/processors/PitchMidiProcessor.h"
#include "effects/processors/Reverb2EffectProcessor.h"
#include "effects/processors/ReverbEffectProcessor.h"
#include "effects/processors/ScaleChordMidiProcessor.h"
#include "effects/processors/ScratchEffectProcessor.h"
#include "effects/processors/TapeEffectProcessor.h"
#include "effects/processors/TubeEffectProcessor.h"
#include "effects/processors/TunerEffectProcessor.h"
#include "effects/processors/UniVibeEffectProcessor.h"
#include "effects/processors/VinylEffectProcessor.h"
#include "effects/processors/VisualizerEffectProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>

#include <cmath>

// Every effect at 48 kHz stereo in 128-sample blocks. The "block_pct" counter
// is the processing time in percent of the block period (2.667 ms) on one core
// (shown with a seconds suffix by the counter formatting).
namespace
{
constexpr double sampleRate = 48000.0;
// The MIDI benchmarks place events as late as sample 109, so a block size below 110 would put some
// of them outside the block.
constexpr int blockSize = 128;
// In seconds, because the rate counters divide by a time in seconds.
constexpr double blockPeriod = blockSize / sampleRate;

juce::AudioBuffer<float> programme()
{
    // A second of noisy, decaying chords so that dynamics and tails are busy.
    juce::AudioBuffer<float> b (2, 48000);
    // A fixed seed gives the same noise on every run, so two runs process identical input and
    // their figures can be compared.
    juce::Random random (7);
    for (int i = 0; i < 48000; ++i)
    {
        // The envelope restarts every 12000 samples, a quarter of a second, and falls to
        // exp(-1.5), about 0.22, before the next attack. Four attacks a second keep gates,
        // compressors and reverb tails moving between states.
        const double t = (i % 12000) / sampleRate;
        const float env = (float)std::exp (-t * 6.0);
        // The phase runs on i and not on the restarted t, so the oscillators continue across an
        // attack and only the level jumps. The tone peaks below 1.5, which after the 0.6 gain and
        // the noise of at most 0.025 stays below 0.925, under full scale.
        const float tone = (float)(std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / sampleRate) +
                                   0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 3300.0 * i / sampleRate));
        b.setSample (0, i, 0.6f * env * tone + 0.05f * (random.nextFloat() - 0.5f));
        // The right channel is 10 % quieter and draws its own noise, so it is no scaled copy of
        // the left and stereo processing has a difference to work on.
        b.setSample (1, i, 0.6f * env * tone * 0.9f + 0.05f * (random.nextFloat() - 0.5f));
    }
    return b;
}

// Feeds the test signal to body one block at a time, then reports the load. The body works in
// place on a block that is refilled beforehand, so its output never becomes its next input. The
// refill is part of the timed loop and adds the same small cost to every benchmark that uses it.
template <typename Body> void runBlocks (benchmark::State& state, Body&& body)
{
    // Built once per body type and kept, so the repeated calls the benchmark library makes while
    // it settles on an iteration count do not generate it again.
    static const auto source = programme();
    juce::AudioBuffer<float> block (2, blockSize);
    int position = 0;
    for (auto _ : state)
    {
        block.copyFrom (0, 0, source, 0, position, blockSize);
        block.copyFrom (1, 0, source, 1, position, blockSize);
        // The modulus is 48000 - 128 = 47872, which is 374 blocks. The position therefore climbs
        // to 47744 and returns to 0, and a copy never reads past the end of the source.
        position = (position + blockSize) % (source.getNumSamples() - blockSize);
        body (block);
        // Makes the result count as used, so the compiler cannot drop the processing as dead code.
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    // A rate counter divides its value by the elapsed CPU time, and kInvert takes the reciprocal,
    // which leaves time * 100 / (iterations * blockPeriod). For example, 1000 blocks in 26.67 ms
    // give 0.02667 / 0.02667 = 1, so 1 % of real time.
    state.counters["block_pct"] = benchmark::Counter ((double)state.iterations() * blockPeriod / 100.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Builds a settings object from key and value pairs; nested calls and arrays of var give the
// deeper layouts. A key listed twice keeps its last value.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        o->setProperty (key, value);
    // The var takes a counted reference to the new object, so the object is freed with the last
    // var that refers to it.
    return juce::var (o);
}

// The common case: a fresh processor is prepared, given its settings and run with them unchanged.
// Effects whose parameters must move during the run, or that need data loaded first, build their
// processor themselves and call runBlocks directly.
template <typename Processor> void runProcessor (benchmark::State& state, const juce::var& settings)
{
    Processor p;
    p.prepareToPlay (sampleRate, blockSize);
    p.setState (settings);
    runBlocks (state,
               [&] (juce::AudioBuffer<float>& b)
               {
                   // Called before every block and inside the timing, so the cost of checking for
                   // new settings is counted even though they are set once.
                   p.applyPendingState();
                   p.processBlock (b);
               });
}
} // namespace

// A data set the size of the measured one (14 rings, 128 taps) with random
// taps, so the figures do not depend on an installed file.
static juce::File benchHrtfFile()
{
    // Written once per process through the static's initialiser. An existing file from an earlier
    // run is overwritten, and since the seed is fixed the content is the same each time.
    static const juce::File file = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("virodad_bench_hrtf.bin");
        juce::MemoryOutputStream out;
        out.write ("HRTF", 4);
        // With the four-byte tag these four integers make a header of 20 bytes. The 128 and 14
        // must agree with the loops below, which write 14 rings with 2 * 128 values per azimuth.
        for (int v : {1, 44100, 128, 14})
            out.writeInt (v);
        juce::Random random (3);
        for (int ring = 0; ring < 14; ++ring)
        {
            // Runs from -40 for ring 0 to 90 for ring 13 in steps of ten.
            out.writeInt (-40 + 10 * ring);
            // The last ring, at 90, has a single direction and the others have 37. That gives 13 *
            // 37 + 1 = 482 directions and 482 * 256 = 123392 values in the file.
            const int azimuths = ring == 13 ? 1 : 37;
            out.writeInt (azimuths);
            for (int k = 0; k < azimuths * 256; ++k)
                out.writeFloat ((random.nextFloat() - 0.5f) * 0.1f);
        }
        f.replaceWithData (out.getData(), out.getDataSize());
        return f;
    }();
    return file;
}

static void BM_ParametricEqEightBands (benchmark::State& state)
{
    EqChainSettings s;
    s.bandCount = 8;
    // The first field cycles through 0 to 6 and returns to 0 for the eighth band, so seven
    // different values are covered. The second grows with the square of the band number: 80, 320,
    // 720 and so on up to 5120, which spreads the bands over the spectrum.
    for (int i = 0; i < 8; ++i)
        s.bands[(size_t)i] = {i % 7, 80.0f * (float)(i + 1) * (float)(i + 1), 0.8f, 4.0f, true};
    ParametricEqChain eq;
    eq.prepare ({sampleRate, (juce::uint32)blockSize, 2});
    eq.setSettings (s);
    runBlocks (state, [&] (auto& b) { eq.process (b); });
}
BENCHMARK (BM_ParametricEqEightBands);

static void BM_SpectrumAnalyserPolled (benchmark::State& state)
{
    SpectrumAnalyser analyser;
    analyser.prepare (sampleRate);
    float bins[SpectrumAnalyser::numBins];
    runBlocks (state,
               [&] (auto& b)
               {
                   // Polling in every block, 375 times per second of sound, is a heavy case for
                   // the reader side. The copy comes before the push, so it sees what earlier
                   // blocks delivered and not the block in hand.
                   analyser.copyBins (bins);
                   analyser.pushBlock (b);
               });
}
BENCHMARK (BM_SpectrumAnalyserPolled);

static void BM_EqCurve3ModulatedPolled (benchmark::State& state)
{
    // All three bands active, the bell's frequency swept by an eight-piece ramp
    // (a redesign per piece) and the editor polling the spectrum.
    EQCurve3EffectProcessor p;
    p.setState (object ({{"lowGain", 4.0}, {"midGain", -6.0}, {"highGain", 3.0}}));
    p.prepareToPlay (sampleRate, blockSize);
    // A reference into the processor's own ramp storage: the points written in the body below are
    // the ones processBlock finds. Nine points bound eight pieces.
    auto& ramp = p.parameterRamps[3];
    ramp.active = true;
    ramp.pointCount = 9;
    float bins[SpectrumAnalyser::numBins];
    int block = 0;
    runBlocks (state,
               [&] (juce::AudioBuffer<float>& b)
               {
                   // The points climb in steps of 40 from 600 to 2560 and wrap. Block 0 runs from
                   // 600 to 920, block 1 from 640 to 960, so no two neighbouring blocks have the
                   // same ramp. Once block + k passes a multiple of 50, the ramp also holds a jump
                   // from 2560 back to 600.
                   for (int k = 0; k < 9; ++k)
                       ramp.points[(size_t)k] = 600.0f + 40.0f * (float)((block + k) % 50);
                   ++block;
                   p.copySpectrum (bins);
                   p.applyPendingState();
                   p.processBlock (b);
               });
}
BENCHMARK (BM_EqCurve3ModulatedPolled);

static void BM_Visualizer (benchmark::State& state)
{
    // The editor drains the stereo history every 16 blocks (about 23 ms).
    VisualizerEffectProcessor p;
    p.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> drained (2, 4096);
    int block = 0;
    runBlocks (state,
               [&] (juce::AudioBuffer<float>& b)
               {
                   p.processBlock (b);
                   // Sixteen blocks are 2048 samples, 42.7 ms at this rate and half of what the
                   // drain buffer can hold. The drain's cost is spread over those 16 blocks in the
                   // average.
                   if (++block % 16 == 0)
                       p.drainStereoHistory (drained);
               });
}
BENCHMARK (BM_Visualizer);

static void BM_PitchToMidiConverter (benchmark::State& state)
{
    // Dormant in the program; one analysis (883 lags of 2048 samples) per 128 samples.
    PitchToMidiConverter converter;
    converter.prepare (sampleRate, blockSize);
    converter.setEnabled (true);
    juce::MidiBuffer midi;
    // Reserves room up front, so that adding events does not allocate memory within the timed
    // loop.
    midi.ensureSize (1024);
    runBlocks (state,
               [&] (juce::AudioBuffer<float>& b)
               {
                   // The converter is handed the same buffer each time; without the clear the
                   // events of earlier blocks would pile up.
                   midi.clear();
                   converter.process (b.getReadPointer (0), b.getNumSamples(), midi);
               });
}
BENCHMARK (BM_PitchToMidiConverter);

static void BM_Pan3DTwoMovingSources (benchmark::State& state)
{
    Pan3DEffectProcessor p;
    // Uses the generated data set instead of an installed one, and loads it before the loop so
    // that reading the file is not timed.
    p.getPanner().getDataSet().loadFromFile (benchHrtfFile());
    p.setState (object ({{"preset", 6}, {"speed", 4.0}, {"monoInput", false}}));
    p.prepareToPlay (sampleRate, blockSize);
    runBlocks (state,
               [&] (juce::AudioBuffer<float>& b)
               {
                   p.applyPendingState();
                   p.processBlock (b);
               });
}
BENCHMARK (BM_Pan3DTwoMovingSources);

static void BM_BinauralFivePointOne (benchmark::State& state)
{
    BinauralChannelRenderer r;
    r.setCandidateFiles ({benchHrtfFile()});
    r.prepare (sampleRate, blockSize, 6);
    // One direction for each of the six channels announced to prepare. Channel 3 is given a
    // direction too but is skipped in the loop below, so a block costs five renderings.
    const float azimuths[6] = {-30.0f, 30.0f, 0.0f, 0.0f, -110.0f, 110.0f};
    for (int c = 0; c < 6; ++c)
        r.setChannelDirection (c, azimuths[c], 0.0f);
    juce::AudioBuffer<float> out (2, blockSize);
    runBlocks (state,
               [&] (juce::AudioBuffer<float>& b)
               {
                   // The five channels go to the same stereo pair, so it is cleared once per
                   // block, ahead of them all, and not between them.
                   out.clear();
                   for (int c = 0; c < 6; ++c)
                       if (c != 3)
                           r.renderChannel (c, b.getReadPointer (c % 2), out.getWritePointer (0),
                                            out.getWritePointer (1), blockSize);
               });
}
BENCHMARK (BM_BinauralFivePointOne);

static void BM_BitcrusherNoiseJitterAntiAlias (benchmark::State& state)
{
    runProcessor<BitcrusherEffectProcessor> (
        state, object ({{"bitDepth", 6.0}, {"noise", 0.5}, {"jitter", 0.5}, {"preventAliasing", true}}));
}
BENCHMARK (BM_BitcrusherNoiseJitterAntiAlias);

static void BM_OverdriveTs (benchmark::State& state)
{
    runProcessor<OverdriveEffectProcessor> (state, object ({{"model", 0}, {"drive", 0.7}}));
}
BENCHMARK (BM_OverdriveTs);

static void BM_OverdriveTube (benchmark::State& state)
{
    runProcessor<OverdriveEffectProcessor> (state, object ({{"model", 4}, {"drive", 0.7}}));
}
BENCHMARK (BM_OverdriveTube);

static void BM_FilterTwentyFourDriveWarm (benchmark::State& state)
{
    runProcessor<FilterEffectProcessor> (state,
                                         object ({{"cutoff", 800.0}, {"slope", 1}, {"character", 1}, {"drive", 0.5}}));
}
BENCHMARK (BM_FilterTwentyFourDriveWarm);

static void BM_TubeCrunch (benchmark::State& state)
{
    runProcessor<TubeEffectProcessor> (state, object ({{"model", 2}, {"drive", 0.8}, {"sag", 0.5}}));
}
BENCHMARK (BM_TubeCrunch);

static void BM_Gate (benchmark::State& state)
{
    runProcessor<GateEffectProcessor> (state, object ({{"thresholdDb", -20.0}, {"holdMs", 10.0}}));
}
BENCHMARK (BM_Gate);

static void BM_TunerChromatic (benchmark::State& state)
{
    runProcessor<TunerEffectProcessor> (state, object ({{"tuningMode", 1}}));
}
BENCHMARK (BM_TunerChromatic);

// Drives the kernel directly, without a processor around it, so the figure has no share of
// settings handling. BM_VcaCompressorKernel runs with the same peak reduction, which makes the two
// directly comparable.
static void BM_LegacyOptoKernel (benchmark::State& state)
{
    LegacyOptoKernel k;
    k.prepare (sampleRate);
    k.setPeakReduction (0.6f);
    runBlocks (state, [&] (auto& b) { k.process (b); });
}
BENCHMARK (BM_LegacyOptoKernel);

static void BM_VcaCompressorKernel (benchmark::State& state)
{
    VcaCompressorKernel k;
    k.prepare (sampleRate);
    k.setPeakReduction (0.6f);
    runBlocks (state, [&] (auto& b) { k.process (b); });
}
BENCHMARK (BM_VcaCompressorKernel);

static void BM_LimiterLegacyOpto (benchmark::State& state)
{
    runProcessor<LimiterEffectProcessor> (state, object ({{"optoVersion", 1}}));
}
BENCHMARK (BM_LimiterLegacyOpto);

// Differs from BM_LimiterLegacyOpto in optoVersion alone, so the gap between the two figures is
// the difference between the versions.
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

// Sets tone and drift, which BM_DelayPlain leaves at their defaults.
static void BM_DelayToneAndDrift (benchmark::State& state)
{
    runProcessor<DelayEffectProcessor> (state,
                                        object ({{"time", 60.0}, {"release", 4000.0}, {"tone", 0.4}, {"drift", 0.6}}));
}
BENCHMARK (BM_DelayToneAndDrift);

// As the many-track song's delay: 250 ms, 30 % feedback, 25 % wet.
static void BM_DelaySong (benchmark::State& state)
{
    runProcessor<DelayEffectProcessor> (state, object ({{"time", 250.0}, {"timeR", 250.0}, {"sustain", 0.3},
                                                        {"echoVolume", 0.25}, {"dryWet", 0.25}, {"stateVersion", 1}}));
}
BENCHMARK (BM_DelaySong);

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

// Same amount and block size as BM_ExciterOversampled; the constructor argument is the one
// difference, so comparing the two shows what the oversampled mode costs.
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

// As the many-track song's reverb: JPverb at 30 % mix without the maximize stage.
static void BM_AeroJpverbSong (benchmark::State& state)
{
    runProcessor<Reverb2EffectProcessor> (state, object ({{"mode", 1}, {"mix", 0.3}, {"stateVersion", 1}}));
}
BENCHMARK (BM_AeroJpverbSong);

static void BM_AeroDarkStar (benchmark::State& state)
{
    runProcessor<Reverb2EffectProcessor> (state, object ({{"mode", 2}, {"maximize", 0.5}, {"stateVersion", 1}}));
}
BENCHMARK (BM_AeroDarkStar);

static void BM_JChorusOneAndTwo (benchmark::State& state)
{
    runProcessor<JChorusEffectProcessor> (state, object ({{"mode", 3}, {"depth", 0.8}}));
}
BENCHMARK (BM_JChorusOneAndTwo);

static void BM_JChorusCe1 (benchmark::State& state)
{
    runProcessor<JChorusEffectProcessor> (state, object ({{"mode", 4}, {"width", 0.7}}));
}
BENCHMARK (BM_JChorusCe1);

static void BM_PhaserTwelveStagesAndFlanger (benchmark::State& state)
{
    runProcessor<PhaserEffectProcessor> (state, object ({{"mode", 2}, {"stages", 12}, {"feedback", 0.7}}));
}
BENCHMARK (BM_PhaserTwelveStagesAndFlanger);

static void BM_ViberVintage (benchmark::State& state)
{
    runProcessor<UniVibeEffectProcessor> (state, object ({{"vintage", 1.0}, {"speed", 6.0}}));
}
BENCHMARK (BM_ViberVintage);

static void BM_MicroShift (benchmark::State& state)
{
    runProcessor<MicroShiftEffectProcessor> (state, object ({{"mix", 0.5}, {"feedback", 0.4}}));
}
BENCHMARK (BM_MicroShift);

static void BM_Pan2DPattern (benchmark::State& state)
{
    runProcessor<Pan2DEffectProcessor> (state, object ({{"roundness", 1.0}, {"phase", 0.25}}));
}
BENCHMARK (BM_Pan2DPattern);

static void BM_ScratchWorked (benchmark::State& state)
{
    ScratchEffectProcessor p;
    p.prepareToPlay (sampleRate, blockSize);
    p.setHandInput (1.0f, 0.7f, false);
    int block = 0;
    runBlocks (state,
               [&] (juce::AudioBuffer<float>& b)
               {
                   // The rate flips every 40 blocks, about 107 ms: blocks 0 to 39 run backwards at
                   // -1.2, blocks 40 to 79 forwards at 1.8. Regular reversals keep the effect from
                   // settling into steady playback.
                   p.playbackRate.store ((block++ / 40) % 2 == 0 ? -1.2f : 1.8f);
                   p.processBlock (b);
               });
}
BENCHMARK (BM_ScratchWorked);

namespace
{
// A busy MIDI block: 16 note-ons and their note-offs a block on four channels.
template <typename Processor> void runMidi (benchmark::State& state, const juce::var& settings)
{
    Processor p;
    p.prepareToPlay (sampleRate);
    p.setState (settings);
    juce::MidiBuffer in, buffer;
    for (int i = 0; i < 16; ++i)
    {
        // Notes start at samples 0, 7 and so on up to 105 and end at 64, 67 and so on up to 109.
        // An end follows its start while 64 + 3i > 7i, that is for i below 16, so raising the note
        // count needs other offsets. The 16 pitches are all different, because 7i modulo 40 does
        // not repeat in that range.
        in.addEvent (juce::MidiMessage::noteOn (1 + i % 4, 40 + (i * 7) % 40, (juce::uint8)100), i * 7);
        in.addEvent (juce::MidiMessage::noteOff (1 + i % 4, 40 + (i * 7) % 40), 64 + i * 3);
    }
    buffer.ensureSize (16384);
    for (auto _ : state)
    {
        buffer.clear();
        // The processor edits its buffer in place, so the untouched master is copied in again for
        // each block; -1 means all events to the end.
        buffer.addEvents (in, 0, -1, 0);
        p.applyPendingState();
        // The two values after the buffer stay the same for every block, so nothing advances
        // through these arguments.
        p.processMidi (buffer, 120.0, 0.0, blockSize);
        benchmark::DoNotOptimize (buffer.getNumEvents());
    }
    state.counters["block_pct"] = benchmark::Counter ((double)state.iterations() * blockPeriod / 100.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

static void BM_MidiArpeggiator (benchmark::State& state)
{
    runMidi<ArpeggiatorMidiProcessor> (state, object ({{"syncDivision", 5}, {"octaveRange", 4}, {"groove", 1}}));
}
BENCHMARK (BM_MidiArpeggiator);

static void BM_MidiHumanizer (benchmark::State& state)
{
    runMidi<HumanizerMidiProcessor> (
        state, object ({{"timingAmount", 20.0}, {"lengthAmount", 30.0}, {"velocityAmount", 30.0}}));
}
BENCHMARK (BM_MidiHumanizer);

static void BM_MidiPitch (benchmark::State& state)
{
    runMidi<PitchMidiProcessor> (state, object ({{"semitones", 5}}));
}
BENCHMARK (BM_MidiPitch);

static void BM_MidiScaleChord (benchmark::State& state)
{
    runMidi<ScaleChordMidiProcessor> (state, object ({{"richness", 1.0}, {"bassOctaves", 2}, {"humanizeMs", 10.0}}));
}
BENCHMARK (BM_MidiScaleChord);

// Has its own loop because a router block does not end with processMidi: the queued events are
// looked at and then delivery is finished. It reports plain time per block and sets no percentage
// counter.
static void BM_MidiRouterFourDestinations (benchmark::State& state)
{
    MidiRouterMidiProcessor p;
    p.prepareToPlay (sampleRate);
    p.setState (juce::JSON::parse (
        R"({"outputs":[{"targetId":"a"},{"targetId":"b","remapChannel":3},{"targetId":"c"},{"targetId":"d","type":1}]})"));
    juce::MidiBuffer in, buffer;
    for (int i = 0; i < 16; ++i)
    {
        in.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8)100), i * 7);
        in.addEvent (juce::MidiMessage::noteOff (1, 40 + i), 64 + i * 3);
    }
    for (auto _ : state)
    {
        buffer.clear();
        buffer.addEvents (in, 0, -1, 0);
        p.processMidi (buffer, 120.0, 0.0, blockSize);
        // Read before finishDelivery, while the block's routed events are still to be delivered.
        benchmark::DoNotOptimize (p.getQueuedEventCount());
        p.finishDelivery();
    }
}
BENCHMARK (BM_MidiRouterFourDestinations);

// The MIDI recorder capturing 16 notes a block, and playing a dense looping take back.
static void BM_MidiRecorderCapture (benchmark::State& state)
{
    MidiRecorderMidiProcessor p;
    p.prepareToPlay (sampleRate);
    p.setState (juce::JSON::parse (R"({"maxSeconds":0})"));
    juce::MidiBuffer in, buffer;
    buffer.ensureSize (65536);
    for (int i = 0; i < 16; ++i)
    {
        in.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 100), i * 7);
        in.addEvent (juce::MidiMessage::noteOff (1, 40 + i), 64 + i * 3);
    }
    TransportInfo transport;
    transport.playing = true;
    p.setTransportInfo (transport);
    int blocks = 0;
    for (auto _ : state)
    {
        // Each block adds 32 events, so 16000 blocks make 512000, just short of the 524288 limit
        // that would be reached after 16384 blocks. The test is also true for block 0, which is
        // what starts the first recording.
        if (blocks++ % 16000 == 0) // a fresh capture before its 524288 events are used up
        {
            // Clearing a take of half a million events would distort the average, so the clock
            // stands still during the restart.
            state.PauseTiming();
            p.clearTake();
            p.beginRecording();
            state.ResumeTiming();
        }
        buffer.clear();
        buffer.addEvents (in, 0, -1, 0);
        p.processMidi (buffer, 120.0, 0.0, blockSize);
        benchmark::DoNotOptimize (buffer.getNumEvents());
    }
    p.clearTake();
    p.setStateDirty (false);
    state.counters["block_pct"] = benchmark::Counter ((double) state.iterations() * blockPeriod / 100.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_MidiRecorderCapture);

static void BM_MidiRecorderPlayback (benchmark::State& state)
{
    MidiRecorderMidiProcessor p;
    p.prepareToPlay (sampleRate);
    p.setState (juce::JSON::parse (R"({"loopPlayback":true})"));
    // The take covers 4096 / 16 = 256 beats. Pitches cycle through 36 to 83, so a pitch returns
    // after 48 notes, or 3 beats, long after its quarter-beat note has ended, and no note overlaps
    // another of the same pitch.
    Virodad::MidiRecorder::Take take;
    for (int i = 0; i < 4096; ++i) // a note every 1/16 beat, four sounding at once
        take.push_back ({36 + i % 48, 100, 1, i * 0.0625, 0.25});
    p.loadTake (std::move (take), "Bench");
    p.setStateDirty (false);
    p.setPlaying (true);
    juce::MidiBuffer buffer;
    buffer.ensureSize (65536);
    TransportInfo transport;
    transport.playing = true;
    p.setTransportInfo (transport);
    for (auto _ : state)
    {
        buffer.clear();
        p.processMidi (buffer, 120.0, 0.0, blockSize);
        benchmark::DoNotOptimize (buffer.getNumEvents());
    }
    state.counters["block_pct"] = benchmark::Counter ((double) state.iterations() * blockPeriod / 100.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_MidiRecorderPlayback);

// The benchmarks defined below this line run as well: BENCHMARK registers them during static
// initialisation, before main starts.
BENCHMARK_MAIN();

// Target: under 2 % for the gain and for each compressor engine.
static void BM_GainRampAndUtilities (benchmark::State& state)
{
    GainEffectProcessor p;
    p.prepareToPlay (sampleRate, blockSize);
    int k = 0;
    const juce::var states[] = {object ({{"gainDb", -6.0}, {"swapChannels", true}, {"blockDc", true}}),
                                object ({{"gainDb", 3.0}, {"invertLeft", true}, {"blockDc", true}})};
    runBlocks (state,
               [&] (juce::AudioBuffer<float>& b)
               {
                   // The counter is raised first, so the first 63 blocks run with default
                   // settings; block 64 then applies the second state and block 128 the first.
                   // Later changes move the gain by 9 dB one way or the other, and switch the
                   // channel options with it.
                   if (++k % 64 == 0)
                       p.setState (states[(k / 64) % 2]); // a ramp every 64 blocks
                   p.processBlock (b);
               });
}
BENCHMARK (BM_GainRampAndUtilities);

static void BM_CompressorLegacyOpto (benchmark::State& state)
{
    runProcessor<CompressorEffectProcessor> (state, object ({{"mode", 0}, {"optoVersion", 1}, {"peakReduction", 0.7}}));
}
BENCHMARK (BM_CompressorLegacyOpto);

static void BM_CompressorOpto (benchmark::State& state)
{
    runProcessor<CompressorEffectProcessor> (state, object ({{"mode", 0}, {"optoVersion", 2}, {"peakReduction", 0.7}}));
}
BENCHMARK (BM_CompressorOpto);

static void BM_CompressorVcaWithColour (benchmark::State& state)
{
    runProcessor<CompressorEffectProcessor> (state, object ({{"mode", 1}, {"peakReduction", 0.7}, {"vcaColour", 0.8}}));
}
BENCHMARK (BM_CompressorVcaWithColour);

// Target: under 6 % for each of the ten reverb modes.
static void BM_ReverbMode (benchmark::State& state)
{
    runProcessor<ReverbEffectProcessor> (state, object ({{"mode", (int)state.range (0)}, {"shimmerAmount", 0.6},
                                                         {"freeze", 0.2}, {"stateVersion", 1}}));
}
// The argument is passed straight through as the mode, so 0 to 9 gives one result per mode.
BENCHMARK (BM_ReverbMode)->DenseRange (0, 9);

// Six separate bands (12 splits), target under 8 %; and during a layout crossfade.
static juce::var sixSeparateBands (double spread)
{
    juce::Array<juce::var> bands;
    for (int k = 0; k < 6; ++k)
    {
        auto* b = new juce::DynamicObject();
        // Lower edges are 60, 156, 406, 1055, 2742 and 7129 for a spread of 1. Each band ends at
        // 1.8 times its lower edge while the next begins at 2.6 times, so there is a gap after
        // every band and no edge is shared. A spread above about 1.87 would push the top edge,
        // 12832, beyond half the sample rate.
        const double low = 60.0 * std::pow (2.6, k) * spread;
        b->setProperty ("low", low);
        b->setProperty ("high", low * 1.8);
        b->setProperty ("threshold", -30.0);
        bands.add (juce::var (b));
    }
    return object ({{"numBands", 6}, {"bands", bands}});
}

static void BM_MultibandSixBands (benchmark::State& state)
{
    runProcessor<MultibandEffectProcessor> (state, sixSeparateBands (1.0));
}
BENCHMARK (BM_MultibandSixBands);

static void BM_MultibandSixBandsCrossfading (benchmark::State& state)
{
    MultibandEffectProcessor p;
    p.prepareToPlay (sampleRate, blockSize);
    // Both layouts carry the same six bands and differ in numBands, which is enough to change the
    // topology.
    const juce::var layouts[] = {sixSeparateBands (1.0), object ({{"numBands", 5}, {"bands", sixSeparateBands (1.0)["bands"]}})};
    int k = 0;
    runBlocks (state,
               [&] (juce::AudioBuffer<float>& b)
               {
                   // A new topology every 7 blocks (the fade lasts 7.5): always crossfading.
                   if (k++ % 7 == 0)
                       p.setState (layouts[(k / 7) % 2]);
                   p.processBlock (b);
               });
}
BENCHMARK (BM_MultibandSixBandsCrossfading);

// Target: under 2 % for each maximizer mode.
static void BM_MaximizerMode (benchmark::State& state)
{
    runProcessor<MaximizeEffectProcessor> (state, object ({{"mode", (int)state.range (0)}, {"amount", 0.7}}));
}
// Covers modes 1 and 2; further modes need their own Arg.
BENCHMARK (BM_MaximizerMode)->Arg (1)->Arg (2);

static void BM_ExciterEffect (benchmark::State& state)
{
    runProcessor<ExciterEffectProcessor> (state, object ({{"amount", 0.7}}));
}
BENCHMARK (BM_ExciterEffect);

// Target: under 4 % for the tape (every type, every stage on).
static void BM_TapeType (benchmark::State& state)
{
    runProcessor<TapeEffectProcessor> (state, object ({{"type", (int)state.range (0)}, {"wow", 0.5}, {"flutter", 0.5},
                                                       {"drive", 0.6}, {"noise", 0.3}, {"tone", 0.5}, {"age", 0.6}}));
}
BENCHMARK (BM_TapeType)->DenseRange (0, 3);

// Target: under 2 % for each echo mode (feedback path fully on).
static void BM_EchoMode (benchmark::State& state)
{
    runProcessor<EchoEffectProcessor> (state, object ({{"mode", (int)state.range (0)}, {"feedback", 0.6}, {"diffusion", 0.5},
                                                       {"drive", 0.3}, {"modulation", 0.4}, {"duck", 0.3}}));
}
BENCHMARK (BM_EchoMode)->DenseRange (0, 2);

// Target: under 2 % for the vinyl (every source of noise on).
static void BM_VinylType (benchmark::State& state)
{
    runProcessor<VinylEffectProcessor> (state, object ({{"type", (int)state.range (0)}, {"wear", 1.0}, {"dust", 0.8},
                                                        {"noise", 0.6}, {"drive", 0.5}, {"wow", 0.5}, {"age", 0.6}}));
}
BENCHMARK (BM_VinylType)->DenseRange (0, 2);

// Impulse responses: one slot with a 2 s stereo response (offline cap, so all
// of it is used), target under 5 % on average with p99 reported; four 1.5 s slots reported.
static juce::File benchResponse (const char* name, double seconds, int seed)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    // An existing file is reused as it is. After changing the length, the seed or the way the
    // samples are made, use a new name or delete the old file, or the earlier response stays in
    // use.
    if (!file.existsAsFile())
    {
        const int n = (int)(seconds * sampleRate);
        juce::AudioBuffer<float> b (2, n);
        juce::Random random (seed);
        // Noise fading to exp(-3), about 5 % of its starting level, by the last sample, whatever
        // the length. Two seconds give 96000 samples per channel.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                b.setSample (c, i, (random.nextFloat() - 0.5f) * (float)std::exp (-3.0 * i / n));
        juce::WavAudioFormat wav;
        // The writer takes over the stream. Both are closed when this block ends, so the file is
        // complete before its path is returned.
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 24, {}, 0));
        w->writeFromAudioSampleBuffer (b, 0, n);
    }
    return file;
}

static juce::var irSlots (std::initializer_list<juce::File> files)
{
    juce::Array<juce::var> slots;
    for (const auto& f : files)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("enabled", true);
        o->setProperty ("irFilePath", f.getFullPathName());
        slots.add (juce::var (o));
    }
    return object ({{"slots", slots}});
}

// Times every processBlock call on its own as well as through runBlocks, because an average hides
// the occasional expensive block. The offline flag is set before prepareToPlay, so preparation
// already sees it.
static void runImpulseResponse (benchmark::State& state, const juce::var& settings, bool offline)
{
    IREffectProcessor p;
    p.setNonRealtime (offline);
    p.prepareToPlay (sampleRate, blockSize);
    p.setState (settings);
    std::vector<double> times;
    times.reserve (1 << 16);
    runBlocks (state,
               [&] (juce::AudioBuffer<float>& b)
               {
                   const auto start = juce::Time::getHighResolutionTicks();
                   p.processBlock (b);
                   // Recording stops when the reserved 65536 entries are full, as growing the
                   // vector would allocate and copy in the middle of a measurement. A longer run
                   // therefore takes its p99 from its first part.
                   if (times.size() < times.capacity())
                       times.push_back (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start));
               });
    std::sort (times.begin(), times.end());
    // With 1000 recorded blocks this reads entry 990 of the sorted times. A time of 0.133 ms
    // becomes 0.133 / 2.667 * 100 = 5 %. These are wall-clock times without the block refill,
    // unlike block_pct.
    if (!times.empty())
        state.counters["p99_pct"] = times[(size_t)((double)times.size() * 0.99)] / blockPeriod * 100.0;
    // Comes after the last block, outside the timing.
    p.drainRetireBins();
}

static void BM_ImpulseResponseOneTwoSecondSlot (benchmark::State& state)
{
    runImpulseResponse (state, irSlots ({benchResponse ("virodad_bench_ir_2s.wav", 2.0, 1)}), true);
}
BENCHMARK (BM_ImpulseResponseOneTwoSecondSlot);

static void BM_ImpulseResponseFourSlots (benchmark::State& state)
{
    // Each slot has its own file and seed, so four different responses are convolved. The files
    // are created while the arguments are evaluated, before any timing starts. This case runs with
    // the offline flag off, unlike the single long slot.
    runImpulseResponse (state,
                        irSlots ({benchResponse ("virodad_bench_ir_a.wav", 1.5, 2), benchResponse ("virodad_bench_ir_b.wav", 1.5, 3),
                                  benchResponse ("virodad_bench_ir_c.wav", 1.5, 4), benchResponse ("virodad_bench_ir_d.wav", 1.5, 5)}),
                        false);
}
BENCHMARK (BM_ImpulseResponseFourSlots);
