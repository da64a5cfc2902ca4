// The collaborators' pointers, playheads and locks over the lanes: where each
// mark goes, what the layer paints, and that without marks it is gone.

#include "arrangement/view/TracksArrangementPanel.h"
#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"
#include "theme/Typefaces.h"

#include <gtest/gtest.h>

using namespace Virodad::Arrangement;

namespace
{
juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/arrangement/golden");
}

juce::Image paintLanes (TracksArrangementPanel& panel)
{
    auto& lanes = panel.getLanesContent();
    juce::Image image (juce::Image::ARGB, lanes.getWidth(), lanes.getHeight(), true);
    juce::Graphics g (image);
    lanes.paintEntireComponent (g, false);
    return image;
}

bool near (juce::Colour a, juce::Colour b, int tolerance = 40)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

const juce::Colour red{0xffe0443c}, green{0xff4caf50}, blue{0xff3c7ee0};
} // namespace

TEST (CollabOverlayMarks, PlacedByBeatAndRowAndLeftOutWhereNoRowIs)
{
    OverlayGeometry geometry;
    geometry.pixelsPerBeat = 10.0;
    geometry.height = 400;
    // Row 1 is hidden; rows are 50 px apart, 40 high.
    geometry.rowBounds = [] (int track) { return track == 1 || track > 3 ? juce::Rectangle<int>() : juce::Rectangle<int> (0, track * 50, 900, 40); };

    const std::vector<LockOverlay> locks{
        {red, false, 2, true, 4.0, 8.0, 17},
        {blue, true, 3, false, 0.0, 0.0, 0},
        {red, false, 1, true, 0.0, 2.0, 18}, // hidden track
        {red, false, -1, false, 0.0, 0.0, 0}, // unknown track
    };
    const std::vector<RemoteCursor> cursors{
        {"ana", green, true, 12.5, 0, true, 30.0},
        {"bo", blue, true, 3.0, 7, false, 0.0}, // on no row: nothing
        {"cy", red, false, 0.0, -1, true, -5.0}, // a playhead before the start stays at 0
    };
    const auto marks = layoutOverlayMarks (cursors, locks, geometry, Virodad::smallUiFont());
    ASSERT_EQ (marks.size(), 5u);
    EXPECT_EQ (marks[0].kind, OverlayMark::Kind::clipLock);
    EXPECT_EQ (marks[0].area, juce::Rectangle<int> (40, 100, 80, 40));
    EXPECT_FALSE (marks[0].mine);
    EXPECT_EQ (marks[1].kind, OverlayMark::Kind::trackLock);
    EXPECT_EQ (marks[1].area, juce::Rectangle<int> (0, 150, 900, 40));
    EXPECT_TRUE (marks[1].mine);
    EXPECT_EQ (marks[2].kind, OverlayMark::Kind::playhead);
    EXPECT_EQ (marks[2].area, juce::Rectangle<int> (300, 0, 2, 400));
    EXPECT_EQ (marks[3].kind, OverlayMark::Kind::cursor);
    EXPECT_EQ (marks[3].area.getPosition(), juce::Point<int> (125, 15));
    EXPECT_EQ (marks[3].label, "ana");
    EXPECT_GT (marks[3].area.getWidth(), 10 + (int) Virodad::smallUiFont().getStringWidthFloat ("ana"));
    EXPECT_EQ (marks[4].kind, OverlayMark::Kind::playhead);
    EXPECT_EQ (marks[4].area.getX(), 0);
}

class CollabOverlayPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ThemePalette::resetToDefaultsForTesting();
        panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (3));
        panel.setBounds (0, 0, 900, 420);
        panel.setPixelsPerBeat (20.0);
    }

    juce::Rectangle<int> row (int track) { return panel.getLane (track)->getBounds(); }
    int xOf (double beat) { return (int) std::floor (beat * panel.getPixelsPerBeat()); }

    TracksArrangementPanel panel;
};

TEST_F (CollabOverlayPanel, PaintsLocksCursorsAndPlayheadsInTheirColoursAndVanishesWhenCleared)
{
    const auto plain = paintLanes (panel);
    EXPECT_FALSE (panel.getCollabOverlay().isVisible()) << "no session: no layer";

    panel.setLockOverlays ({{red, false, 1, true, 2.0, 6.0, 5}, {blue, true, 2, false, 0.0, 0.0, 0}});
    panel.setRemoteCursors ({{"ana", green, true, 16.0, 0, true, 24.0}});
    ASSERT_TRUE (panel.getCollabOverlay().isVisible());
    const auto drawn = paintLanes (panel);

    // Another's clip lock: a border in its colour and a tint inside.
    const auto lock = row (1);
    const int x0 = xOf (2.0);
    EXPECT_TRUE (near (drawn.getPixelAt (x0 + 2, lock.getCentreY()), red)) << "the lock's border";
    const auto inside = drawn.getPixelAt (x0 + 30, lock.getCentreY());
    EXPECT_NE (inside, plain.getPixelAt (x0 + 30, lock.getCentreY())) << "tinted inside";
    EXPECT_GT (inside.getRed(), inside.getBlue());
    EXPECT_EQ (drawn.getPixelAt (xOf (8.0) + 12, lock.getCentreY()), plain.getPixelAt (xOf (8.0) + 12, lock.getCentreY()))
        << "nothing past the clip's end";

    // The user's own track lock: outlined only.
    const auto own = row (2);
    const auto edge = drawn.getPixelAt (own.getX() + 200, own.getY() + 1);
    EXPECT_GT (edge.getBlue(), edge.getRed() + 50) << "a fainter border in the user's colour";
    EXPECT_EQ (drawn.getPixelAt (own.getX() + 200, own.getCentreY()), plain.getPixelAt (own.getX() + 200, own.getCentreY()));

    // The pointer's arrow at its beat in its row, the playhead down every row.
    const auto pointerRow = row (0);
    EXPECT_TRUE (near (drawn.getPixelAt (xOf (16.0) + 2, pointerRow.getCentreY() - 5 + 7), green));
    for (int track = 0; track < 3; ++track)
        EXPECT_TRUE (near (drawn.getPixelAt (xOf (24.0), row (track).getCentreY()), green, 60)) << track;
    EXPECT_TRUE (VirodadTest::matchesGolden (drawn, goldenFolder().getChildFile ("collabOverlay.png")));

    // Zooming moves the marks with the lanes.
    panel.setPixelsPerBeat (40.0);
    ASSERT_EQ (panel.getCollabOverlay().getMarks().front().area.getX(), xOf (2.0));

    panel.setLockOverlays ({});
    panel.setRemoteCursors ({});
    EXPECT_FALSE (panel.getCollabOverlay().isVisible());
    panel.setPixelsPerBeat (20.0);
    EXPECT_EQ (VirodadTest::differingPixels (paintLanes (panel), plain), 0) << "cleared, the lanes look as before";
}
