// A key played from the keyboard on the selected track of the running shell,
// held until its sound has died away: its release still reaches the
// instrument, so the instrument does not keep the note.

#include "ShellMaker.h"
#include "app/StartupOptions.h"

#include "engine/Track.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

class LiveKeyIdleTrack : public VirodadTest::ShellHomeFixture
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

    bool run (const juce::String& method, const juce::String& params)
    {
        return static_cast<bool> (shell->executeControlCommand (method, juce::JSON::parse (params))["ok"]);
    }

    // The master output over a stretch of blocks as the device takes them: the peak of the last one.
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

TEST_F (LiveKeyIdleTrack, AKeyReleasedAfterItsSoundDiedAwayReachesTheInstrument)
{
    engine.prepareToPlay (48000.0, 256);
    // The test synth sounds a fixed level per held note, times its gain. Ids unlike the program's own.
    const auto synth = juce::File (VIRODAD_TEST_VST3_SYNTH).getFullPathName().replace ("\\", "\\\\");
    const auto file = home.getChildFile ("keys.kelv");
    ASSERT_TRUE (file.replaceWithText (R"({"version": 1, "global": {"bpm": 120}, "nextTrackId": 400,
      "tracks": [{"trackId": 377, "type": 0, "name": "Keys", "instrumentPluginPath": ")"
                                       + synth + R"(", "contentIds": []}], "contents": []})"));
    shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, file.getFullPathName());
    ASSERT_TRUE (pumpMessagesUntil (
        [&] { return engine.getTrack (0) != nullptr && engine.getTrack (0)->hostedInstrument != nullptr; }, 20000));
    shell->selectTrack (0);
    pumpMessages (50);
    ASSERT_EQ (engine.currentTrackIndex.load(), 0);
    auto* gain = engine.getTrack (0)->hostedInstrument->getParameters()[0];

    // One key alone: the level of one held note.
    ASSERT_TRUE (run ("midi.noteOn", R"({"note": 64, "velocity": 100})"));
    const float oneNote = renderLastPeak (0.1);
    ASSERT_GT (oneNote, 0.01f);
    ASSERT_TRUE (run ("midi.noteOff", R"({"note": 64})"));
    ASSERT_LT (renderLastPeak (0.1), 1.0e-4f);

    // A key held with the instrument's own level turned down (its sound dies
    // away), released half a second later; then the level up and another key.
    gain->setValue (0.0f);
    ASSERT_TRUE (run ("midi.noteOn", R"({"note": 60, "velocity": 100})"));
    EXPECT_LT (renderLastPeak (0.5), 1.0e-4f);
    ASSERT_TRUE (run ("midi.noteOff", R"({"note": 60})"));
    renderLastPeak (0.1);
    gain->setValue (0.5f);
    ASSERT_TRUE (run ("midi.noteOn", R"({"note": 64, "velocity": 100})"));
    EXPECT_NEAR (renderLastPeak (0.1), oneNote, oneNote * 0.05f) << "the released key still sounds";
    ASSERT_TRUE (run ("midi.noteOff", R"({"note": 64})"));
}
} // namespace
