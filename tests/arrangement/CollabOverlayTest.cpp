// The collaborators' pointers, playheads and locks over the lanes: where each
// mark goes, what the layer paints, and that without marks it is gone.

#include "arrangement/view/TracksArrangementPanel.h"
#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"
#include "theme/Typefaces.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Virodad::Arrangement;

namespace
{
// Built on the source folder given at compile time, so the reference images are found whatever
// folder the tests run from.
juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/arrangement/golden");
}

// Paints the lanes with all their children, the overlay included, into a cleared image of the
// content's full size. No window is needed, and pixel positions in the image are positions in the
// lanes' content.
juce::Image paintLanes (TracksArrangementPanel& panel)
{
    auto& lanes = panel.getLanesContent();
    juce::Image image (juce::Image::ARGB, lanes.getWidth(), lanes.getHeight(), true);
    juce::Graphics g (image);
    lanes.paintEntireComponent (g, false);
    return image;
}

// Compares channel by channel and leaves alpha out. The tolerance leaves room for blending and
// smoothed edges; callers pass a smaller one where a flat colour is expected.
bool near (juce::Colour a, juce::Colour b, int tolerance = 40)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Each colour is strongest in a different channel, so a mark painted in another's colour cannot
// pass for the right one.
const juce::Colour red{0xffe0443c}, green{0xff4caf50}, blue{0xff3c7ee0};
} // namespace

TEST (CollabOverlayMarks, PlacedByBeatAndRowAndLeftOutWhereNoRowIs)
{
    OverlayGeometry geometry;
    geometry.pixelsPerBeat = 10.0;
    geometry.height = 400;
    geometry.width = 900;
    // Row 1 is hidden; rows are 50 px apart, 40 high.
    geometry.rowBounds = [] (int track) { return track == 1 || track > 3 ? juce::Rectangle<int>() : juce::Rectangle<int> (0, track * 50, 900, 40); };

    // Only two of these five give a mark: the clip lock on row 2 and the very narrow one on row 0.
    const std::vector<LockOverlay> locks{
        {red, false, 2, true, 4.0, 8.0, 17},
        {blue, true, 3, false, 0.0, 0.0, 0}, // a track lock: no mark
        {red, false, 1, true, 0.0, 2.0, 18}, // hidden track
        {red, false, -1, false, 0.0, 0.0, 0}, // unknown track
        {blue, true, 0, true, 1.0, 0.05, 19}, // the user's own, narrower than 2 px
    };
    const std::vector<RemoteCursor> cursors{
        {"ana", green, true, 12.5, 0, true, 30.0},
        {"bo", blue, true, 3.0, 7, false, 0.0}, // on no row: nothing
        {"cy", red, false, 0.0, -1, true, -5.0}, // a playhead before the start: no line
        {"di", red, false, 0.0, -1, true, 95.0}, // beyond the content: no line
    };
    const auto marks = layoutOverlayMarks (cursors, locks, geometry, juce::Font (10.0f));
    ASSERT_EQ (marks.size(), 4u);
    // The pointers and playheads first, the locks painted over them.
    EXPECT_EQ (marks[0].kind, OverlayMark::Kind::playhead);
    // Beat 30 at 10 px per beat is x 300. The line is 2 px wide and runs down the full height,
    // independent of the pointer's row.
    EXPECT_EQ (marks[0].area, juce::Rectangle<int> (300, 0, 2, 400));
    EXPECT_EQ (marks[1].kind, OverlayMark::Kind::cursor);
    EXPECT_EQ (marks[1].area.getPosition(), juce::Point<int> (125, 1)) << "the flag at the row's top";
    EXPECT_EQ (marks[1].area.getHeight(), 13);
    EXPECT_EQ (marks[1].label, "ana");
    // The right edge is rounded up as a position and the left edge then taken off. Rounding the
    // width by itself could differ by a pixel, since the text's width is a fraction.
    EXPECT_EQ (marks[1].area.getWidth(), (int) std::ceil (125.0f + 6.0f + juce::Font (10.0f).getStringWidthFloat ("ana") + 8.0f) - 125);
    EXPECT_EQ (marks[2].kind, OverlayMark::Kind::clipLock);
    // Beat 4 starts at x 40, 8 beats are 80 px, and row 2 begins at 2 times 50.
    EXPECT_EQ (marks[2].area, juce::Rectangle<int> (40, 100, 80, 40));
    EXPECT_FALSE (marks[2].dimmed);
    EXPECT_EQ (marks[3].kind, OverlayMark::Kind::clipLock);
    // The lock is 0.05 beats long, which is half a pixel, so without the lower limit it could not
    // be seen.
    EXPECT_EQ (marks[3].area, juce::Rectangle<int> (10, 0, 2, 40)) << "at least 2 px wide";
    EXPECT_TRUE (marks[3].dimmed);
}

class CollabOverlayPanel : public ::testing::Test
{
protected:
    // The palette is shared between tests, so it is reset before the panel is painted; colours
    // left behind by another test would spoil the pixel checks and the reference image.
    void SetUp() override
    {
        ThemePalette::resetToDefaultsForTesting();
        panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (3));
        panel.setBounds (0, 0, 900, 420);
        panel.setPixelsPerBeat (20.0);
    }

    juce::Rectangle<int> row (int track) { return panel.getLane (track)->getBounds(); }
    // Rounds down to a whole pixel, as the overlay does with its marks; the check after zooming
    // relies on the two agreeing.
    int xOf (double beat) { return (int) std::floor (beat * panel.getPixelsPerBeat()); }

    TracksArrangementPanel panel;
};

TEST_F (CollabOverlayPanel, PaintsLocksCursorsAndPlayheadsInTheirColoursAndVanishesWhenCleared)
{
    // Taken before any mark is set. It is the base that the tinted, the untouched and the
    // half-covered pixels are measured against, and the state the lanes must return to.
    const auto plain = paintLanes (panel);
    EXPECT_FALSE (panel.getCollabOverlay().isVisible()) << "no session: no layer";

    panel.setLockOverlays ({{red, false, 1, true, 2.0, 6.0, 5}, {blue, true, 2, false, 0.0, 0.0, 0}});
    panel.setRemoteCursors ({{"ana", green, true, 16.0, 0, true, 24.0}});
    ASSERT_TRUE (panel.getCollabOverlay().isVisible());
    const auto drawn = paintLanes (panel);
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (shots).getChildFile ("collabOverlay.png"));
        // JUCE opens an existing file for writing at its end, so without going back and
        // truncating, a second run would append its picture to the old one.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (drawn, out);
    }

    // Another's clip lock: a light tint over the clip, a 16-px badge with a white padlock.
    const auto lock = row (1);
    const int x0 = xOf (2.0);
    const auto inside = drawn.getPixelAt (x0 + 60, lock.getCentreY());
    const auto under = plain.getPixelAt (x0 + 60, lock.getCentreY());
    EXPECT_NE (inside, under) << "tinted inside";
    // The tint is red, so the red channel must rise by more than the blue one. This holds whatever
    // the lane's own colour is close to, where a fixed colour would not.
    EXPECT_GT (inside.getRed() - under.getRed(), inside.getBlue() - under.getBlue());
    EXPECT_LT (inside.getRed() - under.getRed(), 40) << "at 0.12 only";
    EXPECT_TRUE (near (drawn.getPixelAt (x0 + 4, lock.getY() + 4), red, 8)) << "the badge in the lock's colour";
    EXPECT_TRUE (near (drawn.getPixelAt (x0 + 11, lock.getY() + 13), juce::Colours::white, 30)) << "the padlock's body";
    // Both points lie at the height of the badge, 10 px down, but one is 20 px in and so just past
    // its 16 px. Equal colours there mean the badge ends where it should.
    EXPECT_TRUE (near (drawn.getPixelAt (x0 + 20, lock.getY() + 10), drawn.getPixelAt (x0 + 60, lock.getY() + 10), 3))
        << "nothing right of the badge but the tint";
    // The lock covers beats 2 to 8, so it ends at x 160 and this point lies 12 px beyond.
    EXPECT_EQ (drawn.getPixelAt (xOf (8.0) + 12, lock.getCentreY()), plain.getPixelAt (xOf (8.0) + 12, lock.getCentreY()))
        << "nothing past the clip's end";

    // A track lock draws nothing.
    const auto own = row (2);
    EXPECT_EQ (drawn.getPixelAt (own.getX() + 200, own.getY() + 1), plain.getPixelAt (own.getX() + 200, own.getY() + 1));

    // The name's flag and tag at the lane's top, the playhead line at half strength down every row.
    const auto pointerRow = row (0);
    const int px = xOf (16.0);
    EXPECT_TRUE (near (drawn.getPixelAt (px + 1, pointerRow.getY() + 4), green, 8)) << "the flag";
    EXPECT_TRUE (near (drawn.getPixelAt (px + 7, pointerRow.getY() + 3), green, 8)) << "the tag";
    // Below the 13 px flag the pointer leaves no line, unlike the playhead, which crosses every
    // row.
    EXPECT_EQ (drawn.getPixelAt (px + 1, pointerRow.getY() + 20), plain.getPixelAt (px + 1, pointerRow.getY() + 20));
    for (int track = 0; track < 3; ++track)
    {
        const auto line = drawn.getPixelAt (xOf (24.0), row (track).getCentreY());
        const auto base = plain.getPixelAt (xOf (24.0), row (track).getCentreY());
        const auto half = base.interpolatedWith (green, 0.5f);
        EXPECT_TRUE (near (line, half, 12)) << track;
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (drawn, goldenFolder().getChildFile ("collabOverlay.png")));

    // Zooming moves the marks with the lanes.
    panel.setPixelsPerBeat (40.0);
    // The marks are not set again after the zoom; the panel has to lay them out anew itself. Beat
    // 2 moves from x 40 to x 80.
    const auto& zoomed = panel.getCollabOverlay().getMarks();
    const auto lockMark = std::find_if (zoomed.begin(), zoomed.end(), [] (const OverlayMark& m) { return m.kind == OverlayMark::Kind::clipLock; });
    ASSERT_NE (lockMark, zoomed.end());
    ASSERT_EQ (lockMark->area.getX(), xOf (2.0));

    panel.setLockOverlays ({});
    panel.setRemoteCursors ({});
    EXPECT_FALSE (panel.getCollabOverlay().isVisible());
    // The zoom must go back first, as the plain image was painted at 20 px per beat and a
    // different zoom would change the lanes themselves.
    panel.setPixelsPerBeat (20.0);
    EXPECT_EQ (VirodadTest::differingPixels (paintLanes (panel), plain), 0) << "cleared, the lanes look as before";
}
