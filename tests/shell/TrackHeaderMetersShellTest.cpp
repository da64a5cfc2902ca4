// The arrangement's track headers during playback in the running window: a
// sounding track's meter column lights up, the master's too, a silent one
// stays dark; an automated volume and pan show their live markers on the
// knobs while the song plays and hide again once it stops.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "support/RoutedProjects.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// "Loud" plays the constant sample; "Ride" is silent, its volume held at
// lane value 0.3 (gain 0.6) and its pan at 0.75 (half right) by automation.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Meters", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 4400, "nextTrackId": 9300,
  "tracks": [
    {"trackId": 9217, "index": 0, "type": 1, "name": "Loud", "volume": 1.0,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [4391]},
    {"trackId": 58, "index": 1, "type": 1, "name": "Ride", "volume": 1.0,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [],
     "automationLanes": [
       {"parameterId": "volume", "enabled": true,
        "points": [{"beatPosition": 0.0, "value": 0.3}, {"beatPosition": 64.0, "value": 0.3}]},
       {"parameterId": "pan", "enabled": true,
        "points": [{"beatPosition": 0.0, "value": 0.75}, {"beatPosition": 64.0, "value": 0.75}]}]}],
  "contents": [
    {"id": 4391, "trackIndex": 0, "type": 1, "name": "Level", "startBeat": 0.0, "lengthBeats": 16.0,
     "lengthIsManual": true, "sampleFilePath": "project:level.wav", "sampleRate": 44100.0}]
})";

class TrackHeaderMeters : public VirodadTest::ProjectWindowFixture
{
protected:
    // Lit pixels of the header's meter column, against its picture before playback.
    static juce::Image meterPicture (TrackInfoComponent& header)
    {
        return header.createComponentSnapshot (header.meterArea(), false);
    }
    static int changedPixels (const juce::Image& before, const juce::Image& after)
    {
        int changed = 0;
        for (int y = 0; y < juce::jmin (before.getHeight(), after.getHeight()); ++y)
            for (int x = 0; x < juce::jmin (before.getWidth(), after.getWidth()); ++x)
                changed += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
        return changed;
    }
    // The device's blocks, with the clock's tasks running between them.
    void play (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
            pumpMessages (12);
        }
    }
};

TEST_F (TrackHeaderMeters, PlaybackMovesTheMetersAndShowsTheLiveAutomation)
{
    engine.prepareToPlay (48000.0, 512);
    home.createDirectory();
    VirodadTest::RoutedProjects::writeLevelSample (home);
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getHeader (1) != nullptr && panel.getHeader (1)->isShowing(); }, 5000));
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        auto* t = engine.getTrack (0);
        return t != nullptr && t->contents.size() == 1 && t->contents[0]->processedAudio->getNumSamples() > 0;
    }, 5000)) << "the sample was not loaded";
    pumpMessages (20);
    auto& loud = *panel.getHeader (0);
    auto& ride = *panel.getHeader (1);
    auto& master = *panel.getHeader (-1);
    const auto loudBefore = meterPicture (loud), rideBefore = meterPicture (ride), masterBefore = meterPicture (master);
    EXPECT_LT (ride.volumeKnob.getPendingProportion(), 0.0f) << "no marker before playback";

    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.start", juce::JSON::parse ("{}"))["ok"]));
    play (30);
    EXPECT_GT (changedPixels (loudBefore, meterPicture (loud)), 20) << "the sounding track's meter did not move";
    EXPECT_GT (changedPixels (masterBefore, meterPicture (master)), 20) << "the master's meter did not move";
    EXPECT_EQ (changedPixels (rideBefore, meterPicture (ride)), 0) << "a silent track's meter lit up";

    // The markers sit where the knobs would show the automated values.
    EXPECT_NEAR (ride.volumeKnob.getPendingProportion(), ride.volumeKnob.valueToProportionOfLength (0.6), 2e-3);
    EXPECT_NEAR (ride.panKnob.getPendingProportion(), 0.75f, 2e-3);
    EXPECT_LT (loud.volumeKnob.getPendingProportion(), 0.0f) << "an unautomated volume shows no marker";
    EXPECT_LT (loud.panKnob.getPendingProportion(), 0.0f);
    screenshot ("track-header-meters");

    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.stop", juce::JSON::parse ("{}"))["ok"]));
    play (8);
    EXPECT_LT (ride.volumeKnob.getPendingProportion(), 0.0f) << "the marker stays after the stop";
    EXPECT_LT (ride.panKnob.getPendingProportion(), 0.0f);
}
} // namespace
