// The freeze pills over a frozen track's rack and over its clip in the
// bottom editor, pressed as a user presses them, with a project written here.

#include "rack/RackTabComponent.h"
#include "shell/ContentEditorContainer.h"
#include "shell/ProjectWindowFixture.h"
#include "editors/PianoRollContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "widgets/FreezePill.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Opens a project whose track is frozen from the start, with a real render on disk, and offers the
// click on a pill's Unfreeze button. The render lies outside the project's own files, so the
// fixture deletes it itself.
class FreezePills : public VirodadTest::ProjectWindowFixture
{
protected:
    // The base set-up is not run; the test opens its window through openFrozenProject.
    void SetUp() override {}
    void TearDown() override
    {
        // The window goes first, so the render is no longer in use when it is deleted.
        ProjectWindowFixture::TearDown();
        render.deleteFile();
    }

    // A frozen instrument track (its render a second of silence) below an
    // audio track; its one clip starts at beat 2.
    bool openFrozenProject()
    {
        render = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("lead_freeze", ".wav");
        {
            juce::WavAudioFormat wav;
            auto out = render.createOutputStream();
            if (out == nullptr)
                return false;
            // The writer takes the stream over only if it is created. On failure `out` still owns
            // it and closes it on return, which is why release comes after the null check.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 48000.0, 2, 16, {}, 0));
            if (writer == nullptr)
                return false;
            out.release(); // the writer owns the stream now
            // 48000 frames at 48000 Hz make the 1.0 s that the project gives as
            // freezeLengthSeconds. A new buffer's samples are not initialised, hence the clear.
            juce::AudioBuffer<float> silence (2, 48000);
            silence.clear();
            writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
        }
        const juce::String project = R"({
  "version": 1, "projectTitle": "Ice", "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 520, "nextTrackId": 80,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 1, "name": "Room", "contentIds": []},
    {"trackId": 39, "index": 1, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "frozen": true, "freezeFilePath": "RENDER", "freezeSampleRate": 48000.0, "freezeLengthSeconds": 1.0,
     "contentIds": [505]}],
  "contents": [
    {"contentId": 505, "name": "Riff", "kind": 0, "startBeat": 2.0, "lengthBeats": 4.0,
     "notes": [{"pitch": 64, "startBeat": 0.0, "lengthBeats": 1.0, "velocity": 90}]}]
})";
        renderPath = render.getFullPathName();
        return openWindow (project.replace ("RENDER", renderPath));
    }

    // Position 1 in the track list, not trackId 39. Looked up on each call, so it stays right
    // after an unfreeze or an undo changes the store.
    const VirodadStore::TrackState& lead() { return shell->getStore().getState().tracks[1]; }
    void pressUnfreeze (Virodad::FreezePill& pill)
    {
        // Showing is not enough: the button's area can still be empty before the pill is laid out,
        // and a click needs its centre.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return pill.isShowing() && !pill.unfreezeBounds().isEmpty(); }, 3000))
            << "no pill with its Unfreeze button";
        clickAt (pill, pill.unfreezeBounds().getCentre());
    }

    juce::File render;
    juce::String renderPath;
};

// Each pill's "Unfreeze" thaws its own track as one undo step; the frozen
// state comes back with an undo for the next door.
TEST_F (FreezePills, TheRacksAndTheClipEditorsPillsUnfreezeTheirTrack)
{
    ASSERT_TRUE (openFrozenProject());
    ASSERT_TRUE (lead().frozen);
    struct Door
    {
        const char* what;
        // Called only when the door's turn comes, so each pill is reached by its own gesture after
        // the previous door's undo.
        std::function<Virodad::FreezePill&()> open;
    };
    const Door doors[] = {
        {"clip editor",
         [&]() -> Virodad::FreezePill&
         {
             auto* lane = shell->getArrangementPanel().getLane (1);
             // Beat 3 lies inside the clip, which runs from beat 2 to 6.
             doubleClickAt (*lane, {(float) (3.0 * shell->getArrangementPanel().getPixelsPerBeat()), lane->getHeight() * 0.5f});
             const auto clips = shell->getStore().getState().trackContents (1);
             // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
             // lambda has to return a pill. With no clip the id becomes 0 and the wait below
             // fails.
             EXPECT_EQ (clips.size(), 1u);
             const auto riff = clips.empty() ? juce::int64 (0) : clips.front()->id;
             EXPECT_TRUE (pumpMessagesUntil ([&] { return riff != 0 && shell->getPianoRoll().getContent() == riff; }, 5000));
             return shell->getContentEditorContainer()->getFreezePill();
         }},
        {"rack",
         [&]() -> Virodad::FreezePill&
         {
             shell->selectTrack (1);
             EXPECT_TRUE (shell->selectBottomTabByName ("Rack"));
             return shell->getRackTab().getFreezePill();
         }}};
    for (const auto& door : doors)
    {
        SCOPED_TRACE (door.what);
        ASSERT_TRUE (lead().frozen);
        pressUnfreeze (door.open());
        ASSERT_TRUE (pumpMessagesUntil ([&] { return !lead().frozen; }, 3000)) << "still frozen";
        EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Unfreeze track");
        EXPECT_EQ (lead().freezeFilePath, renderPath) << "the render stays for a later freeze";
        // The audio track above must be untouched by its neighbour's pill.
        EXPECT_FALSE (shell->getStore().getState().tracks[0].frozen);
        // A single undo has to bring the frozen state back; the next door begins by asserting it.
        shell->performUndo();
        pumpMessages (20);
    }
}
} // namespace
