/*
 * Checks the law that maps a fader position from 0 to 1 onto decibels, first as plain functions
 * and then through the slider that uses it. The table of points is run in both directions, so the
 * two conversions must stay inverses of each other. The slider tests add what the law alone does
 * not cover: the range limits, the double-click value and the fill colour that follows look
 * changes.
 */
#include "widgets/VolumeTaper.h"
#include "widgets/VerticalDbVolumeSlider.h"

#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad::VolumeTaper;

struct LawPoint
{
    // The minimum scales the part below 0 dB: at 0.52 a range from -100 gives -14, and one from
    // -40 gives -14 x 0.4 = -5.6. Headroom fills 0.8 to 1.0, so 0.9 with a maximum of 6 gives 3.
    // Without headroom the lower part takes the whole travel: 0.65 x 0.8 = 0.52, and -14 x 0.6 =
    // -8.4 for a minimum of -60.
    float minDb, maxDb, position, db;
};

// Worked out from the breakpoint table by hand.
const LawPoint lawPoints[] = {
    {-100, 20, 0.0f, -100.0f}, {-100, 20, 0.06f, -80.0f}, {-100, 20, 0.16f, -51.0f}, {-100, 20, 0.32f, -28.0f},
    {-100, 20, 0.52f, -14.0f}, {-100, 20, 0.8f, 0.0f},    {-100, 20, 0.9f, 10.0f},   {-100, 20, 1.0f, 20.0f},
    {-40, 6, 0.8f, 0.0f},      {-40, 6, 0.52f, -5.6f},    {-40, 6, 0.9f, 3.0f},      {-40, 6, 0.26f, -14.65f},
    {-60, 0, 1.0f, 0.0f},      {-60, 0, 0.65f, -8.4f},    {-60, -6, 0.4f, -16.8f},
};

TEST (VolumeTaper, LawAtChosenPoints)
{
    for (const auto& p : lawPoints)
    {
        EXPECT_NEAR (positionToDb (p.position, p.minDb, p.maxDb), p.db, 1e-3f)
            << p.minDb << ".." << p.maxDb << " at " << p.position;
        EXPECT_NEAR (dbToPosition (p.db, p.minDb, p.maxDb), p.position, 1e-4f)
            << p.minDb << ".." << p.maxDb << " at " << p.db << " dB";
    }
}

TEST (VolumeTaper, EdgesOfTheRange)
{
    EXPECT_FLOAT_EQ (dbToPosition (-150.0f, -100.0f, 20.0f), 0.0f); // below the minimum
    EXPECT_FLOAT_EQ (dbToPosition (3.0f, -60.0f, 0.0f), 1.0f);      // at or above 0 dB without headroom
    EXPECT_FLOAT_EQ (dbToPosition (30.0f, -100.0f, 20.0f), 1.0f);
    EXPECT_FLOAT_EQ (positionToDb (-0.5f, -100.0f, 20.0f), -100.0f);
    EXPECT_FLOAT_EQ (positionToDb (1.5f, -100.0f, 20.0f), 20.0f);
}

TEST (VolumeTaper, TheFaderUsesTheLawAndResetsToZeroDb)
{
    VirodadTest::prepareDesktopForWindows(); // a slider opens the display
    VerticalDbVolumeSlider fader;
    auto& slider = fader.getSlider();
    EXPECT_NEAR (slider.valueToProportionOfLength (0.0), 0.8, 1e-6);
    EXPECT_NEAR (slider.valueToProportionOfLength (-14.0), 0.52, 1e-6);
    EXPECT_NEAR (slider.proportionOfLengthToValue (0.52), -14.0, 1e-4);
    EXPECT_DOUBLE_EQ (slider.getInterval(), 0.1);
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 0.0);

    struct Case
    {
        float lo, hi;
        double reset;
    };
    // The reset value is 0 dB where the range contains it, otherwise the end nearest to it. The
    // widest case must stay last, because the limits read after the loop show it cut to -100..20.
    for (auto c : {Case{-20, -6, -6.0}, Case{3, 12, 3.0}, Case{-150, 40, 0.0}})
    {
        fader.setDbRange (c.lo, c.hi);
        EXPECT_NEAR (slider.getDoubleClickReturnValue(), c.reset, 1e-6) << c.lo << ".." << c.hi;
    }
    EXPECT_FLOAT_EQ (fader.getMinDb(), -100.0f);
    EXPECT_FLOAT_EQ (fader.getMaxDb(), 20.0f);
}
TEST (VerticalDbVolumeSlider, ColourProviderSetsTheFillOnEveryLookChange)
{
    VerticalDbVolumeSlider fader;
    const auto original = fader.getLook().fillColour;
    fader.sendLookAndFeelChange();
    EXPECT_EQ (fader.getLook().fillColour, original) << "no provider: the fill stays";
    juce::Colour next (0xff20c060);
    fader.fillColourProvider = [&] { return next; };
    fader.sendLookAndFeelChange();
    EXPECT_EQ (fader.getLook().fillColour, next);
    // The provider reads `next` by reference, so the new colour reaches the fill only with the
    // look change that follows.
    next = juce::Colour (0xffc02060);
    juce::LookAndFeel_V4 other;
    fader.setLookAndFeel (&other);
    EXPECT_EQ (fader.getLook().fillColour, next);
    // `other` is destroyed before the fader, and JUCE requires that no component still uses a look
    // when it goes.
    fader.setLookAndFeel (nullptr);
}
} // namespace
