// SFZ player costs: voices of a streamed stereo 48 kHz sample at 128-sample
// blocks as a share of the block period, and parsing a 10,000-region file.

#include "instruments/SfzInstrumentProcessor.h"
#include "instruments/SfzParser.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>

namespace
{
juce::File benchFolder()
{
    // Created once per process and left in place afterwards, so a later run finds the sample
    // already written.
    static const juce::File folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("virodad-sfz-bench");
        f.createDirectory();
        return f;
    }();
    return folder;
}

juce::File streamedSample()
{
    auto file = benchFolder().getChildFile ("long60.wav");
    // An existing file is used as it is, so a change to the signal below takes effect only once
    // the old file is gone.
    if (file.existsAsFile())
        return file;
    const int frames = 48000 * 60; // longer than the measured run, so every voice keeps streaming
    juce::AudioBuffer<float> buffer (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        buffer.setSample (0, i, 0.1f * (float)std::sin (i * 0.01));
        buffer.setSample (1, i, 0.1f * (float)std::cos (i * 0.013));
    }
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 16, {}, 0));
    // The writer owns the stream once it has been created, so the unique_ptr must let go or the
    // stream would be deleted twice. The writer's destruction on return completes the WAV.
    stream.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}

void voicesOfAStreamedSample (benchmark::State& state)
{
    const int voices = (int)state.range (0);
    streamedSample();
    // The region names no key range, so any note starts it, and pitch_keytrack=0 plays each key at
    // the recorded pitch. All voices therefore read the sample at the same speed.
    benchFolder().getChildFile ("long.sfz").replaceWithText ("<region> sample=long60.wav pitch_keytrack=0\n");
    SfzInstrumentConfig config;
    config.id = "bench";
    const auto folder = benchFolder();
    config.findSfzFile = [folder] (const juce::String& name) { return folder.getChildFile (name); };
    SfzInstrumentProcessor player (config);
    player.prepare (48000.0, 128);
    auto* s = new juce::DynamicObject();
    s->setProperty ("sfzFile", "long.sfz");
    s->setProperty ("numVoices", voices);
    player.setState (s);
    // The notes are sent only once loading is complete, so the loop below times playing voices and
    // not the load.
    while (player.getLoadProgress() < 1.0f)
        juce::Thread::sleep (5);

    juce::AudioBuffer<float> block (2, 128);
    juce::MidiBuffer midi;
    // Each voice gets its own pair of channel and note: v = 127 is note 127 on channel 1, and v =
    // 130 is note 2 on channel 2.
    for (int v = 0; v < voices; ++v)
        midi.addEvent (juce::MidiMessage::noteOn (1 + v / 128, v % 128, (juce::uint8)100), 0);
    block.clear();
    // The note-ons are rendered once, untimed, and then cleared. No note-off follows, so the timed
    // blocks carry held voices and no new notes.
    player.render (block, midi);
    midi.clear();

    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        block.clear();
        player.syncParameters();
        player.render (block, midi);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    // About 2.67 ms. If a block takes 0.4 ms on average, the share is 0.15; at 1 or more the
    // player could not keep up in real time.
    const double period = 128.0 / 48000.0;
    state.counters["shareOfBlockPeriod"] = seconds / (double)state.iterations() / period;
    state.counters["activeVoices"] = player.getActiveVoiceCount();
}
// 8000 blocks of 128 are 1,024,000 frames, about 21 s of the 60 s sample, so no voice reaches its
// end.
BENCHMARK (voicesOfAStreamedSample)->Arg (64)->Arg (128)->Arg (256)->Iterations (8000)->Unit (benchmark::kMicrosecond);

void parseTenThousandRegions (benchmark::State& state)
{
    const auto folder = benchFolder();
    folder.getChildFile ("s.wav").replaceWithText ("x");
    juce::String text = "<control> default_path=./\n";
    for (int g = 0; g < 100; ++g)
    {
        // 100 groups of 100 regions make the 10,000. Here g ends at 99, so lovel runs from 1 to
        // 100, and each region covers a single key from 0 to 99.
        text << "<group> lovel=" << g % 127 + 1 << " ampeg_release=0.5 group_label=Notes\n";
        for (int r = 0; r < 100; ++r)
            text << "<region> sample=s.wav lokey=" << r % 128 << " hikey=" << r % 128
                 << " pitch_keycenter=c4 tune=-3\n";
    }
    const auto file = folder.getChildFile ("big.sfz");
    file.replaceWithText (text);
    for (auto _ : state)
    {
        auto result = SfzParser::parseFile (file, {});
        benchmark::DoNotOptimize (result.regions.size());
    }
}
BENCHMARK (parseTenThousandRegions)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    // Lives in main, so JUCE stays up across all the benchmarks, which make no initialiser of
    // their own.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
