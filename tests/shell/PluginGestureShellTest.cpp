/*
 * Runs the whole shell on a small project with one hosted gain effect, moves that effect's
 * parameter through JUCE's gesture calls and checks both results: one undo step and a point in the
 * automation record buffer. SetUp writes and opens the project, hostedGain waits for the plug-in
 * instance, and the test then sets the engine's position and recording flag itself. The gesture
 * undo history is one shared instance for the process, so it is reset before and after each test.
 */
#include "ShellMaker.h"
#include "app/StartupOptions.h"
#include "shell/ops/AutomationRecording.h"
#include "engine/EffectSlot.h"
#include "engine/Track.h"
#include "plugins/PluginGestureUndo.h"

#include <gtest/gtest.h>

// A hosted effect's knob moved by the user in the running shell: the move is
// a plug-in undo step, and while recording in a writing automation mode it
// lands in the take's automation.
namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The engine and the device manager are declared before the shell that is built on them, so they
// outlive it.
class PluginGestureShell : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    juce::File project;

    // The gain plug-in's path is pasted into JSON text, so its backslashes are doubled first: C:\a
    // must be written as C:\\a to be read back unchanged.
    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        Virodad::PluginGestureUndo::instance().reset();
        engine.prepareToPlay (48000.0, 256);
        // Written by hand: ids, uids and the counter unlike the program's own.
        const auto gain = juce::File (VIRODAD_TEST_VST3_GAIN).getFullPathName().replace ("\\", "\\\\");
        project = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("gesture.kelv");
        ASSERT_TRUE (project.replaceWithText (
            R"({"version": 1, "automationValueSpace": 2, "global": {"bpm": 120, "automationMode": 2},
                "nextTrackId": 900, "nextContentId": 40,
                "tracks": [{"trackId": 731, "type": 1, "name": "Vox", "trackUid": "0f0e0d0c0b0a09080706050403020100",
                            "effects": [{"uid": "aa00000000000000000000000000beef", "name": "Gain",
                                         "pluginPath": ")"
            + gain + R"("}]}],
                "contents": [], "controllerMappings": []})"));
        shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                        project.getFullPathName());
        // The project counts as open once the store has its file path; the messages that get it
        // there must be pumped, for up to 20 seconds.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath.isNotEmpty(); }, 20000));
    }

    void TearDown() override
    {
        // Recording stops and the buffer is emptied while the shell still exists, since the buffer
        // is reached through it.
        engine.recording.store (false);
        if (shell != nullptr)
            shell->getAutomationRecordBuffer().clear();
        shell.reset();
        pumpMessages (20);
        Virodad::PluginGestureUndo::instance().reset();
        ShellHomeFixture::TearDown();
    }

    // Polls the engine, because the slot and its plug-in may appear only after the project has
    // been opened. Returns null if 20 seconds pass without one, so the caller has to check.
    juce::AudioPluginInstance* hostedGain()
    {
        juce::AudioPluginInstance* found = nullptr;
        pumpMessagesUntil (
            [&]
            {
                auto* t = engine.getTrack (0);
                found = t != nullptr && !t->effectSlots.isEmpty() ? t->effectSlots[0]->hostedPlugin : nullptr;
                return found != nullptr;
            },
            20000);
        return found;
    }
};

TEST_F (PluginGestureShell, AKnobMovedInAHostedEffectIsAnUndoStepAndIsRecordedAsAutomation)
{
    auto* plugin = hostedGain();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (shell->getStore().getState().project.automationMode, 2);
    pumpMessages (50); // the sync's watch of the new plug-in

    // Two seconds at 120 BPM, which is two beats a second, is beat 4. The test starts no playback,
    // so the recorded point can be compared with that beat almost exactly.
    engine.positionSamples.store ((int64_t) (2.0 * engine.getEngineSampleRate())); // beat 4 at 120 BPM
    engine.recording.store (true);

    auto* knob = plugin->getParameters()[0];
    const float before = knob->getValue();
    // Picks the far side of the range, so the move is at least 0.3 wherever the knob starts: 0.5
    // goes to 0.8, 1.0 goes to 0.2.
    const float after = before > 0.5f ? 0.2f : 0.8f;
    // The begin and end calls bracket the change, and the whole bracket must count as a single
    // undo step.
    knob->beginChangeGesture();
    knob->setValueNotifyingHost (after);
    knob->endChangeGesture();

    auto& gestures = Virodad::PluginGestureUndo::instance();
    EXPECT_EQ (gestures.undoCount(), 1);

    // Track index 0, then the first effect's first parameter, the one moved above.
    const std::pair<int, juce::String> key{0, "effect:0:0"};
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getAutomationRecordBuffer().getEntries().count (key) == 1; },
                                    3000));
    // This refers into the live buffer, so the number of points is copied before the undo and the
    // entry is looked up again after it.
    const auto& points = shell->getAutomationRecordBuffer().getEntries().at (key);
    ASSERT_FALSE (points.empty());
    EXPECT_NEAR (points.back().value, after, 1.0e-4);
    EXPECT_NEAR (points.back().beatPosition, 4.0, 1.0e-6);

    // Undoing the move is not the user's move: nothing more is recorded.
    const auto recordedBefore = points.size();
    ASSERT_TRUE (shell->canUndo());
    shell->performUndo();
    // Gives a point recorded by mistake time to arrive; without the pumping, the size check could
    // pass too early.
    pumpMessages (50);
    EXPECT_NEAR (knob->getValue(), before, 1.0e-4);
    EXPECT_EQ (shell->getAutomationRecordBuffer().getEntries().at (key).size(), recordedBefore);
}
} // namespace
