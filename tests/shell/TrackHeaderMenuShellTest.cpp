// A track header's own menu and name in the running window: each item
// reaches the store (or its dialog) for the header's track, a name typed into
// the header renames the track, and a full project refuses a duplicated track
// with the limit message.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Drives the header's context menu and name label with simulated mouse and key input, then checks
// the store for the outcome. Each test opens its own project, waits for a header to show, acts on
// it and pumps messages until the state or a message arrives, because menus and store updates are
// awaited rather than read straight after the input. Track ids differ from row indexes here (71 at
// row 0, 33 at row 1), so mixing up the two shows.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Heads", "global": {"bpm": 96.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 20, "nextTrackId": 90,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 33, "index": 1, "type": 1, "name": "Vox",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class TrackHeaderMenu : public VirodadTest::ProjectWindowFixture
{
protected:
    // Modal callbacks are delivered through the message loop, so the pump lets cancelled menus and
    // dialogs finish while the shell still exists; the base teardown comes last.
    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (20);
        ProjectWindowFixture::TearDown();
    }

    // Asks the panel again on each poll and gives nullptr if the header isn't showing within 5
    // seconds, so callers must check the result.
    TrackInfoComponent* headerOf (int track)
    {
        auto& panel = shell->getArrangementPanel();
        if (! pumpMessagesUntil ([&] { return panel.getHeader (track) != nullptr && panel.getHeader (track)->isShowing(); }, 5000))
            return nullptr;
        return panel.getHeader (track);
    }

    // A right click in the header's empty corner, then the item.
    bool chooseHeaderItem (int track, const juce::String& item)
    {
        auto* header = headerOf (track);
        if (header == nullptr)
            return false;
        // Measured from the bottom right: a header of 200 by 60 is pressed at (194, 56).
        const juce::Point<float> at (header->getWidth() - 6.0f, header->getHeight() - 4.0f);
        const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier);
        press (*header, at, right);
        release (*header, at);
        if (! pumpMessagesUntil ([&] { return openMenuItem (item) != nullptr; }, 3000))
        {
            // Records the failure with the texts that were open; the false result then stops the
            // caller through its ASSERT_TRUE.
            ADD_FAILURE() << "no '" << item << "' in " << openMenuTexts().joinIntoString ("|");
            return false;
        }
        return chooseOpenMenuItem (item);
    }

    const VirodadStore::AppState& state() { return shell->getStore().getState(); }
};

TEST_F (TrackHeaderMenu, ItsItemsActOnTheHeadersTrack)
{
    ASSERT_TRUE (openWindow (project));
    struct Step
    {
        const char* item;
        int track;
        // Newest undo labels first, separated by "|"; nullptr skips the undo check.
        const char* undoLabel;
        std::function<bool (const VirodadStore::AppState&)> done;
    };
    // One window, one step after another; the selection is never the header's track.
    const std::vector<Step> steps{
        {"Collapse all tracks", 1, nullptr,
         [] (const auto& s) { return s.tracks[0].collapsed && s.tracks[1].collapsed && s.project.masterCollapsed; }},
        {"Duplicate Track", 1, "Duplicate track",
         [] (const auto& s) { return s.tracks.size() == 3 && s.tracks[2].name.startsWith ("Vox") && s.tracks[0].name == "Lead"; }},
        // The row that takes the removed one's place is selected as a click would, arming included.
        {"Delete Track", 0, "Track selected|Remove track",
         [] (const auto& s) { return s.tracks.size() == 2 && s.tracks[0].name == "Vox" && s.tracks[0].trackId == 33 && s.tracks[0].armed; }},
    };
    // Steps build on each other: the duplicate makes three tracks, so deleting row 0 leaves two
    // and moves Vox up to row 0.
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.item);
        // Selects the other row first, so an item that acted on the selection would fail. For the
        // delete, row 1 is selected and row 0 must go; removing the selection would leave Lead on
        // top.
        shell->selectTrack (step.track == 0 ? 1 : 0);
        pumpMessages (20);
        ASSERT_TRUE (chooseHeaderItem (step.track, step.item));
        EXPECT_TRUE (pumpMessagesUntil ([&] { return step.done (state()); }, 3000));
        if (step.undoLabel != nullptr)
        {
            const auto expected = juce::StringArray::fromTokens (step.undoLabel, "|", "");
            auto labels = shell->getStore().getUndoLabels();
            // Keeps as many of the newest labels as are expected, two for "Track selected|Remove
            // track", so older steps don't affect the comparison. The oversized count is clipped
            // to the end of the array.
            labels.removeRange (expected.size(), labels.size());
            EXPECT_EQ (labels.joinIntoString ("|"), juce::String (step.undoLabel));
        }
    }
}

TEST_F (TrackHeaderMenu, ANameTypedIntoTheHeaderRenamesTheTrack)
{
    ASSERT_TRUE (openWindow (project));
    auto* header = headerOf (1);
    ASSERT_NE (header, nullptr);
    juce::Label* name = nullptr;
    // Finds the name by its text among the header's direct children; if several matched, the last
    // would be used.
    for (auto* child : header->getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child); l != nullptr && l->getText() == "Vox")
            name = l;
    ASSERT_NE (name, nullptr);
    doubleClickAt (*name, name->getLocalBounds().getCentre().toFloat());
    // The label has an editor only while it is being edited, so this must follow the double click.
    auto* editor = name->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr) << "a double click edits the name";
    editor->setText ("Backing vox", true);
    key (juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().tracks[1].name == "Backing vox"; }, 3000)) << state().tracks[1].name;
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Rename track");
    EXPECT_EQ (state().tracks[0].name, "Lead");
}

TEST_F (TrackHeaderMenu, AFullProjectRefusesADuplicatedTrackWithTheLimitMessage)
{
    juce::String tracks;
    // Ids count down from 300 to 173 while indexes run from 0 to 127, so no id equals its index
    // and all stay below nextTrackId.
    for (int i = 0; i < 128; ++i)
        tracks << (i > 0 ? "," : "") << R"({"trackId": )" << (300 - i) << R"(, "index": )" << i
               << R"(, "type": 1, "name": "Take )" << i << R"(", "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []})";
    const auto full = juce::String (R"({"version": 1, "projectTitle": "Full", "global": {"bpm": 100.0, "beatsPerBar": 3, "beatUnit": 4},
        "nextContentId": 5, "nextTrackId": 400, "tracks": [)") + tracks + R"(], "contents": []})";
    ASSERT_TRUE (openWindow (full));
    // The project must have loaded at exactly the limit, or the duplicate might be allowed and the
    // refusal never tried.
    ASSERT_EQ (shell->getStore().getState().tracks.size(), 128u);
    std::vector<std::pair<juce::String, juce::String>> messages;
    shell->shellMessageHook = [&] (const juce::String& title, const juce::String& text) { messages.emplace_back (title, text); };
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getHeader (0) != nullptr && panel.getHeader (0)->isShowing(); }, 5000));
    // Taken just before the menu choice, so the later comparison covers only what the refused
    // duplicate does.
    const auto undoBefore = shell->getStore().getUndoCount();
    ASSERT_TRUE (chooseHeaderItem (0, "Duplicate Track"));
    // Waits for the refusal before the counts are read; unchanged counts would prove nothing while
    // the command was still pending.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !messages.empty(); }, 3000)) << "no message";
    EXPECT_EQ (messages[0].first, "Track limit reached");
    EXPECT_EQ (messages[0].second, "A project can contain at most 128 tracks.");
    EXPECT_EQ (shell->getStore().getState().tracks.size(), 128u);
    EXPECT_EQ (shell->getStore().getUndoCount(), undoBefore);
}
} // namespace
