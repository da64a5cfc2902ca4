// The mixer's channel menu in the running window acts on what it showed: a
// selection changed while the menu is open does not change whom "Collapse"
// collapses.

#include "mixer/panel/MixerPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/SelectionTransportProjectActions.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Three tracks whose trackIds (812, 37, 450) differ from their indices 0, 1 and 2, so code that
// mixed up the two would miss its track. The actions and checks below address tracks by index.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Channels", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 900,
  "tracks": [
    {"trackId": 812, "index": 0, "type": 0, "name": "Bass", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 37, "index": 1, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 450, "index": 2, "type": 3, "name": "Voice",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class MixerChannelMenu : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (MixerChannelMenu, CollapseActsOnTheSelectionTheMenuOpenedWith)
{
    ASSERT_TRUE (openWindow (project));
    auto& store = shell->getStore();
    store.dispatch (VirodadStore::SelectTracksAction{0, {0, 1}, VirodadStore::makeActionUndoInfo ("Select tracks", false, false)});
    ASSERT_TRUE (shell->selectBottomTabByName ("Mixer"));
    MixerPanel* mixer = nullptr;
    // Four channels are the three tracks plus the master. Waiting for the count as well as the
    // panel keeps the strip layout from being read before the strips exist.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        mixer = find<MixerPanel>();
        return mixer != nullptr && mixer->channels().size() == 4;
    }));
    pumpMessages (10);
    auto& canvas = mixer->getStripsCanvas();
    const auto strip = canvas.layoutFor (0);
    ASSERT_TRUE (strip.valid);
    ASSERT_TRUE (canvas.isShowing());
    // A right click on the strip's colour band.
    clickAt (canvas, strip.colourBand.getCentre().toFloat(), {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Collapse") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    // This entry's absence shows that the menu was built for both selected tracks. With a
    // single-track menu the checks at the end would prove nothing about a group.
    EXPECT_EQ (openMenuItem ("Save as preset..."), nullptr) << "two selected tracks: the multi-selection menu";

    // The selection moves on while the menu is open.
    store.dispatch (VirodadStore::SelectTracksAction{2, {2}, VirodadStore::makeActionUndoInfo ("Select track", false, false)});
    // Lets the new selection reach its listeners before the item is chosen, so a menu that read
    // the live selection would by now see track 2 alone.
    pumpMessages (5);
    ASSERT_TRUE (chooseOpenMenuItem ("Collapse"));
    // Reads the store anew on each call, so the wait below sees the state after the action and not
    // a copy from before it.
    const auto collapsed = [&] (int i) { return store.getState().tracks[(size_t) i].mixerCollapsed; };
    // Only track 0 is waited for; track 1 is checked straight after, so both must be collapsed by
    // the time the first one shows. Had the menu followed the live selection, track 0 would stay
    // open and this wait would time out.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return collapsed (0); }, 3000));
    EXPECT_TRUE (collapsed (1)) << "the second track the menu was opened for";
    EXPECT_FALSE (collapsed (2)) << "the track selected after the menu opened";
}
} // namespace
