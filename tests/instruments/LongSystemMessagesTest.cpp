/*
 * Renders several instrument engines while long system exclusive messages arrive, and checks that
 * rendering stays free of real-time violations and that a note sent beside them still sounds. Each
 * case supplies a function that builds and prepares an engine at 48 kHz with blocks of 128
 * samples. The shared loop then feeds every engine the same 100 blocks, watches them with a
 * real-time checker and records the loudest output.
 */
#include "EngineRenderHelpers.h"
#include "support/realtime/RealtimeChecker.h"

#include "instruments/sampler/SamplerEngine.h"
#include "instruments/synth/SynthEngine.h"
#include "instruments/terrain/TerrainInstrumentEngine.h"
#include "instruments/ambient/AmbientInstrumentEngine.h"
#include "instruments/durediv/DuRedivEngine.h"
#include "instruments/water/WaterInstrumentEngine.h"
#include "instruments/zezarezozo/ZezarEzozoEngine.h"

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
    // A function instead of a finished engine, so each engine is built only when its turn comes
    // and released before the next.
    std::function<std::unique_ptr<InternalInstrumentProcessor>()> make;
    float loudEnough = 0.01f; // 0: no sound without user files (samples, ROMs)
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

// A tone with a saw at 8', the filter open and the envelope held.
std::unique_ptr<InternalInstrumentProcessor> preparedZezarEzozo()
{
    auto e = std::make_unique<Virodad::ZezarEzozo::Engine>();
    e->prepare (48000.0, 128);
    Virodad::ZezarEzozo::Tone tone;
    tone.name = "Saw";
    for (auto [index, value] : {std::pair {4, 1}, {6, 1}, {16, 127}, {22, 127}, {27, 127}, {29, 127}, {31, 127}})
        tone.values[(size_t)index] = (std::uint8_t)value;
    e->applyTone (tone, "test");
    return e;
}

// The filler 0x11 is below 0x80 and therefore a valid data byte between the start and end markers.
// The length must be at least 2 so that both markers fit.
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
        {"zezarezozo", preparedZezarEzozo},
        {"water", prepared<WaterInstrumentEngine>, 1.0e-6f}, // a calm surface is quiet
        {"ambient", prepared<AmbientInstrumentEngine>, 0.0f},
        {"durediv", prepared<Virodad::DURediv::Engine>, 0.0f},
    };
    const auto shortDump = sysexOfLength (100);
    const auto longDump = sysexOfLength (10000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto engine = c.make();
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        // Reserved before the checker starts. Block 0 holds a little over 10100 bytes, so the
        // test's own addEvent calls need no allocation that would be counted against the engine.
        midi.ensureSize (20000);
        float loudest = 0.0f;
        {
            RealtimeChecker checker;
            for (int block = 0; block < 100; ++block)
            {
                buffer.clear();
                midi.clear();
                // Both dumps come before the note at sample 2, so an engine that stops reading at
                // a dump would stay silent. Long dumps return every tenth block while the note is
                // held.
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
        // Cases with a threshold of 0 check only the real-time behaviour.
        if (c.loudEnough > 0.0f)
        {
            EXPECT_GT (loudest, c.loudEnough);
        }
    }
}
