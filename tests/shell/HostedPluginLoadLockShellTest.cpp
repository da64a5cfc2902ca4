// A project with hosted VST3 plug-ins opened while the message thread keeps
// taking the engine lock (as a meter, a transport call or the window closing
// does): a VST3's prepare locks the message thread, so a load that held the
// engine lock while it prepared the plug-ins waited for ever.

#include "ShellMaker.h"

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
} // namespace
