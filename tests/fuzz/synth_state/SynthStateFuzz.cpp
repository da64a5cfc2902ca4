// Instrument states of the synth, the terrain, the drum machine and the sampler as a project or preset gives
// them: the JSON read with setState, written back with getState and read
// again, which must give the same text; each input goes to one of the four. Sampler paths may name the small
// generated files below (a good WAV, a damaged header, a text file).

#include "fuzz/FuzzInput.h"

#include "instruments/analogdrums/AnalogDrumsEngine.h"
#include "instruments/sampler/SamplerEngine.h"
#include "instruments/synth/SynthEngine.h"
#include "instruments/terrain/TerrainInstrumentEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>

#include <unistd.h>

namespace
{
juce::File makeSampleFolder()
{
    // Fixed names the dictionary knows: /tmp/virodad-fuzz-samples/{good,damaged,text}.wav
    auto f = juce::File ("/tmp/virodad-fuzz-samples");
    f.createDirectory();
    juce::WavAudioFormat wav;
    juce::AudioBuffer<float> b (2, 64);
    for (int i = 0; i < 64; ++i)
        b.setSample (0, i, (float)i / 64.0f), b.setSample (1, i, -(float)i / 64.0f);
    {
        std::unique_ptr<juce::AudioFormatWriter> w (
            wav.createWriterFor (new juce::FileOutputStream (f.getChildFile ("good.wav")), 44100.0, 2, 16, {}, 0));
        w->writeFromAudioSampleBuffer (b, 0, 64);
    }
    juce::MemoryBlock bytes;
    f.getChildFile ("good.wav").loadFileAsData (bytes);
    auto* d = static_cast<char*> (bytes.getData());
    for (size_t i = 0; i + 8 < bytes.getSize(); ++i)
        if (std::memcmp (d + i, "data", 4) == 0)
        {
            const juce::uint32 huge = 0x7FFFFFF0u;
            std::memcpy (d + i + 4, &huge, 4);
            break;
        }
    f.getChildFile ("damaged.wav").replaceWithData (bytes.getData(), bytes.getSize());
    f.getChildFile ("text.wav").replaceWithText ("RIFF....WAVEfmt ");
    return f;
}

// What a written state reads back to depends only on its text, and most inputs
// (the damaged ones) write one of a few states: a text this process has already
// read back into a new engine is not read again. Kept per engine type.
template <typename Engine> bool readBackBefore (const juce::String& text)
{
    static std::array<juce::uint64, 64> seen{};
    static std::size_t next = 0;
    const auto key = (juce::uint64)text.hashCode64();
    if (std::find (seen.begin(), seen.end(), key) != seen.end())
        return true;
    seen[next++ % seen.size()] = key;
    return false;
}

template <typename Engine> void readBack (Engine& b, const juce::String& first)
{
    b.setState (juce::JSON::parse (first));
    VirodadFuzz::check (juce::JSON::toString (b.getState()) == first, "a written state reads back to the same text");
}

template <typename Engine> void roundTrip (Engine& a, Engine& b, const juce::var& state)
{
    a.setState (state);
    const auto first = juce::JSON::toString (a.getState());
    if (!readBackBefore<Engine> (first))
        readBack (b, first);
}

// The drum machine is built new for each input: it holds EQ layouts for its audio
// thread across reads, which a shared engine would carry from one input to the next.
// The second one only when its read is new.
template <typename Engine> void roundTrip (const juce::var& state)
{
    Engine a;
    a.setState (state);
    const auto first = juce::JSON::toString (a.getState());
    if (!readBackBefore<Engine> (first))
    {
        Engine b;
        readBack (b, first);
    }
}

// The synth and the terrain are built once: a new one costs far more than the
// read (wavetables, a worker thread). Each input leaves them as a new engine is,
// so the next one starts from there and nothing it allocated stays behind.
template <typename Engine> void roundTripOnShared (const juce::var& state)
{
    static Engine a, b;
    static const auto fresh = a.getState();
    static const auto freshText = juce::JSON::toString (fresh);
    roundTrip (a, b, state);
    a.setState (fresh);
    b.setState (fresh);
    VirodadFuzz::check (juce::JSON::toString (a.getState()) == freshText, "a reset engine reads as a new one");
}
} // namespace

// The engines look for the user's presets (the drum machine's Init) under the home
// folder: an empty one keeps each run from reading what this machine has saved.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    VirodadFuzz::useEmptyHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto folder = makeSampleFolder();
    const auto state = VirodadFuzz::jsonFromBytes (data, size);
    // One instrument reads each input, picked by its length (a seed for one is
    // padded to its length): the four together cost several times more than one.
    switch (size % 4)
    {
        case 0: roundTripOnShared<SynthEngine> (state); return 0;
        case 1: roundTripOnShared<TerrainInstrumentEngine> (state); return 0;
        case 2: roundTrip<AnalogDrumsEngine> (state); return 0;
        default: break;
    }
    SamplerEngine sampler;
    sampler.setState (state);
    VirodadFuzz::check (sampler.getNumLayers() >= 1 && sampler.getNumLayers() <= SamplerEngine::maximumLayers,
                        "the sampler keeps one to 128 layers");
    sampler.prepare (44100.0, 64);
    juce::AudioBuffer<float> out (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    out.clear();
    sampler.render (out, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            VirodadFuzz::check (std::isfinite (out.getSample (c, i)), "the sampler renders finite samples");
    return 0;
}
