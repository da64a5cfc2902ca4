#include "shell/LoadingOverlay.h"

LoadingOverlay::LoadingOverlay()
{
    for (auto* l : {&title, &status})
    {
        l->setJustificationType (juce::Justification::centred);
        l->setColour (juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible (*l);
    }
    title.setFont (juce::Font (20.0f, juce::Font::bold));
    addAndMakeVisible (bar);
    addChildComponent (cancelButton);
    setInterceptsMouseClicks (true, true);
}

void LoadingOverlay::setProgress (double fraction, bool indeterminate)
{
    progress = indeterminate ? -1.0 : juce::jlimit (0.0, 1.0, fraction);
}

void LoadingOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.6f));
}

void LoadingOverlay::resized()
{
    auto area = getLocalBounds().withSizeKeepingCentre (juce::jmin (420, getWidth()), 120);
    title.setBounds (area.removeFromTop (32));
    status.setBounds (area.removeFromTop (28));
    bar.setBounds (area.removeFromTop (18).reduced (20, 0));
    cancelButton.setBounds (area.removeFromTop (34).withSizeKeepingCentre (100, 26));
}
