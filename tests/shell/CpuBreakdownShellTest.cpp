/*
 * Checks the load figures of the system meters: the breakdown by instrument and effect slot, its
 * ranking, and the plain CPU meter. For the breakdown, the fixture loads a two-track project, the
 * test adds a reverb and a deliberately slow instrument, and blocks are rendered by calling the
 * engine directly. What the engine measured then comes back through the toolbar's provider as
 * labelled fractions. The ranking is tested on made-up rows without a window, and the CPU meter
 * with no device and no rendering, only a busy message thread.
 */
#include "ShellMaker.h"
#include "shell/ProjectLifecycleController.h"
#include "widgets/SystemMeters.h"
#include "engine/EffectStandIns.h"
#include "engine/render/EffectChainRender.h"
#include "shell/CpuBreakdown.h"
#include "shell/MainToolbar.h"
#include "support/MessagePump.h"
#include "support/RoutedProjects.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// The system meters' CPU breakdown in the running window: what the engine
// measured of each instrument and effect slot, named by track.
namespace
{
using namespace VirodadTest::RoutedProjects;

// An instrument that takes a fixed share of every block.
class SlowInstrument : public VirodadTest::FakePluginInstance
{
public:
    SlowInstrument() : FakePluginInstance (Buses().withOutput ("Main", juce::AudioChannelSet::stereo())) { name = "Slowpoke"; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // Spins on the clock instead of doing a set amount of work, so each block takes at least 2
        // ms on a fast machine too.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (2000);
        while (std::chrono::steady_clock::now() < until)
        {
        }
        FakePluginInstance::processBlock (buffer, midi);
    }
};

class CpuBreakdownShell : public VirodadTest::ShellWindowFixture
{
protected:
    void openTwoTrackProject()
    {
        openShellWindow (1200, 800);
        const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad/Songs");
        folder.createDirectory();
        writeLevelSample (folder);
        const auto file = folder.getChildFile ("loads.kelv");
        // The first number of each TrackFile comes back in the track's name: the labels checked
        // later read T7401 and T2290.
        file.replaceWithText (projectJson ({TrackFile {7401, 1}, TrackFile {2290, 0, 1.0f, 0.0f, false, false, {0}, {1.0f}, false}}));
        auto* params = new juce::DynamicObject();
        params->setProperty ("path", file.getFullPathName());
        ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("project.load", juce::var (params))["ok"]));
        // An "ok" from the command does not mean the project is there yet, so this waits until
        // loading has ended and the store holds both tracks.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return ! shell->getProjectController().isLoading()
                                                                 && shell->getStore().getState().tracks.size() == 2; }));
    }

    // Renders blocks back to back, not in real time: 200 blocks of 512 samples are about 2.1 s of
    // audio at 48 kHz. The block size matches the one given to prepareToPlay.
    void renderBlocks (int count)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < count; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
        }
    }
};

TEST_F (CpuBreakdownShell, TheMetersListTheInstrumentsAndSlotsTheEngineMeasured)
{
    engine.prepareToPlay (48000.0, 512);
    openTwoTrackProject();
    auto& provider = shell->getToolbar().systemMeters.cpuBreakdownProvider;
    ASSERT_TRUE (static_cast<bool> (provider)) << "the window installs the breakdown";

    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand (
        "effect.internal.add", juce::JSON::parse (R"({"trackIndex": 0, "internalPluginId": "reverb"})"))["ok"]));
    // Each poll renders a block besides pumping messages, so the added effect can move on in both
    // the window and the engine until its slot shows up.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        auto* t = engine.getTrack (0);
        renderBlocks (1);
        return t != nullptr && t->effectSlots.size() == 1;
    }));
    // setInstrument takes no track, so the current track is set first; index 1 is the project's
    // second track.
    engine.setCurrentTrack (1);
    engine.setInstrument (std::make_unique<SlowInstrument>());
    // As opening its editor window does: the render plays the instrument from now on.
    engine.getTrack (1)->instrumentLoadingPending.store (false);
    // Playing, so the audio track's clip runs through its reverb.
    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.start", {})["ok"]));
    renderBlocks (200);

    const auto snapshot = provider();
    juce::StringArray labels;
    // Starting at 1 makes the first comparison check that even the largest entry stays within one
    // whole budget.
    float sum = 0.0f, previous = 1.0f;
    for (const auto& e : snapshot.entries)
    {
        labels.add (e.label);
        EXPECT_LE (e.fraction, previous) << "largest first";
        previous = e.fraction;
        sum += e.fraction;
    }
    EXPECT_FLOAT_EQ (snapshot.total, juce::jlimit (0.0f, 1.0f, sum));
    const auto instrument = labels.indexOf ("Track 2 - T2290 | Slowpoke (instr)");
    // indexOf gives -1 for a missing label, which as a size_t would index far outside the entries,
    // so the test must stop here.
    ASSERT_GE (instrument, 0) << labels.joinIntoString (" / ");
    // 2 ms of a 10.7 ms block.
    EXPECT_GT (snapshot.entries[(size_t) instrument].fraction, 0.1f);
    const auto slotName = shell->getStore().getState().tracks[0].effects[0].name;
    // The reverb only has to be listed. Its cost depends on the machine, so no share is asked of
    // it.
    EXPECT_GE (labels.indexOf ("Track 1 - T7401 | " + slotName), 0)
        << labels.joinIntoString (" / ") << " slot load "
        << engine.meterBank.readSlotMeter (0, Virodad::slotMeterKey (engine.getTrack (0)->effectSlots[0])).value2;
}

TEST (CpuBreakdownRanking, KeepsTheTwentyFourLargestWithinOneBudget)
{
    std::vector<CpuBreakdownSnapshot::Entry> rows;
    // Rows 0 to 29 get fractions from 0.00 to 0.29 in rising order, so the ranking has to turn
    // them round.
    for (int i = 0; i < 30; ++i)
        rows.push_back ({"row " + juce::String (i), 0.01f * (float) i});
    rows.push_back ({"over", 3.0f});
    // NaN compares false with every number, so a plain sort by size could not place it.
    rows.push_back ({"broken", std::numeric_limits<float>::quiet_NaN()});
    const auto ranked = Virodad::rankCpuBreakdown (rows);
    ASSERT_EQ (ranked.entries.size(), 24u);
    EXPECT_EQ (ranked.entries[0].label, "over");
    EXPECT_FLOAT_EQ (ranked.entries[0].fraction, 1.0f);
    EXPECT_EQ (ranked.entries[1].label, "row 29");
    // "over" comes first and rows 29 down to 7 fill the other 23 places. Row 6 is the first left
    // out, and the NaN row is not among the kept ones.
    EXPECT_EQ (ranked.entries[23].label, "row 7");
    // The kept fractions add up to about 5.14: 1.0 for "over" and 4.14 for the 23 rows.
    EXPECT_FLOAT_EQ (ranked.total, 1.0f) << "limited to one budget";

    // Below both limits nothing is cut: the two rows only change places, and the total is their
    // plain sum.
    const auto small = Virodad::rankCpuBreakdown ({{"a", 0.1f}, {"b", 0.3f}});
    ASSERT_EQ (small.entries.size(), 2u);
    EXPECT_EQ (small.entries[0].label, "b");
    EXPECT_FLOAT_EQ (small.total, 0.4f);
}

// With no audio device running, the CPU meter shows what this process takes
// of the machine: nothing at its first sample, a share once the window has
// been busy between two samples.
TEST_F (CpuBreakdownShell, WithoutADeviceTheCpuMeterShowsTheProcesssShareOfTheMachine)
{
    openShellWindow (1200, 800);
    ASSERT_EQ (devices.getCurrentAudioDevice(), nullptr);
    auto& meters = shell->getToolbar().systemMeters;
    // A share is worked out between two samples, so it reads 0 until the second one.
    EXPECT_EQ (meters.getCpuLoad(), 0.0f);
    // At 4 Hz a sample comes every 250 ms, so about three polls of 80 ms fall between two. The
    // spin gives the process time to measure, and the pumping between polls lets the meter take
    // its samples.
    const bool shown = VirodadTest::pumpMessagesUntil ([&]
    {
        // Busy on the message thread between the meters' 4 Hz samples.
        const auto until = juce::Time::getMillisecondCounterHiRes() + 80.0;
        while (juce::Time::getMillisecondCounterHiRes() < until)
        {
        }
        return meters.getCpuLoad() > 0.0f;
    }, 5000);
    EXPECT_TRUE (shown);
    EXPECT_LE (meters.getCpuLoad(), 1.0f);
}
} // namespace
