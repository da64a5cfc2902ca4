/*
 * Drives the popup's slider with synchronous notifications and counts what reaches its preview,
 * apply and cancel callbacks. Closing is tested by letting the popup go out of scope, so the apply
 * and cancel counts are read after each block ends.
 */
#include "editors/sample/SampleValuePopup.h"

#include <gtest/gtest.h>

using Virodad::SampleValuePopup;

namespace
{
// Lets the message loop run so that timers can fire; without it a delayed preview would never
// arrive.
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

SampleValuePopup::Config debounced()
{
    SampleValuePopup::Config c{"Pitch", -24.0, 24.0, 0.1, 0.0, " st", 1};
    // The test pumps for 400 ms, twice this wait, so a slow timer still fires in time.
    c.debounceMs = 200;
    return c;
}
} // namespace

TEST (SampleValuePopup, ADebouncedPreviewWaitsForTheReleaseAndTheTime)
{
    std::vector<double> previews;
    int applies = 0, cancels = 0;
    {
        SampleValuePopup popup (debounced(), [&] (double v, int) { previews.push_back (v); },
                                [&] (double, int) { ++applies; }, [&] { ++cancels; });
        popup.setSize (260, 92);
        auto& slider = popup.getSlider();
        slider.setValue (2.0, juce::sendNotificationSync);
        slider.setValue (3.0, juce::sendNotificationSync);
        EXPECT_TRUE (previews.empty()) << "not at once";
        pump (400);
        ASSERT_EQ (previews.size(), 1u) << "once, with the last value";
        EXPECT_DOUBLE_EQ (previews[0], 3.0);

        popup.apply();
    }
    EXPECT_EQ (applies, 1);
    EXPECT_EQ (cancels, 0);

    // OK without any change commits nothing, and closing cancels.
    {
        SampleValuePopup popup (debounced(), nullptr, [&] (double, int) { ++applies; }, [&] { ++cancels; });
        // The slider was never moved, so apply stays at 1 from the first block and the destructor
        // reports the cancel.
        popup.apply();
    }
    EXPECT_EQ (applies, 1);
    EXPECT_EQ (cancels, 1);

    // Without a debounce every change previews at once (the scale popup).
    previews.clear();
    SampleValuePopup scale ({"Scale", -20.0, 20.0, 0.1, 0.0, " dB", 1}, [&] (double v, int) { previews.push_back (v); },
                            nullptr, nullptr);
    scale.getSlider().setValue (1.5, juce::sendNotificationSync);
    EXPECT_EQ (previews, std::vector<double> ({1.5}));
}
