#include "widgets/NumericEditor.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::NumericEditor;

// A 120 x 20 editor at (10, 10) of a window: its buttons are 14 wide and
// 10 high, so the up arrow's centre is at (123, 15) and the down arrow's at
// (123, 25) in the window.
class NumericEditorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!VirodadTest::prepareDesktopForWindows())
            GTEST_SKIP() << "no display";
        host = std::make_unique<juce::Component>();
        number = std::make_unique<NumericEditor>();
        host->setSize (200, 60);
        host->setWantsKeyboardFocus (true);
        number->setBounds (10, 10, 120, 20);
        host->addAndMakeVisible (*number);
        host->addToDesktop (0);
        host->setVisible (true);
        peer = host->getPeer();
        ASSERT_NE (peer, nullptr);
        number->setRange (0.0, 10.0, 1.0, 2);
        number->onValueChange = [this] (double v) { reported.push_back (v); };
    }

    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        number.reset();
        host.reset();
    }

    void click (juce::Point<float> at)
    {
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        send (at, {});
        send (at, left);
        send (at, {});
        juce::ModifierKeys::currentModifiers = {};
    }

    void send (juce::Point<float> at, juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, ++time);
    }

    void wheel (float deltaY)
    {
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, {50.0f, 20.0f}, ++time, details);
    }

    // Keys into the field; the characters land at once, while the editor
    // tells of the change (and of Return) through posted messages.
    void type (const juce::String& text)
    {
        auto& field = number->getEditor();
        for (auto c : text)
            field.keyPressed (juce::KeyPress (c, {}, c));
    }

    // Gives the field the keyboard focus with all its text selected. Other
    // tests' windows on the same display take the focus now and then, and
    // the window's own late focus-in hands it to the host, so this tries
    // again until the field holds it. Nothing that needs the focus may pump
    // messages afterwards.
    bool focusField()
    {
        auto& field = number->getEditor();
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            host->toFront (true);
            field.grabKeyboardFocus();
            VirodadTest::pumpMessages (20);
            if (field.hasKeyboardFocus (true))
            {
                field.selectAll();
                return true;
            }
        }
        return false;
    }

    const juce::Point<float> upArrow{123.0f, 15.0f}, downArrow{123.0f, 25.0f};
    std::unique_ptr<juce::Component> host;
    std::unique_ptr<NumericEditor> number;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
    std::vector<double> reported;
};

TEST_F (NumericEditorWindow, ArrowsAndWheelStepWithinTheRange)
{
    number->setValue (9.0, false);
    EXPECT_TRUE (reported.empty());
    click (upArrow);
    EXPECT_DOUBLE_EQ (number->getValue(), 10.0);
    EXPECT_EQ (number->getEditor().getText(), "10.00");
    click (upArrow); // at the top: no change, nothing told
    EXPECT_EQ (reported, (std::vector<double>{10.0}));

    click (downArrow);
    wheel (-0.5f);
    wheel (0.0f); // no vertical movement: nothing
    EXPECT_DOUBLE_EQ (number->getValue(), 8.0);
    wheel (0.5f);
    EXPECT_EQ (reported, (std::vector<double>{10.0, 9.0, 8.0, 9.0}));
    EXPECT_EQ (number->getEditor().getText(), "9.00");
}

TEST_F (NumericEditorWindow, TypedTextIsClampedOnReturnAndWhenFocusLeaves)
{
    number->setValue (3.0, false);
    number->getEditor().selectAll();
    type ("x15"); // x is not let through
    EXPECT_EQ (number->getEditor().getText(), "15");
    VirodadTest::pumpMessages (20);
    EXPECT_TRUE (reported.empty()) << "nothing is told while typing";
    number->getEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    VirodadTest::pumpMessages (20);
    EXPECT_EQ (reported, (std::vector<double>{10.0}));
    EXPECT_EQ (number->getEditor().getText(), "10.00");

    // "e" passes the character filter but is no number: 0, in the range.
    ASSERT_TRUE (focusField());
    type ("e");
    host->grabKeyboardFocus();
    VirodadTest::pumpMessages (20);
    EXPECT_EQ (reported, (std::vector<double>{10.0, 0.0}));
    EXPECT_EQ (number->getEditor().getText(), "0.00");
}

TEST_F (NumericEditorWindow, SetValueLeavesTextBeingTypedAlone)
{
    number->setValue (2.5, false); // not focused: the text follows
    EXPECT_EQ (number->getEditor().getText(), "2.50");
    ASSERT_TRUE (focusField());
    type ("7");
    number->setValue (4.0, true);
    EXPECT_DOUBLE_EQ (number->getValue(), 4.0);
    EXPECT_EQ (number->getEditor().getText(), "7");
    EXPECT_EQ (reported, (std::vector<double>{4.0}));

    host->grabKeyboardFocus(); // leaving the field commits the typed 7
    VirodadTest::pumpMessages (20);
    EXPECT_DOUBLE_EQ (number->getValue(), 7.0);
    EXPECT_EQ (reported, (std::vector<double>{4.0, 7.0}));
}

TEST_F (NumericEditorWindow, ANewRangeMovesTheValueToItsNearestBound)
{
    const struct
    {
        double minimum, maximum;
        int decimals;
        double expected;
        const char* text;
    } cases[] = {
        {6.0, 8.0, 1, 6.0, "6.0"},    // 5 below: the minimum
        {0.0, 2.0, 0, 2.0, "2"},      // 6 above: the maximum
        {-1.0, 3.0, 3, 2.0, "2.000"}, // inside: kept
    };
    number->setValue (5.0, false);
    for (const auto& c : cases)
    {
        number->setRange (c.minimum, c.maximum, 1.0, c.decimals);
        EXPECT_DOUBLE_EQ (number->getValue(), c.expected) << c.text;
        EXPECT_EQ (number->getEditor().getText(), c.text);
    }
    EXPECT_EQ (reported, (std::vector<double>{6.0, 2.0}));
    number->setValue (-50.0, true);
    EXPECT_DOUBLE_EQ (number->getValue(), -1.0);
}

TEST_F (NumericEditorWindow, ButtonsSitStackedOnTheRight)
{
    const struct
    {
        int width, height;
        juce::Rectangle<int> up, down, field;
    } cases[] = {
        {120, 20, {106, 0, 14, 10}, {106, 10, 14, 10}, {0, 0, 106, 20}},
        {100, 31, {83, 0, 17, 15}, {83, 15, 17, 16}, {0, 0, 83, 31}},
        {10, 30, {0, 0, 10, 15}, {0, 15, 10, 15}, {0, 0, 0, 30}},
    };
    for (const auto& c : cases)
    {
        number->setSize (c.width, c.height);
        EXPECT_EQ (number->getUpButton().getBounds(), c.up) << c.width << "x" << c.height;
        EXPECT_EQ (number->getDownButton().getBounds(), c.down) << c.width << "x" << c.height;
        EXPECT_EQ (number->getEditor().getBounds(), c.field) << c.width << "x" << c.height;
    }
}

TEST_F (NumericEditorWindow, ArrowsDrawInTheEditorsColours)
{
    // Black brightened by 0.15: 255 - 255 / 1.15 = 33 per channel.
    number->setColours (juce::Colours::black, juce::Colours::white, juce::Colours::grey, juce::Colours::blue,
                        juce::Colours::white);
    EXPECT_EQ (number->getButtonColour().getARGB(), 0xff212121u);
    EXPECT_EQ (number->getArrowColour().getARGB(), 0xffffffffu);

    number->setBounds (0, 0, 120, 20);
    juce::Image image (juce::Image::ARGB, 120, 20, true);
    {
        juce::Graphics g (image);
        number->paintEntireComponent (g, false);
    }
    EXPECT_EQ (image.getPixelAt (108, 2).getARGB(), 0xff212121u) << "inside the up button's 1 pixel inset";
    // Each arrow is 2.56 high around its button's middle row (y 5 in the
    // up button, 15 in the down one): widest at its base, which is at the
    // bottom for the up arrow and at the top for the down one.
    const auto brightness = [&] (int x, int y) { return image.getPixelAt (x, y).getBrightness(); };
    EXPECT_GT (brightness (111, 5), brightness (111, 4)) << "up arrow";
    EXPECT_GT (brightness (111, 14), brightness (111, 15)) << "down arrow";
    // The middle of the up arrow: white at alpha 0.7 over 0x21.
    EXPECT_NEAR (image.getPixelAt (113, 5).getRed(), 33 + 0.7 * 222, 3.0);
}
} // namespace
