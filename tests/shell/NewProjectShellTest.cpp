// File > New and File > Open in the running window: a new project comes with
// the starter song (a synth track, a drums track with its pattern clip and a
// limiter on the master), neither undoable nor unsaved, and the grid choices
// the user made on the arrangement and the piano roll outlast a load.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ProjectLifecycleController.h"
#include "editors/PianoRollContainer.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Serves as the project to be replaced in one test and as the file to be opened in the other. Its
// three tracks differ in number from the starter song's two, and clip 904 sits on the second
// track, so leftovers of it are easy to tell from new content.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Old", "global": {"bpm": 97.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 905, "nextTrackId": 412,
  "tracks": [
    {"trackId": 411, "index": 0, "type": 1, "name": "Vox", "effectOutputBusTargets": [0],
     "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 37, "index": 1, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [904]},
    {"trackId": 5, "index": 2, "type": 1, "name": "Room", "effectOutputBusTargets": [0],
     "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": [{"id": 904, "trackIndex": 1, "type": 0, "name": "Riff", "startBeat": 6.0, "lengthBeats": 4.0,
                "notesData": [{"note": 52, "start": 0.0, "duration": 1.0, "velocity": 90}]}]
})";

// Searches depth first below root, without testing root itself, and returns the first match or
// null. The box is recognised by its contents: 13 items, among them the ids 14 and 2. A change to
// the arrangement's list of grid choices must be followed here.
juce::ComboBox* findArrangementSnapCombo (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            if (box->getNumItems() == 13 && box->indexOfItemId (14) >= 0 && box->indexOfItemId (2) >= 0)
                return box;
        if (auto* found = findArrangementSnapCombo (*child))
            return found;
    }
    return nullptr;
}

class NewProjectWindow : public VirodadTest::ProjectWindowFixture
{
protected:
    // Left empty so that no set-up runs before the test body; each test decides what must exist on
    // disk before its window opens.
    void SetUp() override {}
    // The starter song's kit as a user kit, with its beat.
    void installStarterKit()
    {
        // The empty override above skips this set-up, so it is run here by name, before the
        // documents directory is looked up and written to.
        ShellHomeFixture::SetUp();
        const auto kit = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                             .getChildFile ("Virodad/Drumkits/808 kit");
        ASSERT_TRUE (kit.createDirectory());
        ASSERT_TRUE (kit.getChildFile ("drumkit.json").replaceWithText (R"({"kitName": "808 kit", "instruments": [
            {"name": "Kick", "file": "kick.wav"}, {"name": "Snare", "file": "snare.wav"}, {"name": "Hat", "file": "hat.wav"}]})"));
        // The wanted beat comes second, so taking simply the first pattern would show up as a
        // wrong kick row. Snare has no steps at all, and Hat gives only three velocities for 32
        // steps; both gaps are checked in the resulting clip.
        ASSERT_TRUE (kit.getChildFile ("patterns.json").replaceWithText (R"({"patterns": [
            {"name": "Other", "length": 4, "steps": {"Kick": "1111"}},
            {"name": "Virodad Beat", "length": 32, "steps": {"Kick": "10001000100010001000100010001000",
                                                             "Hat": "00100010001000100010001000100010"},
             "velocities": {"Hat": "1,1,0.5"}}]})"));
    }
    VirodadStore::StateStore& store() { return shell->getStore(); }
    const VirodadStore::AppState& state() { return store().getState(); }
};

// Starts from a loaded project rather than a bare window, so the test also shows that the old
// tracks, clip, file path and lanes go away.
TEST_F (NewProjectWindow, FileNewGivesTheStarterSongCleanAndWithoutUndoSteps)
{
    // The kit has to be on disk before the starter song is made, since the drum rows checked below
    // come from its files.
    installStarterKit();
    ASSERT_TRUE (openWindow (project));
    ASSERT_EQ (state().tracks.size(), 3u);
    ASSERT_FALSE (state().isDirty);

    chooseMenuItem (0, "New Project");
    // The old project also has a second track, so a track that is not null proves nothing yet.
    // Only the drums track brings a beatsEngine, which makes it the sign that the engine has taken
    // over the new song.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1) != nullptr && engine.getTrack (1)->beatsEngine != nullptr; }, 5000));
    pumpMessages (10);

    const auto& s = state();
    ASSERT_EQ (s.tracks.size(), 2u);
    EXPECT_EQ (s.tracks[0].name, "Synth");
    EXPECT_EQ (s.tracks[0].type, VirodadStore::TrackState::Type::Instrument);
    EXPECT_EQ (s.tracks[0].internalInstrumentId, "synth");
    EXPECT_TRUE (s.tracks[0].armed);
    EXPECT_EQ (s.tracks[1].type, VirodadStore::TrackState::Type::Drums);
    EXPECT_FALSE (s.tracks[1].armed);
    ASSERT_EQ (s.tracks[1].contentIds.size(), 1u);
    const auto* clip = s.findContent (s.tracks[1].contentIds[0]);
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->name, "Pattern 1");
    EXPECT_DOUBLE_EQ (clip->startBeat, 0.0);
    // 32 steps at four to the beat give 8 beats.
    EXPECT_DOUBLE_EQ (clip->lengthBeats, 8.0);
    // The kit's beat, row by row in the kit's drum order.
    EXPECT_EQ (clip->beatsNumSteps, 32);
    // One row for each drum, parted by "|", in the order of drumkit.json: Kick, Snare, Hat. The
    // size is asserted first because three rows are read by index.
    const auto rows = juce::StringArray::fromTokens (clip->beatsGridData, "|", "");
    ASSERT_GE (rows.size(), 3);
    EXPECT_EQ (rows[0], "10001000100010001000100010001000");
    // The pattern does not mention Snare, yet it keeps its place as a row of 32 zeros; otherwise
    // Hat would move up to the wrong drum.
    EXPECT_EQ (rows[1], juce::String::repeatedString ("0", 32));
    EXPECT_EQ (rows[2], "00100010001000100010001000100010");
    // The kit gives Hat "1,1,0.5": the third value belongs to step 2, the first hat hit, and the
    // steps after the end of the list are filled with 1.000.
    EXPECT_TRUE (juce::StringArray::fromTokens (clip->beatsVelocityData, "|", "")[2].startsWith ("1.000,1.000,0.500,1.000,"));
    EXPECT_EQ (s.findContent (904), nullptr) << "nothing of the old project is left";
    ASSERT_EQ (s.project.masterEffects.size(), 1u);
    EXPECT_EQ (s.project.masterEffects[0].name, "Limiter");
    EXPECT_TRUE (s.filePath.isEmpty());
    EXPECT_FALSE (s.isDirty);
    EXPECT_FALSE (store().canUndo()) << "the starter content is no step of the user's";
    EXPECT_EQ (shell->getCurrentTrackIndex(), 0);

    // The engine plays it: the synth on the first track, the drums on the second.
    ASSERT_NE (engine.getTrack (0), nullptr);
    EXPECT_EQ (engine.getTrack (0)->builtInInstrumentId, "synth");
    ASSERT_NE (engine.getTrack (1), nullptr);
    EXPECT_NE (engine.getTrack (1)->beatsEngine, nullptr);
    ASSERT_EQ (engine.masterEffectSlots.size(), 1);

    // The lanes show the two rows.
    auto& panel = shell->getArrangementPanel();
    EXPECT_NE (panel.getLane (0), nullptr);
    EXPECT_NE (panel.getLane (1), nullptr);
    // The old project filled three lanes, so the third must have been removed and not merely left
    // without a track.
    EXPECT_EQ (panel.getLane (2), nullptr);

    // Writes a picture only when the variable names a directory; the test's result does not depend
    // on it.
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (shots).getChildFile ("new-project.png"));
        // A FileOutputStream opens an existing file at its end, so without the rewind and the
        // truncation a second run would append its picture to the old one.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (window.createComponentSnapshot (window.getLocalBounds()), out);
    }
}

// Makes a different choice in each editor, loads a project over them, then checks the stored
// choice and the box on screen separately, as either could be reset without the other.
TEST_F (NewProjectWindow, TheGridChoicesOfBothEditorsOutlastAnOpenedProject)
{
    ASSERT_TRUE (openWindow ({}));
    // File > Open in a test-mode window opens this file.
    const auto file = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("appdriver.kelv");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (project));

    // The pointer is used again after the load, so the test also relies on the panel keeping this
    // same box.
    auto* arrangementCombo = findArrangementSnapCombo (shell->getArrangementPanel());
    ASSERT_NE (arrangementCombo, nullptr);
    // The synchronous notification runs the box's listeners before the call returns, so the choice
    // has taken effect before the project is opened.
    arrangementCombo->setSelectedId (5, juce::sendNotificationSync); // "1/32", as a pick from the list sends it
    auto& rollCombo = shell->getPianoRoll().getSnapCombo();
    rollCombo.setSelectedId (9, juce::sendNotificationSync); // "1/8T"
    // A 1/32 note is 4/32 = 0.125 of a quarter-note beat, while 1/8T would be about 0.333. The
    // value therefore follows the arrangement's box and was not overwritten by the piano roll's
    // later pick.
    ASSERT_DOUBLE_EQ (state().editorView.gridSnapBeats, 0.125);

    chooseMenuItem (0, "Open Project...");
    // Both conditions are needed: the path alone could already match while the controller still
    // reports that it is loading.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().filePath == file.getFullPathName()
                                                 && !shell->getProjectController().isLoading(); }, 8000));
    pumpMessages (10);
    // Three tracks show that the file's content really arrived; without this, unchanged grid
    // choices would prove nothing.
    ASSERT_EQ (state().tracks.size(), 3u);
    EXPECT_EQ (shell->getArrangementGridChoice(), 5);
    EXPECT_EQ (arrangementCombo->getSelectedId(), 5);
    EXPECT_DOUBLE_EQ (state().editorView.gridSnapBeats, 0.125);
    EXPECT_EQ (shell->getPianoRollGridChoice(), 9);
    EXPECT_EQ (rollCombo.getSelectedId(), 9);
}
} // namespace
