// A track header's context menu in the running window: each item, picked
// from the menu a right-click on the header opens (and its number prompt
// answered), changes the project.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/InstrumentSelectorComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
using NumberPrompt = Virodad::ThemedDialog::detail::NumericInputDialogContent;

// Two instrument tracks and one audio track, with ids in no sorted order (52, 18, 33), so the
// tests can tell by id which track was copied, moved or deleted.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Menus", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 20, "nextTrackId": 60,
  "tracks": [
    {"trackId": 52, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 18, "index": 1, "type": 0, "name": "Chords", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 33, "index": 2, "type": 1, "name": "Voice",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// Returns the content of the open prompt with that title, or null. The window owns it, so the
// pointer is good only while the prompt is open; null after OK tells the caller that it has
// closed.
NumberPrompt* openPrompt (const juce::String& title)
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* c = dynamic_cast<NumberPrompt*> (w->getContentComponent()); c != nullptr && w->getName() == title)
                return c;
    return nullptr;
}

// The picker is looked for as a direct child of a call-out box. Such a box is a plain desktop
// component and not a TopLevelWindow, so the search goes through the Desktop's list.
InstrumentSelectorComponent* openInstrumentPicker()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* p = dynamic_cast<InstrumentSelectorComponent*> (child))
                    return p;
    return nullptr;
}

class TrackHeaderMenuItems : public VirodadTest::ProjectWindowFixture
{
protected:
    // Sets the sample rate that the latency in milliseconds is converted with: at 48000 Hz, 10 ms
    // is 480 samples.
    void SetUp() override { engine.prepareToPlay (48000.0, 512); }

    void TearDown() override
    {
        // Closes menus and pickers a test left open while the shell still exists. Cancelling
        // finishes through the message queue, hence the pump before the base TearDown.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (20);
        ProjectWindowFixture::TearDown();
    }

    // A reference to the store's current state, fetched anew at each call, so conditions that poll
    // it see changes as they arrive.
    const VirodadStore::AppState& state() { return shell->getStore().getState(); }

    void open()
    {
        ASSERT_TRUE (openWindow (project));
        auto& panel = shell->getArrangementPanel();
        // Header 2 belongs to the last track, so once it shows, the rows that the tests click are
        // there.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getHeader (2) != nullptr && panel.getHeader (2)->isShowing(); }, 5000));
    }

    // A right-click on the header's name, then the item chosen from the menu that opens.
    void pick (int track, const juce::String& item)
    {
        auto* header = shell->getArrangementPanel().getHeader (track);
        ASSERT_NE (header, nullptr);
        auto& name = header->nameLabel;
        const auto at = name.getLocalBounds().getCentre().toFloat();
        // The popup flag is the one JUCE's isPopupMenu() tests; the right button flag goes with it
        // as in a real right-click.
        const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier);
        press (name, at, right);
        release (name, at);
        // The menu opens through the message loop, so the item is awaited. On failure the message
        // lists the items that were found.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return openMenuItem (item) != nullptr; }, 3000))
            << item << " not in " << openMenuTexts().joinIntoString ("|");
        ASSERT_TRUE (chooseOpenMenuItem (item));
    }

    // The number prompt of that title answered with a text and its OK button.
    void answer (const juce::String& title, const juce::String& text)
    {
        NumberPrompt* prompt = nullptr;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (prompt = openPrompt (title)) != nullptr; }, 3000)) << "no prompt " << title;
        prompt->getEditor().setText (text, juce::sendNotification);
        // triggerClick only posts the click, so the wait below lets the handler run and the prompt
        // close before the caller reads the project.
        prompt->okButton.triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return openPrompt (title) == nullptr; }, 3000));
    }
};

TEST_F (TrackHeaderMenuItems, DuplicateMakesACopyBelowTheTrack)
{
    open();
    const auto undoBefore = shell->getStore().getUndoCount();
    pick (1, "Duplicate Track");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().tracks.size() == 4u; }, 5000));
    // The original keeps its place and id at index 1, the copy gets an id of its own at index 2,
    // and the audio track moves from 2 to 3.
    EXPECT_EQ (state().tracks[1].trackId, 18);
    EXPECT_NE (state().tracks[2].trackId, 18);
    EXPECT_EQ (state().tracks[2].type, VirodadStore::TrackState::Type::Instrument);
    EXPECT_EQ (state().tracks[3].trackId, 33);
    EXPECT_GT (shell->getStore().getUndoCount(), undoBefore);
}

TEST_F (TrackHeaderMenuItems, TheTimingItemsAskForAndSetTheTracksOffsets)
{
    open();
    struct Case { int track; const char* item; const char* prompt; const char* text; int delay; int midiOffset; };
    // The rows run in order on one project and build on each other: the reset in the third row
    // clears the 300 samples set by the first. The last row types 900 and expects 500, the upper
    // limit of the MIDI offset.
    const Case cases[] = {
        {2, "Set latency (samples)...", "Set Latency (samples)", "300", 300, 0},
        {0, "Set latency (ms)...", "Set Latency (ms)", "10", 480, 0},
        {2, "Reset latency", nullptr, nullptr, 0, 0},
        {1, "MIDI playback offset (ms)...", "MIDI playback offset", "-20", 0, -20},
        {1, "MIDI playback offset (ms)...", "MIDI playback offset", "900", 0, 500},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        // The row without a prompt is the reset. Without a delay to clear, its expected 0 would
        // prove nothing.
        if (c.track == 2 && c.prompt == nullptr)
        {
            ASSERT_EQ (state().tracks[2].delayOffsetSamples, 300) << "the reset has something to undo";
        }
        pick (c.track, c.item);
        if (c.prompt != nullptr)
            answer (c.prompt, c.text);
        const auto& track = state().tracks[(size_t) c.track];
        EXPECT_TRUE (pumpMessagesUntil ([&] { return track.delayOffsetSamples == c.delay; }, 3000)) << track.delayOffsetSamples;
        EXPECT_EQ (track.midiPlaybackOffsetMs, c.midiOffset);
    }
    // The 480 from the second row must survive the reset and the MIDI rows that ran on other
    // tracks.
    EXPECT_EQ (state().tracks[0].delayOffsetSamples, 480) << "each item sets its own track";
}

// A delay the prompt cannot hold as a number leaves the track as it was.
TEST_F (TrackHeaderMenuItems, ANonFiniteLatencyIsIgnored)
{
    open();
    ASSERT_EQ (state().tracks[2].delayOffsetSamples, 0);
    pick (2, "Set latency (samples)...");
    // 1e999 is beyond the largest double, about 1.8e308, so it reads as infinity and has no sample
    // count.
    answer ("Set Latency (samples)", "1e999");
    // There is no change to wait for, so messages run for a fixed while to give an unwanted one
    // time to show.
    pumpMessages (200);
    EXPECT_EQ (state().tracks[2].delayOffsetSamples, 0);
}

TEST_F (TrackHeaderMenuItems, CollapseAllFoldsEveryTrackAndThenOffersToExpand)
{
    open();
    pick (0, "Collapse all tracks");
    const auto allCollapsed = [&]
    {
        for (const auto& t : state().tracks)
            if (! t.collapsed)
                return false;
        return true;
    };
    ASSERT_TRUE (pumpMessagesUntil (allCollapsed, 3000));
    // The store changes first and the headers follow. Waiting for the header keeps the next menu
    // from being opened on a row that has not folded yet.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getArrangementPanel().getHeader (2)->isCollapsed(); }, 3000));
    // Picked from another header than the collapse, as both items act on the whole project.
    pick (2, "Expand all tracks");
    EXPECT_TRUE (pumpMessagesUntil ([&] {
        for (const auto& t : state().tracks)
            if (t.collapsed)
                return false;
        return true;
    }, 3000));
}
TEST_F (TrackHeaderMenuItems, RenameReplaceInputsAndDeleteReachTheProject)
{
    open();
    auto& panel = shell->getArrangementPanel();

    // A double-click on the name, a new name typed and Return.
    auto& name = panel.getHeader (1)->nameLabel;
    doubleClickAt (name, name.getLocalBounds().getCentre().toFloat());
    auto* editor = name.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr) << "the name is not editable";
    editor->setText ("Pads", true);
    // The argument false keeps the typed text; true would throw it away and leave the old name.
    name.hideEditor (false);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return state().tracks[1].name == "Pads"; }, 3000)) << state().tracks[1].name;

    // The instrument picker for that header's track.
    pick (1, "Replace Instrument...");
    EXPECT_TRUE (pumpMessagesUntil ([] { return openInstrumentPicker() != nullptr; }, 3000)) << "no instrument picker";
    // The picker must be gone before the next clicks, or it could take them. If cancelling has not
    // removed it yet, its box is dismissed directly, and the wait below sees it out.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    if (auto* picker = openInstrumentPicker())
    {
        if (auto* box = picker->findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    }
    pumpMessagesUntil ([] { return openInstrumentPicker() == nullptr; }, 3000);

    // A right-click on the arm button: the track's input menu.
    for (const auto& [track, item] : {std::pair<int, const char*> {2, "Auto"}, {0, "Any device"}})
    {
        SCOPED_TRACE (track);
        // Clears the menu of the previous round, so that an item found below belongs to this
        // track's menu.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (10);
        auto& arm = panel.getHeader (track)->armButton;
        const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier);
        const auto at = arm.getLocalBounds().getCentre().toFloat();
        press (arm, at, right);
        release (arm, at);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return openMenuItem (item) != nullptr; }, 3000))
            << "no input menu: " << openMenuTexts().joinIntoString ("|");
    }
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (10);

    pick (1, "Delete Track");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().tracks.size() == 2u; }, 3000));
    // The renamed middle track, id 18, is gone and its neighbours close up. With two tracks left,
    // index 2 has no header any more.
    EXPECT_EQ (state().tracks[0].trackId, 52);
    EXPECT_EQ (state().tracks[1].trackId, 33);
    EXPECT_EQ (panel.getHeader (2), nullptr);
}
} // namespace
