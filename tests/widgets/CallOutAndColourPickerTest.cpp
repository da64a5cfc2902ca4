/*
 * Tests the call-out boxes and the colour picker shown in them, from placing and resizing to
 * closing when the program loses the foreground. Tests that open windows use the Desktop fixture,
 * which skips them without a display and dismisses leftover boxes afterwards. Launching a box
 * hands over its content, so the tests keep a raw or safe pointer to resize or watch it. Closing
 * and button clicks travel through the message queue, so messages must be pumped before their
 * effect can be checked.
 */
#include "widgets/CallOutBoxes.h"
#include "widgets/ColorPickerButton.h"
#include "widgets/CustomColorSelectorPopup.h"

#include "DialogTestWindows.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
// A skip in SetUp keeps the test body from running, but TearDown still runs.
class Desktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!VirodadTest::prepareDesktopForWindows())
            GTEST_SKIP() << "no display";
    }
    void TearDown() override
    {
        // Counts down so that a box leaving the desktop list does not shift the ones still to be
        // visited.
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                box->dismiss();
        // dismiss() posts a message to the box, so the boxes close while this pump runs.
        VirodadTest::pumpMessages (50);
    }

    static juce::Rectangle<int> display()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }
};

// The size is set here because a call-out box takes its own size from its content when it is made.
std::unique_ptr<juce::Component> sized (int w, int h)
{
    auto c = std::make_unique<juce::Component>();
    c->setSize (w, h);
    return c;
}

TEST_F (Desktop, AnchoredBoxOpenedLeftOfItsAnchorGrowsLeftwards)
{
    const auto area = display();
    // A strip 30 px wide that ends 10 px from the display's right edge and leaves 10 px above and
    // below it. A box 200 px wide then has room on the left alone.
    const juce::Rectangle<int> anchor (area.getRight() - 40, area.getY() + 10, 30, area.getHeight() - 20);
    auto content = sized (200, 120);
    auto* raw = content.get();
    // The cast to a reference throws if the launcher returns another kind of box, so the test
    // fails there instead of going on.
    auto& box = dynamic_cast<Virodad::AnchoredCallOutBox&> (Virodad::launchAnchoredCallOut (std::move (content), anchor, nullptr, 0.0f));
    ASSERT_TRUE (box.keepsRightEdge()) << box.getBounds().toString() << " anchor " << anchor.toString();
    const int right = box.getRight();
    // The content grows by 100 px. The right edge next to the anchor must stay, so the left edge
    // has to move.
    raw->setSize (300, 120);
    EXPECT_EQ (box.getRight(), right);
    EXPECT_EQ (box.getWidth(), 300 + 2 * box.getBorderSize());
}

TEST_F (Desktop, CentredBoxStaysCentredAndOnTheDisplay)
{
    const auto area = display();
    const auto centreArea = area.withSizeKeepingCentre (400, 300);
    auto content = sized (200, 100);
    auto* raw = content.get();
    auto& box = Virodad::launchCentredCallOut (std::move (content), centreArea, nullptr, 0.0f);
    // One pixel of tolerance covers the rounding when an odd size is centred.
    EXPECT_NEAR (box.getBounds().getCentreX(), centreArea.getCentreX(), 1);
    EXPECT_NEAR (box.getBounds().getCentreY(), centreArea.getCentreY(), 1);
    raw->setSize (360, 260);
    EXPECT_NEAR (box.getBounds().getCentreX(), centreArea.getCentreX(), 1);
    EXPECT_NEAR (box.getBounds().getCentreY(), centreArea.getCentreY(), 1);
    // The content is now 400 px wider than the display. Staying on the display comes first, so the
    // centre is no longer checked.
    raw->setSize (area.getWidth() + 400, 200);
    EXPECT_TRUE (area.contains (box.getBounds()));
}

TEST (ColorPickerPopup, SwatchHitsRingsAndSizes)
{
    std::vector<juce::Colour> swatches{juce::Colours::red, juce::Colours::green, juce::Colours::blue,
                                       juce::Colours::yellow, juce::Colours::cyan, juce::Colours::magenta,
                                       juce::Colours::orange};
    ColorPickerPopup popup (swatches, 6, true);
    // Seven swatches in 6 columns need 2 rows of 32 px cells. That gives 6 * 32 + 12 = 204 px
    // across and 2 * 32 + 12 + 34 = 110 px down.
    EXPECT_EQ (popup.getWidth(), 6 * 32 + 12);
    EXPECT_EQ (popup.getHeight(), 2 * 32 + 12 + 34);
    popup.setSelectedColour (juce::Colours::blue);
    EXPECT_EQ (popup.getSelectedIndex(), 2);
    // A colour that is not among the swatches leaves none selected.
    popup.setSelectedColour (juce::Colour (0xff123456));
    EXPECT_EQ (popup.getSelectedIndex(), -1);

    struct Hit
    {
        float x, y;
        int index;
    };
    // The point 5, 10 is in the margin and 200, 10 is past the last column. The point 40, 40 is in
    // the second row's second cell, which would be index 7, but the seven swatches end at 6.
    for (const auto& h : {Hit{10, 10, 0}, Hit{5, 10, -1}, Hit{40, 10, 1}, Hit{10, 40, 6}, Hit{40, 40, -1}, Hit{200, 10, -1}})
        EXPECT_EQ (popup.hitTestSwatch ({h.x, h.y}), h.index) << h.x << "," << h.y;

    std::vector<std::pair<int, juce::Colour>> chosen;
    popup.onColourChosen = [&] (int i, juce::Colour c) { chosen.push_back ({i, c}); };
    popup.mouseDown (VirodadTest::mouseEventOn (popup, {45.0f, 12.0f}));
    ASSERT_EQ (chosen.size(), 1u);
    EXPECT_EQ (chosen[0].first, 1);
    EXPECT_EQ (chosen[0].second, juce::Colours::green);
    // A click that hits no swatch must not call back, so the count stays at 1.
    popup.mouseDown (VirodadTest::mouseEventOn (popup, {40.0f, 40.0f})); // beside the swatches
    EXPECT_EQ (chosen.size(), 1u);
}

TEST (ColorPickerButton, EmptySwatchListShowsBlueAndSetColourDropsTheIndex)
{
    ColorPickerButton empty ({}, false, 6);
    // With no swatch to start from the button falls back to opaque blue; otherwise it starts with
    // the first swatch, as the next button shows.
    EXPECT_EQ (empty.getColour(), juce::Colour (0xff0000ff));
    ColorPickerButton button ({juce::Colours::red, juce::Colours::green}, true, 6);
    EXPECT_EQ (button.getColour(), juce::Colours::red);
    // Green is swatch 1, yet setting it as a colour still clears the index: the button does not
    // look it up in the list.
    button.setColour (juce::Colours::green);
    EXPECT_EQ (button.getSelectedIndex(), -1);
}

TEST_F (Desktop, ButtonOpensTheGridAndTakesTheChosenSwatch)
{
    juce::Component window;
    window.setBounds (200, 200, 200, 100);
    // The button needs a parent on the desktop to have a place on the screen for the box to point
    // at.
    window.addToDesktop (0);
    window.setVisible (true);
    ColorPickerButton button ({juce::Colours::red, juce::Colours::green, juce::Colours::blue}, true, 6);
    button.setBounds (10, 10, 30, 20);
    window.addAndMakeVisible (button);
    std::vector<int> chosen;
    button.onColourChosen = [&] (int i, juce::Colour) { chosen.push_back (i); };
    auto* popup = button.showPopup();
    ASSERT_NE (popup, nullptr);
    // Lets the box appear and paint before the screenshot.
    VirodadTest::pumpMessages (30);
    DialogTest::saveScreenshot (*popup->getParentComponent(), "colour-picker-grid");
    // Column 75 falls in the third 32 px cell, which is index 2, blue.
    popup->mouseDown (VirodadTest::mouseEventOn (*popup, {75.0f, 12.0f}));
    EXPECT_EQ (chosen, (std::vector<int>{2}));
    EXPECT_EQ (button.getColour(), juce::Colours::blue);
    EXPECT_EQ (button.getSelectedIndex(), 2);
}

TEST_F (Desktop, CustomSelectorPreviewsCommitsAndRestores)
{
    // Declared outside the block because the selector still calls the preview callback while it is
    // being destroyed.
    std::vector<juce::Colour> previews, used;
    {
        ColorPickerPopup::CustomColorSelectorPopup selector (
            juce::Colour (0xff3a7bd5), [&] (juce::Colour c) { previews.push_back (c); },
            [&] (juce::Colour c) { used.push_back (c); });
        EXPECT_EQ (selector.getHexField().getText(), "FF3A7BD5");
        // Six digits carry no alpha and are taken as opaque, so 102030 becomes ff102030.
        selector.getHexField().setText ("102030");
        selector.applyHexText();
        EXPECT_EQ (selector.getCurrentColour().getARGB(), 0xff102030u);
        // Seven digits are no valid colour: the field goes back to the current one, written with
        // its alpha.
        selector.getHexField().setText ("1020304");
        selector.applyHexText();
        EXPECT_EQ (selector.getHexField().getText(), "FF102030");

        // Black keeps the hue it had.
        const float hue = selector.getHue();
        // Black has no hue of its own, so a hue worked out again from the colour would jump to a
        // default. The selector has to keep the earlier one.
        selector.getHexField().setText ("FF000000");
        selector.applyHexText();
        EXPECT_FLOAT_EQ (selector.getHue(), hue);
        // The synchronous notification updates the colour before the next line reads it. Raising
        // slider 0 from black to 255 gives pure red.
        selector.getSlider (0).setValue (255.0, juce::sendNotificationSync);
        EXPECT_EQ (selector.getCurrentColour().getARGB(), 0xffff0000u);
        ASSERT_FALSE (previews.empty());
        EXPECT_EQ (previews.back().getARGB(), 0xffff0000u);
    }
    // Destroying the selector unused sends the starting colour as a last preview, which undoes the
    // previews before it.
    EXPECT_EQ (previews.back().getARGB(), 0xff3a7bd5u); // closed without "Use Color"
    EXPECT_TRUE (used.empty());
}

TEST_F (Desktop, CustomSelectorPickAndUse)
{
    std::vector<juce::Colour> used;
    auto selector = std::make_unique<ColorPickerPopup::CustomColorSelectorPopup> (
        juce::Colour (0xff3a7bd5), [] (juce::Colour) {}, [&] (juce::Colour c) { used.push_back (c); });
    // The pointer is taken before the selector moves into the call-out, which owns it from then
    // on.
    auto* raw = selector.get();
    ColorPickerPopup::CustomColorSelectorPopup* shown = raw;
    launchColourCallOut (std::move (selector), display().withSizeKeepingCentre (40, 40));
    VirodadTest::pumpMessages (30);
    const auto square = shown->getSquareArea();
    ASSERT_FALSE (square.isEmpty());
    // getTopRight() is one column past the square, so 1 px is taken off to land inside. This
    // corner stands for full saturation and full brightness.
    shown->mouseDown (VirodadTest::mouseEventOn (*shown, square.getTopRight().toFloat() + juce::Point<float> (-1.0f, 0.0f)));
    shown->mouseUp (VirodadTest::mouseEventOn (*shown, {0.0f, 0.0f}));
    EXPECT_GT (shown->getCurrentColour().getSaturation(), 0.95f);
    EXPECT_GT (shown->getCurrentColour().getBrightness(), 0.95f);
    DialogTest::saveScreenshot (*shown->getParentComponent(), "colour-picker-custom");
    // triggerClick() posts the click instead of running it, hence the wait for the callback.
    shown->getUseButton().triggerClick();
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return used.size() == 1; }, 3000));
    // The box takes its content with it, so the shown pointer must not be used from here on.
    VirodadTest::pumpMessages (50); // the box closes
}
} // namespace

namespace
{
// The program losing the foreground closes an open call-out within its poll.
TEST_F (Desktop, CallOutClosesWithinOnePollOfLeavingTheForeground)
{
    // The program's own answer to "am I in front", so that other GUI tests
    // sharing the display cannot move the focus under this one.
    bool inFront = true;
    // The probe is shared by the whole program and refers to a local variable. It must be removed
    // before that variable goes, which the guard below does even when an ASSERT leaves the test
    // early.
    Virodad::setCallOutForegroundProbe ([&] { return inFront; });
    struct Restore
    {
        ~Restore() { Virodad::setCallOutForegroundProbe (nullptr); }
    } restore;

    auto content = sized (200, 100);
    // Turns null when the content is deleted, which is how the test sees that the box has closed.
    juce::Component::SafePointer<juce::Component> shown (content.get());
    Virodad::launchAnchoredCallOut (std::move (content), {150, 150, 20, 20}, nullptr, 0.0f);
    // Three poll periods in front must leave the box open; otherwise the close measured below
    // could have another cause.
    VirodadTest::pumpMessages (3 * Virodad::callOutForegroundPollMs);
    ASSERT_NE (shown.getComponent(), nullptr) << "closed while the program was in front";

    inFront = false;
    const auto lost = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shown.getComponent() == nullptr; }, 3000));
    // One poll period plus the dismissal's way through the message queue.
    EXPECT_LT (juce::Time::getMillisecondCounter() - lost, (juce::uint32) Virodad::callOutForegroundPollMs + 150);
}

TEST_F (Desktop, CallOutClosesWhenAnotherProgramTakesTheFocus)
{
    // Other GUI tests may share this display and take the focus at any
    // moment: whenever the focus cannot be had or kept, there is nothing to test.
    juce::Component owner;
    owner.setBounds (100, 100, 300, 200);
    owner.addToDesktop (0);
    owner.setVisible (true);
    owner.toFront (true);
    auto content = sized (200, 100);
    juce::Component::SafePointer<juce::Component> shown (content.get());
    Virodad::launchAnchoredCallOut (std::move (content), {150, 150, 20, 20}, nullptr, 0.0f);
    // The box's window must hold the focus first, or losing it tells the program nothing.
    const bool focused = VirodadTest::pumpMessagesUntil (
        [&]
        {
            // There is no peer until the content is in a window, and the safe pointer is null once
            // the box has closed, so both are checked on each turn.
            auto* peer = shown != nullptr ? shown->getPeer() : nullptr;
            if (peer != nullptr && !peer->isFocused())
                peer->grabFocus();
            return peer != nullptr && peer->isFocused() && juce::Process::isForegroundProcess();
        },
        3000);
    if (!focused)
        GTEST_SKIP() << "the call-out never got the focus (another window holds it)";
    // Gives a rival window time to take the focus, so that such a loss ends in a skip and is not
    // counted as this test's own.
    VirodadTest::pumpMessages (300);
    if (shown.getComponent() == nullptr)
        GTEST_SKIP() << "another window took the focus before this test moved it";
    const int child = VirodadTest::focusForeignWindow();
    // A value above 0 identifies the started foreign window and is needed later to end it.
    ASSERT_GT (child, 0);
    // The focus event may race the program's own focus grabs: insist until it is seen.
    const bool lostFront = VirodadTest::pumpMessagesUntil (
        []
        {
            if (juce::Process::isForegroundProcess())
                VirodadTest::refocusForeignWindow();
            return !juce::Process::isForegroundProcess();
        },
        3000);
    if (!lostFront)
    {
        // Without a window manager the server's focus event can race the
        // framework's own bookkeeping; then the loss is never reported and
        // there is nothing to test.
        VirodadTest::endForeignWindow (child);
        GTEST_SKIP() << "the framework did not report the lost focus";
    }
    // The poll's timing is proved above; a loaded shared display only has to close it.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shown.getComponent() == nullptr; }, 3000));
    VirodadTest::endForeignWindow (child);
}
} // namespace

// Adds a made-up second display to JUCE's list, so that the choice of area can be tested on a
// machine with one screen.
TEST_F (Desktop, DisplayAreaIsTheDisplayHoldingTheWholeRectangleElseAllDisplays)
{
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    const auto saved = displays.displays;
    // Checked before the list is changed, so that leaving here has nothing to restore.
    ASSERT_FALSE (saved.isEmpty());
    const auto first = saved.getReference (0).userArea;
    auto second = saved.getReference (0);
    second.isMain = false;
    // The copy is moved to start where the first display's user area ends, so the two meet at a
    // seam without a gap.
    second.totalArea = second.totalArea.withX (first.getRight());
    second.userArea = second.totalArea;
    displays.displays.add (second);
    const auto both = first.getUnion (second.userArea);
    struct Case
    {
        juce::Rectangle<int> rect, expected;
    };
    // The third rectangle has 30 of its 40 px on the first display and the fourth has 30 on the
    // second. The larger share does not decide: crossing the seam gives the union of both.
    for (const auto& c : {Case{{first.getX() + 10, first.getY() + 10, 40, 20}, first},
                          Case{{second.userArea.getX() + 10, second.userArea.getY() + 10, 40, 20}, second.userArea},
                          // Across the seam: held by neither, so all of them.
                          Case{{first.getRight() - 30, first.getY() + 10, 40, 20}, both},
                          Case{{second.userArea.getX() - 10, first.getY() + 10, 40, 20}, both}})
        EXPECT_EQ (Virodad::callOutDisplayArea (c.rect), c.expected) << c.rect.toString();
    // The list belongs to the shared Desktop, and later tests would otherwise see the extra
    // display. A failing EXPECT does not leave the test, so this line is still reached.
    displays.displays = saved;
}
