// Notes drawn or pasted into a looped clip past its loop in the running
// window's piano roll: the loop grows to hold them, so what is drawn is heard
// (a hand-written project, its track frozen and the render read back).

#include "support/AudioFileReading.h"
#include "shell/ProjectWindowFixture.h"

#include "Common/AudioFormats.h"
#include "editors/PianoRollComponent.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// A four-bar clip looping its first bar, as a one-bar clip stretched by its
// right edge becomes; NOTES is the clip's notes.
constexpr const char* loopedClipProject = R"({"version": 1, "projectTitle": "Loops", "global": {"bpm": 120.0},
  "nextTrackId": 3310, "nextContentId": 613,
  "tracks": [{"trackId": 3302, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "synth",
              "contentIds": [607]}],
  "contents": [{"id": 607, "trackIndex": 0, "type": 0, "name": "Pianoroll1", "startBeat": 0.0, "lengthBeats": 16.0,
                "lengthIsManual": true, "loopLengthBeats": 4.0, "notesData": NOTES}]})";

// Compares three views of one clip after each edit: the store's state, the engine's copy and the
// loop range the roll shows. Content id 607 ties the helpers to the project text above, except in
// the test that makes its own clip.
class LoopedClipNotes : public VirodadTest::ProjectWindowFixture
{
protected:
    // Replaces the fixture's own set-up with nothing, since each test, and each row of a table,
    // opens its own project.
    void SetUp() override {}

    // Puts the given JSON array in place of NOTES and opens clip 607 in the piano roll. The engine
    // is prepared first, so the project loads into one that already knows its sample rate.
    bool open (const juce::String& notes)
    {
        engine.prepareToPlay (44100.0, 512);
        return openFirstClipInPianoRoll (juce::String (loopedClipProject).replace ("NOTES", notes), 607);
    }
    Virodad::PianoRollComponent& roll() { return shell->getPianoRoll().getRoll(); }
    const VirodadStore::ContentState& clip() const { return *shell->getStore().getState().findContent (607); }
    juce::Point<float> onRoll (int pitch, double beat)
    {
        return window.getLocalPoint (&roll(), roll().notePoint (pitch, beat).toFloat());
    }
    // -1 means the engine has no such track or clip. It cannot be mistaken for 0, which is a valid
    // result: a clip that plays through without looping.
    double engineLoop() const
    {
        const auto* track = engine.getTrack (0);
        return track != nullptr && ! track->contents.isEmpty() ? track->contents[0]->loopLengthBeats : -1.0;
    }
    // The track frozen, the peak of its render.
    float renderedPeak()
    {
        // Freezing runs on while messages are pumped, so the store is polled for up to 30 s until
        // the track is marked frozen and its file exists. A timeout gives -1, which fails any
        // check for a peak above 0.
        shell->freezeTracks ({0});
        juce::File render;
        const bool done = pumpMessagesUntil (
            [&]
            {
                const auto& track = shell->getStore().getState().tracks[0];
                render = track.frozen ? juce::File (track.freezeFilePath) : juce::File();
                return render.existsAsFile();
            },
            30000);
        return done ? audioFilePeak (render) : -1.0f;
    }
};

TEST_F (LoopedClipNotes, ANoteDrawnPastTheLoopGrowsTheLoopToHoldIt)
{
    struct Row
    {
        const char* what;
        double beat;
        double loop; // the clip's loop afterwards; 0 plays the clip through
    };
    // The loop starts at 4 beats in a 16-beat clip. A note at 5.1 needs a second bar, so the loop
    // becomes 8. One at 13.1 needs all 16 beats, which is the whole clip, so looping ends with 0.
    // Notes at 2.1, already inside the loop, and at 17.1, beyond the clip, leave it at 4.
    const Row rows[] = {
        {"in the second bar", 5.1, 8.0},
        {"in the last bar", 13.1, 0.0},
        {"inside the loop", 2.1, 4.0},
        {"past the clip's end", 17.1, 4.0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        ASSERT_TRUE (open ("[]"));
        click (shell->getPianoRoll().getToolButton (Virodad::PianoRollComponent::pencilTool));
        // Taken after the tool is chosen, so the difference counts the drawing alone: the note and
        // the longer loop must share one undo step.
        const auto undoBefore = shell->getStore().getUndoCount();
        clickAt (window, onRoll (57, row.beat));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return clip().notesData.size() == 1; }, 3000)) << "no note drawn";
        pumpMessages (10);
        EXPECT_NEAR (clip().loopLengthBeats, row.loop, 1e-9);
        EXPECT_FALSE (clip().loopDisabled);
        EXPECT_NEAR (engineLoop(), row.loop, 1e-9) << "what plays";
        // A loop length of 0 is shown in the roll as a range reaching the clip's end at beat 16.
        const auto shown = row.loop > 0.0 ? row.loop : 16.0;
        EXPECT_NEAR (roll().getLoopRange().second, shown, 1e-9) << "the roll's loop range";
        EXPECT_EQ (shell->getStore().getUndoCount(), undoBefore + 1) << "one undo step";
        // Only this row is rendered. The clip starts empty, so a loop still 4 beats long would
        // repeat a silent bar and the peak would show it.
        if (row.beat == 5.1)
        {
            screenshot ("loopedClipNoteDrawn");
            EXPECT_GT (renderedPeak(), 0.01f) << "the drawn note is heard";
        }
        closeShell();
        pumpMessages (20);
    }
}

TEST_F (LoopedClipNotes, NotesPastedPastTheLoopGrowTheLoopToHoldThem)
{
    ASSERT_TRUE (open (R"([{"note": 57, "velocity": 110, "start": 3.5, "duration": 0.5}])"));
    click (shell->getPianoRoll().getToolButton (Virodad::PianoRollComponent::multiTool));
    // Beat 3.75 is the middle of the note, which runs from 3.5 to 4.0. Copy needs it selected,
    // hence the check before the keys are sent.
    clickAt (window, onRoll (57, 3.75));
    ASSERT_EQ (roll().getSelectedNotes(), std::set<int> ({0}));
    key ('c', juce::ModifierKeys::ctrlModifier);
    key ('v', juce::ModifierKeys::ctrlModifier);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clip().notesData.size() == 2; }, 3000)) << "nothing pasted";
    pumpMessages (10);
    // Index 1 is the pasted note. It must start at or after beat 4, or the longer loop would prove
    // nothing.
    EXPECT_GE ((double) clip().notesData[1]["start"], 4.0) << "pasted past the loop";
    EXPECT_NEAR (clip().loopLengthBeats, 8.0, 1e-9);
    EXPECT_NEAR (engineLoop(), 8.0, 1e-9);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Paste notes");

    // Undo takes the pasted notes and the longer loop back together.
    key ('z', juce::ModifierKeys::ctrlModifier);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clip().notesData.size() == 1; }, 3000));
    EXPECT_NEAR (clip().loopLengthBeats, 4.0, 1e-9);
}
// As a new user meets it: a clip made with "clip+", stretched by its right edge
// to four bars (which loops its first bar), then a note drawn in its second bar.
TEST_F (LoopedClipNotes, ANoteDrawnInTheSecondBarOfAStretchedNewClipIsHeard)
{
    engine.prepareToPlay (44100.0, 512);
    ASSERT_TRUE (openWindow (R"({"version": 1, "projectTitle": "Fresh", "global": {"bpm": 120.0},
      "nextTrackId": 3310, "nextContentId": 613,
      "tracks": [{"trackId": 3302, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "synth",
                  "contentIds": []}], "contents": []})"));
    shell->setBottomPanelVisible (true);
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (0) != nullptr && panel.getLane (0)->isShowing(); }, 5000));
    click (*panel.getHeader (0));
    auto* addClip = find<juce::Button> ([] (juce::Button& b) { return b.getTooltip() == "Add a clip to this track."; });
    ASSERT_NE (addClip, nullptr);
    click (*addClip);
    const auto clips = [this] { return shell->getStore().getState().trackContents (0); };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clips().size() == 1; }, 3000)) << "no clip made";
    // The new clip gets its id from the program, so it is read from the store instead of assumed.
    const auto id = clips()[0]->id;
    ASSERT_NEAR (clips()[0]->lengthBeats, 4.0, 1e-9);

    auto* lane = panel.getLane (0);
    const double z = panel.getPixelsPerBeat();
    // Two pixels inside the clip's right edge at beat 4 and halfway down the lane, so the press
    // takes hold of the edge.
    const juce::Point<float> edge ((float) (4.0 * z) - 2.0f, lane->getHeight() * 0.5f);
    press (*lane, edge);
    // Each of the 12 steps moves one beat, carrying the edge from beat 4 to beat 16 as a run of
    // drag events instead of one jump.
    for (int step = 1; step <= 12; ++step)
        dragTo (*lane, edge + juce::Point<float> ((float) (12.0 * z * step / 12.0), 0.0f));
    release (*lane, edge + juce::Point<float> ((float) (12.0 * z), 0.0f));
    // Looks the clip up anew and copies it on each call, so every poll sees the current state and
    // holds no reference into the store across edits.
    const auto made = [&] { return *shell->getStore().getState().findContent (id); };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return made().lengthBeats > 15.9; }, 3000)) << "not stretched: " << made().lengthBeats;
    ASSERT_NEAR (made().loopLengthBeats, 4.0, 1e-9) << "the first bar loops";

    // The roll must be showing the new clip before the pencil is used, or the click could land in
    // a roll without content or not yet laid out.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getPianoRoll().getContent() == id && roll().isShowing(); }, 3000));
    click (shell->getPianoRoll().getToolButton (Virodad::PianoRollComponent::pencilTool));
    clickAt (window, onRoll (57, 5.1));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return made().notesData.size() == 1; }, 3000)) << "no note drawn";
    pumpMessages (10);
    EXPECT_NEAR (made().loopLengthBeats, 8.0, 1e-9);
    EXPECT_GT (renderedPeak(), 0.01f) << "the drawn note is heard";
}
} // namespace

namespace
{
// The edge-snap and loop-on-edge-drag preferences, as the preferences set
// them, decide what a right-edge drag on the lane makes: the edge lands on
// the next clip's start only while edge snap is on, and the clip loops its
// content only while loop-on-edge-drag is on.
TEST_F (LoopedClipNotes, TheClipEdgePreferencesDecideWhatARightEdgeDragMakes)
{
    struct Row
    {
        const char* what;
        bool edgeSnap, loopOnDrag;
        bool landsOnNextClip;
        double loop;
    };
    // With looping on, the 4-beat clip repeats its original 4 beats when stretched; with it off,
    // the loop length is 0. The third row still lands on the next clip, which shows that the two
    // settings work independently.
    const Row rows[] = {
        {"both on", true, true, true, 4.0},
        {"edge snap off", false, true, false, 4.0},
        {"loop on edge drag off", true, false, true, 0.0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        engine.prepareToPlay (44100.0, 512);
        ASSERT_TRUE (openWindow (R"({"version": 1, "projectTitle": "Edges", "global": {"bpm": 120.0},
          "nextTrackId": 3310, "nextContentId": 613,
          "tracks": [{"trackId": 3302, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "synth",
                      "contentIds": [607, 608]}],
          "contents": [{"id": 607, "trackIndex": 0, "type": 0, "name": "A", "startBeat": 0.0, "lengthBeats": 4.0,
                        "lengthIsManual": true, "notesData": []},
                       {"id": 608, "trackIndex": 0, "type": 0, "name": "B", "startBeat": 10.5, "lengthBeats": 2.0,
                        "lengthIsManual": true, "notesData": []}]})"));
        shell->setClipEdgeSnap (row.edgeSnap, false);
        shell->setClipLoopOnEdgeDrag (row.loopOnDrag, false);
        auto& panel = shell->getArrangementPanel();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (0) != nullptr && panel.getLane (0)->isShowing(); }, 5000));
        auto* lane = panel.getLane (0);
        const double z = panel.getPixelsPerBeat();
        const juce::Point<float> edge ((float) (4.0 * z) - 2.0f, lane->getHeight() * 0.5f);
        // Just short of the next clip's start: near enough to snap to it, nearer to it than to the grid.
        const float reach = (float) (6.42 * z);
        // The pointer ends 6.42 beats on from beat 4, at about 10.42 less two pixels. The next
        // clip starts at 10.5, off the whole beats, so landing exactly there can only come from
        // edge snap.
        press (*lane, edge);
        for (int step = 1; step <= 12; ++step)
            dragTo (*lane, edge + juce::Point<float> (reach * (float) step / 12.0f, 0.0f));
        release (*lane, edge + juce::Point<float> (reach, 0.0f));
        const auto clipA = [&] { return *shell->getStore().getState().findContent (607); };
        ASSERT_TRUE (pumpMessagesUntil ([&] { return clipA().lengthBeats > 6.0; }, 3000)) << "not stretched";
        if (row.landsOnNextClip)
            EXPECT_NEAR (clipA().lengthBeats, 10.5, 1e-9);
        else
            EXPECT_GT (std::abs (clipA().lengthBeats - 10.5), 1e-3) << clipA().lengthBeats;
        EXPECT_NEAR (clipA().loopLengthBeats, row.loop, 1e-9);
        // Both preferences are switched back on while the shell still exists, so that a row's
        // settings do not carry over into whatever runs next.
        shell->setClipEdgeSnap (true, false);
        shell->setClipLoopOnEdgeDrag (true, false);
        closeShell();
        pumpMessages (20);
    }
}
} // namespace
