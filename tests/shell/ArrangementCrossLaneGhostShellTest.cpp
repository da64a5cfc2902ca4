// A clip dragged onto another track's row in the running window: a row of the
// same kind shows the clip there half transparent, a row of another kind a
// red box of the clip's length instead. The two instrument tracks share a
// colour, so the ghost is the dragged clip's look over the row.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Drags are played as mouse events on the lane where the press began, even while the pointer is
// over another row, so targets are given as offsets in that lane's coordinates. What is drawn is
// judged by pixels in snapshots of the lanes' common parent, compared within a small tolerance;
// locks are judged by the areas of the overlay's marks. Some tests delete the dragged clips or
// their row before the button comes up, then release and look again. Checks that something has
// disappeared follow checks that it was there.
const juce::String project = R"({
  "version": 1, "projectTitle": "Ghosts", "global": {"bpm": 104.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 700, "nextTrackId": 90,
  "tracks": [
    {"trackId": 77, "index": 0, "type": 0, "name": "Keys", "colorIndex": 5, "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [633]},
    {"trackId": 14, "index": 1, "type": 0, "name": "Lead", "colorIndex": 5, "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 52, "index": 2, "type": 1, "name": "Voice", "effectOutputBusTargets": [0],
     "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": [
    {"id": 633, "trackIndex": 0, "type": 0, "name": "", "startBeat": 2.0, "lengthBeats": 6.0, "lengthIsManual": true,
     "notesData": []}]
})";

// The largest difference over red, green and blue; alpha is ignored. (10, 20, 30) against (12, 50,
// 30) gives 30.
int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                      std::abs (a.getBlue() - b.getBlue())});
}

// Mixes linearly per channel: alpha 0 gives the lower colour, 1 the upper one. Red 0.2 under red
// 1.0 at alpha 0.25 gives 0.4. The result is opaque, like the snapshot pixels it is compared with.
juce::Colour blend (juce::Colour under, juce::Colour over, float alpha)
{
    return juce::Colour::fromFloatRGBA (under.getFloatRed() + (over.getFloatRed() - under.getFloatRed()) * alpha,
                                        under.getFloatGreen() + (over.getFloatGreen() - under.getFloatGreen()) * alpha,
                                        under.getFloatBlue() + (over.getFloatBlue() - under.getFloatBlue()) * alpha, 1.0f);
}

// Adds nothing to the window fixture; it only gives these tests a suite name of their own.
class CrossLaneGhost : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (CrossLaneGhost, ARowOfTheSameKindShowsTheClipHalfSeenAnotherKindARedBox)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (2) != nullptr && panel.getLane (2)->isShowing(); }, 5000));
    pumpMessages (10);
    auto& source = *panel.getLane (0);
    auto& lanes = *source.getParentComponent();
    // Renders anew on each call. At scale 1 an image pixel is a component pixel, so lane positions
    // can be used directly as image coordinates.
    const auto snapshot = [&] { return lanes.createComponentSnapshot (lanes.getLocalBounds(), true, 1.0f); };
    const float ppb = (float) panel.getPixelsPerBeat();
    // A point of the clip's body (beat 5), and the same place in another row.
    const juce::Point<float> inClip (5.0f * ppb, (float) source.getHeight() - 8.0f);
    // The offset between two rows is the difference of their tops: with rows at y = 0 and y = 80
    // the same spot in the second is 80 pixels further down, still in the source lane's
    // coordinates.
    const auto sameSpotIn = [&] (int track) { return inClip + juce::Point<float> (0.0f, (float) (panel.getLane (track)->getY() - source.getY())); };
    const auto pixel = [&] (const juce::Image& image, int track, juce::Point<float> local)
    {
        // The given point is local to the lane, but the image shows the parent, so the lane's
        // position is added.
        const auto p = local.toInt() + panel.getLane (track)->getPosition();
        return image.getPixelAt (p.x, p.y);
    };

    // Pressed, the clip is selected; its ghost is drawn so.
    press (source, inClip);
    pumpMessages (5);
    const auto before = snapshot();
    // The bare colours of both target rows, taken before the drag reaches them; the expected
    // mixtures are built on them.
    const auto leadGround = pixel (before, 1, inClip), voiceGround = pixel (before, 2, inClip);

    // Both moves go straight down, so the clip keeps its start at beat 2, which the reference
    // drawing below relies on.
    dragTo (source, inClip + juce::Point<float> (0.0f, 6.0f));
    dragTo (source, sameSpotIn (1));
    pumpMessages (5);
    // The clip as the row above would draw it, then seen half over the row.
    auto& lead = *panel.getLane (1);
    // The image starts fully transparent, so only what the clip paints covers the row's colour
    // later on.
    juce::Image drawn (juce::Image::ARGB, lead.getWidth(), lead.getHeight(), true);
    {
        // The block ends the Graphics object before pixels are read, since some image types are
        // complete only once their drawing context is gone.
        juce::Graphics g (drawn);
        // The row above is asked to draw the source lane's clip at its start beat, which gives the
        // unfaded look to compare with.
        lead.drawClip (g, *source.findClip (633), 2.0);
    }
    const auto fullGhost = leadGround.overlaidWith (drawn.getPixelAt ((int) inClip.x, (int) inClip.y));
    // The clip must stand out from the row by more than 40. A half mixture then differs by about
    // 20 or more from both the bare row and the full clip, so neither a missing nor an opaque
    // ghost fits the tolerance of 8.
    ASSERT_GT (channelDistance (fullGhost, leadGround), 40);
    const auto overLead = pixel (snapshot(), 1, inClip);
    screenshot ("arrangement_clip_ghost_in_row");
    EXPECT_LE (channelDistance (overLead, blend (leadGround, fullGhost, 0.5f)), 8)
        << "ghost " << overLead.toDisplayString (false) << " clip " << fullGhost.toDisplayString (false) << " row "
        << leadGround.toDisplayString (false);

    // The button is still down: the same drag goes on to the third row, whose track has another
    // type.
    dragTo (source, sameSpotIn (2));
    pumpMessages (5);
    const auto during = snapshot();
    screenshot ("arrangement_clip_refused_by_row");
    const auto overVoice = pixel (during, 2, inClip);
    // The expected colour is the row's own with a quarter of red over it, so a half transparent
    // clip would not match.
    EXPECT_LE (channelDistance (overVoice, blend (voiceGround, juce::Colour (0xFFFF4444), 0.25f)), 8)
        << "box " << overVoice.toDisplayString (false) << " row " << voiceGround.toDisplayString (false);
    // The box's outline, 3 pixels below the row's top at the clip's start.
    const auto edge = pixel (during, 2, {2.0f * ppb + 1.0f, 4.0f});
    // Grey tones have equal red and green, so a wide gap between the two channels shows the red
    // outline and not a grid line.
    EXPECT_GT (edge.getRed() - edge.getGreen(), 60) << edge.toDisplayString (false);
    // Compared exactly, because the second row should be painted just as it was before the ghost
    // crossed it.
    EXPECT_EQ (pixel (during, 1, inClip).getARGB(), leadGround.getARGB()) << "the ghost left the row above";

    // Going back to the starting point before the release makes the drop change nothing, so the
    // clip stays on track 0.
    dragTo (source, inClip);
    release (source, inClip);
    pumpMessages (5);
    EXPECT_EQ (pixel (snapshot(), 2, inClip).getARGB(), voiceGround.getARGB()) << "nothing is left after the drag";
    EXPECT_EQ (shell->getStore().getState().contents.at (633).trackIndex, 0);
}
// The user's own lock on the clip (as the shell writes it from the session)
// goes with the clip's ghost onto another row and back.
TEST_F (CrossLaneGhost, AClipsLockMarkFollowsItOntoAnotherRow)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (2) != nullptr && panel.getLane (2)->isShowing(); }, 5000));
    pumpMessages (10);
    // The lock describes clip 633 as it stands in the project: track 0, start 2, length 6.
    Virodad::Arrangement::LockOverlay lock;
    lock.colour = juce::Colour (0xFF33AA77);
    lock.mine = true;
    lock.trackIndex = 0;
    lock.isClip = true;
    lock.clipStartBeat = 2.0;
    lock.clipLengthBeats = 6.0;
    lock.clipId = 633;
    panel.setLockOverlays ({lock});
    const auto& overlay = panel.getCollabOverlay();
    // Reads the marks afresh on each call, because they change while the clip is dragged. It
    // returns the first clip lock's area, or an empty rectangle when there is none.
    const auto markArea = [&]
    {
        for (const auto& m : overlay.getMarks())
            if (m.kind == Virodad::Arrangement::OverlayMark::Kind::clipLock)
                return m.area;
        return juce::Rectangle<int>();
    };
    auto& source = *panel.getLane (0);
    const float ppb = (float) panel.getPixelsPerBeat();
    const auto rowTop = [&] (int track) { return panel.getLane (track)->getY(); };
    // Rounded down to whole pixels, as the mark's left edge is expected to be.
    const auto startX = [&] (double beat) { return (int) std::floor (beat * ppb); };
    ASSERT_EQ (markArea().getY(), rowTop (0));
    EXPECT_EQ (markArea().getX(), startX (2.0));

    const juce::Point<float> inClip (5.0f * ppb, (float) source.getHeight() - 8.0f);
    const auto sameSpotIn = [&] (int track) { return inClip + juce::Point<float> (0.0f, (float) (rowTop (track) - rowTop (0))); };
    press (source, inClip);
    dragTo (source, inClip + juce::Point<float> (0.0f, 6.0f));
    // Besides changing the row, this goes two beats to the right: the clip grabbed at beat 5 is
    // held at 7, so its start moves from 2 to 4 and its end from 8 to 10.
    dragTo (source, sameSpotIn (1) + juce::Point<float> (2.0f * ppb, 0.0f));
    pumpMessages (5);
    screenshot ("arrangement_clip_lock_follows_drag");
    EXPECT_EQ (markArea().getY(), rowTop (1)) << "the lock is drawn on the row the clip is dragged to";
    EXPECT_EQ (markArea().getX(), startX (4.0)) << "at the dragged start";
    // The width is the difference of two rounded edges, which can differ from the rounded length:
    // at 10.3 pixels per beat it is 103 - 41 = 62, while 6 beats rounded down are 61.
    EXPECT_EQ (markArea().getWidth(), startX (10.0) - startX (4.0));

    // A row that refuses the clip still shows where it is dragged, lock and all.
    dragTo (source, sameSpotIn (2));
    pumpMessages (5);
    EXPECT_EQ (markArea().getY(), rowTop (2));
    // This move has no sideways part, so the start is back at beat 2 even though the row changed.
    EXPECT_EQ (markArea().getX(), startX (2.0));

    // Returned to where it was grabbed, so the release leaves the clip in place and the mark must
    // be back where it began.
    dragTo (source, inClip);
    release (source, inClip);
    pumpMessages (5);
    EXPECT_EQ (markArea().getY(), rowTop (0)) << "back on its own row after the drag";
    EXPECT_EQ (markArea().getX(), startX (2.0));
}

// A clip's lock tints its track's whole lane, the automation rows under the clips included.
TEST_F (CrossLaneGhost, AClipsLockCoversTheLaneWithItsAutomationRows)
{
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Locked", "global": {"bpm": 104.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 700, "nextTrackId": 90,
  "tracks": [
    {"trackId": 77, "index": 0, "type": 0, "name": "Keys", "colorIndex": 5, "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [633],
     "automationVisible": true, "visibleAutomationParam": "volume",
     "automationLanes": [{"parameterId": "volume", "enabled": true,
                          "points": [{"beatPosition": 1.0, "value": 0.3}, {"beatPosition": 6.0, "value": 0.9}]}]}],
  "contents": [
    {"id": 633, "trackIndex": 0, "type": 0, "name": "", "startBeat": 2.0, "lengthBeats": 6.0, "lengthIsManual": true,
     "notesData": []}]
})"));
    auto& panel = shell->getArrangementPanel();
    auto* lane = panel.getLane (0);
    ASSERT_NE (lane, nullptr);
    // The lane can show before its automation row is laid out, and the heights compared below
    // depend on that row.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane->isShowing() && lane->getAutomationRows().size() == 1; }, 5000));
    pumpMessages (10);
    // If the clip area filled the lane, the height check at the end could not tell a mark over the
    // clips from one over the whole lane.
    ASSERT_LT (lane->effectiveClipAreaHeight(), lane->getHeight()) << "the volume row sits under the clips";

    Virodad::Arrangement::LockOverlay lock;
    lock.colour = juce::Colour (0xFFAA3377);
    lock.trackIndex = 0;
    lock.isClip = true;
    lock.clipStartBeat = 2.0;
    lock.clipLengthBeats = 6.0;
    lock.clipId = 633;
    panel.setLockOverlays ({lock});
    const auto& marks = panel.getCollabOverlay().getMarks();
    // One lock must give exactly one mark; asserting it first also keeps the index below in range.
    ASSERT_EQ (marks.size(), 1u);
    EXPECT_EQ (marks[0].area.getY(), lane->getY());
    EXPECT_EQ (marks[0].area.getHeight(), lane->getHeight()) << "the lane's full height";
    screenshot ("arrangement_clip_lock_over_automation_row");
}

// Two clips on the first row and one on the second; the rows share a kind.
const juce::String draggedAway = R"({
  "version": 1, "projectTitle": "Gone", "global": {"bpm": 96.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 900, "nextTrackId": 90,
  "tracks": [
    {"trackId": 31, "index": 0, "type": 0, "name": "Keys", "colorIndex": 5, "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [812, 847]},
    {"trackId": 66, "index": 1, "type": 0, "name": "Lead", "colorIndex": 5, "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [805]}],
  "contents": [
    {"id": 847, "trackIndex": 0, "type": 0, "name": "", "startBeat": 12.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": []},
    {"id": 812, "trackIndex": 0, "type": 0, "name": "", "startBeat": 2.0, "lengthBeats": 6.0, "lengthIsManual": true,
     "notesData": []},
    {"id": 805, "trackIndex": 1, "type": 0, "name": "", "startBeat": 20.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": []}]
})";

// The clips being dragged are deleted with the Delete key before the button
// comes up: the drag ends with them and leaves nothing drawn behind.
TEST_F (CrossLaneGhost, ClipsDeletedWhileDraggedLeaveNoGhostAndLaterSelectionsShow)
{
    ASSERT_TRUE (openWindow (draggedAway));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (1) != nullptr && panel.getLane (1)->isShowing(); }, 5000));
    pumpMessages (10);
    auto& keys = *panel.getLane (0);
    auto& lead = *panel.getLane (1);
    auto& lanes = *keys.getParentComponent();
    const auto snapshot = [&] { return lanes.createComponentSnapshot (lanes.getLocalBounds(), true, 1.0f); };
    const float ppb = (float) panel.getPixelsPerBeat();
    // The first lane's height sets this for both rows; pixel() adds each lane's own position.
    const float y = (float) keys.getHeight() - 8.0f;
    const auto at = [&] (double beat) { return juce::Point<float> ((float) beat * ppb, y); };
    const auto pixel = [&] (const juce::Image& image, const TrackLaneComponent& lane, juce::Point<float> local)
    {
        const auto p = local.toInt() + lane.getPosition();
        return image.getPixelAt (p.x, p.y);
    };
    // Asks the store, not the lane, so it tells that the clip is really deleted and not merely no
    // longer drawn.
    const auto gone = [&] (int id) { return shell->getStore().getState().findContent (id) == nullptr; };
    const auto rowOffset = juce::Point<float> (0.0f, (float) (lead.getY() - keys.getY()));

    // One clip dragged onto the second row, deleted there.
    press (keys, at (5.0));
    pumpMessages (5);
    // The second row's only clip starts at beat 20, so beat 5 shows the bare row until the ghost
    // arrives.
    const auto leadGround = pixel (snapshot(), lead, at (5.0));
    dragTo (keys, at (5.0) + juce::Point<float> (0.0f, 6.0f));
    dragTo (keys, at (5.0) + rowOffset);
    pumpMessages (5);
    // Were the ghost never drawn, the checks after the deletion would pass without testing
    // anything.
    ASSERT_GT (channelDistance (pixel (snapshot(), lead, at (5.0)), leadGround), 20) << "the ghost is shown";
    // The press selected clip 812, so that is the clip the key deletes, with the mouse button
    // still held.
    key (juce::KeyPress::deleteKey);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return gone (812); }, 3000));
    pumpMessages (10);
    EXPECT_LE (channelDistance (pixel (snapshot(), lead, at (5.0)), leadGround), 2) << "no ghost of a deleted clip";
    // The late release must not drop the deleted clip or bring its ghost back, hence the second
    // look at the same pixel.
    release (keys, at (5.0) + rowOffset);
    pumpMessages (5);
    EXPECT_LE (channelDistance (pixel (snapshot(), lead, at (5.0)), leadGround), 2);
    // The row's other clip was not selected and must survive; the next step needs it.
    EXPECT_FALSE (gone (847));

    // The last clip of the row and the one below it selected, dragged
    // together, and deleted on the way.
    clickAt (keys, at (13.0));
    // Beat 21 lies in clip 805 on the second row. Shift extends the selection from clip 847,
    // clicked just before, so both rows take part in the drag.
    press (lead, at (21.0), juce::ModifierKeys::shiftModifier);
    release (lead, at (21.0), juce::ModifierKeys::shiftModifier);
    pumpMessages (5);
    // Pressing a clip that is already selected keeps the selection, so the drag carries both
    // clips. The deletion below confirms it, as both must go.
    press (keys, at (13.0));
    dragTo (keys, at (13.5));
    // Three beats to the right moves clip 847 from 12-16 to 15-19, so its ghost covers beat 17.
    dragTo (keys, at (16.0));
    pumpMessages (5);
    key (juce::KeyPress::deleteKey);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return gone (847) && gone (805); }, 3000));
    pumpMessages (10);
    release (keys, at (16.0));
    pumpMessages (5);
    const auto after = snapshot();
    // Beat 17 is in the ghost but outside the clip's old place, and beat 30 is empty, so two spots
    // of one picture tell whether the ghost stayed.
    EXPECT_LE (channelDistance (pixel (after, keys, at (17.0)), pixel (after, keys, at (30.0))), 2)
        << "no ghost of the deleted group";

    // A clip made afterwards and selected is drawn like any other.
    doubleClickAt (lead, at (9.0));
    // Waits for the selection and not just for the clip, because it is the drawing of a selected
    // clip that is compared below.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! lead.selectedClipIds().empty(); }, 3000));
    pumpMessages (10);
    const auto shown = snapshot();
    screenshot ("arrangement_selection_after_deleted_drag");
    EXPECT_GT (channelDistance (pixel (shown, lead, at (10.0)), pixel (shown, lead, at (30.0))), 20)
        << "the selected clip is drawn";
}
// Three rows of one kind; the last two hold two clips each.
const juce::String rowsGoing = R"({
  "version": 1, "projectTitle": "Rows", "global": {"bpm": 132.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 990, "nextTrackId": 90,
  "tracks": [
    {"trackId": 58, "index": 0, "type": 0, "name": "Keys", "colorIndex": 5, "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [961]},
    {"trackId": 23, "index": 1, "type": 0, "name": "Lead", "colorIndex": 5, "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [944, 917]},
    {"trackId": 71, "index": 2, "type": 0, "name": "Bass", "colorIndex": 5, "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [930, 975]}],
  "contents": [
    {"id": 975, "trackIndex": 2, "type": 0, "name": "", "startBeat": 12.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": []},
    {"id": 961, "trackIndex": 0, "type": 0, "name": "", "startBeat": 24.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": []},
    {"id": 944, "trackIndex": 1, "type": 0, "name": "", "startBeat": 12.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": []},
    {"id": 930, "trackIndex": 2, "type": 0, "name": "", "startBeat": 2.0, "lengthBeats": 6.0, "lengthIsManual": true,
     "notesData": []},
    {"id": 917, "trackIndex": 1, "type": 0, "name": "", "startBeat": 2.0, "lengthBeats": 6.0, "lengthIsManual": true,
     "notesData": []}]
})";

// The row whose clips are being dragged (one clip or both, the rows below
// the dragged ones up in another row) is deleted by a command before the
// button comes up: the drag ends with its row, no ghost stays, and a clip
// selected afterwards is drawn.
TEST_F (CrossLaneGhost, ARowDeletedWhileItsClipsAreDraggedLeavesNoGhostAndLaterSelectionsShow)
{
    // The last row has nothing below it, while deleting the middle row moves the third up to index
    // 1, so a drag that remembered only the row's index would then point at another track.
    struct Case
    {
        const char* name;
        int row;     // the row dragged from, and deleted
        bool group;  // both of its clips selected and dragged
    };
    const Case cases[]{{"one clip of the last row", 2, false},
                       {"both clips of the last row", 2, true},
                       {"one clip of a middle row", 1, false},
                       {"both clips of a middle row", 1, true}};
    for (const auto& c : cases)
    {
        // Adds the case's name to each failure message, as the same checks run four times.
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (openWindow (rowsGoing));
        auto& panel = shell->getArrangementPanel();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (2) != nullptr && panel.getLane (2)->isShowing(); }, 5000));
        pumpMessages (10);
        // The first row is never the deleted one, so this lane serves for the pictures and the
        // release after the deletion. The source lane is not used again once its row is deleted.
        auto& keys = *panel.getLane (0);
        auto& source = *panel.getLane (c.row);
        auto& lanes = *keys.getParentComponent();
        const auto snapshot = [&] { return lanes.createComponentSnapshot (lanes.getLocalBounds(), true, 1.0f); };
        const float ppb = (float) panel.getPixelsPerBeat();
        const float y = (float) keys.getHeight() - 8.0f;
        const auto at = [&] (double beat) { return juce::Point<float> ((float) beat * ppb, y); };
        const auto pixel = [&] (const juce::Image& image, juce::Point<float> local)
        {
            const auto p = local.toInt() + keys.getPosition();
            return image.getPixelAt (p.x, p.y);
        };
        // The first row at a dragged beat against an empty beat of it, in one picture.
        const auto ghostSeen = [&] (const juce::Image& image)
        { return channelDistance (pixel (image, at (5.5)), pixel (image, at (21.5))); };
        // Negative, because the first row lies above the row the drag starts from.
        const auto toKeys = juce::Point<float> (0.0f, (float) (keys.getY() - source.getY()));
        const int trackCount = (int) shell->getStore().getState().tracks.size();

        if (c.group)
        {
            // Beat 13 lies in the row's second clip (12 to 16) and beat 5 in its first (2 to 8),
            // so the Shift press leaves both selected. The press after this block then grabs the
            // first one.
            clickAt (source, at (13.0));
            press (source, at (5.0), juce::ModifierKeys::shiftModifier);
            release (source, at (5.0), juce::ModifierKeys::shiftModifier);
            pumpMessages (5);
        }
        press (source, at (5.0));
        pumpMessages (5);
        dragTo (source, at (5.0) + juce::Point<float> (0.0f, -6.0f));
        dragTo (source, at (5.0) + toKeys);
        pumpMessages (5);
        // Beat 5.5 lies in the dragged clip's span, 2 to 8. Beat 21.5 is clear of both dragged
        // clips and of the first row's own clip, which starts at 24, and sits at the same fraction
        // of a beat.
        ASSERT_GT (ghostSeen (snapshot()), 20) << "the ghost is shown in the first row";

        // Sent while the button is down; for the last row the argument reads {"trackIndex": 2}.
        // The reply is used only to explain a failed wait.
        const auto reply = shell->executeControlCommand ("track.delete", juce::JSON::parse ("{\"trackIndex\": "
                                                                                              + juce::String (c.row) + "}"));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) shell->getStore().getState().tracks.size() == trackCount - 1; }, 3000))
            << juce::JSON::toString (reply);
        pumpMessages (10);
        EXPECT_LE (ghostSeen (snapshot()), 2) << "no ghost of the deleted row's clips";
        // The release goes to the first row's lane, as the lane that was pressed belonged to the
        // deleted row.
        release (keys, at (5.0));
        pumpMessages (5);
        EXPECT_LE (ghostSeen (snapshot()), 2);
        // Clip 961 was never part of the drag, so its start must be untouched by the late release.
        EXPECT_EQ (shell->getStore().getState().contents.at (961).startBeat, 24.0) << "nothing landed in the first row";

        // The first row's clip, selected afterwards, is drawn like any other.
        clickAt (keys, at (25.0));
        // Beat 25 lies in clip 961, which runs from 24 to 28. A selection proves that the lanes
        // still take clicks after the broken-off drag.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! keys.selectedClipIds().empty(); }, 3000));
        pumpMessages (10);
        const auto shown = snapshot();
        if (c.row == 2 && c.group)
            screenshot ("arrangement_selection_after_deleted_row_drag");
        // Beat 26 is inside the selected clip and beat 40 is empty, so a clear difference means
        // that the clip is painted.
        EXPECT_GT (channelDistance (pixel (shown, at (26.0)), pixel (shown, at (40.0))), 20) << "the selected clip is drawn";
        EXPECT_LE (ghostSeen (shown), 2) << "still no ghost";

        // Each case opens the project anew, so the window is closed and leftover messages are run
        // before the next one starts.
        closeShell();
        pumpMessages (5);
    }
}
} // namespace
