/*
 * Builds the popup's controls and turns their state into one ArpParams. Any change by the user
 * ends in publishParams, which reads all the controls afresh, stores the result and hands it to
 * onParamsChanged. A change of pattern first goes through updatePresetInfo, which loads a factory
 * pattern's rate and gate into the controls and lays the panel out again, so the report that
 * follows already holds them. The pattern box's item ids tell the plain orders from the factory
 * patterns, and publishing, the info line and the layout all go by them.
 */
#include "editors/beats/ArpeggiatorPanel.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogStyles.h"

namespace Virodad
{
// Nothing is published here: until the first change getParams returns the defaults of ArpParams.
// The start values set below (pattern id 1, rate id 5, velocity id 1, both sliders at 1.0) match
// those defaults and have to change along with them.
ArpeggiatorPanel::ArpeggiatorPanel()
{
    // The labels' greys are fixed; the ground and the controls follow the theme.
    titleLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::lightgrey);
    for (auto* label : {&patternLabel, &rateLabel, &octavesLabel, &gateLabel, &velocityLabel})
    {
        label->setFont (juce::Font (11.0f));
        label->setColour (juce::Label::textColourId, juce::Colours::grey);
    }
    infoLabel.setFont (juce::Font (10.0f));
    infoLabel.setJustificationType (juce::Justification::centredLeft);
    infoLabel.setColour (juce::Label::textColourId, juce::Colours::darkgrey);
    for (auto* label : {&titleLabel, &patternLabel, &rateLabel, &octavesLabel, &gateLabel, &velocityLabel, &infoLabel})
        addAndMakeVisible (*label);

    // Ids 1 to 5 are the plain orders and the factory patterns start at 7, so id 9 is preset 2.
    // publishParams, updatePresetInfo and presetChosen each hold these numbers, so a sixth order
    // would mean moving the 7 in all of them.
    patternBox.addItemList ({"Up", "Down", "Up-Down", "Down-Up", "Random"}, 1);
    patternBox.addSeparator();
    const auto presets = getFactoryArpPresets();
    for (int i = 0; i < (int)presets.size(); ++i)
        patternBox.addItem (presets[(size_t)i].name, i + 7);
    patternBox.setSelectedId (1, juce::dontSendNotification);
    patternBox.setTooltip ("The order the held notes are played in.");

    rateBox.addItemList ({"1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/8T", "1/16T"}, 1);
    rateBox.setSelectedId (5, juce::dontSendNotification);
    rateBox.setTooltip ("How long each step of the arpeggio lasts.");

    velocityBox.addItemList ({"Flat", "Accent 1st", "Ramp Up", "Ramp Down"}, 1);
    velocityBox.setSelectedId (1, juce::dontSendNotification);
    velocityBox.setTooltip ("How the velocity of the arpeggiated notes is chosen.");

    // The range goes in before the value, because a slider clamps and snaps a value to the range
    // it has at that moment. 1.0 is a valid step of both sliders: the gate reaches it 18 steps of
    // 0.05 above 0.1.
    auto slider = [] (MappedKnob& knob, double low, double high, double interval, int textWidth)
    {
        knob.setSliderStyle (juce::Slider::LinearHorizontal);
        knob.setTextBoxStyle (juce::Slider::TextBoxRight, false, textWidth, 18);
        knob.setRange (low, high, interval);
        knob.setValue (1.0, juce::dontSendNotification);
        ThemedDialog::styleSliderTextBox (knob);
    };
    slider (octavesKnob, 1.0, 4.0, 1.0, 28);
    slider (gateKnob, 0.1, 2.0, 0.05, 36);
    octavesKnob.setTooltip ("How many octaves the arpeggio climbs through before it repeats.");
    gateKnob.setTooltip ("How much of each step the note actually sounds for. Short values leave gaps between the notes.");

    for (auto* box : {&patternBox, &rateBox, &velocityBox})
    {
        ThemedDialog::styleComboBox (*box);
        addAndMakeVisible (*box);
    }
    addAndMakeVisible (octavesKnob);
    addAndMakeVisible (gateKnob);
    // The order matters: publishing first would report the new pattern with the previous rate and
    // gate.
    patternBox.onChange = [this]
    {
        updatePresetInfo();
        publishParams();
    };
    rateBox.onChange = [this] { publishParams(); };
    velocityBox.onChange = [this] { publishParams(); };
    octavesKnob.onValueChange = [this] { publishParams(); };
    gateKnob.onValueChange = [this] { publishParams(); };

    ThemedDialog::styleSecondaryButton (applyButton);
    ThemedDialog::stylePrimaryButton (cancelButton);
    applyButton.onClick = [this]
    {
        if (onApply)
            onApply();
    };
    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
    };
    addAndMakeVisible (applyButton);
    addAndMakeVisible (cancelButton);
    // Setting the size triggers resized, so it comes once the children are in place.
    setSize (260, 250);
}

void ArpeggiatorPanel::publishParams()
{
    const int id = patternBox.getSelectedId();
    ArpParams p;
    // Item ids are one above the indices in ArpParams: id 3 gives pattern 2 and no preset, id 9
    // gives pattern 0 and preset 2.
    p.pattern = id >= 1 && id <= 5 ? id - 1 : 0;
    p.presetIndex = id >= 7 ? id - 7 : -1;
    p.rateIndex = rateBox.getSelectedId() - 1;
    p.octaves = (int)octavesKnob.getValue();
    p.gate = (float)gateKnob.getValue();
    p.velocityMode = velocityBox.getSelectedId() - 1;
    // Stored before the callback runs, so a listener that calls getParams sees the new settings.
    params = p;
    if (onParamsChanged)
        onParamsChanged (params);
}

// Going back from a factory pattern to a plain order only clears the info text; the rate and gate
// that the pattern loaded stay in the controls.
void ArpeggiatorPanel::updatePresetInfo()
{
    const int k = patternBox.getSelectedId() > 6 ? patternBox.getSelectedId() - 7 : -1;
    const auto presets = getFactoryArpPresets();
    if (k < 0 || k >= (int)presets.size())
        infoLabel.setText ({}, juce::dontSendNotification);
    else
    {
        const auto& row = presets[(size_t)k];
        // Both controls are set silently. With notifications, the rate's own onChange would
        // publish the new rate together with the old gate.
        rateBox.setSelectedId (row.rateId, juce::dontSendNotification);
        gateKnob.setValue (row.gate, juce::dontSendNotification);
        infoLabel.setText (juce::String (row.chordMode ? "Chord mode" : "Arp mode") + " / "
                               + juce::String ((int)row.steps.size()) + " steps",
                           juce::dontSendNotification);
    }
    // The info line and the velocity row come and go with the kind of pattern, so the rows have to
    // be placed again.
    resized();
}

void ArpeggiatorPanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::instance().dialog.background);
}

void ArpeggiatorPanel::resized()
{
    // At 260 by 250 the margins leave 236 by 230. A plain order uses 178 of that height and a
    // factory pattern 198, as its 20 for the info line outweigh the... velocity row's place being
    // taken.
    auto area = getLocalBounds().withTrimmedLeft (12).withTrimmedRight (12).withTrimmedTop (10).withTrimmedBottom (10);
    auto cut = [&area] (int height) { return area.removeFromTop (std::min (height, area.getHeight())); };
    titleLabel.setBounds (cut (22));
    cut (10);
    // A row takes 28 pixels: 22 for the controls and 6 below. At the normal width the label gets
    // 58, the gap 6 and the control the other 172.
    auto row = [&] (juce::Label& label, juce::Component& control)
    {
        auto r = cut (22);
        label.setBounds (r.removeFromLeft (std::min (58, r.getWidth())));
        r.removeFromLeft (std::min (6, r.getWidth()));
        control.setBounds (r);
        cut (6);
    };
    row (patternLabel, patternBox);
    if (presetChosen())
    {
        infoLabel.setBounds (cut (16));
        cut (4);
    }
    else
        infoLabel.setBounds ({});
    row (rateLabel, rateBox);
    row (octavesLabel, octavesKnob);
    row (gateLabel, gateKnob);
    if (!presetChosen())
        row (velocityLabel, velocityBox);
    else
    {
        // Empty bounds hide the row without touching its visibility. The velocity mode keeps its
        // value and is still published.
        velocityLabel.setBounds ({});
        velocityBox.setBounds ({});
    }
    cut (12);
    auto buttons = cut (22);
    const int applyWidth = std::max ((buttons.getWidth() - 8) / 2, 0);
    applyButton.setBounds (buttons.removeFromLeft (applyWidth));
    buttons.removeFromLeft (std::min (8, buttons.getWidth()));
    cancelButton.setBounds (buttons);
}
} // namespace Virodad
