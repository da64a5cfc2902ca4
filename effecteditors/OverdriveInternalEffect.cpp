#include "effecteditors/OverdriveInternalEffect.h"

#include "effects/processors/OverdriveEffectProcessor.h"

OverdriveInternalEffect::OverdriveInternalEffect() : AudioRecordEditor ("overdrive")
{
    auto& c = parts.controls;
    c.addMappedChoice ("Model", {"TS", "Fuzz", "Tape", "Diode", "Tube"}, "overdrive/model", 1, [this] { return record.model; },
                 [this] (double v) { record.model = juce::jlimit (0, 4, (int) v); });
    c.addKnob ("Drive", 0.0, 100.0, 20.0, "%", 0, [this] { return record.drive * 100.0; },
               [this] (double v) { record.drive = (float) (v / 100.0); })
        .knob->parameterId = "drive";
    c.addKnob ("Tone", 0.0, 100.0, 50.0, "%", 0, [this] { return record.tone * 100.0; },
               [this] (double v) { record.tone = (float) (v / 100.0); })
        .knob->parameterId = "tone";
    c.addKnob ("Gain", -12.0, 12.0, 0.0, " dB", 1, [this] { return record.gainDb; },
               [this] (double v) { record.gainDb = (float) v; })
        .knob->parameterId = "gainDb";
    c.setTooltips ({{"Model", "The clipping circuit being modelled - each one distorts with its own character."},
                    {"Drive", "How hard the signal is pushed into distortion."},
                    {"Tone", "Darkens or brightens the distorted sound."},
                    {"Gain", "Output level, to match the effect back to the untouched signal."}});
    setVisualizer (curve, 70);
    setState (getDefaultState());
}

void OverdriveInternalEffect::boundProcessorChanged()
{
    curve.setProcessor (dynamic_cast<OverdriveEffectProcessor*> (getLiveProcessor()));
}
