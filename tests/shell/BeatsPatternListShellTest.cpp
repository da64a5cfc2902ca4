// The beats editor in the running window, on a project written by hand:
// each clip brings back the pattern it was last given in the pattern list.

#include "editors/beats/BeatsEditorContainer.h"
#include "shell/ProjectWindowFixture.h"
#include "store/actions/SelectionTransportProjectActions.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// One drums track with two clips that both hold steps (neither is filled on opening).
const char* const twoClips = R"({
  "version": 1, "projectTitle": "Kits", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 900, "nextTrackId": 700,
  "tracks": [
    {"trackId": 417, "trackUid": "drm-z3", "index": 0, "type": 2, "name": "Beat", "contentIds": [733, 529],
     "beatsKitName": "Attic", "beatsEngineState": {"kitName": "Attic", "numTracks": 2,
       "drumTracks": [{"name": "Kick", "pan": 0.0}, {"name": "Hat", "pan": 0.0}]}}],
  "contents": [
    {"id": 733, "trackIndex": 0, "type": 3, "name": "Verse", "startBeat": 0.0, "lengthBeats": 16.0,
     "lengthIsManual": true, "beatsNumSteps": 16, "beatsGridData": "1000100010001000|0010001000100010"},
    {"id": 529, "trackIndex": 0, "type": 3, "name": "Chorus", "startBeat": 16.0, "lengthBeats": 16.0,
     "lengthIsManual": true, "beatsNumSteps": 16, "beatsGridData": "1010101010101010|0000100000001000"}]
})";

// The steps depend on their order: installKit writes the kit to disk, openWindow then loads the
// project that names it, and only after that can open switch between the clips.
class BeatsPatternList : public VirodadTest::ProjectWindowFixture
{
protected:
    // A user kit with three patterns, in the Documents folder the shell scans.
    void installKit()
    {
        // Called by hand because the kit has to be written before openWindow runs; the Documents
        // path is looked up only after this call.
        ShellHomeFixture::SetUp();
        const auto kit = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                             .getChildFile ("Virodad/Drumkits/Attic");
        // ASSERT macros return from the function they stand in, which must be void, so this helper
        // returns nothing while open hands back a pointer for the caller to check.
        ASSERT_TRUE (kit.createDirectory());
        // The kit name and the instrument names Kick and Hat repeat those in the project's
        // beatsEngineState; change them together.
        ASSERT_TRUE (kit.getChildFile ("drumkit.json").replaceWithText (R"({"kitName": "Attic", "instruments": [
            {"name": "Kick", "file": "kick.wav"}, {"name": "Hat", "file": "hat.wav"}]})"));
        // The test takes pattern names from the list instead of spelling them out, so entries may
        // be renamed as long as the list keeps more than two items.
        ASSERT_TRUE (kit.getChildFile ("patterns.json").replaceWithText (R"({"patterns": [
            {"name": "Shuffle", "steps": {"Kick": "1001", "Hat": "0110"}},
            {"name": "init", "steps": {"Kick": "1000"}},
            {"name": "Half Time", "steps": {"Kick": "1000", "Hat": "0010"}},
            {"name": "Gallop", "steps": {"Kick": "1011", "Hat": "1000"}}]})"));
    }
    // Selects the clip through the store, brings up the content tab and waits for the beats editor
    // to show that clip with a filled list. Gives null if the clip never arrives.
    BeatsEditorContainer* open (juce::int64 id)
    {
        VirodadStore::SelectContentAction select;
        select.contentId = id;
        select.undo = VirodadStore::makeActionUndoInfo ("Select clip", false, false);
        shell->getStore().dispatch (select);
        shell->showContentTab();
        BeatsEditorContainer* beats = nullptr;
        // The active editor is fetched afresh on each pass, since it can change while messages are
        // pumped; an editor of another kind fails the cast and counts as not ready.
        pumpMessagesUntil ([&]
                           {
                               auto* active = shell->getContentEditorContainer()->getActiveEditor();
                               beats = active != nullptr ? dynamic_cast<BeatsEditorContainer*> (active->getComponent()) : nullptr;
                               return beats != nullptr && beats->getContent() == id && beats->isShowing()
                                      && beats->getPatternList().getNumItems() > 2;
                           },
                           5000);
        // After a timeout beats may still point to an editor holding another clip, so the id is
        // compared once more.
        return beats != nullptr && beats->getContent() == id ? beats : nullptr;
    }
};
} // namespace

TEST_F (BeatsPatternList, EachClipShowsItsOwnPatternWhenOpenedAgain)
{
    installKit();
    ASSERT_TRUE (openWindow (twoClips));
    auto* beats = open (733);
    ASSERT_NE (beats, nullptr);
    auto& list = beats->getPatternList();
    // Two patterns that are not the list's default choice.
    juce::StringArray picks;
    // Row i is taken to have id i + 1: with id 1 selected, rows 1 and 2 are picked. Three items,
    // the least that open waits for, leave two after skipping the selected one.
    for (int i = 0; i < list.getNumItems() && picks.size() < 2; ++i)
        if (i + 1 != list.getSelectedId())
            picks.add (list.getItemText (i));
    ASSERT_EQ (picks.size(), 2);

    // Works on the list taken from the editor of clip 733, also for the pick made on 529, so it
    // relies on one editor container serving both clips.
    const auto pick = [&] (const juce::String& name)
    {
        for (int i = 0; i < list.getNumItems(); ++i)
            if (list.getItemText (i) == name)
                list.setSelectedId (list.getItemId (i), juce::sendNotificationSync); // a committed pick
        pumpMessages (10);
    };
    pick (picks[0]);
    ASSERT_NE (open (529), nullptr);
    pick (picks[1]);

    // The second visit to 733 shows that reopening 529 with its own pattern did not overwrite the
    // choice kept for the first clip.
    for (const auto& [id, name] : {std::pair<juce::int64, juce::String> {733, picks[0]}, {529, picks[1]}, {733, picks[0]}})
    {
        auto* shown = open (id);
        ASSERT_NE (shown, nullptr);
        EXPECT_EQ (shown->getPatternList().getText(), name) << id;
    }
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); shots.isNotEmpty())
    {
        const auto file = juce::File (shots).getChildFile ("beatsPatternList.png");
        // A juce::FileOutputStream writes at the end of an existing file, so an older picture has
        // to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (shell->createComponentSnapshot (shell->getLocalBounds()), out);
    }
}
