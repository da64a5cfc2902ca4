// Built-in instrument engines at 48 kHz in 128-sample blocks, as a share of the
// block period (shareOfBlockPeriod; 1.0 is one core's whole budget).

#include "instruments/ambient/AmbientInstrumentEngine.h"
#include "instruments/durediv/DuRedivEngine.h"
#include "instruments/slicer/SlicerEngine.h"
#include "instruments/water/WaterInstrumentEngine.h"
#include "instruments/zezarezozo/Profile.h"
#include "instruments/zezarezozo/ZezarEzozoEngine.h"
#include "resources/BinaryData.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>

namespace
{
// Renders whole instrument engines and reports how much of real time they use. Each rendering
// benchmark configures one engine, prepares it at the shared rate and block size, and hands it
// with any opening notes to measure, which plays the notes in untimed and then times further
// blocks. The other two time tone changes and profile parsing by the library's own clock. Setup
// stays outside the timed loops.
constexpr double rate = 48000.0;
constexpr int block = 128;

// Renders the engine for the benchmark's iterations after the start notes.
void measure (benchmark::State& state, InternalInstrumentProcessor& engine, const juce::MidiBuffer& start)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi (start);
    buffer.clear();
    engine.syncParameters();
    // The note-ons go in here, untimed, and the MIDI is then emptied so that the loop renders
    // sounding notes instead of retriggering them each block.
    engine.render (buffer, midi);
    midi.clear();
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        buffer.clear();
        engine.syncParameters();
        engine.render (buffer, midi);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - begin).count();
    }
    // Mean seconds per block over the 128 / 48000 s = 2.667 ms it lasts: 0.4 ms gives 0.15.
    // Callers may read the counter back once measure returns.
    state.counters["shareOfBlockPeriod"] = seconds / (double)state.iterations() / (block / rate);
}

// All notes start at sample 0, spacing semitones apart: chord (8, 48, 3) gives 48, 51 and so on up
// to 69. The highest, first + (count - 1) * spacing, has to stay within MIDI's 127.
juce::MidiBuffer chord (int count, int first, int spacing)
{
    juce::MidiBuffer midi;
    for (int v = 0; v < count; ++v)
        midi.addEvent (juce::MidiMessage::noteOn (1, first + v * spacing, (juce::uint8)100), 0);
    return midi;
}

void waterEightVoicesFastSimulation (benchmark::State& state)
{
    WaterInstrumentEngine engine;
    engine.prepare (rate, block);
    engine.setState (juce::JSON::parse ("{\"fast\": 1, \"unisonVoices\": 1, \"noteToPos\": 1, \"sustainLevel\": 1}"));
    measure (state, engine, chord (8, 48, 3));
}
// The fixed count makes the library run the function once, with no trial runs to find a count;
// 20000 blocks are about 53 s of audio.
BENCHMARK (waterEightVoicesFastSimulation)->Iterations (20000)->Unit (benchmark::kMicrosecond);

juce::File slicerLoop()
{
    // The file outlives the run and is reused as it stands, so a change to the generator below
    // takes effect only after the old file is deleted.
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("virodad-bench-slicer-loop.wav");
    if (file.existsAsFile())
        return file;
    const int frames = (int)rate * 8;
    juce::AudioBuffer<float> buffer (2, frames);
    juce::Random random (3);
    for (int i = 0; i < frames; ++i)
    {
        // Noise bursts restart every 12000 frames (0.25 s), 32 in the 8 s, and fall by a factor of
        // e every 2000 frames, to about 0.25 % by the next one.
        const float v = (random.nextFloat() * 2.0f - 1.0f) * std::exp (-(float)(i % 12000) / 2000.0f) * 0.5f;
        buffer.setSample (0, i, v);
        buffer.setSample (1, i, v);
    }
    juce::WavAudioFormat wav;
    // The writer takes over the stream; its destruction on return completes the WAV header, so the
    // file is whole when the caller loads it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}

void slicerSixteenVoicesWithPitchShift (benchmark::State& state)
{
    SlicerEngine engine;
    engine.prepare (rate, block);
    engine.sliceMode = 1;
    engine.fixedDivision = 2;
    engine.playToEnd = true; // every voice keeps playing through the run
    engine.loadSample (slicerLoop());
    engine.pitchShift = 5.0f;
    measure (state, engine, chord (16, 36, 1));
}
BENCHMARK (slicerSixteenVoicesWithPitchShift)->Iterations (20000)->Unit (benchmark::kMicrosecond);

// Four partials a voice (dual key mode); the figure to report is voicesPerCore.
void duRedivVoicesWithFourPartials (benchmark::State& state)
{
    auto patch = Virodad::DURediv::Engine::initialPatch();
    patch.raw[384 + 18] = 1; // dual: both tones sound
    juce::MemoryBlock bank (patch.raw.data(), patch.raw.size());
    auto* s = new juce::DynamicObject();
    s->setProperty ("bank", bank.toBase64Encoding());
    Virodad::DURediv::Engine engine;
    engine.setState (juce::var (s));
    engine.prepare (rate, block);
    const int voices = Virodad::DURediv::Engine::maxVoices;
    measure (state, engine, chord (voices, 40, 2));
    // Scales linearly from full polyphony and needs the counter measure has just set: 16 voices at
    // a share of 0.25 would give 64.
    state.counters["voicesPerCore"] = voices / state.counters["shareOfBlockPeriod"].value;
}
BENCHMARK (duRedivVoicesWithFourPartials)->Iterations (20000)->Unit (benchmark::kMicrosecond);
Virodad::ZezarEzozo::Tone benchTone (int saw)
{
    Virodad::ZezarEzozo::Tone t;
    auto& v = t.values;
    v[3] = 1;  // pulse
    v[4] = (std::uint8_t)saw;
    v[5] = 1;  // sub wave
    v[6] = 1;  // 8'
    v[7] = 2;  // sub level
    v[8] = 1;  // noise
    v[14] = 60; // pulse-width depth
    v[15] = 40;
    v[16] = 90;
    v[17] = 60; // resonance
    v[19] = 50;
    v[22] = 127;
    v[24] = 60; // LFO
    v[27] = v[29] = v[31] = 127;
    v[28] = v[30] = 40;
    v[32] = 30;
    v[10] = 1; // chorus
    v[34] = 50;
    return t;
}

void zezarEzozoSixVoices (benchmark::State& state)
{
    Virodad::ZezarEzozo::Engine engine;
    engine.prepare (rate, block);
    engine.applyTone (benchTone (2), "bench");
    measure (state, engine, chord (6, 48, 4));
}
BENCHMARK (zezarEzozoSixVoices)->Iterations (20000)->Unit (benchmark::kMicrosecond);

// A snapshot build after a tone change, as the message thread runs it.
void zezarEzozoSnapshotAfterToneChange (benchmark::State& state)
{
    Virodad::ZezarEzozo::Engine engine;
    engine.prepare (rate, block);
    int saw = 1;
    for (auto _ : state)
    {
        // Runs 2, 3, 4, 5, 1 and round again, so successive tones always differ and each applyTone
        // has a real change to handle.
        saw = saw % 5 + 1;
        engine.applyTone (benchTone (saw), "bench");
    }
}
BENCHMARK (zezarEzozoSnapshotAfterToneChange)->Unit (benchmark::kMillisecond);

// 24 objects with reverb; binaural when the HRTF data is installed (the counter says which).
void ambientTwentyFourObjects (benchmark::State& state)
{
    AmbientInstrumentEngine engine;
    engine.setState (juce::JSON::parse (R"({"objectCount": 24, "reverb": 0.6, "alwaysPlay": true, "silenceBetween": 0})"));
    engine.prepare (rate, block);
    // Waits up to 500 x 10 ms = 5 s for the loader, then measures whether or not it is ready; the
    // recordings counter shows how much was loaded.
    for (int i = 0; i < 500 && !engine.getLoader().ready.load(); ++i)
        juce::Thread::sleep (10);
    measure (state, engine, {});
    state.counters["binaural"] = engine.isBinaural() ? 1 : 0;
    state.counters["recordings"] = engine.getLoadedSampleCount();
}
BENCHMARK (ambientTwentyFourObjects)->Iterations (20000)->Unit (benchmark::kMicrosecond);

// The embedded profile's parse, as its first load on the message thread runs it.
void zezarEzozoEmbeddedProfileParse (benchmark::State& state)
{
    int size = 0;
    const auto* data = BinaryData::getBinaryResource ("MKS50Profile_json", size);
    const auto text = juce::String::fromUTF8 (data, size);
    for (auto _ : state)
    {
        juce::String error;
        auto profile = Virodad::ZezarEzozo::Profile::parse (text, error);
        benchmark::DoNotOptimize (profile.get());
    }
}
BENCHMARK (zezarEzozoEmbeddedProfileParse)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    // Stands first so that JUCE's message manager exists for all benchmarks and is torn down after
    // Shutdown.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
