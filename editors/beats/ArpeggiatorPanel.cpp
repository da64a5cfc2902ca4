#include "editors/beats/ArpeggiatorPanel.h"

#include "theme/ThemePalette.h"

namespace Virodad
{
namespace
{
const double rates[] = {1.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125};
const char* const rateNames[] = {"1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32"};
} // namespace

ArpeggiatorPanel::ArpeggiatorPanel()
{
    const auto& palette = ThemePalette::instance();
    title.setFont (juce::Font (15.0f, juce::Font::bold));
    for (auto* label : {&title, &patternLabel, &rateLabel, &octavesLabel, &gateLabel})
    {
        label->setColour (juce::Label::textColourId, palette.app.toolbar.labelText);
        addAndMakeVisible (*label);
    }
    pattern.addItemList ({"Up", "Down", "Up and down", "As played"}, 1);
    for (int i = 0; i < 6; ++i)
        rate.addItem (rateNames[i], i + 1);
    octaves.addItemList ({"1", "2", "3", "4"}, 1);
    gate.setRange (5.0, 100.0, 1.0);
    gate.setTextValueSuffix ("%");
    setParams ({});
    for (auto* box : {&pattern, &rate, &octaves})
    {
        box->onChange = [this] { changed(); };
        addAndMakeVisible (*box);
    }
    gate.onValueChange = [this] { changed(); };
    addAndMakeVisible (gate);
    apply.onClick = [this] {
        if (onApply)
            onApply();
    };
    close.onClick = [this] {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (apply);
    addAndMakeVisible (close);
    setSize (240, 220);
}

ArpParams ArpeggiatorPanel::getParams() const
{
    ArpParams p;
    p.pattern = std::max (pattern.getSelectedId() - 1, 0);
    p.rateBeats = rates[juce::jlimit (0, 5, rate.getSelectedId() - 1)];
    p.octaves = std::max (octaves.getSelectedId(), 1);
    p.gate = gate.getValue() / 100.0;
    return p;
}

void ArpeggiatorPanel::setParams (const ArpParams& p)
{
    pattern.setSelectedId (juce::jlimit (0, 3, p.pattern) + 1, juce::dontSendNotification);
    int rateId = 4;
    for (int i = 0; i < 6; ++i)
        if (std::abs (rates[i] - p.rateBeats) < 1e-9)
            rateId = i + 1;
    rate.setSelectedId (rateId, juce::dontSendNotification);
    octaves.setSelectedId (juce::jlimit (1, 4, p.octaves), juce::dontSendNotification);
    gate.setValue (juce::jlimit (5.0, 100.0, p.gate * 100.0), juce::dontSendNotification);
}

void ArpeggiatorPanel::changed()
{
    if (onParamsChanged)
        onParamsChanged (getParams());
}

void ArpeggiatorPanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::instance().app.pluginWindow.background);
}

void ArpeggiatorPanel::resized()
{
    auto area = getLocalBounds().reduced (10);
    title.setBounds (area.removeFromTop (24));
    area.removeFromTop (6);
    auto row = [&area] (juce::Label& label, juce::Component& control) {
        auto r = area.removeFromTop (24);
        label.setBounds (r.removeFromLeft (64));
        control.setBounds (r);
        area.removeFromTop (6);
    };
    row (patternLabel, pattern);
    row (rateLabel, rate);
    row (octavesLabel, octaves);
    row (gateLabel, gate);
    auto buttons = area.removeFromBottom (26);
    close.setBounds (buttons.removeFromRight (72));
    buttons.removeFromRight (6);
    apply.setBounds (buttons.removeFromRight (72));
}
} // namespace Virodad
