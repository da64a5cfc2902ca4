/*
 * Checks the pill that marks a refused drop, first alone for its width limits, mouse behaviour and
 * painted pixels, then inside a shell. The shell adds one pill among its direct children for each
 * refused sample or instrument, and the test finds them there. Pills vanish while the message loop
 * runs, so position and size are checked before it is pumped.
 */
#include "shell/DragFlyoutPill.h"
#include "shell/ops/OpsShellFixture.h"
#include "theme/SharedColours.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

namespace
{
// Follows the child order, which runs from back to front, so a pill added on top comes last. The
// pointers are not owned and must not be used once a pill's flight is over.
std::vector<Virodad::DragFlyoutPill*> pillsOf (juce::Component& shell)
{
    std::vector<Virodad::DragFlyoutPill*> pills;
    for (auto* child : shell.getChildren())
        if (auto* pill = dynamic_cast<Virodad::DragFlyoutPill*> (child))
            pills.push_back (pill);
    return pills;
}

TEST (DragFlyoutPill, IsHeldBetweenItsLeastAndWidestAndPaintsOnItsDarkFill)
{
    EXPECT_EQ (Virodad::DragFlyoutPill::widthFor ("Sample"), 140);
    EXPECT_EQ (Virodad::DragFlyoutPill::widthFor (juce::String::repeatedString ("Long name ", 20)), 260);
    const int middle = Virodad::DragFlyoutPill::widthFor ("A drum loop named at some length");
    EXPECT_GT (middle, 140);
    EXPECT_LT (middle, 260);

    Virodad::DragFlyoutPill pill (juce::String::repeatedString ("W", 60));
    // Both start as true, so the checks pass only if the pill itself turned them off.
    bool self = true, children = true;
    pill.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    pill.setSize (140, 24);
    juce::Image image (juce::Image::ARGB, 140, 24, true);
    {
        juce::Graphics g (image);
        pill.paintEntireComponent (g, false);
    }
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corners";
    const auto fill = image.getPixelAt (70, 2);
    EXPECT_NEAR (fill.getAlpha(), DragFlyoutColours::fill.getAlpha(), 2);
    EXPECT_NEAR (fill.getBlue(), DragFlyoutColours::fill.getBlue(), 3);
    // Pixel 136 lies beside the text row and (70, 2) above it. Sixty letters would overrun a 140
    // pixel pill, so equal colours show that the text was cut.
    EXPECT_EQ (image.getPixelAt (139 - 3, 12), image.getPixelAt (70, 2)) << "the text stops short of the right margin";
    bool bright = false;
    // Where the glyphs fall depends on the font, so one bright pixel anywhere in the text area is
    // enough.
    for (int x = 8; x < 132 && ! bright; ++x)
        for (int y = 6; y < 18 && ! bright; ++y)
            bright = image.getPixelAt (x, y).getBrightness() > 0.8f;
    EXPECT_TRUE (bright) << "white text";
}

class DropFeedbackShell : public VirodadTest::OpsShellFixture
{
};
} // namespace

TEST_F (DropFeedbackShell, ARejectedDropFliesBackAsAPillThatIsGoneAfterItsFlight)
{
    shell->setBounds (0, 0, 1600, 1000);
    VirodadTest::pumpMessages (30);
    auto& arrangement = shell->getArrangementPanel();
    ASSERT_GT (arrangement.getWidth(), 0);
    const juce::Point<int> drop (300, 120);

    shell->animateBrowserSampleDropRejected ({}, drop);
    auto pills = pillsOf (*shell);
    ASSERT_EQ (pills.size(), 1u);
    EXPECT_EQ (pills[0]->getText(), "Sample");
    EXPECT_EQ (pills[0]->getWidth(), 140);
    EXPECT_EQ (pills[0]->getHeight(), 24);
    // The drop is given in the arrangement's coordinates, while the pill's bounds are in the
    // shell's.
    const auto centre = shell->getLocalPoint (&arrangement, drop);
    EXPECT_EQ (pills[0]->getBounds().getCentre(), centre);
    EXPECT_EQ (shell->getIndexOfChildComponent (pills[0]), shell->getNumChildComponents() - 1) << "on top";

    shell->animateInstrumentDropRejected (juce::String::repeatedString ("Grand piano ", 30), drop);
    pills = pillsOf (*shell);
    ASSERT_EQ (pills.size(), 2u);
    EXPECT_EQ (pills[1]->getWidth(), 260);
    shell->animateInstrumentDropRejected ({}, drop);
    EXPECT_EQ (pillsOf (*shell).back()->getText(), "Instrument");

    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return pillsOf (*shell).empty(); }, 2000))
        << "each pill is removed 280 ms after its drop";
}
