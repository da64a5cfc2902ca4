// A named pattern of a drums track's kit written into a beats clip, in the
// running window: the name is matched exactly, and an unknown one leaves the
// clip as it was.

#include "engine/HostAudioProcessor.h"
#include "engine/beats/KitBeatsEngine.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

// Both rows start full, so writing any different pattern into clip 733 is sure to change its grid
// string.
const char* const kitByNameProject = R"({
  "version": 1, "projectTitle": "Kit", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 900, "nextTrackId": 700,
  "tracks": [
    {"trackId": 417, "index": 0, "type": 2, "name": "Beat", "contentIds": [733],
     "beatsKitName": "Loft", "beatsEngineState": {"kitName": "Loft", "numTracks": 2,
       "drumTracks": [{"name": "Kick", "pan": 0.0}, {"name": "Hat", "pan": 0.0}]}}],
  "contents": [
    {"id": 733, "trackIndex": 0, "type": 3, "name": "Verse", "startBeat": 0.0, "lengthBeats": 4.0,
     "lengthIsManual": true, "beatsNumSteps": 4, "beatsGridData": "1111|1111"}]
})";

class KitPatternByName : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override
    {
        // The kit files go under the user documents directory after the base set-up and before the
        // test opens the window, so they are on disk when the project naming "Loft" loads.
        ShellHomeFixture::SetUp();
        const auto kit = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                             .getChildFile ("Virodad/Drumkits/Loft");
        ASSERT_TRUE (kit.createDirectory());
        ASSERT_TRUE (kit.getChildFile ("drumkit.json").replaceWithText (R"({"kitName": "Loft", "instruments": [
            {"name": "Kick", "file": "kick.wav"}, {"name": "Hat", "file": "hat.wav"}]})"));
        ASSERT_TRUE (kit.getChildFile ("patterns.json").replaceWithText (R"({"patterns": [
            {"name": "Shuffle", "steps": {"Kick": "1001", "Hat": "0110"}}]})"));
    }

    juce::String grid()
    {
        // Looks the clip up in the current state on each call and gives an empty string when it is
        // gone.
        const auto* clip = shell->getStore().getState().findContent (733);
        return clip != nullptr ? clip->beatsGridData : juce::String();
    }
};

TEST_F (KitPatternByName, ThePatternNameIsMatchedExactly)
{
    ASSERT_TRUE (openWindow (kitByNameProject));
    // Waits until the engine knows "Shuffle". Without this the unknown names below could leave the
    // clip alone merely because no pattern had been read yet.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        const auto* track = engine.getTrack (0);
        const auto* kit = track != nullptr ? dynamic_cast<const KitBeatsEngine*> (track->beatsEngine) : nullptr;
        return kit != nullptr && kit->getPatternNames().contains ("Shuffle");
    }, 5000)) << "the kit's patterns are not read";
    const auto before = grid();

    // The near misses would catch case folding and trimming; "Swing" would catch falling back to
    // some other pattern.
    for (const char* other : {"shuffle", "SHUFFLE", "Shuffle ", "Swing"})
    {
        shell->applyDrumsPattern (0, 733, other);
        EXPECT_EQ (grid(), before) << other;
    }
    shell->applyDrumsPattern (0, 733, "Shuffle");
    // Kick's steps become the first row and Hat's the second, with an empty third row after them.
    // Only the start of the grid is compared, so further rows are left open.
    EXPECT_TRUE (grid().startsWith ("1001|0110|0000")) << grid();
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Set drums pattern");
}
} // namespace
