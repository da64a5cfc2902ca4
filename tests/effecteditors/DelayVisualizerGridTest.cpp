#include "effecteditors/DelayInternalEffect.h"

#include "theme/ThemePalette.h"
#include "effecteditors/VisualizerLook.h"

#include <gtest/gtest.h>

// The echo picture's time grid has a line at every multiple of its step below
// the shown length, the start of the plot included.
TEST (DelayVisualizerGrid, ALineStandsAtEveryMultipleOfTheStepFromTheStart)
{
    ThemePalette::resetToDefaultsForTesting();
    DelayVisualizer view;
    view.setSize (300, 100);
    view.setShape ({}); // free times: one line per second over 4 s
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
    const float plotX = 6.0f, plotW = 300.0f - 12.0f;
    const int y = 10; // above the envelope
    for (const double t : {0.0, 1000.0, 2000.0, 3000.0})
    {
        const int x = (int) ((float) t / 4000.0f * plotW + plotX);
        EXPECT_EQ (image.getPixelAt (x, y), VisualizerLook::gridColour) << "t " << t;
    }
    EXPECT_NE (image.getPixelAt ((int) (500.0f / 4000.0f * plotW + plotX), y), VisualizerLook::gridColour);
}
