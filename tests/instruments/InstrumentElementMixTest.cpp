/*
 * Converts an element's mix settings to and from JSON, checking defaults, loose number parsing and
 * a stable property order.
 */
#include "instruments/InstrumentElementMix.h"

#include <gtest/gtest.h>

TEST (InstrumentElementMix, DefaultsAndJsonRoundTrip)
{
    const auto fallback = instrumentElementMixFromVar (juce::var ("not an object"));
    EXPECT_EQ (fallback.gain, 1.0f);
    EXPECT_EQ (fallback.eqLpFreq, 20000.0f);
    EXPECT_EQ (fallback.eq3Freq, 4000.0f);

    // Absent keys keep their defaults, and the string "6" is read as a number.
    auto read = instrumentElementMixFromVar (juce::JSON::parse (R"({"pan":-0.5,"eq2Gain":"6","eqHpQ":99})"));
    EXPECT_EQ (read.pan, -0.5f);
    EXPECT_EQ (read.eq2Gain, 6.0f);
    EXPECT_EQ (read.eqHpQ, 99.0f); // no clamping here
    const auto written = instrumentElementMixToVar (read);
    EXPECT_EQ (written.getDynamicObject()->getProperties().size(), 15);
    EXPECT_EQ (written.getDynamicObject()->getProperties().getName (0).toString(), "gain");
    EXPECT_EQ (written.getDynamicObject()->getProperties().getName (14).toString(), "eq3Q");
    const auto again = instrumentElementMixFromVar (written);
    // Comparing the serialized text covers the property order as well as the values.
    EXPECT_EQ (juce::JSON::toString (instrumentElementMixToVar (again)), juce::JSON::toString (written));
}
