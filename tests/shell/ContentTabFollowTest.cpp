/*
 * Runs a real shell on an engine and a two-track store, and checks which bottom tab is in front
 * and which clip the piano roll holds after each change. The fixture makes one clip on each track
 * and begins with the first one selected. Tests change the project by dispatching store actions,
 * then pump the message loop so that the shell has reacted before they read the tab bar, the roll
 * or the active editor.
 */
#include "editors/PianoRollContainer.h"
#include "shell/ContentEditorContainer.h"
#include "shell/AppShell.h"
#include "shell/ShellTabStrip.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "store/StateStore.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"
#include "support/MessagePump.h"
#include "sync/SyncTestSupport.h"
#include "browser/BrowserPanel.h"
#include "editors/sample/SampleEditorContainer.h"

#include <gtest/gtest.h>

// The bottom "Content" tab and the piano roll follow the selected clip: a
// selection that moves to another clip brings them forward; an edit of
// anything else leaves the tab the user chose and the roll where it was.
namespace
{
using VirodadTest::pumpMessages;

class ContentTabFollow : public VirodadTest::ShellHomeFixture
{
protected:
    // Members are destroyed in reverse order, so the engine and device manager outlive the shell
    // that is built on them.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    juce::int64 first = 0, second = 0;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        shell = VirodadTest::makeShell (engine, devices, false);
        shell->setSize (1400, 900);
        // The state is replaced before the clips are made, because replacing it afterwards would
        // discard them. The clips go to track indices 0 and 1.
        store().replaceState (VirodadStore::makeDefaultAppState (2), true);
        first = makeClip (0, 0.0, 40);
        second = makeClip (1, 4.0, 84);
        SyncTest::drainCommands (engine);
        select (first);
    }

    void TearDown() override
    {
        // The shell is destroyed first, and the pump lets messages still queued run before the
        // base fixture takes its own parts down.
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    VirodadStore::StateStore& store() { return shell->getStore(); }
    juce::String tab() { return shell->getBottomTabs().getCurrentTabName(); }
    void showTab (const char* name) { shell->getBottomTabs().setCurrentTabIndex (shell->getBottomTabs().indexOfTab (name)); }

    // Returns the id of a four-beat clip with three half-beat notes at beats 0, 1 and 2, all at
    // the given pitch. The pitch is also part of the name: 84 gives "Clip 84", which is how a test
    // tells from the roll's title which clip it shows.
    juce::int64 makeClip (int track, double start, int pitch)
    {
        VirodadStore::CreateContentAction create;
        create.trackIndex = track;
        create.type = 0;
        create.startBeat = start;
        create.lengthBeats = 4.0;
        create.name = "Clip " + juce::String (pitch);
        // Taking the id before the dispatch lets the notes action and the caller address the clip
        // without searching the state for it.
        const auto id = create.contentId = store().nextEntityId();
        store().dispatch (create);
        juce::Array<juce::var> notes;
        for (const double at : {0.0, 1.0, 2.0})
        {
            auto* note = new juce::DynamicObject();
            note->setProperty ("note", pitch);
            note->setProperty ("velocity", 100);
            note->setProperty ("start", at);
            note->setProperty ("duration", 0.5);
            notes.add (juce::var (note));
        }
        store().dispatch (VirodadStore::SetContentNotesAction{id, notes, VirodadStore::makeActionUndoInfo ("Edit notes", true, false)});
        return id;
    }

    void select (juce::int64 id)
    {
        VirodadStore::SelectContentAction select;
        select.contentId = id;
        store().dispatch (select);
        pumpMessages (40);
    }
};
} // namespace

TEST_F (ContentTabFollow, AnEditElsewhereLeavesTheChosenTabAndTheRollWhereTheyWere)
{
    auto& roll = shell->getPianoRoll();
    ASSERT_EQ (roll.getContent(), first);
    EXPECT_EQ (tab(), "Content");

    // The user scrolls the roll away from the notes and turns to the mixer.
    auto& view = roll.getViewport();
    view.setViewPosition (view.getViewPositionX(), 0);
    // Read back from the viewport instead of assumed, so the later comparison uses the position
    // really in effect after any limiting.
    const auto scrolled = view.getViewPosition();
    showTab ("Mixer");
    ASSERT_EQ (tab(), "Mixer");

    // Two different values make the second dispatch a real change as well. Track 1 holds the
    // second clip, so the edit touches neither the selected clip nor its track.
    for (const float volume : {0.5f, 0.7f})
    {
        store().dispatch (VirodadStore::SetTrackVolumeAction{1, volume, VirodadStore::makeActionUndoInfo ("Set track volume", true, true)});
        pumpMessages (40);
    }
    EXPECT_EQ (tab(), "Mixer") << "a fader move is no reason to show the clip";
    EXPECT_EQ (roll.getContent(), first);
    EXPECT_EQ (view.getViewPosition(), scrolled) << "nor to scroll the roll";

    // Another clip is what the user asked to see.
    select (second);
    EXPECT_EQ (tab(), "Content");
    EXPECT_EQ (roll.getContent(), second);
    EXPECT_EQ (roll.getTitle(), "Clip 84");
}

TEST_F (ContentTabFollow, ARenamedClipRetitlesItsEditorAndNoSelectionLeavesNoEmptyTabInFront)
{
    auto& roll = shell->getPianoRoll();
    VirodadStore::RenameContentAction rename;
    rename.contentId = first;
    rename.newName = "Chorus";
    rename.undo = VirodadStore::makeActionUndoInfo ("Rename clip", true, false);
    // The renamed clip is already selected, so the title has to follow a state change that moves
    // no selection.
    store().dispatch (rename);
    pumpMessages (40);
    EXPECT_EQ (roll.getTitle(), "Chorus");

    store().dispatch (VirodadStore::DeselectAllAction{VirodadStore::makeActionUndoInfo ("Deselect all", false, false)});
    pumpMessages (40);
    EXPECT_NE (tab(), "Content");
    EXPECT_EQ (shell->getContentEditorContainer()->getActiveEditor(), nullptr);
}

// With no clip open the bar has no "Content" tab at all; opening a clip puts
// it back at its place, first, and shows it.
TEST_F (ContentTabFollow, TheContentTabLeavesTheBarWithTheLastClipAndComesBackWithTheNext)
{
    auto& tabs = shell->getBottomTabs();
    ASSERT_EQ (tabs.indexOfTab ("Content"), 0);
    store().dispatch (VirodadStore::DeselectAllAction{VirodadStore::makeActionUndoInfo ("Deselect all", false, false)});
    pumpMessages (40);
    EXPECT_LT (tabs.indexOfTab ("Content"), 0) << tabs.getTabNames().joinIntoString (",").toStdString();
    EXPECT_EQ (tab(), "Rack");

    // The second clip is chosen, not the one that was open before, so the roll must load a new
    // clip as the tab returns.
    select (second);
    EXPECT_EQ (tabs.indexOfTab ("Content"), 0);
    EXPECT_EQ (tab(), "Content");
    EXPECT_EQ (shell->getPianoRoll().getContent(), second);
}

TEST_F (ContentTabFollow, TheBottomBarsGroundIsItsOwnDarkColour)
{
    EXPECT_EQ (shell->getBottomTabs().findColour (juce::TabbedComponent::backgroundColourId), juce::Colour (0xff0a0a0a));
}
