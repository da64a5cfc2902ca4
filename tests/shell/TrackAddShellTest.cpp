// Tracks added from the arrangement's toolbar in the running window, over a
// project written by hand: the new track is the selected one, a drums track
// saves the kit it plays, a full project refuses with the themed message, and
// new tracks come above the master row however they are added.

#include "engine/beats/KitBeatsEngine.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/ThemedDialogContents.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The track ids are out of step with the indexes (511 at 0, 507 at 1), so a check that expects an
// index cannot pass on an id. With two tracks here, the first one added gets index 2.
constexpr const char* twoTracks = R"({
  "version": 1, "projectTitle": "Adds", "global": {"bpm": 96.0, "beatsPerBar": 3, "beatUnit": 4},
  "nextContentId": 70, "nextTrackId": 520,
  "tracks": [
    {"trackId": 511, "index": 0, "type": 1, "name": "Vox", "effectOutputBusTargets": [0],
     "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 507, "index": 1, "type": 0, "name": "Keys", "internalInstrumentId": "sub", "contentIds": []}],
  "contents": []
})";

// Fixture for the add tests: it finds toolbar buttons by tooltip, reads themed message windows by
// title, writes small drum kits to disk, and closes message windows that a test leaves open.
class TrackAdd : public VirodadTest::ProjectWindowFixture
{
protected:
    void TearDown() override
    {
        // Counts down because a closing window leaves the list. triggerClick only posts the click,
        // so messages are pumped afterwards to let the windows close before the base fixture takes
        // the shell down.
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (auto* m = dynamic_cast<Virodad::ThemedDialog::detail::MessageDialogContent*> (w->getContentComponent()))
                    m->okButton.triggerClick();
        pumpMessages (10);
        ProjectWindowFixture::TearDown();
    }

    // A user kit of one drum in the Documents folder the shell scans.
    static void installKit (const juce::String& name)
    {
        const auto kit = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                             .getChildFile ("Virodad/Drumkits/" + name);
        // createDirectory makes missing parent folders too and succeeds when the folder is already
        // there, so several kits can be installed in turn.
        ASSERT_TRUE (kit.createDirectory());
        // Only the JSON is written, without a kick.wav: the test that uses these kits compares
        // names and does not listen to the sound.
        ASSERT_TRUE (kit.getChildFile ("drumkit.json")
                         .replaceWithText (R"({"kitName": ")" + name + R"(", "instruments": [{"name": "Kick", "file": "kick.wav"}]})"));
    }

    juce::Button* toolbarButton (const juce::String& tip)
    {
        // Hidden buttons are skipped. The result is null when no button matches, so callers assert
        // on it before they click.
        return find<juce::Button> ([&] (juce::Button& b) { return b.getTooltip() == tip && b.isShowing(); });
    }

    // The text of the open themed message window of that title, or empty.
    static juce::String messageTitled (const juce::String& title)
    {
        // Both the window's name and its content type must match. An empty result doubles as "not
        // open yet", which lets a caller poll this until the message appears.
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (w->getName() == title)
                    if (auto* m = dynamic_cast<Virodad::ThemedDialog::detail::MessageDialogContent*> (w->getContentComponent()))
                        return m->message.getText();
        return {};
    }
};

TEST_F (TrackAdd, ATrackAddedFromTheToolbarIsTheSelectedOne)
{
    ASSERT_TRUE (openWindow (twoTracks));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getHeader (1) != nullptr && panel.getHeader (1)->isShowing(); }, 5000));
    // Selects an existing track first, so that the selection has to move away from it when a track
    // is added.
    click (*panel.getHeader (0));
    ASSERT_EQ (panel.selectedTrackIndexes(), std::vector<int> ({0}));
    // The index the next new track should get. It equals the current track count, so the wait
    // below looks for expected + 1 tracks: 3 after the first add, 6 after the fourth.
    int expected = 2;
    for (const auto* tip : {"Add audio track", "Add drums track", "Add bus track", "Add audio track"})
    {
        auto* add = toolbarButton (tip);
        ASSERT_NE (add, nullptr) << tip;
        click (*add);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) shell->getStore().getState().tracks.size() == expected + 1; }, 3000))
            << tip;
        // The track count can change before the selection follows, so a few more messages run
        // before the panel and the store are compared.
        pumpMessages (5);
        EXPECT_EQ (panel.selectedTrackIndexes(), std::vector<int> ({expected})) << tip;
        EXPECT_EQ (shell->getStore().getState().editorView.selectedTrackIndices, std::vector<int> ({expected})) << tip;
        ++expected;
    }
}

TEST_F (TrackAdd, ANewDrumsTrackSavesTheKitItPlaysAndReopensWithIt)
{
    ShellHomeFixture::SetUp();
    // The kits go to disk before the window opens, because the shell has to find them in its scan.
    // Brass sorts before Zinc and is the one a new drums track is expected to get.
    installKit ("Brass");
    installKit ("Zinc");
    ASSERT_TRUE (openWindow (twoTracks));
    auto* add = toolbarButton ("Add drums track");
    ASSERT_NE (add, nullptr);
    click (*add);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks.size() == 3; }, 3000));
    EXPECT_EQ (shell->getStore().getState().tracks[2].beatsKitName, "Brass") << "the kit the new engine plays";
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Add track") << "one step with the add";
    shell->saveProject();
    // The text is copied out of the file while the store still exists, since the path comes from
    // the store and the shell is closed next.
    const auto saved = juce::File (shell->getStore().getState().filePath).loadFileAsString();
    ASSERT_TRUE (saved.contains ("\"Brass\"")) << saved;
    closeShell();
    pumpMessages (20);

    // A kit that sorts first is installed before the project comes back.
    installKit ("Anvil");
    // With Anvil now first in the folder, an engine that fell back to the first kit would play
    // Anvil. Brass can come back only through the name saved in the project.
    ASSERT_TRUE (openWindow (saved));
    // Asks the engine, not the store, so the check covers the kit that is really loaded for the
    // track.
    auto* track = engine.getTrack (2);
    ASSERT_NE (track, nullptr);
    const auto* kit = kitBeatsEngineOf (*track);
    ASSERT_NE (kit, nullptr);
    ASSERT_NE (kit->getActiveKitEntry(), nullptr);
    EXPECT_EQ (kit->getActiveKitEntry()->name, "Brass");
}

TEST_F (TrackAdd, AFullProjectRefusesTheToolbarsTrackInTheThemedMessage)
{
    juce::String tracks;
    // Builds 128 tracks, exactly the limit, with ids that fall from 900 to 773 while the indexes
    // rise from 0 to 127. The project's nextTrackId of 1000 lies clear of them.
    for (int i = 0; i < 128; ++i)
        tracks << (i > 0 ? "," : "") << R"({"trackId": )" << (900 - i) << R"(, "index": )" << i
               << R"(, "type": 1, "name": "Take )" << i
               << R"(", "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []})";
    ASSERT_TRUE (openWindow (juce::String (R"({"version": 1, "projectTitle": "Full", "global": {"bpm": 100.0},
        "nextContentId": 5, "nextTrackId": 1000, "tracks": [)") + tracks + R"(], "contents": []})"));
    ASSERT_EQ (shell->getStore().getState().tracks.size(), 128u);
    // Taken before the click, because a refused add must leave neither a track nor an undo step
    // behind.
    const auto undoBefore = shell->getStore().getUndoCount();
    auto* add = toolbarButton ("Add audio track");
    ASSERT_NE (add, nullptr);
    click (*add);
    // The message window stays open after the checks; TearDown presses its OK button.
    ASSERT_TRUE (pumpMessagesUntil ([] { return messageTitled ("Track limit reached").isNotEmpty(); }, 3000))
        << "no themed message window";
    EXPECT_EQ (messageTitled ("Track limit reached"), "A project can contain at most 128 tracks.");
    EXPECT_EQ (shell->getStore().getState().tracks.size(), 128u);
    EXPECT_EQ (shell->getStore().getUndoCount(), undoBefore);
}
// The master row shown last stays last: a sample dropped below the rows, the
// toolbar's add after it, and an add after the rows were reordered by a
// header drag all make tracks above it.
TEST_F (TrackAdd, NewTracksComeAboveTheMasterRowHoweverTheyAreAdded)
{
    // The home folder has to exist before hit.wav is written into it, which happens ahead of
    // openWindow.
    ShellHomeFixture::SetUp();
    const auto wav = home.getChildFile ("hit.wav");
    {
        juce::AudioBuffer<float> audio (1, 4410);
        audio.clear();
        audio.setSample (0, 10, 0.5f);
        // The writer owns the stream once it is created. Its destructor at the end of this block
        // completes the WAV header and closes the file, so the block must end before the sample is
        // dropped.
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            new juce::FileOutputStream (wav), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    ASSERT_TRUE (openWindow (twoTracks));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getHeader (1) != nullptr && panel.getHeader (1)->isShowing(); }, 5000));
    const auto tracks = [this] { return (int) shell->getStore().getState().tracks.size(); };
    // Takes the number of tracks without the master. The display order must hold one entry more,
    // with -1 for the master at its end, and the master lane must also lie lower on screen than
    // the last track's lane.
    const auto masterIsLast = [&] (int count)
    {
        const auto order = panel.getRows().displayOrder();
        const auto* last = panel.getLane (count - 1);
        return (int) order.size() == count + 1 && order.back() == -1 && last != nullptr
               && panel.getMasterLane().getY() > last->getY();
    };

    // A sample dropped over the lanes below the master row.
    auto& lanes = panel.getLanesViewport();
    // 40 pixels under the last row, in the panel's coordinates. The check that follows makes sure
    // the point is still inside the viewport, as a drop outside it would test something else.
    const juce::Point<int> below (lanes.getX() + 300, lanes.getY() + panel.getRows().rowsTotalHeight() + 40);
    ASSERT_LT (below.y, lanes.getBottom()) << "the empty area in view";
    // The juce::var made from this pointer holds a reference to the object and frees it, so there
    // is no delete here.
    auto* sample = new juce::DynamicObject();
    sample->setProperty ("type", "browser_sample");
    sample->setProperty ("path", wav.getFullPathName());
    sample->setProperty ("name", "hit.wav");
    const juce::DragAndDropTarget::SourceDetails details (juce::var (sample), nullptr, below);
    ASSERT_TRUE (panel.isInterestedInDragSource (details));
    // Enter, move and drop come in the order a real drag delivers them.
    panel.itemDragEnter (details);
    panel.itemDragMove (details);
    panel.itemDropped (details);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tracks() == 3; }, 3000)) << "no track from the drop";
    pumpMessages (5);
    EXPECT_EQ (shell->getStore().getState().tracks[2].type, VirodadStore::TrackState::Type::Audio);
    EXPECT_TRUE (masterIsLast (3)) << "the dropped sample's track";

    auto* add = toolbarButton ("Add audio track");
    ASSERT_NE (add, nullptr);
    click (*add);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tracks() == 4; }, 3000));
    pumpMessages (5);
    EXPECT_TRUE (masterIsLast (4)) << "the toolbar's track after the drop";

    // The first header dragged below the second: the master row stays last.
    auto& first = *panel.getHeader (0);
    const juce::Point<float> from (20.0f, (float) first.getHeight() - 4.0f); // below the icon, clear of the controls
    // The point 5 pixels into the third header, converted to the first header's coordinates
    // because the mouse events are sent to the first. Letting go there puts the first row between
    // the second and the third.
    const auto to = first.getLocalPoint (panel.getHeader (2), juce::Point<float> (from.x, 5.0f));
    press (first, from);
    // A short move of 10 pixels comes before the long one, so the drag is under way when it
    // reaches its target.
    dragTo (first, from.translated (0.0f, 10.0f));
    dragTo (first, to);
    release (first, to);
    // "Vox" was first in the project, so "Keys" at index 0 shows that the store was reordered and
    // not just the view.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks[0].name == "Keys"; }, 3000))
        << "the rows were not reordered";
    EXPECT_TRUE (masterIsLast (4)) << "after the reorder";
    click (*add);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tracks() == 5; }, 3000));
    pumpMessages (5);
    EXPECT_TRUE (masterIsLast (5)) << "the toolbar's track after the reorder";
    screenshot ("newTracksAboveMaster");
}
} // namespace
