/*
 * Feeds MIDI controller messages to a shell that is recording at beat 4 and reads back what lands
 * in its automation record buffer. The first two tests call the recording method directly, while
 * the last goes through the shell's MIDI input handler and lets the message loop run before it
 * looks. Lanes, automation mode and song position are all in place before the engine's recording
 * flag goes up. The buffer lives as long as the shell, so points left by one step are still there
 * in the next unless they are cleared.
 */
#include "shell/ops/AutomationRecording.h"
#include "shell/ops/OpsShellFixture.h"
#include "shell/LiveMidiRecording.h"
#include "store/actions/AutomationActions.h"
#include "store/actions/ProjectSettingsActions.h"

#include <gtest/gtest.h>

namespace
{
// The mod wheel has a lane id of its own, unlike the numbered "instrument:midi:cc:" ids the last
// test builds.
const juce::String modWheel ("instrument:midi:modwheel");

// A shell recording at beat 4 with mod-wheel lanes on the master and on the second track.
class ControllerAutomationShell : public VirodadTest::OpsShellFixture
{
protected:
    void SetUp() override
    {
        OpsShellFixture::SetUp();
        addTrack (VirodadStore::TrackState::Type::Instrument);
        addTrack (VirodadStore::TrackState::Type::Instrument);
        // Index -1 stands for the master. Track 0 gets no lane, so an entry for it would mean a
        // controller was written where no lane exists.
        for (const int track : {-1, 1})
            shell->getStore().dispatch (VirodadStore::AddAutomationPointAction{
                track, modWheel, 0.0, 0.0f, VirodadStore::makeActionUndoInfo ("Add automation point", true, false)});
        setMode (2);
        // A beat lasts 0.5 s at 120 bpm, so 2 s is beat 4, the position recorded() checks. At a
        // rate of 48000 this would store sample 96000.
        engine.positionSamples.store ((int64_t) (2.0 * engine.getEngineSampleRate())); // 2 s at 120 bpm
        engine.recording.store (true);
    }
    void TearDown() override
    {
        engine.recording.store (false);
        shell->getAutomationRecordBuffer().clear();
        OpsShellFixture::TearDown();
    }
    void setMode (int mode)
    {
        shell->getStore().dispatch (
            VirodadStore::SetAutomationModeAction{mode, VirodadStore::makeActionUndoInfo ("Automation mode", false, false)});
    }
    // Flattens the buffer into (track, value) pairs in the order of its entries and leaves the
    // points where they are. Lane id and beat are checked on the way, so it suits tests that
    // expect mod-wheel points alone.
    std::vector<std::pair<int, float>> recorded() const
    {
        std::vector<std::pair<int, float>> out;
        for (const auto& [key, points] : shell->getAutomationRecordBuffer().getEntries())
            for (const auto& p : points)
            {
                EXPECT_EQ (key.second, modWheel);
                EXPECT_NEAR (p.beatPosition, 4.0, 1.0e-9);
                out.emplace_back (key.first, p.value);
            }
        return out;
    }
};
} // namespace

TEST_F (ControllerAutomationShell, AControllerReachesEveryLaneWithItsIdMasterFirst)
{
    // During a MIDI take the controllers belong to the recording clips.
    shell->getLiveMidiRecording().getRecorder().active = true;
    shell->recordControllerAsParameterAutomation (juce::MidiMessage::controllerEvent (1, 1, 127));
    // With the flag down the same message is sent again, so the active take is the one difference
    // between the empty result and the two points below.
    shell->getLiveMidiRecording().getRecorder().active = false;
    EXPECT_TRUE (recorded().empty());

    shell->recordControllerAsParameterAutomation (juce::MidiMessage::controllerEvent (1, 1, 127));
    EXPECT_EQ (recorded(), (std::vector<std::pair<int, float>>{{-1, 1.0f}, {1, 1.0f}}));
}

TEST_F (ControllerAutomationShell, MessagesWithoutALaneOrTargetAndReadModeRecordNothing)
{
    struct Case
    {
        const char* name;
        juce::MidiMessage message;
        int mode;
    };
    // The first three rows keep the mode SetUp chose, so the message must be the reason nothing is
    // recorded. The last sends the mod wheel, which has lanes, so there it must be mode 0.
    const std::vector<Case> cases{
        {"no lane for the pitch", juce::MidiMessage::pitchWheel (1, 12000), 2},
        {"no lane for CC 7", juce::MidiMessage::controllerEvent (1, 7, 64), 2},
        {"a note has no target", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 2},
        {"read mode", juce::MidiMessage::controllerEvent (1, 1, 64), 0},
    };
    for (const auto& c : cases)
    {
        setMode (c.mode);
        shell->recordControllerAsParameterAutomation (c.message);
        // Nothing clears the buffer between rows, so a row that records a point makes the later
        // ones fail too. The first name printed is the one to look at.
        EXPECT_TRUE (recorded().empty()) << c.name;
    }
}

// Volume, pan and expression from a keyboard both move the channel's track
// and are written onto a lane of their own, like every other controller.
TEST_F (ControllerAutomationShell, ChannelVolumePanAndExpressionAreRecordedAsWell)
{
    struct Case
    {
        int controller, value;
    };
    // The expected values are 1.0, 0.0 and 1.0, none of them the 0.5 each lane starts with.
    const Case cases[] = {{7, 127}, {10, 0}, {11, 127}};
    for (const auto& c : cases)
        shell->getStore().dispatch (VirodadStore::AddAutomationPointAction{
            1, "instrument:midi:cc:" + juce::String (c.controller), 0.0, 0.5f,
            VirodadStore::makeActionUndoInfo ("Add automation point", true, false)});
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.controller);
        shell->getAutomationRecordBuffer().clear();
        // Channel 2 addresses the second track.
        shell->handleIncomingMidi (juce::MidiMessage::controllerEvent (2, c.controller, c.value), "Keys", 1);
        VirodadTest::pumpMessages (5);
        std::vector<std::pair<int, juce::String>> lanes;
        for (const auto& [key, points] : shell->getAutomationRecordBuffer().getEntries())
            for (const auto& p : points)
            {
                lanes.emplace_back (key.first, key.second);
                EXPECT_NEAR (p.value, (float) c.value / 127.0f, 0.01f);
            }
        // There is one pair for each point, so a controller written twice or onto another track
        // fails here as well.
        EXPECT_EQ (lanes, (std::vector<std::pair<int, juce::String>>{{1, "instrument:midi:cc:" + juce::String (c.controller)}}));
    }
    EXPECT_NEAR (engine.getTrack (1)->midiChannelVolume.load(), 1.0f, 1.0e-6f) << "the track no longer follows CC 7";
}
