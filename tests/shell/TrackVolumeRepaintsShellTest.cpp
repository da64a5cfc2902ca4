// A track's volume shows in its header and mixer strip, not in the piano
// roll: volume changes leave the roll and the focus overlay over it alone,
// while a new track colour or new notes of the shown clip still repaint it.

#include "editors/PianoRollContainer.h"
#include "shell/MainToolbar.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Levels", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 900, "nextTrackId": 50,
  "tracks": [
    {"trackId": 33, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub", "colorIndex": 2,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [704]},
    {"trackId": 12, "index": 1, "type": 0, "name": "Pad", "internalInstrumentId": "sub", "colorIndex": 5,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": [
    {"id": 704, "trackIndex": 0, "type": 0, "name": "Lead", "startBeat": 0.0, "lengthBeats": 8.0, "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 1.0, "velocity": 100},
                   {"note": 64, "start": 1.0, "duration": 1.0, "velocity": 90}]}]
})";

class TrackVolumeRepaints : public VirodadTest::ProjectWindowFixture
{
protected:
    juce::var run (const juce::String& method, const juce::String& params)
    {
        return shell->executeControlCommand (method, juce::JSON::parse (params));
    }
    Virodad::PianoRollComponent& roll() { return shell->getPianoRoll().getRoll(); }
    // The roll's shown part in the shell's space.
    juce::Rectangle<int> rollArea()
    {
        auto& viewport = shell->getPianoRoll().getViewport();
        return shell->getLocalArea (&viewport, viewport.getLocalBounds());
    }
    // How much of the roll's shown part the focus overlay was drawn over since the last reset.
    double overlayShareOverRoll()
    {
        const auto area = rollArea();
        auto over = shell->getOverlayPaintedArea();
        over.clipTo (area);
        double covered = 0.0;
        for (const auto& r : over)
            covered += (double) r.getWidth() * r.getHeight();
        return covered / juce::jmax (1.0, (double) area.getWidth() * area.getHeight());
    }
    // Lets queued repaints land, then starts counting afresh.
    int settledPaints()
    {
        pumpMessages (30);
        shell->resetOverlayPaintedArea();
        return roll().getPaintCount();
    }
};

TEST_F (TrackVolumeRepaints, VolumeChangesLeaveThePianoRollAndItsOverlayAlone)
{
    ASSERT_TRUE (openFirstClipInPianoRoll (project, 704));
    // The X server may ask for the whole window at any time (an expose): a
    // run counts when it was left alone; before, every run repainted the roll.
    int extraPaints = 0;
    double overlayShare = 1.0;
    for (int run = 0; run < 3 && (extraPaints > 1 || overlayShare >= 0.1 || run == 0); ++run)
    {
        const int before = settledPaints();
        for (int i = 0; i < 20; ++i)
        {
            const auto value = juce::String (0.2 + 0.03 * i);
            ASSERT_TRUE ((bool) this->run ("track.setVolume", "{\"trackIndex\": 0, \"value\": " + value + "}")["ok"]);
            ASSERT_TRUE ((bool) this->run ("track.setVolume", "{\"trackIndex\": 1, \"value\": " + value + "}")["ok"]);
            pumpMessages (3);
        }
        pumpMessages (10);
        extraPaints = roll().getPaintCount() - before;
        overlayShare = overlayShareOverRoll();
    }
    EXPECT_NEAR (shell->getStore().getState().tracks[0].volume, 0.77, 1e-4);
    // An idle tick (the playhead's line) may land in the run; a full repaint is many.
    EXPECT_LE (extraPaints, 1) << "a volume change repainted the piano roll";
    EXPECT_LT (overlayShare, 0.1) << "the focus overlay was drawn again over the piano roll";
}

// A loop end that moves repaints the strip between the two ends, not the roll.
TEST_F (TrackVolumeRepaints, AMovedLoopEndRepaintsOnlyTheBandBetweenTheEnds)
{
    ASSERT_TRUE (openFirstClipInPianoRoll (project, 704));
    roll().setLoopRange (0.0, 4.0);
    double share = 1.0;
    for (int run = 0; run < 3 && share >= 0.5; ++run) // an expose may ask for everything
    {
        settledPaints();
        roll().setLoopRange (0.0, 4.0 + 0.25 * (run + 1));
        pumpMessages (10);
        share = overlayShareOverRoll();
    }
    EXPECT_LT (share, 0.5) << "the whole roll was repainted for a new loop end";
}

// A new project key reaches the roll's key segments at once, painted or not:
// the velocity lane and the chord stamps read them too.
TEST_F (TrackVolumeRepaints, ANewProjectKeyRebuildsTheRollsKeySegmentsWithoutAPaint)
{
    ASSERT_TRUE (openFirstClipInPianoRoll (project, 704));
    pumpMessages (10);
    ASSERT_EQ (roll().tonicOrDominantAt (67, 1.0), 2) << "G is the dominant of C";
    shell->getPianoRoll().setVisible (false); // out of sight: nothing paints it
    auto& key = shell->getToolbar().keySelector;
    key.setSelectedId (8, juce::sendNotificationSync); // G
    ASSERT_TRUE (pumpMessagesUntil ([&] { return roll().keyRoot == 7; }, 2000));
    EXPECT_EQ (roll().tonicOrDominantAt (67, 1.0), 1) << "G is the tonic of G";
    EXPECT_EQ (roll().tonicOrDominantAt (62, 1.0), 2) << "D is the dominant of G";
    shell->getPianoRoll().setVisible (true);
}

TEST_F (TrackVolumeRepaints, TrackColourAndNotesOfTheShownClipStillRepaintTheRoll)
{
    ASSERT_TRUE (openFirstClipInPianoRoll (project, 704));
    const auto colourBefore = roll().getTrackColour();
    int before = settledPaints();
    ASSERT_TRUE ((bool) run ("track.setColor", R"({"trackIndex": 0, "colorIndex": 7})")["ok"]);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return roll().getPaintCount() > before; }, 2000))
        << "a new track colour did not repaint the roll";
    EXPECT_NE (roll().getTrackColour(), colourBefore);
    EXPECT_GT (overlayShareOverRoll(), 0.9);

    before = settledPaints();
    ASSERT_TRUE ((bool) run ("content.notes.set", R"({"contentId": 704, "notes": [
        {"note": 67, "start": 2.0, "duration": 1.0, "velocity": 80}]})")["ok"]);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return roll().getPaintCount() > before; }, 2000))
        << "new notes did not repaint the roll";
    EXPECT_EQ (roll().getNotes().size(), 1u);
}
} // namespace
