// The piano roll's picture in the running window: a selected note is filled
// with the selection colour, a soft note is darker, the other clip's ghost
// notes are one faint grey, and with a chord stamp chosen each key shows how
// that chord would fit the song's key.

#include "editors/PianoRollContainer.h"
#include "shell/ProjectWindowFixture.h"
#include "theme/SharedColours.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Keys in C major with a loud and a soft note; Pad's clip plays an octave up at the same time.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Picture", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4,
    "scaleRoot": 0, "scaleType": 0},
  "nextContentId": 900, "nextTrackId": 50,
  "tracks": [
    {"trackId": 41, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub", "customColor": "ff3d7fd9",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [812]},
    {"trackId": 17, "index": 1, "type": 0, "name": "Pad", "internalInstrumentId": "sub", "customColor": "ffd94a3d",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [655]}],
  "contents": [
    {"id": 812, "trackIndex": 0, "type": 0, "name": "Lead", "startBeat": 0.0, "lengthBeats": 8.0, "lengthIsManual": true,
     "notesData": [{"note": 62, "start": 0.0, "duration": 2.0, "velocity": 120},
                   {"note": 65, "start": 2.0, "duration": 2.0, "velocity": 30}]},
    {"id": 655, "trackIndex": 1, "type": 0, "name": "Chords", "startBeat": 0.0, "lengthBeats": 8.0, "lengthIsManual": true,
     "notesData": [{"note": 74, "start": 0.0, "duration": 2.0, "velocity": 100}]}]
})";

class PianoRollPainting : public VirodadTest::ProjectWindowFixture
{
protected:
    // The roll's visible part as the window paints it.
    juce::Image paintedRoll (juce::Rectangle<int>& shownArea)
    {
        auto& container = shell->getPianoRoll();
        shownArea = container.getViewport().getViewArea();
        return container.getRoll().createComponentSnapshot (shownArea, true, 1.0f);
    }
    static bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }
};

TEST_F (PianoRollPainting, SelectionGhostsAndChordFitsShowAsTheyShould)
{
    ASSERT_TRUE (openFirstClipInPianoRoll (project, 812));
    auto& container = shell->getPianoRoll();
    auto& roll = container.getRoll();
    ASSERT_EQ (roll.getNotes().size(), 2u);
    // Both rows in view.
    container.getViewport().setViewPosition (0, std::max (0, roll.rowTop (80)));
    pumpMessages (5);

    // The loud note clicked: selected.
    const auto bodyOf = [&] (int pitch, double beat) {
        return juce::Point<float> ((float) roll.xForBeat (beat), (float) roll.rowTop (pitch) + 2.0f);
    };
    clickAt (roll, bodyOf (62, 1.0).translated (0.0f, 1.0f));
    ASSERT_EQ (roll.getSelectedNotes(), std::set<int> ({0}));
    auto* ghost = dynamic_cast<juce::Button*> (container.findAnchorComponent ("ghost"));
    ASSERT_NE (ghost, nullptr);
    click (*ghost);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return roll.areGhostNotesShown() && !roll.getGhostClips().empty(); }, 3000))
        << "no ghost of Pad's clip";

    juce::Rectangle<int> area;
    auto image = paintedRoll (area);
    const auto pixel = [&] (juce::Point<float> p) { return image.getPixelAt ((int) p.x - area.getX(), (int) p.y - area.getY()); };
    const auto selected = pixel (bodyOf (62, 1.0));
    EXPECT_TRUE (near (selected, pianoRollSelectionColour, 24)) << selected.toDisplayString (true);
    const auto soft = pixel (bodyOf (65, 3.0));
    const auto track = roll.getTrackColour();
    EXPECT_LT (soft.getBrightness(), 0.45f) << "velocity 30 is lit to about 0.28";
    EXPECT_NEAR (soft.getHue(), track.getHue(), 0.05f) << "the soft note keeps the track's hue";
    // One faint grey over the row, not Pad's red.
    const auto ghostPixel = pixel (bodyOf (74, 1.0));
    const auto grey = pixel (bodyOf (74, 3.0)).overlaidWith (juce::Colour (0xffc8c8c8).withAlpha (0.12f));
    EXPECT_TRUE (near (ghostPixel, grey, 2)) << ghostPixel.toDisplayString (true) << " " << grey.toDisplayString (true);
    screenshotOf (container, "piano_roll_selection_and_ghosts");

    // A triad stamp: the key's own chords, borrowed ones and foreign ones get their marks at the keys' edge.
    auto* chord = dynamic_cast<juce::ComboBox*> (container.findAnchorComponent ("chord"));
    ASSERT_NE (chord, nullptr);
    int triad = 0;
    for (int i = 0; i < chord->getNumItems() && triad == 0; ++i)
        if (chord->getItemText (i).containsIgnoreCase ("maj") || chord->getItemText (i).containsIgnoreCase ("major"))
            triad = chord->getItemId (i);
    ASSERT_NE (triad, 0) << "no major triad among the stamps";
    chord->setSelectedId (triad, juce::sendNotificationSync);
    ASSERT_NE (roll.getChordKind(), 0);
    pumpMessages (5);
    image = paintedRoll (area);
    const float markX = (float) (roll.scrollX() + 55);
    const auto& fits = ThemePalette::instance().harmony;
    EXPECT_EQ (pixel ({markX, (float) roll.rowTop (60) + 1.0f}), fits.fitDiatonic) << "C major in C major";
    const auto foreign = pixel ({markX, (float) roll.rowTop (61) + 1.0f});
    EXPECT_TRUE (foreign == fits.fitOutOfScale || foreign == fits.fitBorrowed) << "C# major in C major: " << foreign.toDisplayString (true);
    screenshotOf (container, "piano_roll_chord_fit_marks");
}

// A velocity bar darkens smoothly from its top to the lane's floor.
TEST_F (PianoRollPainting, AVelocityBarDarkensTowardsTheFloor)
{
    ASSERT_TRUE (openFirstClipInPianoRoll (project, 812));
    auto& lane = shell->getPianoRoll().getLane();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane.isShowing(); }, 3000));
    const auto bar = lane.barBounds (0);
    ASSERT_GT (bar.getHeight(), 20) << "the loud note's bar";
    const auto image = lane.createComponentSnapshot (lane.getLocalBounds(), true, 1.0f);
    const int x = bar.getX() + bar.getWidth() / 2;
    const auto at = [&] (float f) { return image.getPixelAt (x, bar.getY() + juce::roundToInt (f * (float) (bar.getHeight() - 1))); };
    const auto top = at (0.02f), upper = at (0.3f), lower = at (0.7f), floor = at (1.0f);
    EXPECT_GT (top.getBrightness(), upper.getBrightness()) << "no flat band at the top";
    EXPECT_GT (upper.getBrightness(), lower.getBrightness());
    EXPECT_GT (lower.getBrightness(), floor.getBrightness());
    const auto expectedFloor = top.darker (0.6f);
    EXPECT_TRUE (near (floor, expectedFloor, 12)) << floor.toDisplayString (true) << " vs " << expectedFloor.toDisplayString (true);
    screenshotOf (lane, "velocity_lane_gradient", 2.0f);
}
} // namespace
