#include "effecteditors/RandomMidiEffect.h"

#include "widgets/MidiEffectKnobStyle.h"

RandomMidiEffect::RandomMidiEffect() : MidiRecordEditor ("midi_random")
{
    columns = 1;
    auto& c = parts.controls;
    c.addToggle ("Scale", [this] { return record.scaleMode ? 1.0 : 0.0; },
                 [this] (double v) { record.scaleMode = v >= 0.5; });
    c.addKnob ("Probability", 0.0, 100.0, 25.0, " %", 0, [this] { return record.probability; },
               [this] (double v) { record.probability = (float) v; });
    c.addKnob ("Interval", 1.0, 48.0, 7.0, "", 0, [this] { return record.interval; },
               [this] (double v) { record.interval = juce::jlimit (1, 48, (int) v); });
    c.nameParameters ({{"Probability", "probability"}, {"Interval", "interval"}});
    c.setTooltips ({{"Probability", "How likely each note is to be altered. At zero nothing changes."},
                    {"Interval", "How far a note may be moved when it is altered."},
                    {"Scale", "Keep the altered notes inside the project scale, so the result stays in key."}});
    setVisualizer (preview, 34);
    styleMidiEffectKnobs (c);
    setState (getDefaultState());
}

void RandomMidiEffect::updateIntervalSuffix()
{
    if (auto* interval = parts.controls.find ("Interval"))
    {
        interval->knob->setTextValueSuffix (record.scaleMode ? " deg" : " st");
        interval->knob->setValueFromHost (interval->read(), juce::dontSendNotification);
    }
}
