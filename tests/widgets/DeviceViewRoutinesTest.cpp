#include "widgets/FrequencyGrid.h"
#include "widgets/OutputViewValues.h"
#include "widgets/ThemedButtons.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
TEST (FrequencyGrid, AxisEndsAndLabelSets)
{
    EXPECT_FLOAT_EQ (Virodad::frequencyGridX (10.0f, 300.0f, 20.0), 10.0f);
    EXPECT_NEAR (Virodad::frequencyGridX (10.0f, 300.0f, 20000.0), 310.0f, 1e-3);
    EXPECT_NEAR (Virodad::frequencyGridX (0.0f, 300.0f, 632.455532), 150.0f, 1e-3); // the geometric middle

    const juce::StringArray three {"100", "1k", "10k"};
    EXPECT_EQ (Virodad::frequencyGridLabels (false, 239.0f), three);
    EXPECT_EQ (Virodad::frequencyGridLabels (true, 600.0f), three);
    EXPECT_EQ (Virodad::frequencyGridLabels (false, 240.0f).size(), 8);
}

TEST (FrequencyGrid, ThinLinesOnlyBetweenTheLimitsAndStrongDecades)
{
    const juce::Colour grid (0xff808080);
    juce::Image image (juce::Image::ARGB, 300, 120, true);
    {
        juce::Graphics g (image);
        Virodad::drawFrequencyGrid (g, {0.0f, 0.0f, 300.0f, 100.0f}, grid, juce::Colours::white, 150.0, 5000.0,
                                    12.0f, "Hz", false, 30.0f);
    }
    auto alphaAt = [&] (double hz, int y)
    { return image.getPixelAt ((int) Virodad::frequencyGridX (0.0f, 300.0f, hz), y).getAlpha(); }; // the column the line covers most
    EXPECT_GT (alphaAt (200.0, 50), 0);   // thin, inside the limits
    EXPECT_LT (alphaAt (200.0, 50), 200); // thin lines are faint
    EXPECT_EQ (alphaAt (90.0, 50), 0);    // below the lower limit
    EXPECT_EQ (alphaAt (7000.0, 50), 0);  // above the upper limit
    EXPECT_EQ (alphaAt (1000.0, 50), 255); // the strong decade line
    EXPECT_EQ (alphaAt (1000.0, 0), 0);   // one pixel short of the top
    EXPECT_EQ (alphaAt (1000.0, 99), 0);  // and of the bottom
    // Labels sit under the plot.
    bool labelInk = false;
    for (int y = 100; y < 112; ++y)
        for (int x = 0; x < 300; ++x)
            labelInk = labelInk || image.getPixelAt (x, y).getAlpha() > 0;
    EXPECT_TRUE (labelInk);
}

TEST (OutputViewValues, RiseFastFallSlowAndTheFiftyDecibelRange)
{
    std::array<float, 48> display {};
    std::array<float, 48> analysed {};
    display[0] = 0.0f;
    analysed[0] = 1.0f;
    display[47] = 1.0f;
    analysed[47] = 0.0f;
    Virodad::smoothDisplayValues (display.data(), analysed.data());
    EXPECT_FLOAT_EQ (display[0], 0.55f);
    EXPECT_FLOAT_EQ (display[47], 0.8f);
    EXPECT_FLOAT_EQ (display[1], 0.0f);

    struct Case
    {
        float db, fraction;
    };
    for (const auto& c : std::vector<Case>{{-60.0f, 0.0f}, {-50.0f, 0.0f}, {-25.0f, 0.5f}, {0.0f, 1.0f}, {6.0f, 1.0f}})
        EXPECT_FLOAT_EQ (Virodad::meterFractionFromDb (c.db), c.fraction) << c.db << " dB";
}

TEST (MutedLook, ReachesButtonsAtAnyDepthAndNothingElse)
{
    juce::Component panel, row, nested;
    juce::TextButton top, deep;
    juce::Label label;
    panel.addChildComponent (top);
    panel.addChildComponent (row);
    row.addChildComponent (nested);
    nested.addChildComponent (deep);
    nested.addChildComponent (label);

    Virodad::ThemedControls::applyMutedLookRecursively (panel, true);
    EXPECT_TRUE ((bool) top.getProperties()["virodadMutedLook"]);
    EXPECT_TRUE ((bool) deep.getProperties()["virodadMutedLook"]);
    EXPECT_FALSE (label.getProperties().contains ("virodadMutedLook"));
    EXPECT_FALSE (row.getProperties().contains ("virodadMutedLook"));
    Virodad::ThemedControls::applyMutedLookRecursively (panel, false);
    EXPECT_FALSE ((bool) deep.getProperties()["virodadMutedLook"]);
}
} // namespace
