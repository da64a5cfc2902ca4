/*
 * Checks that the slot colours start from fixed defaults, take on what a caller sets and go back
 * on reset.
 */
#include "Common/SlotColours.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad;

TEST (SlotColours, DefaultsUntilTheThemeSetsThem)
{
    // The colours are held without an object, so values set elsewhere in the process would still
    // be there; the first expectations hold only after a reset.
    SlotColours::resetToDefaults();
    EXPECT_EQ (SlotColours::primaryAccent(), juce::Colour (0xff00d4ff));
    EXPECT_EQ (SlotColours::secondaryAccent(), juce::Colour (0xffff006e));
    EXPECT_EQ (SlotColours::effectColour ("tube"), juce::Colour (0xffcc6622));
    EXPECT_EQ (SlotColours::effectColour ("no-such-type"), SlotColours::defaultEffectColour());

    SlotColours::setAccentColours (juce::Colour (0xff010101), juce::Colour (0xff020202));
    SlotColours::setEffectColour ("tube", juce::Colour (0xff030303));
    SlotColours::setDefaultEffectColour (juce::Colour (0xff040404));
    EXPECT_EQ (SlotColours::primaryAccent(), juce::Colour (0xff010101));
    EXPECT_EQ (SlotColours::secondaryAccent(), juce::Colour (0xff020202));
    EXPECT_EQ (SlotColours::effectColour ("tube"), juce::Colour (0xff030303));
    EXPECT_EQ (SlotColours::effectColour ("no-such-type"), juce::Colour (0xff040404));

    // The reset must drop a per-type colour too, and it leaves the defaults in place for whatever
    // runs next.
    SlotColours::resetToDefaults();
    EXPECT_EQ (SlotColours::effectColour ("tube"), juce::Colour (0xffcc6622));
}
} // namespace
