/*
 * Draws two button looks, each as one shared instance that any number of buttons can point to,
 * since all state is read from the button being drawn.
 */
#include "editors/beats/BeatsButtonLooks.h"

BeatsCompactButtonLF& BeatsCompactButtonLF::instance()
{
    static BeatsCompactButtonLF look;
    return look;
}

void BeatsCompactButtonLF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (Virodad::ThemedControls::buttonTextColour (button));
    // The text size follows the height within limits: a 22 pixel button gets 12, and from 23
    // pixels up it stays at 13.
    g.setFont (juce::jlimit (10.0f, 13.0f, (float)button.getHeight() - 10.0f));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (2, 0), juce::Justification::centred, 1,
                      0.8f);
}

MuteSoloMixerButtonLF& MuteSoloMixerButtonLF::instance()
{
    static MuteSoloMixerButtonLF look;
    return look;
}

void MuteSoloMixerButtonLF::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool over, bool)
{
    const auto area = b.getLocalBounds().toFloat();
    // The colour passed in is ignored; the toggle state picks between the button's own on and off
    // colours, so a button using this look must have them set.
    g.setColour (b.findColour (b.getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId));
    g.fillRoundedRectangle (area, 2.0f);
    if (over)
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRoundedRectangle (area, 2.0f);
    }
}

void MuteSoloMixerButtonLF::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    g.setColour (b.findColour (b.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    g.setFont (11.5f);
    g.drawText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, true);
}
