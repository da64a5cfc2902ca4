#include "widgets/ToastNotification.h"

ToastNotification::ToastNotification()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

void ToastNotification::show (const juce::String& text)
{
    message = text;
    placeInParent();
    setVisible (true);
    toFront (false);
    repaint();
    startTimer (showMs);
}

void ToastNotification::placeInParent()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;
    const juce::Font font (15.0f);
    const int width = juce::jmin (parent->getWidth() - 40, font.getStringWidth (message) + 40);
    setBounds (parent->getLocalBounds().withSizeKeepingCentre (juce::jmax (0, width), 40).withY (parent->getHeight() - 80));
}

void ToastNotification::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xe0202428));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    g.setColour (juce::Colours::white);
    g.setFont (15.0f);
    g.drawFittedText (message, getLocalBounds().reduced (12, 4), juce::Justification::centred, 2);
}

void ToastNotification::timerCallback()
{
    stopTimer();
    setVisible (false);
}
