/*
 * Checks how the mute button draws a text wider than itself, by painting the button into one image
 * and the expected look, a rounded fill with shortened text, into another and comparing the two
 * pixel by pixel.
 */
#include "editors/beats/BeatsButtonLooks.h"
#include "editors/beats/BeatsDrumTrackControl.h"

#include <gtest/gtest.h>

namespace
{
juce::Image buttonImage (juce::Button& button)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    button.paintEntireComponent (g, false);
    return image;
}
} // namespace

// A text too wide for the button is cut short with an ellipsis, never squeezed.
TEST (BeatsRowMuteSoloLook, ATextThatDoesNotFitEndsInAnEllipsis)
{
    BeatsDrumTrackControl row (0);
    auto& mute = row.muteButton;
    mute.setButtonText ("Mute every drum");
    mute.setBounds (0, 0, 40, 20);

    // Cleared to transparent like the image in buttonImage, because the corners outside the
    // rounded fill are compared too.
    juce::Image expected (juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g (expected);
        g.setColour (mute.findColour (juce::TextButton::buttonColourId));
        g.fillRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, 40.0f, 20.0f), 2.0f);
        g.setColour (mute.findColour (juce::TextButton::textColourOffId));
        g.setFont (11.5f);
        g.drawText ("Mute every drum", juce::Rectangle<int> (0, 0, 40, 20), juce::Justification::centred, true);
    }
    const auto shown = buttonImage (mute);
    // Counting over all 800 pixels lets a failure say how much differs.
    int differing = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            differing += shown.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}
