/*
 * Builds an editor of eight knobs in two rows above a picture that follows them. Each knob is
 * bound to one member of the record, and the name it gets here is the key for its parameter, its
 * place in the layout and its value in the picture. pushTargets reads the effective values by
 * those names and hands them to the picture.
 */
#include "effecteditors/MicroShiftInternalEffect.h"

#include "effecteditors/RecordKnobs.h"
#include "widgets/MappedControlLayout.h"

MicroShiftInternalEffect::MicroShiftInternalEffect() : AudioRecordEditor ("microshift")
{
    columns = 4;
    auto& c = parts.controls;
    using S = MicroShiftState;
    addPercentKnob (c, record, "Mix", &S::mix, 35)
        .knob->setTooltip ("Blend between the untouched signal and the shifted one.");
    addValueKnob (c, record, "Detune", &S::detune, 0.0, 50.0, 9.0, " ct", 1)
        .knob->setTooltip ("How far the copies are detuned, in cents. Small amounts widen without sounding out of tune.");
    addValueKnob (c, record, "Delay", &S::delayMs, 1.0, 40.0, 16.0, " ms", 1)
        .knob->setTooltip ("How far the copies are delayed, which sets how wide and distinct they feel.");
    addPercentKnob (c, record, "Width", &S::width, 100, 150)
        .knob->setTooltip ("How wide the shifted copies sit across the stereo image.");
    addPercentKnob (c, record, "Mod", &S::mod, 15)
        .knob->setTooltip ("Movement in the detuning, which keeps the widening from sounding static.");
    addValueKnob (c, record, "Rate", &S::modRate, 0.05, 2.0, 0.18, " Hz", 2).knob->setTooltip ("How fast that movement runs.");
    addPercentKnob (c, record, "Feed", &S::feedback, 10, 60)
        .knob->setTooltip ("Feeds the shifted signal back in, so the detuning compounds.");
    addPercentKnob (c, record, "Tone", &S::tone, 65).knob->setTooltip ("Darkens or brightens the shifted copies.");
    // The knob names are bold, above their knobs.
    for (const auto& control : c.all())
        if (control->label != nullptr)
            control->label->setFont (juce::Font (10.0f, juce::Font::bold));
    // Links the displayed names to the parameter names, which differ in places: "Feed" is feedback
    // and "Rate" is modRate.
    c.nameParameters ({{"Mix", "mix"}, {"Detune", "detune"}, {"Delay", "delayMs"}, {"Width", "width"}, {"Mod", "mod"},
                       {"Rate", "modRate"}, {"Feed", "feedback"}, {"Tone", "tone"}});
    setVisualizer (picture, 0);
    setSize (parts.row.width, 320);
    setState (getDefaultState());
    addRecordPresetBar();
}

// A name that is not found yields 0 rather than failing, so a misspelt one would show only as a
// wrong picture.
void MicroShiftInternalEffect::pushTargets()
{
    // What the knobs show, modulation included.
    auto value = [this] (const char* name) {
        const auto* c = parts.controls.find (name);
        return c != nullptr && c->knob != nullptr ? (float) c->knob->getEffectiveValue() : 0.0f;
    };
    // The values are matched by position, so their order counts. Percentages become fractions,
    // with 100 % as 1.0, while cents, milliseconds and hertz pass unscaled.
    picture.setTargets ({value ("Mix") / 100.0f, value ("Detune"), value ("Delay"), value ("Width") / 100.0f,
                         value ("Mod") / 100.0f, value ("Feed") / 100.0f, value ("Tone") / 100.0f},
                        value ("Rate"));
}

// Moves the row down by 4 px at the same size; layoutBody gives up a little height to make room
// for it.
void MicroShiftInternalEffect::layoutPresetRow (juce::Rectangle<int> row)
{
    AudioRecordEditor::layoutPresetRow (row.translated (0, 4));
}

void MicroShiftInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    // The base leaves 4 px under the row; the bar moved down 4, so 3 more.
    body.removeFromTop (juce::jmin (body.getHeight(), 3));
    // Two rows of four knobs, each with its name above it, then the picture.
    layoutKnobRow (body, {"Mix", "Detune", "Delay", "Width"});
    layoutKnobRow (body, {"Mod", "Rate", "Feed", "Tone"});
    // Both calls above shortened the body, so the picture gets the remainder, inset on all sides.
    picture.setBounds (body.reduced (pictureInset));
}

// The area is passed by reference and shrinks by the row and the gap below it, so the next call
// continues underneath.
void MicroShiftInternalEffect::layoutKnobRow (juce::Rectangle<int>& area, std::array<const char*, 4> names)
{
    auto row = area.removeFromTop (juce::jmin (area.getHeight(), knobRowHeight));
    const int cell = row.getWidth() / 4;
    for (size_t i = 0; i < names.size(); ++i)
    {
        // The last knob takes what is left of the row, so no pixels are lost to rounding: a width
        // of 202 gives cells of 50, 50, 50 and 52.
        const auto bounds = i + 1 == names.size() ? row : row.removeFromLeft (cell);
        if (auto* c = parts.controls.find (names[i]); c != nullptr && c->knob != nullptr && c->label != nullptr)
            MappedControlHelpers::layoutLabelledKnob (bounds, *c->knob, *c->label, 2, 13, 1);
    }
    // The gap is also taken after the second row, where it separates the knobs from the picture.
    area.removeFromTop (juce::jmin (area.getHeight(), knobRowGap));
}
