/*
 * Builds the overdrive editor from a model choice, three knobs and a curve below them. Each
 * control reads and writes the record through its own pair of lambdas. The curve is fed by two
 * routes: the live processor when the binding changes, and the model, drive and gain through
 * pushTargets. The layout works from the top down, so the curve gets the height the rows leave.
 */
#include "effecteditors/OverdriveInternalEffect.h"
#include "effecteditors/EditorLayoutCells.h"
#include "effecteditors/EditorKnobRow.h"

#include "effects/processors/OverdriveEffectProcessor.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedControlLayout.h"

OverdriveInternalEffect::OverdriveInternalEffect() : AudioRecordEditor ("overdrive")
{
    auto& c = parts.controls;
    c.addMappedChoice ("Model", {"TS", "Fuzz", "Tape", "Diode", "Tube"}, "overdrive/model", 1, [this] { return record.model; },
                 [this] (double v) { record.model = juce::jlimit (0, 4, (int) v); });
    // Drive and Tone show percent but the record holds fractions, so 20 % is stored as 0.2 and
    // multiplied by 100 when read. Gain stays in dB both ways.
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
    // Bold 10 names; the model's sits at the left of its row.
    for (const auto& control : c.all())
        if (control->label != nullptr)
            addStyledLabel (*control->label, control->name);
    c.find ("Model")->label->setJustificationType (juce::Justification::centredLeft);
    curve.toBack(); // the curve is backdrop: the controls stay in front of it
    setState (getDefaultState());
    setAccentColour (ThemePalette::instance().internalEffects.overdrive);
    // Comes last because JUCE calls resized() from within setSize when the size changes, and a
    // layout needs the controls in place.
    setSize (parts.row.width, 320);
}

void OverdriveInternalEffect::boundProcessorChanged()
{
    // The cast gives null when there is no live processor or it is of another type, and the curve
    // is handed that null.
    curve.setProcessor (dynamic_cast<OverdriveEffectProcessor*> (getLiveProcessor()));
}

void OverdriveInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    auto area = body;
    const auto take = [&area] (int h) { return ::EditorLayoutCells::takeTop (area, h); };
    const int w = area.getWidth();
    take (4);
    Virodad::layoutLabelledComboRow (c, take (22), "Model", 42, 4);
    take (6);
    auto knobRow = take (65);
    // The 8 is two gaps of 4. With a width of 300 each cell is 97, and the last knob takes the
    // remaining 98.
    const int cell = (w - 8) / 3;
    const char* const names[] = {"Drive", "Tone", "Gain"};
    for (int i = 0; i < 3; ++i)
    {
        const auto bounds = i == 2 ? knobRow : knobRow.removeFromLeft (juce::jlimit (0, knobRow.getWidth(), cell));
        if (i < 2)
            knobRow.removeFromLeft (juce::jmin (4, knobRow.getWidth()));
        if (auto* k = c.find (names[i]); k != nullptr && k->knob != nullptr && k->label != nullptr)
            MappedControlHelpers::layoutLabelledKnob (bounds, *k->knob, *k->label, 1, 12, 1);
    }
    take (4);
    if (parts.visualizer != nullptr)
        parts.visualizer->setBounds (area.withTrimmedBottom (juce::jmin (4, area.getHeight())));
}

void OverdriveInternalEffect::pushTargets()
{
    auto& c = parts.controls;
    // Drive goes back to a fraction here, to match the record, while gain stays in dB.
    curve.setTargets (juce::jlimit (0, 4, record.model.load()), (float) (c.find ("Drive")->knob->getEffectiveValue() / 100.0),
                      (float) c.find ("Gain")->knob->getEffectiveValue());
}
