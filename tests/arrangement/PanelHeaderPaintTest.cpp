#include "arrangement/view/TracksArrangementPanel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
bool near (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3
           && std::abs (a.getBlue() - b.getBlue()) <= 3 && std::abs (a.getAlpha() - b.getAlpha()) <= 3;
}

struct HeaderPaint : public ::testing::Test
{
    TracksArrangementPanel panel;
    HeaderPaint()
    {
        panel.setBounds (0, 0, 1400, 400);
        panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (2));
    }
    juce::Image draw() { return panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f); }
};

// The bar is the menu ground with a faint highlight along its foot, and the
// view tabs are the program's tabs: the active one carries the accent strip.
TEST_F (HeaderPaint, TheBarIsTheMenuGroundAndItsTabsAreTheProgramsTabs)
{
    panel.setRoutingViewAvailable (true);
    const auto image = draw();
    const auto& theme = ThemePalette::instance();
    const int barY = 10, footY = TracksArrangementPanel::headerHeight - 1;
    const int clear = 800; // between the clip buttons and the snap box
    EXPECT_TRUE (near (image.getPixelAt (clear, barY), theme.menu.background))
        << image.getPixelAt (clear, barY).toDisplayString (true).toStdString();
    const auto foot = theme.menu.background.overlaidWith (theme.menu.highlight.withAlpha (0.35f));
    EXPECT_TRUE (near (image.getPixelAt (clear, footY), foot))
        << image.getPixelAt (clear, footY).toDisplayString (true).toStdString();

    const int tracksWidth = juce::Font (13.0f).getStringWidth ("Tracks") + 24;
    const int tracksMiddle = 4 + tracksWidth / 2;
    EXPECT_TRUE (near (image.getPixelAt (tracksMiddle, footY - 1), theme.accent.primary))
        << "the active tab's strip: " << image.getPixelAt (tracksMiddle, footY - 1).toDisplayString (true).toStdString();
    const int routingLeft = 4 + tracksWidth;
    EXPECT_TRUE (near (image.getPixelAt (routingLeft + 6, 9), juce::Colour (0xff2f2f2f)))
        << "an inactive tab's body: " << image.getPixelAt (routingLeft + 6, 9).toDisplayString (true).toStdString();
}

// The ruler lanes' names belong to the track view: the routing view has none.
TEST_F (HeaderPaint, TheLaneNamesShowOnlyInTheTrackView)
{
    panel.setRoutingViewAvailable (true);
    const auto& theme = ThemePalette::instance();
    const juce::Point<int> rulerRow (8, TracksArrangementPanel::headerHeight + 10);
    EXPECT_TRUE (near (draw().getPixelAt (rulerRow.x, rulerRow.y), theme.app.tracks.laneBgDark));
    // The ruler row's label area: text in the track view, one plain colour in the routing view.
    const juce::Rectangle<int> label (0, TracksArrangementPanel::headerHeight, panel.getInfoColumnWidth() - 6, 20);
    const auto inkIn = [&] (const juce::Image& image)
    {
        int ink = 0;
        const auto ground = image.getPixelAt (label.getX(), label.getY());
        for (int y = label.getY(); y < label.getBottom(); ++y)
            for (int x = label.getX(); x < label.getRight(); ++x)
                ink += near (image.getPixelAt (x, y), ground) ? 0 : 1;
        return ink;
    };
    EXPECT_GT (inkIn (draw()), 10) << "\"Ruler\" is written in the track view";

    panel.setViewMode (TracksArrangementPanel::TrackAreaView::Routing);
    EXPECT_EQ (inkIn (draw()), 0) << "and not in the routing view";
}
} // namespace

namespace
{
// The panel's own ground under its children: the lane ground everywhere, the
// header ground in the two header strips either side of the splitter column.
TEST_F (HeaderPaint, ThePanelsOwnGroundIsTheLaneGroundWithTheHeaderStrips)
{
    const auto& tracks = ThemePalette::instance().app.tracks;
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (image);
        panel.paint (g);
    }
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
    {
        // For people to look at: the whole panel with its children.
        const auto file = juce::File (shots).getChildFile ("arrangement-panel-ground.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (draw(), out);
    }
    const int info = panel.getInfoColumnWidth();
    struct Case
    {
        int x, y;
        juce::Colour expected;
        const char* where;
    };
    for (const auto& c : {Case {2, 10, tracks.headerBg, "header over the info column"},
                          Case {info + 2, 10, tracks.laneBgDark, "the gap above the splitter"},
                          Case {info + 10, 10, tracks.headerBg, "header over the lanes"},
                          Case {panel.getWidth() - 3, 29, tracks.headerBg, "header's last pixel"},
                          Case {info + 200, 300, tracks.laneBgDark, "under the lanes"}})
        EXPECT_TRUE (near (image.getPixelAt (c.x, c.y), c.expected))
            << c.where << ": " << image.getPixelAt (c.x, c.y).toDisplayString (true).toStdString();
}
} // namespace
