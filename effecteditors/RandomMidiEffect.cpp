/*
 * Builds the editor for random note changes: two knobs and a switch bound to fields of record,
 * with a preview below them. Each control reads and writes the record through its own pair of
 * lambdas, and pushTargets hands the same fields to the preview, so the picture follows the
 * record. layoutBody stacks the controls and decides from the content height whether the preview
 * gets a band.
 */
#include "effecteditors/RandomMidiEffect.h"

#include "widgets/MappedControlLayout.h"
#include "widgets/MidiEffectKnobStyle.h"

RandomMidiEffect::RandomMidiEffect() : MidiRecordEditor ("midi_random")
{
    columns = 1;
    auto& c = parts.controls;
    c.addKnob (
        "Probability", 0.0, 100.0, 25.0, " %", 0, [this] { return record.probability; },
        [this] (double v) { record.probability = (float)v; });
    // The knob's value is cut to a whole number and held to 1..48, so 7.9 is stored as 7.
    c.addKnob (
        "Interval", 1.0, 48.0, 7.0, "", 0, [this] { return record.interval; },
        [this] (double v) { record.interval = juce::jlimit (1, 48, (int)v); });
    c.addInstrumentToggle (
        "Scale", [this] { return record.scaleMode ? 1.0 : 0.0; }, [this] (double v) { record.scaleMode = v >= 0.5; });
    c.nameParameters ({{"Probability", "probability"}, {"Interval", "interval"}});
    c.setTooltips ({{"Probability", "How likely each note is to be altered. At zero nothing changes."},
                    {"Interval", "How far a note may be moved when it is altered."},
                    {"Scale", "Keep the altered notes inside the project scale, so the result stays in key."}});
    setVisualizer (preview, 56);
    styleMidiEffectKnobs (c);
    styleMidiEffectLabels (c);
    if (const juce::Colour green (0xff55cc88); accentColour != green)
    {
        accentColour = green;
        repaint();
    }
    setState (getDefaultState());
    setSize (116, 320);
}

// The number keeps its value when Scale flips and just the unit changes, so 7 st becomes 7 deg.
// The value is written back from the record without a notification.
void RandomMidiEffect::updateIntervalSuffix()
{
    if (auto* interval = parts.controls.find ("Interval"))
    {
        interval->knob->setTextValueSuffix (record.scaleMode ? " deg" : " st");
        interval->knob->setValueFromHost (interval->read(), juce::dontSendNotification);
    }
}

void RandomMidiEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    parts.visualizerHasRoom = getContentBounds().getHeight() >= previewRoomHeight;
    const int x = body.getX(), w = body.getWidth();
    auto area = body;
    if (parts.visualizerHasRoom)
    {
        // The preview's band ends 4 px above the bottom; the controls give up 70 px: 56 for the
        // picture, 4 below and 10 above it.
        preview.setBounds (x, body.getBottom() - 4 - 56, w, juce::jmin (56, juce::jmax (0, body.getHeight() - 4)));
        area.removeFromBottom (juce::jmin (area.getHeight(), 56 + 10 + 4));
    }
    preview.setVisible (parts.visualizerHasRoom && !isCollapsed());
    // Knob, gap, knob, gap, switch: 228 px, centred when there is room, else
    // from the top, so the switch under the picture's band stays whole.
    constexpr int block = 76 + 24 + 76 + 28 + 24;
    const int h = area.getHeight();
    // Held to the height that is left, so rows that do not fit shrink to nothing and no height
    // goes negative.
    const auto take = [&area] (int n) { return area.removeFromTop (juce::jlimit (0, area.getHeight(), n)); };
    take (h > block ? (h - block) / 2 : 0);
    for (const char* name : {"Probability", "Interval"})
    {
        const auto cell = take (76);
        if (auto* k = c.find (name); k != nullptr && k->knob != nullptr && k->label != nullptr)
            MappedControlHelpers::layoutLabelledControlCentred (cell, *k->knob, *k->label, 60, 14, 2);
        take (name[0] == 'P' ? 24 : 28);
    }
    const auto strip = take (24);
    if (auto* scale = c.find ("Scale"); scale != nullptr && scale->toggle != nullptr)
    {
        scale->toggle->setBounds (x + 20, strip.getY(), w > 40 ? w - 40 : 0, strip.getHeight());
        if (scale->label != nullptr)
            scale->label->setBounds ({});
    }
}
