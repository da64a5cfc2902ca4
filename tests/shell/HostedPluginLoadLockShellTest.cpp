// Hosted VST3 plug-ins prepared on a worker (a project load, a freeze) while
// the message thread keeps taking the engine lock (as a meter, a transport
// call or the window closing does): a VST3's prepare locks the message
// thread, so a worker that held the engine lock while it prepared the
// plug-ins waited for ever.

#include "ShellMaker.h"
#include "app/StartupOptions.h"
#include "widgets/OutputVisualizer.h"
#include "widgets/SystemMeters.h"

#include "engine/EffectSlot.h"
#include "engine/Track.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The test synth on the first track, the test gain as every track's effect.
// Ids and uids unlike the program's own.
juce::String vst3Project (int trackCount)
{
    const auto gain = juce::File (VIRODAD_TEST_VST3_GAIN).getFullPathName().replace ("\\", "\\\\");
    const auto synth = juce::File (VIRODAD_TEST_VST3_SYNTH).getFullPathName().replace ("\\", "\\\\");
    juce::String tracks;
    for (int t = 0; t < trackCount; ++t)
    {
        const auto hex = juce::String::toHexString (0xa0 + t);
        tracks << (t > 0 ? ", " : "") << R"({"trackId": )" << (811 - 7 * t) << R"(, "type": 0, "name": "Bus )" << t
               << R"(", "trackUid": "9c9c00000000000000000000000000)" << hex << "\", "
               << (t == 0 ? R"("instrumentPluginPath": ")" + synth + "\", " : juce::String())
               << R"("contentIds": [], "effects": [{"uid": "e0e000000000000000000000000000)" << hex
               << R"(", "name": "Gain", "pluginPath": ")" << gain << R"("}]})";
    }
    return R"({"version": 1, "global": {"bpm": 100}, "nextTrackId": 900, "nextContentId": 12, "tracks": [)" + tracks
           + "]}";
}

// A synth holding a note through the test gain plug-in, to be frozen.
juce::String freezableProject (double beats = 4.0)
{
    const auto gain = juce::File (VIRODAD_TEST_VST3_GAIN).getFullPathName().replace ("\\", "\\\\");
    return R"({"version": 1, "global": {"bpm": 120}, "nextTrackId": 260, "nextContentId": 48,
      "tracks": [{"trackId": 233, "type": 0, "name": "Pad", "trackUid": "4d4d0000000000000000000000003b3b",
                  "internalInstrumentId": "synth", "contentIds": [41],
                  "effects": [{"uid": "e7e70000000000000000000000000a0a", "name": "Gain", "pluginPath": ")"
           + gain + R"("}]}],
      "contents": [{"id": 41, "trackIndex": 0, "type": 0, "name": "Held", "startBeat": 0.0, "lengthBeats": )"
           + juce::String (beats) + R"(,
                    "notesData": [{"note": 60, "start": 0.0, "duration": )"
           + juce::String (beats) + R"(, "velocity": 100}]}]})";
}

// The test gain plug-in's saved state at a gain, as the program saves it.
juce::String gainStateAt (float gain)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, juce::File (VIRODAD_TEST_VST3_GAIN).getFullPathName());
    if (found.isEmpty())
        return {};
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 256, error);
    if (instance == nullptr || instance->getParameters().isEmpty())
        return {};
    instance->getParameters()[0]->setValueNotifyingHost (gain / 2.0f); // 0..2
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state.toBase64Encoding();
}

// A kick track keying the test gain on a pad track, the gain's state saved
// beside the project: restoring the state makes the load hand the plug-ins'
// bus and sidechain set-up over to the message thread once more.
juce::String keyedGainProject (const juce::String& gainState)
{
    const auto gain = juce::File (VIRODAD_TEST_VST3_GAIN).getFullPathName().replace ("\\", "\\\\");
    return R"({"version": 1, "global": {"bpm": 100}, "nextTrackId": 700, "nextContentId": 12, "tracks": [
      {"trackId": 655, "type": 0, "name": "Pad", "trackUid": "5e5e000000000000000000000000c1c1", "contentIds": [],
       "effects": [{"uid": "e5e50000000000000000000000000c0c", "name": "Gain", "pluginPath": ")"
           + gain + R"(", "sidechainSourceTrackId": 612}]},
      {"trackId": 612, "type": 0, "name": "Kick", "trackUid": "5e5e000000000000000000000000c2c2", "contentIds": []}],
      "plugins": {"0": {"effects": [{"name": "Gain", "identifier": ")"
           + gain + R"(", "format": "VST3", "state": ")" + gainState + R"("}]}}})";
}

// Takes the engine lock on the message thread at every tick, as the shell's
// own callers do; gives up (and says so) when it waited longer than any load
// step may hold the lock, which lets a stuck load go on instead of hanging.
struct EngineLockTaker : juce::Timer
{
    explicit EngineLockTaker (HostAudioProcessor& e) : engine (e) { startTimer (1); }
    ~EngineLockTaker() override { stopTimer(); }

    void timerCallback() override
    {
        auto& lock = engine.getEngineLock();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (!lock.tryEnter())
        {
            if (juce::Time::getMillisecondCounterHiRes() - start > 2000.0)
            {
                stuck = true;
                stopTimer();
                return;
            }
            juce::Thread::yield();
        }
        lock.exit();
    }

    HostAudioProcessor& engine;
    bool stuck = false;
};

class HostedPluginLoadLock : public VirodadTest::ShellHomeFixture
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
};

TEST_F (HostedPluginLoadLock, TheLoadPreparesHostedPluginsWhileTheMessageThreadTakesTheEngineLock)
{
    constexpr int trackCount = 6;
    engine.prepareToPlay (48000.0, 256);
    const auto file = home.getChildFile ("hosted-vst3.kelv");
    ASSERT_TRUE (file.replaceWithText (vst3Project (trackCount)));

    EngineLockTaker taker (engine);
    shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, file.getFullPathName());
    const bool loaded = pumpMessagesUntil (
        [&] { return taker.stuck || shell->getStore().getState().filePath.isNotEmpty(); }, 60000);
    taker.stopTimer();
    EXPECT_FALSE (taker.stuck) << "the message thread waited for the engine lock while the load waited for it";
    ASSERT_TRUE (loaded);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath.isNotEmpty(); }, 60000))
        << "the load did not end";

    // Every plug-in is in place and prepared for the engine's format.
    for (int t = 0; t < trackCount; ++t)
    {
        SCOPED_TRACE (t);
        auto* track = engine.getTrack (t);
        ASSERT_NE (track, nullptr);
        ASSERT_EQ (track->effectSlots.size(), 1);
        const auto* slot = track->effectSlots[0];
        ASSERT_NE (slot->hostedPlugin, nullptr);
        EXPECT_EQ (slot->hostedPlugin->getSampleRate(), 48000.0);
        EXPECT_EQ (track->hostedInstrument != nullptr, t == 0);
    }
    EXPECT_TRUE (engine.getTrack (0)->instrumentPrepared.load());
    pumpMessages (20);
}

// The load restores a keyed plug-in's state and sets its buses and sidechain
// up again on the message thread, the engine lock taken there.
TEST_F (HostedPluginLoadLock, TheLoadSetsAKeyedPluginsSidechainUpWhileTheMessageThreadTakesTheEngineLock)
{
    engine.prepareToPlay (48000.0, 256);
    const auto state = gainStateAt (0.5f);
    ASSERT_TRUE (state.isNotEmpty());
    const auto file = home.getChildFile ("keyed-vst3.kelv");
    ASSERT_TRUE (file.replaceWithText (keyedGainProject (state)));

    EngineLockTaker taker (engine);
    shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, file.getFullPathName());
    const bool loaded = pumpMessagesUntil (
        [&] { return taker.stuck || shell->getStore().getState().filePath.isNotEmpty(); }, 60000);
    taker.stopTimer();
    EXPECT_FALSE (taker.stuck) << "the message thread waited for the engine lock while the load waited for it";
    ASSERT_TRUE (loaded);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath.isNotEmpty(); }, 60000))
        << "the load did not end";

    auto* track = engine.getTrack (0);
    ASSERT_NE (track, nullptr);
    ASSERT_EQ (track->effectSlots.size(), 1);
    const auto* slot = track->effectSlots[0];
    ASSERT_NE (slot->hostedPlugin, nullptr);
    EXPECT_NEAR (slot->hostedPlugin->getParameters()[0]->getValue(), 0.25f, 1.0e-4f) << "the saved state was not restored";
    EXPECT_EQ (slot->sidechainSourceId, 612);
    // The test plug-in has one input bus: the sidechain it is asked for stays off.
    EXPECT_FALSE (slot->sidechainActive);
    EXPECT_EQ (slot->hostedPlugin->getSampleRate(), 48000.0);
    EXPECT_EQ (slot->hostedPlugin->getMainBusNumInputChannels(), 2);
    pumpMessages (20);
}

// A freeze renders on its own thread and prepares every plug-in for the
// render's format first, and for the device's again at its end.
TEST_F (HostedPluginLoadLock, AFreezePreparesHostedPluginsWhileTheMessageThreadTakesTheEngineLock)
{
    engine.prepareToPlay (48000.0, 256);
    const auto file = home.getChildFile ("freeze-vst3.kelv");
    ASSERT_TRUE (file.replaceWithText (freezableProject()));
    shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, file.getFullPathName());
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* track = engine.getTrack (0);
            return shell->getStore().getState().filePath.isNotEmpty() && track != nullptr
                   && track->effectSlots.size() == 1 && track->effectSlots[0]->hostedPlugin != nullptr;
        },
        20000))
        << "the project did not load";
    pumpMessages (20);

    EngineLockTaker taker (engine);
    shell->freezeTracks ({0});
    const bool frozen = pumpMessagesUntil (
        [&] { return taker.stuck || shell->getStore().getState().tracks[0].frozen; }, 60000);
    taker.stopTimer();
    EXPECT_FALSE (taker.stuck) << "the message thread waited for the engine lock while the freeze waited for it";
    ASSERT_TRUE (frozen);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks[0].frozen; }, 60000))
        << "the freeze did not end";
    EXPECT_TRUE (juce::File (shell->getStore().getState().tracks[0].freezeFilePath).existsAsFile());
    EXPECT_EQ (engine.getTrack (0)->effectSlots[0]->hostedPlugin->getSampleRate(), 48000.0)
        << "not prepared for the device again";
    pumpMessages (20);
}

// Closing the window while a freeze renders: the render stops at its next
// block and gives the engine back at once, though that hand-over needs the
// message thread that is closing the window.
TEST_F (HostedPluginLoadLock, ClosingTheWindowDuringAFreezeEndsTheRenderAtOnce)
{
    engine.prepareToPlay (48000.0, 256);
    const auto file = home.getChildFile ("long-freeze-vst3.kelv");
    ASSERT_TRUE (file.replaceWithText (freezableProject (2400.0)));
    shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, file.getFullPathName());
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* track = engine.getTrack (0);
            return shell->getStore().getState().filePath.isNotEmpty() && track != nullptr
                   && track->effectSlots.size() == 1 && track->effectSlots[0]->hostedPlugin != nullptr;
        },
        20000))
        << "the project did not load";
    pumpMessages (20);

    shell->freezeTracks ({0});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.exportInProgress.load() && engine.blocksCompleted.load() > 20; },
                                    20000))
        << "the freeze did not start rendering";
    const auto start = juce::Time::getMillisecondCounterHiRes();
    shell.reset();
    const auto closed = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_LT (closed, 2000.0) << "closing the window waited for the render";
    EXPECT_FALSE (engine.exportInProgress.load()) << "the render still runs after the window closed";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !engine.exportInProgress.load(); }, 90000));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0) << "the render did not end at once";
    EXPECT_FALSE (engine.offlineRendering.load());
    EXPECT_EQ (engine.getTrack (0)->effectSlots[0]->hostedPlugin->getSampleRate(), 48000.0)
        << "not prepared for the device again";
    pumpMessages (20);
}
} // namespace
