/*
 * Feeds a value popup through its text field, commit() and mouseWheelMove(), and reads back the
 * field text, its size and the committed number. Every popup here gets the fixture's parse(),
 * which logs the text it is handed before turning it into a number. A commit therefore runs from
 * the field text, with the unit added, through parse() to onCommit, while a wheel step runs from
 * the field text through displayFunction back into the field.
 */
#include "widgets/ValueEntryPopup.h"

#include "support/DesktopWindows.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::ValueEntryPopup;

class ValueEntry : public ::testing::Test
{
protected:
    void SetUp() override { VirodadTest::prepareDesktopForWindows(); } // labels open the display

    // Only blank text gives no value. getFloatValue() reads the leading number and ignores what
    // follows, so "-3 dB" gives -3, and text without a number gives 0.
    std::optional<float> parse (const juce::String& text)
    {
        parsed.add (text);
        if (text.trim().isEmpty())
            return std::nullopt;
        return text.getFloatValue();
    }

    juce::StringArray parsed;
};

TEST_F (ValueEntry, TheUnitIsAddedUnlessTyped)
{
    ValueEntryPopup popup ("0", "dB", [this] (const juce::String& t) { return parse (t); });
    popup.getField().setText ("-3", false);
    EXPECT_EQ (popup.getEntryText(), "-3 dB");
    popup.getField().setText ("  -6 DB ", false);
    EXPECT_EQ (popup.getEntryText(), "-6 DB");

    // 99 is a value no entry here produces, so finding it afterwards means onCommit was not
    // called.
    float committed = 99.0f;
    popup.onCommit = [&] (float v) { committed = v; };
    popup.getField().setText ("-3", false);
    popup.commit();
    EXPECT_FLOAT_EQ (committed, -3.0f);
    EXPECT_EQ (parsed.strings.getLast(), "-3 dB");

    committed = 99.0f;
    popup.getField().setText ("", false);
    popup.commit(); // nothing parses: no commit
    EXPECT_FLOAT_EQ (committed, 99.0f);
}

TEST_F (ValueEntry, LayoutWithAndWithoutAUnit)
{
    ValueEntryPopup plain ("0.5", "", [this] (const juce::String& t) { return parse (t); });
    EXPECT_EQ (plain.getWidth(), 200);
    EXPECT_EQ (plain.getHeight(), 62);
    EXPECT_EQ (plain.getField().getWidth(), 126); // 184 - 52 - 6

    ValueEntryPopup withUnit ("0", "dB", [this] (const juce::String& t) { return parse (t); });
    EXPECT_GT (withUnit.getWidth(), 200);
    EXPECT_EQ (withUnit.getField().getWidth(), 124);
}

TEST_F (ValueEntry, WheelStepsStayInsideTheRange)
{
    ValueEntryPopup popup ("1.0", "", [this] (const juce::String& t) { return parse (t); });
    popup.displayFunction = [] (float v) { return ValueEntryPopup::DisplayValue{juce::String (v, 3), {}}; };
    juce::MouseWheelDetails up{}, down{};
    up.deltaY = 0.5f;
    down.deltaY = -0.5f;
    const auto e = VirodadTest::mouseEventOn (popup, {});

    // The step up from 1.0 is held at the top, yet the text changes from "1.0" to "1.000", because
    // the field is still rewritten through displayFunction.
    popup.mouseWheelMove (e, up);
    EXPECT_EQ (popup.getField().getText(), "1.000");
    popup.getField().setText ("0.0", false);
    popup.mouseWheelMove (e, down);
    EXPECT_EQ (popup.getField().getText(), "0.000");
    // The step starts from the number in the field: 0.000 plus 0.02 for a wheel delta of 0.5.
    popup.mouseWheelMove (e, up);
    EXPECT_EQ (popup.getField().getText(), "0.020");
}

TEST_F (ValueEntry, AnchorsAreNamedExactly)
{
    ValueEntryPopup popup ("0", "", [this] (const juce::String& t) { return parse (t); });
    juce::Component* c = nullptr;
    juce::Rectangle<int> bounds;
    EXPECT_TRUE (popup.findTutorialAnchor ("value", c, bounds));
    EXPECT_EQ (c, &popup.getField());
    EXPECT_TRUE (popup.findTutorialAnchor ("set", c, bounds));
    EXPECT_FALSE (popup.findTutorialAnchor ("Value", c, bounds));
}
} // namespace
