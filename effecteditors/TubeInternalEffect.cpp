/*
 * Builds the tube panel by binding four model buttons and three percent knobs to one shared record
 * and keeping a waveshaper curve in step with it. The constructor joins controls to record fields
 * through getter and setter lambdas, then loads the default state. pushTargets carries the model
 * and the knobs' effective fractions to the curve, while the curve pulls the live input level
 * itself through a callback. layoutBody stacks buttons, knobs and curve from the top down.
 */
#include "effecteditors/TubeInternalEffect.h"

#include "effects/processors/TubeEffectProcessor.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedControlLayout.h"

namespace
{
// Button i stands for model 1, 3, 2, 4 ("None", model 0, has no button).
constexpr int buttonModels[] = {1, 3, 2, 4};
} // namespace

TubeInternalEffect::TubeInternalEffect() : AudioRecordEditor ("tube")
{
    auto& c = parts.controls;
    c.addButtons (
        "Model", {"Warm", "Air", "Crunch", "Hot"},
        [this] {
            // Translates the stored model back into a button position: model 3 gives 1, the "Air"
            // button. Model 0 matches no entry and falls through to -1, which is no button's
            // position.
            for (int i = 0; i < 4; ++i)
                if (buttonModels[i] == record.model)
                    return (double) i;
            return -1.0;
        },
        [this] (double v) { record.model = buttonModels[juce::jlimit (0, 3, (int) v)]; },
        resetAction ([this] { record.model = 1; }));
    // The knobs work in percent and the record in fractions, so each getter and setter pair must
    // stay inverse: a Sag of 35 is stored as 0.35 and read back as 35.
    c.addKnob ("Drive", 0.0, 100.0, 50.0, "%", 0, [this] { return record.drive * 100.0; },
               [this] (double v) { record.drive = (float) (v / 100.0); });
    c.addKnob ("Sag", 0.0, 100.0, 35.0, "%", 0, [this] { return record.sag * 100.0; },
               [this] (double v) { record.sag = (float) (v / 100.0); });
    c.addKnob ("Presence", 0.0, 100.0, 50.0, "%", 0, [this] { return record.presence * 100.0; },
               [this] (double v) { record.presence = (float) (v / 100.0); })
        .label->setText ("Pres", juce::dontSendNotification); // short enough for its narrow cell
    c.setTooltips ({{"Drive", "How hard the valve is pushed, from a gentle warmth to full distortion."},
                    {"Sag", "How much the supply dips on loud peaks, giving the compressed, breathing feel of a tired amp."},
                    {"Presence", "Lifts the upper mids so the sound cuts through more."}});
    for (const auto* name : {"Drive", "Sag", "Presence"})
        c.find (name)->label->setFont (juce::Font (10.0f, juce::Font::bold));
    for (auto& button : c.find ("Model")->buttons)
        button->setTooltip ("The tube being modelled - each one saturates with its own character.");
    // Without a tube processor in the slot the cast gives null; level then stays untouched and
    // false says there is no reading.
    curve.readLiveLevel = [this] (float& level) {
        auto* p = dynamic_cast<TubeEffectProcessor*> (getLiveProcessor());
        if (p == nullptr)
            return false;
        level = p->getInputLevel();
        return true;
    };
    setVisualizer (curve, 70);
    curve.toBack(); // the curve is backdrop: the controls stay in front of it
    c.nameParameters ({{"Drive", "drive"}, {"Sag", "sag"}, {"Presence", "presence"}});
    setState (getDefaultState());
    setAccentColour (ThemePalette::instance().internalEffects.tube);
    setSize (parts.row.width, 320);
}

void TubeInternalEffect::updateModelButtons()
{
    // The bound of 4 keeps i inside buttonModels whatever number of buttons the control holds.
    if (auto* model = parts.controls.find ("Model"))
        for (size_t i = 0; i < model->buttons.size() && i < 4; ++i)
            model->buttons[i]->setToggleState (buttonModels[i] == record.model, juce::dontSendNotification);
}

void TubeInternalEffect::pushTargets()
{
    updateModelButtons();
    // Effective values, so the curve shows modulation; the state keeps the knobs' own.
    auto& c = parts.controls;
    const auto effective = [&c] (const char* name) { return c.effectiveFraction (name, 0.0f); };
    curve.setTargets (record.model, effective ("Drive"), effective ("Sag"), effective ("Presence"));
}

void TubeInternalEffect::layoutBody (juce::Rectangle<int> body)
{
    auto& c = parts.controls;
    const int x = body.getX(), y = body.getY(), w = body.getWidth(), h = body.getHeight();
    if (auto* model = c.find ("Model"))
    {
        // Each button 2 px into its quarter and 4 px narrower, in a band 3 px down.
        const int buttonHeight = juce::jmax (juce::jmin (h - 2, 20) - 2, 0);
        auto row = juce::Rectangle<int> (x, y + 3, w, buttonHeight);
        for (size_t i = 0; i < model->buttons.size() && i < 4; ++i)
        {
            // Integer division leaves spare pixels on the right: a 290 px body gives four 72 px
            // cells, so 68 px buttons and 2 px unused.
            const auto cell = row.removeFromLeft (juce::jlimit (0, row.getWidth(), w / 4));
            model->buttons[i]->setBounds (cell.getX() + 2, cell.getY(), cell.getWidth() > 4 ? cell.getWidth() - 4 : 0,
                                          cell.getHeight());
            model->buttons[i]->setVisible (true);
        }
        if (model->label != nullptr)
            model->label->setBounds ({});
    }
    auto area = body.withTrimmedTop (juce::jmin (h, 2 + 20 + 4));
    auto knobRow = area.removeFromTop (juce::jmin (65, area.getHeight()));
    // The two 4 px gaps come off before the split, so at 290 px each knob gets 94.
    const int cell = (w - 8) / 3;
    const char* const names[] = {"Drive", "Sag", "Presence"};
    for (int i = 0; i < 3; ++i)
    {
        // The last knob takes whatever remains, so rounding pixels land there: 291 px gives 94, 94
        // and 95.
        const auto bounds = i == 2 ? knobRow : knobRow.removeFromLeft (juce::jlimit (0, knobRow.getWidth(), juce::jmin (w, cell)));
        if (i < 2)
            knobRow.removeFromLeft (juce::jmin (4, knobRow.getWidth()));
        if (auto* k = c.find (names[i]); k != nullptr && k->knob != nullptr && k->label != nullptr)
            MappedControlHelpers::layoutLabelledKnob (bounds, *k->knob, *k->label, 1, 12, 1);
    }
    // Buttons, knobs and this gap use 95 px, so the check below passes from a body height of 120,
    // where the curve gets 21 px.
    area.removeFromTop (juce::jmin (4, area.getHeight()));
    // Too little room keeps the curve where it was.
    if (parts.visualizer != nullptr && area.getHeight() - 4 > 20)
        parts.visualizer->setBounds (area.withHeight (area.getHeight() - 4));
}
