// A record-arm or monitor click on a header of a selected track acts on the
// whole selection, in the running window, as the arm command already does.

#include "arrangement/headers/TrackInfoComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Kinds mixed so that each rule has a track it must leave alone.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Groups", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 5, "nextTrackId": 90,
  "tracks": [
    {"trackId": 81, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "robot",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 52, "index": 1, "type": 1, "name": "Voice",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 67, "index": 2, "type": 3, "name": "Verb Bus",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 44, "index": 3, "type": 0, "name": "Lead", "internalInstrumentId": "robot",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 13, "index": 4, "type": 1, "name": "Guitar",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 29, "index": 5, "type": 0, "name": "Pad", "internalInstrumentId": "robot",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// Opens the six-track project and drives the real header widgets with mouse clicks, then reads the
// result from the store's track states. Rows 0, 3 and 5 are instrument tracks, 1 and 4 are audio
// tracks and 2 is the bus.
class GroupedHeaderClicks : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openWindow (project));
        // Row 5 is the last one, so once its header shows, the headers the tests click are there.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return header (5) != nullptr && header (5)->isShowing(); }, 5000));
        pumpMessages (20);
    }

    TrackInfoComponent* header (int track) { return shell->getArrangementPanel().getHeader (track); }
    const std::vector<VirodadStore::TrackState>& tracks() { return shell->getStore().getState().tracks; }

    // The first row is clicked without a modifier, which replaces any earlier selection; the
    // others are clicked with ctrl, which adds them to it. The rows must differ, as a second ctrl
    // click would toggle a row off again.
    void selectTracks (std::initializer_list<int> rows)
    {
        bool first = true;
        for (int t : rows)
        {
            auto* h = header (t);
            // A failed ASSERT leaves only this helper, so the calling test goes on after it.
            ASSERT_NE (h, nullptr);
            clickAt (*h, {(float) h->getWidth() - 6.0f, (float) h->getHeight() - 4.0f},
                     first ? juce::ModifierKeys() : juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
            first = false;
            pumpMessages (10);
        }
    }

    // Takes a pointer to a bool member and writes one digit per track in row order, so "100100"
    // means rows 0 and 3 are set. One comparison thus also covers the tracks that should not have
    // changed.
    juce::String flags (bool VirodadStore::TrackState::*field)
    {
        juce::String out;
        for (const auto& t : tracks())
            out << (t.*field ? "1" : "0");
        return out;
    }
};

TEST_F (GroupedHeaderClicks, ArmingASelectedHeaderArmsTheSelectionButNeverABus)
{
    // Row 5 is armed first and stays out of the later selection, so the group click has something
    // to disarm.
    click (header (5)->armButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tracks()[5].armed; }, 3000));

    selectTracks ({0, 2, 3});
    click (header (3)->armButton);
    // Waits on row 0, not on the clicked row 3: its flag shows that the click spread over the
    // selection, and row 5's that the others were disarmed.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tracks()[0].armed && ! tracks()[5].armed; }, 3000))
        << flags (&VirodadStore::TrackState::armed);
    pumpMessages (10);
    screenshot ("grouped_arm");
    EXPECT_EQ (flags (&VirodadStore::TrackState::armed), "100100") << "the selection armed, the bus not, the rest disarmed";
    for (int t : {0, 3})
        EXPECT_TRUE (header (t)->isArmed()) << t;
    EXPECT_FALSE (header (2)->isArmed());

    // The same click again disarms the whole selection.
    click (header (0)->armButton);
    // Here row 0 is clicked and row 3 is watched, so any armed header of the group can switch it
    // off.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! tracks()[3].armed; }, 3000));
    EXPECT_EQ (flags (&VirodadStore::TrackState::armed), "000000");

    // A header outside the selection arms only its own track.
    click (header (4)->armButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tracks()[4].armed; }, 3000));
    pumpMessages (10);
    // Rows 0, 2 and 3 are still selected, yet stay disarmed because the clicked row 4 is not one
    // of them.
    EXPECT_EQ (flags (&VirodadStore::TrackState::armed), "000010");
}

TEST_F (GroupedHeaderClicks, MonitoringASelectedHeaderSwitchesOnlyTheSelectedAudioTracks)
{
    selectTracks ({0, 1, 4, 5});
    click (header (4)->monitorButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tracks()[4].monitor && tracks()[1].monitor; }, 3000))
        << flags (&VirodadStore::TrackState::monitor);
    pumpMessages (10);
    screenshot ("grouped_monitor");
    // Rows 0 and 5 were selected too but are instrument tracks, so only the audio rows 1 and 4
    // change.
    EXPECT_EQ (flags (&VirodadStore::TrackState::monitor), "010010");

    // Another selected audio header switches them back together.
    click (header (1)->monitorButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! tracks()[4].monitor && ! tracks()[1].monitor; }, 3000))
        << flags (&VirodadStore::TrackState::monitor);
    EXPECT_EQ (flags (&VirodadStore::TrackState::monitor), "000000");
}
} // namespace
