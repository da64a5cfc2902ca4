// The empty lanes below the last track show the theme's faint artwork,
// centred in what is in view; the Halloween theme brings its own.

#include "arrangement/view/TracksArrangementPanel.h"
#include "support/GoldenImages.h"
#include "theme/BackgroundArtwork.h"
#include "theme/ThemePalette.h"
#include "widgets/BackgroundLogo.h"

#include <gtest/gtest.h>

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

// Pixels of the area that are not the plain lane background.
int markedPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    const auto plain = ThemePalette::instance().app.tracks.laneBgDark;
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != plain)
                ++n;
    return n;
}

class LaneWatermark : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ThemePalette::resetToDefaultsForTesting();
        Virodad::setBackgroundArtworkName ({});
        setBackgroundLogoEnabled (true);
        panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (1));
        panel.setBounds (0, 0, 1100, 760);
    }
    void TearDown() override
    {
        Virodad::setBackgroundArtworkName ({});
        setBackgroundLogoEnabled (true);
    }

    // The lanes' empty part: below the last row in view.
    juce::Rectangle<int> emptyArea()
    {
        auto& lanes = panel.getLanesContent();
        int bottom = 0;
        for (auto* row : lanes.getChildren())
            if (row->isVisible())
                bottom = juce::jmax (bottom, row->getBottom());
        return lanes.getLocalBounds().withTrimmedTop (bottom);
    }

    TracksArrangementPanel panel;
};

TEST_F (LaneWatermark, TheDefaultArtworkShowsBelowTheRowsAndTheHalloweenThemeSwapsIt)
{
    const auto plain = paintLanes (panel);
    ASSERT_FALSE (emptyArea().isEmpty());
    EXPECT_GT (markedPixels (plain, emptyArea()), 500) << "the watermark is drawn in the empty lanes";
    EXPECT_TRUE (VirodadTest::matchesGolden (plain, goldenFolder().getChildFile ("lanesWatermark.png")));
    EXPECT_EQ (panel.getLaneWatermarkMaskBuilds(), 1);

    // A theme change swaps the artwork: its mask is built at the next paint,
    // and only when the artwork really changes.
    const auto showTheme = [&] (const juce::String& theme)
    {
        setBackgroundLogoName ("  " + Virodad::backgroundArtworkForTheme (theme) + " ");
        return paintLanes (panel);
    };
    const auto halloween = showTheme ("Halloween");
    EXPECT_EQ (panel.getLaneWatermarkMaskBuilds(), 2);
    EXPECT_GT (markedPixels (halloween, emptyArea()), 500);
    EXPECT_TRUE (VirodadTest::matchesGolden (halloween, goldenFolder().getChildFile ("lanesWatermarkHalloween.png")));
    showTheme ("Halloween");
    EXPECT_EQ (panel.getLaneWatermarkMaskBuilds(), 2) << "the same artwork keeps its mask";

    EXPECT_EQ (VirodadTest::differingPixels (plain, showTheme ("It's Logical")), 0) << "back to the default";
    EXPECT_EQ (panel.getLaneWatermarkMaskBuilds(), 3);
    showTheme ("Grayscale");
    EXPECT_EQ (panel.getLaneWatermarkMaskBuilds(), 3) << "another theme on the default artwork";
}

// The artwork sits in the middle of what is in view (not of the empty part
// below the rows), at most 42 % of the view's width and 46 % of its height,
// at most 720 pixels wide: the empty part matches a reference drawn so.
TEST_F (LaneWatermark, TheArtworkIsCentredInTheViewAtItsShareOfWidthAndHeight)
{
    struct Case
    {
        const char* name;
        int width, height;
    };
    const Case cases[]{{"width decides", 1100, 760}, {"height decides", 1900, 430}, {"wide view stops at 720", 2400, 900}};
    for (const auto& c : cases)
    {
        panel.setBounds (0, 0, c.width, c.height);
        const auto image = paintLanes (panel);
        const auto view = panel.getLanesViewport().getViewArea();
        juce::Image reference (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        {
            juce::Graphics g (reference);
            const auto& tracks = ThemePalette::instance().app.tracks;
            g.fillAll (tracks.laneBgDark);
            BackgroundLogo logo ("tracks_background_png");
            logo.paint (g, view, tracks.laneWatermark, 0.42f, 0.46f, 720, 160);
        }
        const auto below = emptyArea().getIntersection (view);
        ASSERT_FALSE (below.isEmpty()) << c.name;
        EXPECT_GT (markedPixels (reference, below), 500) << c.name << ": the reference shows the artwork there";
        EXPECT_EQ (VirodadTest::differingPixels (image.getClippedImage (below), reference.getClippedImage (below)), 0)
            << c.name;
    }
}

TEST_F (LaneWatermark, NothingIsDrawnWhenSwitchedOffOrWhenTheEmptyPartIsTooSmall)
{
    setBackgroundLogoEnabled (false);
    EXPECT_EQ (markedPixels (paintLanes (panel), emptyArea()), 0);
    setBackgroundLogoEnabled (true);

    // Rows that fill the view leave too little room for the artwork.
    panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (14));
    const auto image = paintLanes (panel);
    const auto below = emptyArea();
    ASSERT_GT (below.getHeight(), 0) << "some empty room is left";
    EXPECT_EQ (markedPixels (image, below), 0) << below.toString();
}
} // namespace
