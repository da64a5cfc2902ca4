/*
 * Checks that the rack colour functions read the current palette on every call. The palette is
 * shared by the whole process, so it is reset before the test and again after it.
 */
#include "theme/RackColours.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
TEST (RackColours, FollowThePalette)
{
    ThemePalette::resetToDefaultsForTesting();
    EXPECT_EQ (Virodad::rackTopColour(), juce::Colour (0xff303030));
    ThemePalette::setRackColours (juce::Colour (0xff010203), juce::Colour (0xff040506), juce::Colour (0xff070809));
    EXPECT_EQ (Virodad::rackTopColour(), juce::Colour (0xff010203));
    EXPECT_EQ (Virodad::rackBottomColour(), juce::Colour (0xff040506));
    EXPECT_EQ (Virodad::rackTitleBarColour(), juce::Colour (0xff070809));
    ThemePalette::resetToDefaultsForTesting();
}
} // namespace
