// Built-in instrument costs at 48 kHz and 128-sample blocks: the synth (plain
// voices with vintage, drive and filter; unison 7; HARMONIC SCAN on all three
// oscillators) and the sampler (32 voices of a stereo 44.1 kHz sample below
// and two octaves above its root, filter and drive on), the terrain (8 voices
// with unison 8 in high-quality mode; its worker at top speed with auto motion,
// as the worker thread's share of one core), the drum machine (ten strips on
// every 16th at 140 BPM with all EQs, chorus and maximize; each model's cost
// per sample). Counters: the share of
// one core, the voices one core carries, and the 99th-percentile block time.

#include "instruments/analogdrums/AnalogDrumsEngine.h"
#include "instruments/analogdrums/DrumVoiceCatalogue.h"
#include "instruments/sampler/SamplerEngine.h"
#include "instruments/synth/SynthEngine.h"
#include "instruments/terrain/TerrainInstrumentEngine.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
// Measures how much of one core the synth, sampler, terrain and drum engines need. Held-note
// benchmarks set up an engine, render one untimed block that carries the note-ons, and pass it to
// measure, which times further blocks without MIDI. The drum machine has its own loop because its
// notes keep arriving, the terrain worker times orbit cycle builds without an engine object, and
// single drum models rely on the library's clock. Block times are compared with blockSeconds, the
// real time a block lasts.
constexpr double rate = 48000.0;
constexpr int block = 128;
constexpr double blockSeconds = block / rate;

juce::var json (const juce::String& text) { return juce::JSON::parse (text); }

// Times each block of `engines` rendered together and fills the counters.
void measure (benchmark::State& state, std::vector<InternalInstrumentProcessor*> engines, int voices)
{
    // Notes have to be sounding already, as the loop sends no MIDI; voices is the total over all
    // engines and is used only for the counter below.
    juce::AudioBuffer<float> out (2, block);
    juce::MidiBuffer none;
    std::vector<double> times;
    times.reserve (100000);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (auto* e : engines)
        {
            out.clear();
            e->syncParameters();
            e->render (out, none);
        }
        times.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize (out.getReadPointer (0)[0]);
    }
    std::sort (times.begin(), times.end());
    double mean = 0.0;
    for (auto t : times)
        mean += t;
    mean /= std::max<size_t> (times.size(), 1);
    const double share = mean / blockSeconds;
    state.counters["core_share_pct"] = 100.0 * share;
    // With 64 voices and a share of 0.5 this gives 128; it assumes that cost grows in proportion
    // to voices.
    state.counters["voices_per_core"] = share > 0.0 ? voices / share : 0.0;
    // Index into the sorted times, rounded down: 1000 blocks give 999 * 0.99 = 989.01, so entry
    // 989.
    state.counters["p99_block_us"] = times.empty() ? 0.0 : 1e6 * times[(size_t)((times.size() - 1) * 0.99)];
}

// Returns an engine with its notes already started, three semitones apart from 48. The states
// passed in set sustain to 1 so that the notes do not die away during the timing. The caller owns
// the engine and has to keep it while measure uses the raw pointer.
std::unique_ptr<SynthEngine> heldSynth (const juce::String& stateText, int notes)
{
    auto e = std::make_unique<SynthEngine>();
    e->setState (json (stateText));
    e->prepare (rate, block);
    juce::AudioBuffer<float> out (2, block);
    juce::MidiBuffer midi;
    for (int n = 0; n < notes; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 3 * n, (juce::uint8)100), 0);
    e->render (out, midi);
    return e;
}

void synthPlainVoices (benchmark::State& state)
{
    std::vector<std::unique_ptr<SynthEngine>> engines;
    std::vector<InternalInstrumentProcessor*> raw;
    // Eight engines of eight notes make the 64 voices passed to measure; one timed block is all
    // eight rendered in turn.
    for (int i = 0; i < 8; ++i)
    {
        engines.push_back (heldSynth (
            R"({"oscillators":[{"waveform":1,"volume":0.6},{"waveform":0,"volume":0.5},{"waveform":9,"volume":0.5}],"sustain":1,"vintage":0.5,"filterDrive":0.4,"filterResonance":0.4,"filterCutoff":3000})",
            8));
        raw.push_back (engines.back().get());
    }
    measure (state, raw, 64);
}

void synthUnisonSeven (benchmark::State& state)
{
    auto e = heldSynth (R"({"oscillators":[{"waveform":1,"volume":0.6},{"waveform":0,"volume":0.5},{"waveform":9,"volume":0.5}],"sustain":1,"unisonVoices":7,"unisonSpread":30,"stereoWidth":0.5,"filterCutoff":3000})",
                        8);
    // Counts eight notes, not 56 unison copies, so voices_per_core means notes with sevenfold
    // unison.
    measure (state, {e.get()}, 8);
}

void synthHarmonicScan (benchmark::State& state)
{
    auto e = heldSynth (R"({"oscillators":[{"waveform":22,"volume":0.6,"pwm":0.3},{"waveform":22,"volume":0.5,"pwm":0.6},{"waveform":22,"volume":0.5,"pwm":0.9}],"sustain":1,"filterCutoff":3000})",
                        8);
    measure (state, {e.get()}, 8);
}

juce::File stereoSample()
{
    // Reused when present; delete it after changing the signal or length below.
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("virodad-bench-sampler.wav");
    if (file.existsAsFile())
        return file;
    const int frames = 44100 * 30;
    juce::AudioBuffer<float> buffer (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        buffer.setSample (0, i, 0.1f * (float)std::sin (i * 0.01));
        buffer.setSample (1, i, 0.1f * (float)std::cos (i * 0.013));
    }
    juce::WavAudioFormat wav;
    // The writer owns the stream and completes the WAV file when it is destroyed at the return,
    // before the caller uses the path.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}

void samplerVoices (benchmark::State& state)
{
    // The 32 notes run upward from here, so the argument can be at most 96: 96 + 31 = 127, the
    // highest MIDI note.
    const int firstNote = (int)state.range (0);
    SamplerEngine e;
    e.prepare (rate, block);
    // JSON::toString quotes and escapes the path, which keeps backslashes valid inside the JSON
    // text.
    e.setState (json ("{\"samplePath\":" + juce::JSON::toString (stereoSample().getFullPathName())
                      + ",\"rootNote\":72,\"sustain\":1,\"filterMode\":1,\"filterCutoff\":4000,\"filterDrive\":0.3}"));
    juce::AudioBuffer<float> out (2, block);
    juce::MidiBuffer midi;
    for (int n = 0; n < 32; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, firstNote + n, (juce::uint8)(60 + n)), 0);
    e.render (out, midi);
    measure (state, {&e}, 32);
}
void terrainVoices (benchmark::State& state)
{
    TerrainInstrumentEngine e;
    e.setState (json (R"({"unisonVoices":8,"unisonDetune":12,"hqMode":true,"ampSustain":1,"filterCutoff":4000,"filterDrive":0.3,"motionSpeed":1})"));
    e.prepare (rate, block);
    juce::AudioBuffer<float> out (2, block);
    juce::MidiBuffer midi;
    for (int n = 0; n < 8; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 3 * n, (juce::uint8)100), 0);
    e.render (out, midi);
    measure (state, {&e}, 8);
}

// The worker's cost: builds a second at the highest speed with auto motion,
// each timed on this thread, as a share of one core.
void terrainWorker (benchmark::State& state)
{
    std::vector<float> cycle (2048), levels (2048 * 16), right (2048), rightLevels (2048 * 16);
    double seconds = 0.0;
    int builds = 0;
    float x = 30.0f;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // Steps x by 0.5 from 30.5 up to 60.5, then back to 30, so successive builds get different
        // input.
        x = x > 60.0f ? 30.0f : x + 0.5f;
        TerrainInstrumentEngine::buildOrbitCycle (x - 5, 50, 20, 0.5f, 4, 9, 0.4f, cycle.data(), levels.data());
        TerrainInstrumentEngine::buildOrbitCycle (x + 5, 50, 20, 0.5f, 4, 9, 0.4f, right.data(), rightLevels.data());
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        ++builds;
        benchmark::DoNotOptimize (levels[100]);
    }
    // Auto motion at the top speed asks for 40 x 5 builds a second (400 in high-quality mode).
    const double perBuild = builds > 0 ? seconds / builds : 0.0;
    // A build of 0.5 ms would give 10 % at 200 a second and 20 % at 400.
    state.counters["core_share_pct_200_per_s"] = 100.0 * perBuild * 200.0;
    state.counters["core_share_pct_400_per_s_hq"] = 100.0 * perBuild * 400.0;
    state.counters["build_us"] = 1e6 * perBuild;
}
// Ten strips on every 16th note at 140 BPM, every EQ band in use, chorus and maximize on.
void drumMachine (benchmark::State& state)
{
    AnalogDrumsEngine e;
    juce::String voicesJson = "[";
    for (int i = 0; i < 10; ++i)
        voicesJson << (i ? "," : "") << "{\"eq1Gain\":3,\"eq2Gain\":-2,\"eq3Gain\":4,\"eqHpFreq\":40,\"eqLpFreq\":15000}";
    voicesJson << "]";
    e.setState (json ("{\"voices\":" + voicesJson + ",\"masterEq\":{\"eq2Gain\":2},\"chorusAmount\":0.5,\"maxAmount\":0.5}"));
    e.prepare (rate, block);
    juce::AudioBuffer<float> out (2, block);
    juce::MidiBuffer midi;
    // 48000 * 60 / 140 / 4 = 5142.857 samples. Kept as a double so that the fraction adds up
    // across hits and the tempo does not drift.
    const double sixteenth = rate * 60.0 / 140.0 / 4.0;
    double next = 0.0, position = 0.0;
    std::vector<double> times;
    times.reserve (200000);
    for (auto _ : state)
    {
        midi.clear();
        // Each hit goes into the block that contains it: the second, at 5142.857, falls in the
        // block from 5120 and gets offset 22. Since next is below position + block, the offset
        // stays within 0 to 127.
        while (next < position + block)
        {
            for (int i = 0; i < 10; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1, AnalogDrumsEngine::defaultNote[i], (juce::uint8)100), (int)(next - position));
            next += sixteenth;
        }
        const auto start = std::chrono::steady_clock::now();
        out.clear();
        e.syncParameters();
        e.render (out, midi);
        times.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        position += block;
    }
    std::sort (times.begin(), times.end());
    double mean = 0.0;
    for (auto t : times)
        mean += t;
    mean /= std::max<size_t> (times.size(), 1);
    state.counters["core_share_pct"] = 100.0 * mean / blockSeconds;
    // Hits land in roughly one block in 40, or 2.5 %, so if those are the dearest blocks this
    // figure falls among them.
    state.counters["p99_block_us"] = times.empty() ? 0.0 : 1e6 * times[(size_t)((times.size() - 1) * 0.99)];
}

// One drum model retriggered every 100 ms: nanoseconds per sample.
void drumModel (benchmark::State& state)
{
    const int category = (int)state.range (0), model = (int)state.range (1);
    auto voice = AnalogDrums::createVoice (category, model);
    voice->prepare (rate);
    voice->setDecay (0.5f);
    voice->setPitch (0.5f);
    voice->setGain (0.8f);
    float sum = 0.0f;
    int samples = 0;
    for (auto _ : state)
    {
        if (samples % 4800 == 0)
            voice->trigger (0.9f);
        for (int i = 0; i < block; ++i)
            sum += voice->renderSample();
        samples += block;
    }
    // Using the sum keeps the optimiser from dropping the renderSample calls.
    benchmark::DoNotOptimize (sum);
    state.SetLabel (AnalogDrums::modelName (category, model));
    // Rate and invert together give CPU time divided by samples * 1e-9: 1000000 samples in 5 ms
    // come out as 5 ns.
    state.counters["ns_per_sample"] = benchmark::Counter ((double)samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void allDrumModels (benchmark::internal::Benchmark* b)
{
    // Runs while the benchmarks are registered, before main, so modelCount must work during static
    // initialisation. A model added to one of these five categories is picked up through
    // modelCount.
    for (int c = 0; c < 5; ++c)
        for (int m = 0; m < AnalogDrums::modelCount (c); ++m)
            b->Args ({c, m});
}
} // namespace

// MinTime makes the library call the function again with more iterations until a run lasts long
// enough, so the setup is repeated each time.
BENCHMARK (synthPlainVoices)->Name ("Synth/EightEnginesEightVoices_SawSquareTri_Vintage_Drive_Filter")->MinTime (1.0);
BENCHMARK (synthUnisonSeven)->Name ("Synth/EightVoices_Unison7")->MinTime (1.0);
BENCHMARK (synthHarmonicScan)->Name ("Synth/EightVoices_HarmonicScanOnAllThree")->MinTime (1.0);
// Notes 40 to 71, all below the root of 72.
BENCHMARK (samplerVoices)->Name ("Sampler/32Voices_BelowRoot")->Arg (40)->MinTime (1.0);
// Notes 96 to 127, which are 24 to 55 semitones above the root of 72.
BENCHMARK (samplerVoices)->Name ("Sampler/32Voices_TwoOctavesAbove")->Arg (96)->MinTime (1.0);
BENCHMARK (terrainVoices)->Name ("Terrain/EightVoices_Unison8_HighQuality")->MinTime (1.0);
BENCHMARK (terrainWorker)->Name ("Terrain/WorkerBuild_StereoMorph")->MinTime (1.0);
BENCHMARK (drumMachine)->Name ("Drums/TenStripsEvery16th_140Bpm_AllEq_Chorus_Maximize")->MinTime (1.0);
BENCHMARK (drumModel)->Name ("Drums/Model")->Apply (allDrumModels)->MinTime (0.1);
BENCHMARK_MAIN();
