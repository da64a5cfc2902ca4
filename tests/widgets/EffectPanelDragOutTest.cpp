/*
 * Plays a press and three drags on a panel inside a 400 pixel wide chain, and counts which
 * callbacks each one fires. The moves depend on one another: the panel has to pass the drag
 * threshold before it can report a move or leave the chain.
 */
#include "widgets/InternalEffectComponent.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
struct PlainEditor : InternalEffectComponent
{
};
} // namespace

// A panel dragged out of its chain hands the drag over: the move that leaves the chain is
// not also reported as a move along it.
TEST (EffectPanelDrag, TheMoveThatLeavesTheChainIsNotReportedAsAMove)
{
    juce::Component chain;
    chain.setBounds (0, 0, 400, 200);
    PlainEditor panel;
    chain.addAndMakeVisible (panel);
    panel.setBounds (10, 10, 200, 100);
    panel.dragOutsideReference = &chain;
    std::vector<int> moves;
    int outside = 0, finished = 0;
    panel.onDragMoved = [&] (int x) { moves.push_back (x); };
    panel.onDragFinished = [&] { ++finished; };
    panel.onDragOutside = [&] (const juce::MouseEvent&) { ++outside; };

    const juce::Point<float> down (100.0f, 50.0f);
    panel.mouseDown (VirodadTest::mouseEventOn (panel, down, juce::ModifierKeys::leftButtonModifier));
    panel.mouseDrag (VirodadTest::dragEventOn (panel, down, {103.0f, 50.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (moves.empty()) << "within the 6-px threshold";
    panel.mouseDrag (VirodadTest::dragEventOn (panel, down, {130.0f, 50.0f}, juce::ModifierKeys::leftButtonModifier));
    ASSERT_EQ (moves.size(), 1u);
    // Reported in the chain's coordinates: 130 inside the panel plus the panel's left edge at 10.
    EXPECT_EQ (moves[0], 140);
    EXPECT_NEAR (panel.getAlpha(), 0.7f, 0.01f);

    // 500 + 10 = 510 is past the chain's right edge at 400. Leaving ends the drag at once:
    // onDragFinished fires and full opacity returns without a mouseUp.
    panel.mouseDrag (VirodadTest::dragEventOn (panel, down, {500.0f, 50.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (outside, 1);
    EXPECT_EQ (finished, 1);
    EXPECT_EQ (moves.size(), 1u) << "the move out of the chain went to onDragOutside only";
    EXPECT_FLOAT_EQ (panel.getAlpha(), 1.0f);
}
