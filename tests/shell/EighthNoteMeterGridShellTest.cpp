// A song in an eighth-note signature in the running window: the lanes' bars
// are the signature's (three beats in 6/8, two in 4/8), and the arrangement's
// "1/1" grid is one such bar, so a dragged clip lands on a bar line.

#include "arrangement/view/TracksArrangementPanel.h"
#include "editors/PianoRollContainer.h"
#include "editors/pianoroll/QuantizeSettings.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/GridSnapComboBox.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Runs one scenario for each signature and compares every view of the bar with the same expected
// length in quarter-note beats, barBeats. The project is built with the signature filled in, then
// the lane's meter map, the "1/1" grid, a dragged clip and finally the piano roll are checked in
// turn. The order matters: the drag needs the grid chosen before it, and the double-click looks
// for the clip where the drag left it.
struct Signature
{
    int numerator, denominator;
    double barBeats;
};

// NUM and DEN stand unquoted in the text, so the replaced values are read as JSON numbers. Both
// markers must stay unique in it, since replace changes every occurrence.
juce::String projectIn (const Signature& s)
{
    return juce::String (R"({
  "version": 1, "projectTitle": "Eighths", "global": {"bpm": 90.0, "beatsPerBar": NUM, "beatUnit": DEN},
  "nextContentId": 500, "nextTrackId": 70,
  "tracks": [
    {"trackId": 66, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [431]}],
  "contents": [
    {"id": 431, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": 0.0, "lengthBeats": 1.5, "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 0.5, "velocity": 100}]}]
})")
        .replace ("NUM", juce::String (s.numerator))
        .replace ("DEN", juce::String (s.denominator));
}

class EighthNoteMeterGrid : public VirodadTest::ProjectWindowFixture, public testing::WithParamInterface<Signature>
{
};

TEST_P (EighthNoteMeterGrid, LanesShowTheSignaturesBarsAndOneBarSnapsToThem)
{
    const auto sig = GetParam();
    ASSERT_TRUE (openWindow (projectIn (sig)));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (0) != nullptr && panel.getLane (0)->isShowing(); }));
    pumpMessages (20);
    auto* lane = panel.getLane (0);
    // Bars count from 0, so bar 1 is the second one. In 6/8 it starts at 6 x 4 / 8 = 3 beats, in
    // 4/8 at 4 x 4 / 8 = 2.
    EXPECT_DOUBLE_EQ (lane->getMeterMap().barToBeat (1), sig.barBeats) << "the lane's first bar line after the start";

    // "1/1" chosen from the arrangement's grid box, as a user picks it.
    auto* box = find<Virodad::GridSnapComboBox> ([&] (Virodad::GridSnapComboBox& b) { return panel.isParentOf (&b); });
    ASSERT_NE (box, nullptr);
    click (*box);
    // The menu opens while messages are pumped, so its item is awaited before it is chosen.
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("1/1") != nullptr; }, 3000));
    ASSERT_TRUE (chooseOpenMenuItem ("1/1"));
    EXPECT_DOUBLE_EQ (shell->getStore().getState().editorView.gridSnapBeats, sig.barBeats);
    EXPECT_DOUBLE_EQ (lane->gridBeats, sig.barBeats);

    // The clip dragged 1.4 bars to the right snaps to the next bar line.
    const double z = panel.getPixelsPerBeat();
    const float y = lane->getHeight() * 0.5f;
    // Half a beat in and at mid-height, the press lands inside the clip, which covers beats 0 to
    // 1.5.
    const juce::Point<float> from ((float) (0.5 * z), y);
    press (*lane, from);
    // The drag goes in eight moves, as a hand would make it. In 6/8 it ends 4.2 beats to the
    // right, between the bar lines at 3 and 6 and nearer to 3; in 4/8 it is 2.8 beats, nearer to 2
    // than to 4.
    for (int step = 1; step <= 8; ++step)
        dragTo (*lane, from + juce::Point<float> ((float) (sig.barBeats * 1.4 * z * step / 8.0), 0.0f));
    release (*lane, from + juce::Point<float> ((float) (sig.barBeats * 1.4 * z), 0.0f));
    // Waits for any move at all and leaves the exact position to the next check, so a wrong snap
    // is reported with its value and not as a timeout.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        const auto* clip = shell->getStore().getState().findContent (431);
        return clip != nullptr && clip->startBeat > 0.0;
    }, 3000)) << "the clip did not move";
    EXPECT_DOUBLE_EQ (shell->getStore().getState().findContent (431)->startBeat, sig.barBeats);
    screenshot ("eighth_note_meter_grid_" + juce::String (sig.numerator) + "_" + juce::String (sig.denominator));

    // Opened in the piano roll: its bars and its "1/1" quantize grid are the same bar.
    doubleClickAt (*lane, {(float) ((sig.barBeats + 0.5) * z), y});
    auto& roll = shell->getPianoRoll();
    // The roll must hold this clip and also be visible before its bar lengths are read.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return roll.getContent() == 431 && roll.isShowing(); }, 3000));
    pumpMessages (10);
    EXPECT_DOUBLE_EQ (roll.getRoll().getBarLengthBeats(), sig.barBeats);
    EXPECT_DOUBLE_EQ (roll.getRoll().getMeterMap().barToBeat (1), sig.barBeats) << "the loop bar's ruler reads this map";
    EXPECT_DOUBLE_EQ (Virodad::snapDivisionToBeats (12, (double) roll.getRoll().beatsPerBar()), sig.barBeats);
}

// The names are joined with an underscore because GoogleTest allows no slash in a parameter's
// name, giving 6_8 and 4_8.
INSTANTIATE_TEST_SUITE_P (Signatures, EighthNoteMeterGrid,
                          testing::Values (Signature {6, 8, 3.0}, Signature {4, 8, 2.0}),
                          [] (const testing::TestParamInfo<Signature>& info)
                          { return std::to_string (info.param.numerator) + "_" + std::to_string (info.param.denominator); });
} // namespace
