// Dragging two selected clips on two tracks in the running window: while the
// drag runs, the clip of the other track is seen moving with the pressed one
// (not gone until the release), and the release moves both. Dragged over a
// track of another kind, the other clip is seen moving in its own row.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Both clips cover beats 0 to 4 on tracks of the same kind, so a press at beat 2 hits either one
// in its middle. Each clip id also stands in its track's "contentIds".
const juce::String project = R"({
  "version": 1, "projectTitle": "Pair", "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 400, "nextTrackId": 30,
  "tracks": [
    {"trackId": 21, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [317]},
    {"trackId": 8, "index": 1, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [352]}],
  "contents": [
    {"id": 317, "trackIndex": 0, "type": 0, "name": "Upper", "startBeat": 0.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 72, "start": 0.0, "duration": 1.0, "velocity": 100}]},
    {"id": 352, "trackIndex": 1, "type": 0, "name": "Lower", "startBeat": 0.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 48, "start": 0.0, "duration": 1.0, "velocity": 100}]}]
})";

// Exact comparison that stops at the first differing pixel. The loops run over the first image's
// size, so both pictures should be taken with the same rectangle.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

class MultiLaneClipDrag : public VirodadTest::ProjectWindowFixture
{
};

// The pictures are compared while the button is still down, so a clip that moved only at the
// release would fail.
TEST_F (MultiLaneClipDrag, TheOtherTracksClipIsSeenMovingWithThePressedOne)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    // The lower lane is waited for because both lanes are used right after.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (1) != nullptr && panel.getLane (1)->isShowing(); }, 5000));
    pumpMessages (20);
    auto* upper = panel.getLane (0);
    auto* lower = panel.getLane (1);
    // Pictures are taken of the lanes' common parent, whose snapshot includes its children, so one
    // set of coordinates serves both rows.
    auto* content = lower->getParentComponent();
    ASSERT_NE (content, nullptr);
    const float ppb = (float) panel.getPixelsPerBeat();
    const float upperY = upper->getHeight() * 0.5f, lowerY = lower->getHeight() * 0.5f;

    // The plain click selects the upper clip and the Ctrl click adds the lower one. The drag needs
    // both selected, which the count below confirms.
    clickAt (*upper, {2.0f * ppb, upperY});
    clickAt (*lower, {2.0f * ppb, lowerY}, juce::ModifierKeys::ctrlModifier);
    pumpMessages (10);
    ASSERT_EQ (shell->getStore().getState().editorView.selectedContentIds.size(), 2u);

    // Where both clips land, 8 beats on: empty before the drag.
    const auto landingIn = [&] (juce::Component& lane)
    { return juce::Rectangle<int> ((int) (9.0f * ppb), lane.getY() + 6, (int) (2.0f * ppb), lane.getHeight() - 12); };
    // The rectangle spans beats 9 to 11, inside the landing place of 8 to 12 and clear of the
    // clips' start at 0 to 4. The 6 pixels left out above and below keep the row's edges out of
    // the comparison.
    const auto before = content->createComponentSnapshot (landingIn (*lower), true, 1.0f);
    const auto beforeUpper = content->createComponentSnapshot (landingIn (*upper), true, 1.0f);

    // Pressed without a modifier on a clip that is already selected; the other clip has to stay in
    // the selection for both to move.
    press (*upper, {2.0f * ppb, upperY});
    // Eight moves of one beat each take the pointer from beat 2 to beat 10, a shift of 8 beats.
    for (int step = 1; step <= 8; ++step)
        dragTo (*upper, {(2.0f + (float) step) * ppb, upperY});
    pumpMessages (5);
    const auto during = content->createComponentSnapshot (landingIn (*lower), true, 1.0f);
    screenshot ("multi_lane_clip_drag");
    EXPECT_FALSE (samePixels (before, during)) << "the lower clip is not seen where it goes";
    // The pressed clip is compared as well, so a failure tells whether the whole drag is unseen or
    // only the other track's part.
    EXPECT_FALSE (samePixels (beforeUpper, content->createComponentSnapshot (landingIn (*upper), true, 1.0f)))
        << "the pressed clip is not seen where it goes";
    release (*upper, {10.0f * ppb, upperY});
    pumpMessages (10);

    const auto& state = shell->getStore().getState();
    ASSERT_NE (state.findContent (352), nullptr);
    // Both clips started at 0, so the shift of 8 beats is also their new start. The store is read
    // only after the release.
    EXPECT_NEAR (state.findContent (317)->startBeat, 8.0, 1e-9);
    EXPECT_NEAR (state.findContent (352)->startBeat, 8.0, 1e-9);
}
// The first two tracks are as before; the two added ones have another "type" and no clips, so a
// clip drawn in their rows changes the picture.
const juce::String mixedProject = R"({
  "version": 1, "projectTitle": "Mixed", "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 400, "nextTrackId": 40,
  "tracks": [
    {"trackId": 21, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [317]},
    {"trackId": 8, "index": 1, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [352]},
    {"trackId": 33, "index": 2, "type": 1, "name": "Vox",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 35, "index": 3, "type": 1, "name": "Gtr",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": [
    {"id": 317, "trackIndex": 0, "type": 0, "name": "Upper", "startBeat": 0.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 72, "start": 0.0, "duration": 1.0, "velocity": 100}]},
    {"id": 352, "trackIndex": 1, "type": 0, "name": "Lower", "startBeat": 0.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 48, "start": 0.0, "duration": 1.0, "velocity": 100}]}]
})";

// The pressed clip goes down two rows. The same shift would put Lead's clip, at index 1, on index
// 3, which is why the Gtr row is watched.
TEST_F (MultiLaneClipDrag, OverATrackOfAnotherKindTheOtherClipStaysInItsRow)
{
    ASSERT_TRUE (openWindow (mixedProject));
    auto& panel = shell->getArrangementPanel();
    // Waiting for the last lane covers the lowest row the test takes a picture of.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (3) != nullptr && panel.getLane (3)->isShowing(); }, 5000));
    pumpMessages (20);
    auto* keys = panel.getLane (0);
    auto* lead = panel.getLane (1);
    auto* vox = panel.getLane (2);
    auto* gtr = panel.getLane (3);
    auto* content = lead->getParentComponent();
    const float ppb = (float) panel.getPixelsPerBeat();
    const float keysY = keys->getHeight() * 0.5f;

    clickAt (*keys, {2.0f * ppb, keysY});
    clickAt (*lead, {2.0f * ppb, lead->getHeight() * 0.5f}, juce::ModifierKeys::ctrlModifier);
    pumpMessages (10);
    ASSERT_EQ (shell->getStore().getState().editorView.selectedContentIds.size(), 2u);

    const auto landingIn = [&] (juce::Component& lane)
    { return juce::Rectangle<int> ((int) (9.0f * ppb), lane.getY() + 6, (int) (2.0f * ppb), lane.getHeight() - 12); };
    // Taken before the press, as the empty state of both rows at the landing beats. Lead's row
    // must differ from it during the drag, and Gtr's must not.
    const auto leadBefore = content->createComponentSnapshot (landingIn (*lead), true, 1.0f);
    const auto gtrBefore = content->createComponentSnapshot (landingIn (*gtr), true, 1.0f);

    // Keys' clip is dragged 8 beats on and down over Vox, an audio track.
    const float down = (float) (vox->getY() - keys->getY());
    // All positions are relative to the Keys lane, even when the pointer has left it, so y grows
    // past that lane's height.
    press (*keys, {2.0f * ppb, keysY});
    // The pointer moves diagonally: at step 4 it is at beat 6 and halfway down, at step 8 at beat
    // 10 and level with the middle of Keys moved down to Vox.
    for (int step = 1; step <= 8; ++step)
        dragTo (*keys, {(2.0f + (float) step) * ppb, keysY + down * (float) step / 8.0f});
    pumpMessages (5);
    EXPECT_FALSE (samePixels (leadBefore, content->createComponentSnapshot (landingIn (*lead), true, 1.0f)))
        << "Lead's clip is not seen moving in its own row";
    // This row must match pixel for pixel, so nothing else may be drawn there during the drag.
    EXPECT_TRUE (samePixels (gtrBefore, content->createComponentSnapshot (landingIn (*gtr), true, 1.0f)))
        << "Lead's clip is seen two rows down, on an audio track";
    // Ends the gesture at the last drag position, so the window does not close with a button held.
    release (*keys, {10.0f * ppb, keysY + down});
    pumpMessages (10);
}
} // namespace
