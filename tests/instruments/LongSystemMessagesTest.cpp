#include "EngineRenderHelpers.h"
#include "support/realtime/RealtimeChecker.h"

#include "instruments/sampler/SamplerEngine.h"
#include "instruments/synth/SynthEngine.h"
#include "instruments/terrain/TerrainInstrumentEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using namespace VirodadTest;

namespace
{
struct EngineCase
{
    const char* name;
    std::function<std::unique_ptr<InternalInstrumentProcessor>()> make;
};

std::unique_ptr<InternalInstrumentProcessor> preparedTerrain()
{
    auto e = std::make_unique<TerrainInstrumentEngine>();
    e->setState (juce::JSON::parse (R"({"autoMotionEnabled":false,"ampSustain":1,"ampAttackMs":1,"volumeDb":0})"));
    e->prepare (48000.0, 128);
    // The first table comes from the worker; wait so the note has something to play.
    for (int i = 0; i < 5000 && e->getBuildCount() < 1; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return e;
}

template <typename Engine>
std::unique_ptr<InternalInstrumentProcessor> prepared()
{
    auto e = std::make_unique<Engine>();
    e->prepare (48000.0, 128);
    return e;
}

std::vector<juce::uint8> sysexOfLength (int length)
{
    std::vector<juce::uint8> bytes ((size_t)length, 0x11);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}
} // namespace

// A controller or clip that sends a long vendor dump to an instrument track must
// not make the audio thread allocate; the notes around it still play.
TEST (InstrumentMidi, LongSysExIsIgnoredWithoutAllocatingAndNotesStillSound)
{
    const std::vector<EngineCase> cases {
        {"sampler", prepared<SamplerEngine>},
        {"terrain", preparedTerrain},
        {"synth", prepared<SynthEngine>},
    };
    const auto shortDump = sysexOfLength (100);
    const auto longDump = sysexOfLength (10000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto engine = c.make();
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        midi.ensureSize (20000);
        float loudest = 0.0f;
        {
            RealtimeChecker checker;
            for (int block = 0; block < 100; ++block)
            {
                buffer.clear();
                midi.clear();
                if (block == 0)
                {
                    midi.addEvent (shortDump.data(), (int)shortDump.size(), 0);
                    midi.addEvent (longDump.data(), (int)longDump.size(), 1);
                    midi.addEvent (noteOnAt (60, 120), 2);
                }
                else if (block % 10 == 0)
                    midi.addEvent (longDump.data(), (int)longDump.size(), 64);
                engine->syncParameters();
                engine->render (buffer, midi);
                loudest = std::max (loudest, buffer.getMagnitude (0, 0, 128));
            }
            EXPECT_TRUE (checker.counts().clean()) << describe (checker.counts());
        }
        EXPECT_GT (loudest, 0.01f);
    }
}
