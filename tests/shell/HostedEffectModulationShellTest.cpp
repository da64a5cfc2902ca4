// A modulator on a hosted effect's parameter, as a project file names it, in
// the running shell: the plug-in renders with the modulated value and keeps
// its own value between blocks.

#include "ShellMaker.h"

#include "engine/EffectSlot.h"
#include "engine/Track.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// A synth holding one note through the test gain plug-in (its one parameter,
// 0..2 at 1.0, is "vst:0"); a step sequencer whose steps are all at 1 drives it
// by `depth`. Ids, uids and counters unlike the program's own.
juce::String projectText (float depth)
{
    const auto gain = juce::File (VIRODAD_TEST_VST3_GAIN).getFullPathName().replace ("\\", "\\\\");
    return R"({"version": 1, "global": {"bpm": 120}, "nextTrackId": 700, "nextContentId": 90,
      "tracks": [{"trackId": 613, "type": 0, "name": "Lead", "trackUid": "00112233445566778899aabbccddeeff",
                  "internalInstrumentId": "synth",
                  "internalInstrumentState": {"oscillators": [{"waveform": 8, "volume": 1}], "sustain": 1,
                                              "filterCutoff": 20000, "masterLevelDb": -6},
                  "contentIds": [77],
                  "effects": [{"uid": "ab00000000000000000000000000cdef", "name": "Gain", "pluginPath": ")"
           + gain + R"(",
                               "modulatorSlots": [{"slot": 0, "type": 4, "stepCount": 2, "steps": [1, 1],
                                                   "tempoSync": false, "rateHz": 1,
                                                   "connections": [{"paramId": "vst:0", "depth": )"
           + juce::String (depth) + R"(}]}]}]}],
      "contents": [{"id": 77, "trackIndex": 0, "type": 0, "name": "Held", "startBeat": 0.0, "lengthBeats": 16.0,
                    "notesData": [{"note": 57, "start": 0.0, "duration": 16.0, "velocity": 110}]}]})";
}

class HostedEffectModulation : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void TearDown() override
    {
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    // Opens the project as the command line does; the hosted slot once it is loaded and bound.
    EffectSlot* open (float depth)
    {
        shell.reset();
        pumpMessages (20);
        const auto file = home.getChildFile ("modulated.kelv");
        if (!file.replaceWithText (projectText (depth)))
            return nullptr;
        shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                        file.getFullPathName());
        EffectSlot* slot = nullptr;
        pumpMessagesUntil (
            [&]
            {
                auto* t = engine.getTrack (0);
                slot = t != nullptr && !t->effectSlots.isEmpty() ? t->effectSlots[0] : nullptr;
                return slot != nullptr && slot->hostedPlugin != nullptr && slot->bridge != nullptr
                       && slot->modulators.targets.readForMessageThread() != nullptr;
            },
            20000);
        pumpMessages (50);
        return slot;
    }

    // The master output over a stretch of playing blocks: the peak of the last one.
    float renderLastPeak (double seconds)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        for (int b = 0; b < (int) (seconds * 48000.0 / 256.0) + 1; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
            peak = buffer.getMagnitude (0, buffer.getNumSamples());
        }
        return peak;
    }
};

TEST_F (HostedEffectModulation, TheModulatedValueReachesThePluginAndItsOwnValueReturns)
{
    engine.prepareToPlay (48000.0, 256);
    struct Row
    {
        float depth;
        bool audible; // the gain at 1 + depth x 2 (clamped to 0..2)
    };
    for (const Row row : {Row{0.0f, true}, Row{-0.5f, false}, Row{-1.0f, false}})
    {
        SCOPED_TRACE (row.depth);
        auto* slot = open (row.depth);
        ASSERT_NE (slot, nullptr) << "the gain plug-in did not load";
        auto* parameter = slot->hostedPlugin->getParameters()[0];
        ASSERT_FLOAT_EQ (parameter->getValue(), 0.5f);

        ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.start", juce::JSON::parse ("{}"))["ok"]));
        ASSERT_TRUE (engine.playing.load());
        const float peak = renderLastPeak (0.3);
        if (row.audible)
            EXPECT_GT (peak, 0.05f);
        else
            EXPECT_LT (peak, 1.0e-4f) << "the plug-in rendered with its unmodulated gain";
        EXPECT_FLOAT_EQ (parameter->getValue(), 0.5f) << "the plug-in's own value is back after the block";
        shell->executeControlCommand ("transport.stop", juce::JSON::parse ("{}"));
    }
}
} // namespace
