// A track lane's menu in the running window: "Replace Instrument..." opens the
// instrument picker for that lane's track (not the selected one), and the
// choice replaces its instrument as one undo step; "Export track as audio..."
// opens the export dialog; "Load clip from file..." puts the chosen clip file
// on that lane at the clicked beat; a project clip dragged from the browser
// onto a lane lands there too.

#include "arrangement/view/TracksArrangementPanel.h"
#include "browser/ProjectTreeItems.h"
#include "interchange/audio/ExportWavDialog.h"
#include "shell/InstrumentSelectorComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ProjectLifecycleController.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Both tracks start on the same instrument, so a replacement on the wrong one shows. The track
// ids, 52 and 18, differ from the indexes 0 and 1, which lane and selection calls use.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Swap", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 20, "nextTrackId": 60,
  "tracks": [
    {"trackId": 52, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 18, "index": 1, "type": 0, "name": "Chords", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// Searches the call-out boxes on the desktop for one with the picker as a direct child, and
// returns null when there is none. The tests poll it both to see the picker open and to see it
// close.
InstrumentSelectorComponent* openPicker()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* p = dynamic_cast<InstrumentSelectorComponent*> (child))
                    return p;
    return nullptr;
}

class LaneReplaceInstrument : public VirodadTest::ProjectWindowFixture
{
protected:
    // Menus and call-outs left open by a test are dismissed first, and the messages pumped, so
    // that their pending callbacks run while the window still exists. Only then does the base
    // class tear down.
    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (20);
        ProjectWindowFixture::TearDown();
    }

    // Right-clicks the lane at a fixed x of 300 in its own coordinates, halfway down. The lane is
    // dereferenced unchecked, so callers must first wait until it exists. The x matters to the
    // clip tests as well: it lies right of the lane's start, so the clicked beat is above zero.
    void openLaneMenu (int track)
    {
        auto& lane = *shell->getArrangementPanel().getLane (track);
        const juce::Point<float> at (300.0f, lane.getHeight() * 0.5f);
        // The popup flag is set beside the right button so that the press counts as a menu click
        // on every platform.
        const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier);
        press (lane, at, right);
        release (lane, at);
    }
};

TEST_F (LaneReplaceInstrument, TheLanesMenuReplacesThatTracksInstrument)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    // Waits for the lane to be built and visible, since openLaneMenu needs a real component to
    // click.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (1) != nullptr && panel.getLane (1)->isShowing(); }, 5000));
    // Selects the track that is not clicked. If the menu acted on the selection instead of its
    // lane, the change would land on track 0 and the checks below would fail.
    shell->selectTrack (0);
    pumpMessages (20);
    openLaneMenu (1);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Replace Instrument...") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Replace Instrument..."));

    InstrumentSelectorComponent* picker = nullptr;
    // The lambda stores each search result in picker, so once the wait succeeds the pointer is
    // ready for use below.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (picker = openPicker()) != nullptr; }, 3000)) << "no instrument picker";
    int item = -1;
    // Finds the position of "synth" in the options, because itemChosen takes an index and not an
    // id. The loop stops at the first match, and item stays -1 when there is none.
    for (int i = 0; i < (int) picker->getOptions().size() && item < 0; ++i)
        if (picker->getOptions()[(size_t) i].id == "synth")
            item = i;
    // The ids serve only the failure message, to show what the picker did offer.
    juce::StringArray ids;
    for (const auto& o : picker->getOptions())
        ids.add (o.id);
    ASSERT_GE (item, 0) << ids.joinIntoString (",");
    // Counted right before the choice, so steps made earlier while loading or selecting do not
    // blur the check for exactly one new step.
    const auto undoBefore = shell->getStore().getUndoCount();
    picker->itemChosen (item);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks[1].internalInstrumentId == "synth"; }, 5000));
    EXPECT_EQ (shell->getStore().getState().tracks[0].internalInstrumentId, "sub") << "the selected track keeps its own";
    EXPECT_EQ (shell->getStore().getUndoCount(), undoBefore + 1);
    // Choosing must also dismiss the picker, which may take a few messages, hence the wait.
    EXPECT_TRUE (pumpMessagesUntil ([] { return openPicker() == nullptr; }, 3000)) << "the picker closes";
}

TEST_F (LaneReplaceInstrument, TheLanesExportItemOpensTheExportDialog)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (1) != nullptr && panel.getLane (1)->isShowing(); }, 5000));
    shell->selectTrack (0);
    pumpMessages (20);
    openLaneMenu (1);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Export track as audio...") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Export track as audio..."));
    // Only a dialog window whose content is an ExportWavDialog counts, so another dialog opening
    // by mistake does not satisfy the wait.
    const auto dialogOpen = [&] {
        for (auto& open : shell->getOpenDialogWindows())
            if (auto* w = dynamic_cast<juce::DialogWindow*> (open.get()))
                if (dynamic_cast<ExportWavDialog*> (w->getContentComponent()) != nullptr)
                    return true;
        return false;
    };
    EXPECT_TRUE (pumpMessagesUntil (dialogOpen, 3000)) << "no export dialog among " << shell->getOpenDialogWindows().size();
}
} // namespace

namespace
{
TEST_F (LaneReplaceInstrument, TheLanesLoadClipItemPutsTheChosenFileOnThatLane)
{
    ASSERT_TRUE (openWindow (project));
    const auto clipFile = home.getChildFile ("Riff.kelvclip");
    ASSERT_TRUE (clipFile.replaceWithText (R"({"clipType": "notes", "name": "Riff", "lengthBeats": 2,
        "notesData": [{"note": 60, "velocity": 100, "start": 0, "duration": 0.5},
                      {"note": 64, "velocity": 90, "start": 1, "duration": 0.5}]})"));
    int asked = 0;
    // Replaces the file chooser with one that answers at once, so no native dialog blocks the run.
    // The lambda captures by reference, so asked and clipFile must outlive every call to it.
    shell->getProjectController().dialogs.runChooser =
        [&] (juce::FileChooser&, int, std::function<void (const juce::File&)> chosen)
    {
        ++asked;
        chosen (clipFile);
    };
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (1) != nullptr && panel.getLane (1)->isShowing(); }, 5000));
    shell->selectTrack (0);
    pumpMessages (20);
    openLaneMenu (1);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Load clip from file...") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Load clip from file..."));
    const auto& store = shell->getStore();
    // If no clip lands, the count in the message tells whether the chooser was never reached or
    // the chosen file was not loaded.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store.getState().trackContents (1).size() == 1; }, 3000))
        << "choosers asked: " << asked;
    EXPECT_EQ (asked, 1);
    EXPECT_TRUE (store.getState().trackContents (0).empty()) << "the lane's track, not the selected one";
    // Index 0 is valid here because the wait above asserted exactly one content on the track.
    const auto* clip = store.getState().trackContents (1)[0];
    EXPECT_EQ (clip->notesData.size(), 2);
    EXPECT_GT (clip->startBeat, 0.0) << "at the clicked beat, right of the lane's start";
    // The chooser has already answered, so the shell must no longer regard one as open.
    EXPECT_FALSE (shell->isFileChooserActive());
}

TEST_F (LaneReplaceInstrument, AProjectClipDroppedOnALaneLandsThereAtTheBeat)
{
    ASSERT_TRUE (openWindow (project));
    const auto clipFile = home.getChildFile ("Hook.kelvclip");
    ASSERT_TRUE (clipFile.replaceWithText (R"({"clipType": "notes", "name": "Hook", "lengthBeats": 2,
        "notesData": [{"note": 67, "velocity": 100, "start": 0, "duration": 0.5}]})"));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (1) != nullptr && panel.getLane (1)->isShowing(); }, 5000));
    pumpMessages (10);

    // The payload the browser's Project tab gives a dragged clip row.
    Virodad::Browser::ProjectClipItem row (nullptr, {"c-1", "Hook", "notes", clipFile.getFullPathName()});
    auto* lane = panel.getLane (1);
    const double z = panel.getPixelsPerBeat();
    // The panel is the drop target, so the point is converted from lane to panel coordinates. It
    // lies one pixel right of beat 4, so that cutting off the fraction of 4.0 * z cannot leave it
    // short of the beat.
    const auto at = panel.getLocalPoint (lane, juce::Point<int> ((int) (4.0 * z) + 1, lane->getHeight() / 2));
    const juce::DragAndDropTarget::SourceDetails drop (row.getDragSourceDescription(), nullptr, at);
    // The panel has to recognise the row's payload before a move or drop means anything; this also
    // ties the test to the description the row really produces.
    ASSERT_TRUE (panel.isInterestedInDragSource (drop));
    // A move comes before the drop, in the order a real drag delivers them.
    panel.itemDragMove (drop);
    panel.itemDropped (drop);
    const auto& store = shell->getStore();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store.getState().trackContents (1).size() == 1; }, 3000)) << "nothing landed";
    EXPECT_TRUE (store.getState().trackContents (0).empty());
    const auto* clip = store.getState().trackContents (1)[0];
    EXPECT_EQ (clip->notesData.size(), 1);
    // The tolerance leaves room for the drop point, a whole pixel slightly past the beat, not
    // falling exactly on 4.0.
    EXPECT_NEAR (clip->startBeat, 4.0, 0.26);
}
// "Load clip from file..." takes what the lane's track holds: a MIDI file on
// an instrument lane lands as a notes clip, an audio file on an audio lane as
// a sample clip, each at the clicked beat.
TEST_F (LaneReplaceInstrument, TheLoadClipItemTakesAMidiFileOnAnInstrumentLaneAndASampleOnAnAudioLane)
{
    // This project has one audio track, at index 0, and one instrument track, at index 1, so each
    // kind of file has a lane that can hold it.
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Files", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 80,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 1, "name": "Take", "contentIds": []},
    {"trackId": 64, "index": 1, "type": 0, "name": "Keys", "internalInstrumentId": "sub", "contentIds": []}],
  "contents": []
})"));
    juce::MidiMessageSequence notes;
    // With 480 ticks to the quarter note, the three notes start on beats 0, 1 and 2 and each lasts
    // 240 ticks, half a beat.
    for (int i = 0; i < 3; ++i)
    {
        notes.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), i * 480.0);
        notes.addEvent (juce::MidiMessage::noteOff (1, 60 + i), i * 480.0 + 240.0);
    }
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (notes);
    const auto midiFile = home.getChildFile ("Riff.mid");
    {
        // The stream lives in its own block so that it is flushed and closed before the app reads
        // the file.
        juce::FileOutputStream out (midiFile);
        ASSERT_TRUE (out.openedOk() && midi.writeTo (out));
    }
    const auto wavFile = home.getChildFile ("Hit.wav");
    {
        // 24000 samples at 48 kHz give half a second of sound, one beat at the project's 120 bpm.
        juce::AudioBuffer<float> tone (1, 24000);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.25f * std::sin ((float) i * 0.05f));
        std::unique_ptr<juce::FileOutputStream> out (wavFile.createOutputStream());
        ASSERT_NE (out, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (out.get(), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // The writer owns the stream once it has been created, so the unique_ptr must let go or
        // the stream would be deleted twice. Releasing only after the null check keeps the stream
        // owned if creation fails. The writer's destruction at the end of the block completes the
        // file.
        out.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }
    // The chooser captures this variable by reference, so one installed chooser serves both cases
    // and returns whatever file the loop last put here.
    juce::File answer;
    shell->getProjectController().dialogs.runChooser =
        [&] (juce::FileChooser&, int, std::function<void (const juce::File&)> chosen) { chosen (answer); };
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (1) != nullptr && panel.getLane (1)->isShowing(); }, 5000));
    const auto& store = shell->getStore();

    struct Case
    {
        int track;
        juce::File file;
        VirodadStore::ContentState::Type type;
    };
    // Each case uses its own track, so waiting for a content count of 1 holds for the second case
    // as well as the first.
    for (const auto& c : {Case{1, midiFile, VirodadStore::ContentState::Type::Notes},
                          Case{0, wavFile, VirodadStore::ContentState::Type::Sample}})
    {
        answer = c.file;
        openLaneMenu (c.track);
        ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Load clip from file...") != nullptr; }, 3000))
            << openMenuTexts().joinIntoString ("|");
        ASSERT_TRUE (chooseOpenMenuItem ("Load clip from file..."));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return store.getState().trackContents (c.track).size() == 1; }, 3000))
            << c.file.getFileName() << " did not land";
        const auto* clip = store.getState().trackContents (c.track)[0];
        EXPECT_EQ (clip->type, c.type) << c.file.getFileName();
        EXPECT_GT (clip->startBeat, 0.0) << "at the clicked beat";
        // A notes clip is checked by its three notes, one for each on and off pair, and a sample
        // clip by the file it points to.
        if (c.type == VirodadStore::ContentState::Type::Notes)
            EXPECT_EQ (clip->notesData.size(), 3);
        else
            EXPECT_EQ (juce::File (clip->sampleFilePath), wavFile);
    }
}
} // namespace

