// A wheel combo box's popup in the running window, on a project written by
// hand: the menu is drawn as its box is, a pick is taken before the popup's
// callback returns, and the keyboard focus comes back to the box.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ShellTabStrip.h"
#include "instrumentpanels/vocoder/VocoderPanel.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "store/actions/SelectionTransportProjectActions.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The Voice track has id 71 at index 0 and the vocoder's track id 24 at index 1. Ids and indices
// do not overlap, so the check on the stored source shows that an id is kept, not a position.
const char* const vocoderSong = R"({
  "version": 1, "projectTitle": "Talk", "global": {"bpm": 96.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 300, "nextTrackId": 80,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 1, "name": "Voice", "effectOutputBusTargets": [0],
     "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 24, "index": 1, "type": 0, "name": "Robot", "internalInstrumentId": "vocoder",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// Adds to the window fixture a way to find the vocoder's panel in the rack.
class ComboPopup : public VirodadTest::ProjectWindowFixture
{
protected:
    // Searches the rack's hosts for a vocoder panel that is on screen. Returns null while the rack
    // has none, so callers poll it before they use the result.
    VocoderPanel* shownVocoder()
    {
        auto& chain = shell->getRackTab().getChain();
        for (int i = 0; i < chain.getHostCount(); ++i)
            if (auto* p = dynamic_cast<VocoderPanel*> (chain.getHost (i)->getInstrumentPanel()); p != nullptr && p->isShowing())
                return p;
        return nullptr;
    }
};
} // namespace

TEST_F (ComboPopup, APickFromTheVocodersSourceBoxIsTakenAtOnceAndTheBoxKeepsTheFocus)
{
    ASSERT_TRUE (openWindow (vocoderSong));
    auto& store = shell->getStore();
    // Selects by index: 1 is the Robot track, whose vocoder the rack then shows.
    store.dispatch (VirodadStore::SelectTracksAction{1, {1}, VirodadStore::makeActionUndoInfo ("Select track", false, false)});
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    // The panel and the items of its box arrive through the message loop. The reference below may
    // be taken only after this wait has succeeded.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shownVocoder() != nullptr && shownVocoder()->source.getNumItems() >= 2; }, 5000));
    auto& box = shownVocoder()->source;
    click (box);
    // The menu opens some time after the click; on a timeout the texts of the open menu are
    // printed.
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Voice") != nullptr; }, 3000)) << openMenuTexts().joinIntoString ("|");
    auto* menuWindow = openMenuWindow ("Voice");
    ASSERT_NE (menuWindow, nullptr);
    EXPECT_EQ (&menuWindow->getLookAndFeel(), &box.getLookAndFeel()) << "the menu is drawn in the box's look";
    // Without this step the last focus check could pass merely because the box had never lost the
    // focus.
    shell->getArrangementPanel().grabKeyboardFocus(); // the focus elsewhere while the menu is open
    // No messages are pumped between the pick and the checks, so the store and the box's text must
    // both have changed by the time this call returns.
    ASSERT_TRUE (chooseOpenMenuItem ("Voice"));
    EXPECT_EQ (store.getState().tracks[1].instrumentSidechainSourceTrackId, 71);
    EXPECT_EQ (box.getText(), "Voice");
    // True also accepts focus held by a child of the box.
    EXPECT_TRUE (box.hasKeyboardFocus (true)) << "the focus goes back to the box";
    // The picture is written only when the variable names a folder; the test's result does not
    // depend on it.
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); shots.isNotEmpty())
    {
        const auto file = juce::File (shots).getChildFile ("vocoderSourcePicked.png");
        // A JUCE file stream appends to an existing file, so an old picture has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (shell->createComponentSnapshot (shell->getLocalBounds()), out);
    }
}
