#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace
{
// The header column, the splitter and the lanes run to the panel's bottom;
// the zoom strip (scroll bar, fit button, zoom slider) lies over the lanes'
// last 16 px.
TEST (PanelColumns, TheColumnsRunToTheBottomUnderTheZoomStrip)
{
    TracksArrangementPanel panel;
    panel.setBounds (0, 0, 1400, 600);
    panel.setVisible (true);
    panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (2));

    EXPECT_EQ (panel.getLanesViewport().getBottom(), 600);
    auto* bottomLeft = panel.getComponentAt (10, 595);
    EXPECT_TRUE (bottomLeft != nullptr && bottomLeft != &panel && panel.isParentOf (bottomLeft))
        << "the header column's bottom belongs to the column: "
        << (bottomLeft != nullptr ? typeid (*bottomLeft).name() : "none");

    // The zoom strip's controls sit in the bottom 16 px, over the lanes.
    auto* bottomRight = panel.getComponentAt (1400 - 20, 600 - 8);
    ASSERT_NE (bottomRight, nullptr);
    EXPECT_NE (dynamic_cast<juce::Slider*> (bottomRight), nullptr) << "the zoom slider is on top: " << typeid (*bottomRight).name();
    EXPECT_FALSE (panel.getLanesViewport().isParentOf (bottomRight));
}
} // namespace
