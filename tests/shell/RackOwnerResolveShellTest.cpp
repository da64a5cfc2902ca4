// A rack owner names its track by index and by id: the index while it lies in
// the track list, else the track the id names now.

#include "shell/ProjectWindowFixture.h"

#include "rack/RackChainComponent.h"
#include "rack/RackIntent.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad::Rack;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Owners", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 300, "nextTrackId": 9000,
  "tracks": [
    {"trackId": 8800, "index": 0, "type": 3, "name": "Verb",
     "effects": [{"uid": "5e1f0000000000000000000000000a70", "name": "Tone A", "isInternal": true,
                  "internalPluginId": "eqcurve"}], "contentIds": []},
    {"trackId": 44, "index": 1, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effects": [{"uid": "5e1f0000000000000000000000000a71", "name": "Tone B", "isInternal": true,
                  "internalPluginId": "eqcurve"}], "contentIds": []}]
})";

class RackOwnerResolve : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}
};

TEST_F (RackOwnerResolve, AStaleIndexFallsBackToTheTrackId)
{
    ASSERT_TRUE (openWindow (project));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    auto& rack = shell->getRackTab();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rack.isShowing(); }, 5000));
    pumpMessages (10);

    struct Case
    {
        juce::int64 id;
        int index;
        bool verbMuted, leadMuted;
    };
    const Case cases[] = {
        {44, 5, false, true},    // stale index, id still there: the Lead
        {44, 0, true, false},    // an index inside the list wins
        {4711, 6, false, false}, // neither names a track: nothing changes
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("id " + juce::String (c.id) + " index " + juce::String (c.index));
        SetSlotMuteIntent mute;
        mute.owner = RackOwner::track (c.id, c.index);
        mute.slotKind = RackSlotKind::AudioEffect;
        mute.slotIndex = 0;
        mute.muted = true;
        rack.getChain().onIntent (mute);
        pumpMessages (5);
        const auto& tracks = shell->getStore().getState().tracks;
        ASSERT_EQ (tracks.size(), 2u);
        EXPECT_EQ (tracks[0].effects[0].mute, c.verbMuted);
        EXPECT_EQ (tracks[1].effects[0].mute, c.leadMuted);
        // Back to unmuted on both for the next case.
        for (int t = 0; t < 2; ++t)
        {
            SetSlotMuteIntent unmute;
            unmute.owner = RackOwner::track (0, t);
            unmute.slotKind = RackSlotKind::AudioEffect;
            unmute.slotIndex = 0;
            unmute.muted = false;
            rack.getChain().onIntent (unmute);
        }
        pumpMessages (5);
    }
}
} // namespace
