#include "effecteditors/Reverb2InternalEffect.h"

#include "effects/editors/EditorControlRules.h"
#include "effects/framework/EditorDisplay.h"
#include "effecteditors/OutputGainSlider.h"
#include "theme/ThemePalette.h"

#include <cmath>

void Reverb2Visualizer::setTargets (const Reverb2State& s)
{
    view.decay = s.decay;
    view.damping = s.damping;
    view.amplitude = s.mix;
    view.speed = s.modRate;
    view.ringStyle = s.mode == 2;
    repaint();
}

void Reverb2Visualizer::paintPicture (juce::Graphics& g)
{
    Virodad::paintReverb2Ribbon (g, getLocalBounds().toFloat().reduced (3.0f), view);
}

float Reverb2InternalEffect::knobPositionFromState (int knob, const Reverb2State& s)
{
    const bool jp = s.mode == 1;
    float v = 0.0f;
    switch (knob)
    {
    case 0:
        v = ((jp ? s.jpSize : s.bhSize) - 0.5f) / 4.5f;
        break;
    case 1:
        v = std::sqrt (juce::jlimit (0.0f, 1.0f, (s.decay - 0.3f) / 19.7f));
        break;
    case 2:
        v = s.mix;
        break;
    case 3:
        v = 1.0f - s.damping;
        break;
    case 4:
        v = jp ? s.jpEarlyDiff / 0.75f : juce::jlimit (0.0f, 1.0f, (s.bhGravity - 0.4f) / 0.4f);
        break;
    case 6:
        v = jp ? s.jpModDepth : s.bhModDepth;
        break;
    case 7:
        v = s.shimmer;
        break;
    case 8:
        v = std::log (juce::jlimit (0.02f, 6.0f, s.modRate) / 0.02f) / std::log (300.0f);
        break;
    case 9:
        v = s.jpLow;
        break;
    case 10:
        v = s.jpHigh;
        break;
    case 11:
        v = s.bhSpread;
        break;
    default:
        return 0.0f;
    }
    return juce::jlimit (0.0f, 100.0f, 100.0f * v);
}

const char* Reverb2InternalEffect::slotName (int slot) noexcept
{
    static const char* names[12] = {"Size",     "Decay",     "Mix",      "Tone", "Character", "PreDelay",
                                    "Mod Depth", "Shimmer",  "Mod Rate", "Low",  "High",      "Mod Spread"};
    return slot >= 0 && slot < 12 ? names[slot] : "";
}

// The key generic knob k drives in each mode (Shimmer 0, JPverb 1, Dark
// Star 2); empty where the mode hides the knob.
juce::String Reverb2InternalEffect::knobParameterId (int mode, int k)
{
    static const char* const keys[12][3] = {
        {"bhSize", "jpSize", "bhSize"},             {"decay", "decay", "decay"},
        {"mix", "mix", "mix"},                      {"damping", "damping", "damping"},
        {"bhGravity", "jpEarlyDiff", "bhGravity"},  {"", "", ""},
        {"bhModDepth", "jpModDepth", "bhModDepth"}, {"shimmer", "", ""},
        {"modRate", "modRate", "modRate"},          {"", "jpLow", ""},
        {"", "jpHigh", ""},                         {"", "", "bhSpread"}};
    if (k < 0 || k >= 12)
        return {};
    return keys[k][juce::jlimit (0, 2, mode)];
}

void Reverb2InternalEffect::applyModeToKnobs()
{
    for (int k = 0; k < 12; ++k)
        if (auto* c = parts.controls.find (slotName (k)))
            c->withParameter (knobParameterId (record.mode, k));
    appliedMode = record.mode;
    // Which knobs show follows the mode (their shown rule), then the layout.
    refreshControlStates();
    resized();
}

void Reverb2InternalEffect::updateModulationKnobs()
{
    const bool on = !isDrawnMuted() && knobPositionFromState (6, record) > 0.0f;
    for (const int k : {8, 11})
        if (auto* c = parts.controls.find (slotName (k)))
            for (auto* part : c->parts())
                if (part->isEnabled() != on)
                    part->setEnabled (on);
}

void Reverb2InternalEffect::pushTargets()
{
    if (record.mode != appliedMode)
        applyModeToKnobs();
    showBoost();
    picture.setTargets (record);
}

void Reverb2InternalEffect::showBoost()
{
    auto& slider = fader.getSlider();
    const double db = juce::jlimit (0.0f, 1.0f, record.boost) * 66.0 - 60.0;
    const double shown = juce::jlimit (slider.getMinimum(), slider.getMaximum(), db);
    if (std::abs (slider.getValue() - shown) > 1e-9)
    {
        slider.setValue (shown, juce::dontSendNotification);
        refreshOutputGainTooltip (fader, outputSilenceDb);
    }
}

void Reverb2InternalEffect::applyPanelRules()
{
    updateModulationKnobs();
    const bool enabled = !isDrawnMuted(), shown = !isCollapsed();
    for (juce::Component* part : {static_cast<juce::Component*> (&fader), static_cast<juce::Component*> (&faderCaption)})
    {
        part->setEnabled (enabled);
        part->setVisible (shown);
    }
}

// The output fader takes a 14 px column at the right, from below the first
// row down to the "Vol" caption; the rest is the shared grid.
void Reverb2InternalEffect::layoutBody (juce::Rectangle<int> body)
{
    const int column = juce::jmin (14, body.getWidth());
    const int bottom = body.getBottom();
    faderCaption.setBounds (body.getRight() - column - 5, bottom - 14, 24, 14);
    fader.setBounds (body.getRight() - column, body.getY(), column, juce::jmax (0, body.getHeight() - 14));
    body.removeFromRight (juce::jmin (column + 6, body.getWidth()));
    AudioRecordEditor::layoutBody (body);
}

Reverb2InternalEffect::Reverb2InternalEffect() : AudioRecordEditor ("reverb2")
{
    columns = 5;
    auto& c = parts.controls;
    c.addMappedChoice ("Mode", {"Shimmer", "JPverb", "Dark Star"}, "reverb2/mode", 1, [this] { return record.mode; },
                 [this] (double v) {
                     for (int k = 0; k < 12; ++k)
                         shownPercent[(size_t) k] = knobPositionFromState (k, record);
                     record.mode = juce::jlimit (0, 2, (int) v);
                     for (int k = 0; k < 12; ++k)
                         record.setKnobValue (k, shownPercent[(size_t) k]);
                     parts.controls.pull();
                 });
    // Where a double click returns each generic knob, and what it does.
    static constexpr double knobDefaults[12] = {50, 50, 50, 50, 50, 0, 30, 0, 40, 100, 100, 25};
    static const char* const knobTips[12] = {
        "How big the space sounds, from a small room to a wide hall.",
        "How long the tail takes to fade away.",
        "Blend between the untouched signal and the reverb.",
        "Darkens or brightens the tail.",
        "How smooth or grainy the tail is, from a clean hall to a rougher, more coloured space.",
        "A gap before the reverb starts, which keeps the dry sound clear in front of it.",
        "Movement in the tail, which stops it ringing on one fixed note.",
        "Adds an octave-up halo that gathers over the tail for a rising, choral sheen.",
        "How fast the movement in the tail swings.",
        "How long the low end rings compared with the rest of the tail.",
        "How long the high end rings compared with the rest of the tail.",
        "Whether the tail moves as one body or shimmers in many directions at once."};
    for (int k = 0; k < 12; ++k)
    {
        auto& knob = c.addKnob (slotName (k), 0.0, 100.0, knobDefaults[k], "%", 0,
                                [this, k] { return knobPositionFromState (k, record); },
                                [this, k] (double v) { record.setKnobValue (k, v); });
        knob.shownWhen = [this, k] { return reverb2SlotAvailable (k, record.mode, false); };
        knob.knob->setTooltip (knobTips[k]);
    }
    c.addKnob ("Maximize", 0.0, 100.0, 0.0, "%", 0, [this] { return record.maximize * 100.0; },
               [this] (double v) { record.maximize = (float) (v * 0.01); });
    c.nameParameters ({{"Maximize", "maximize"}});
    c.setTooltips ({{"Mode", "The reverb tank algorithm, from lush shimmer pads to vast dark spaces."},
                    {"Maximize", "Levels the reverb out and pushes it louder, for a denser, more upfront tail."}});
    setVisualizer (picture, 44);

    // The output fader: -60..+6 dB over "boost" 0..1, so modulation, links and
    // automation of "boost" find its inner knob.
    fader.setDbRange (-60.0f, 6.0f);
    fader.setFillColourProvider ([] { return ThemePalette::instance().accent.primary; });
    fader.getSlider().parameterId = "boost";
    fader.setTooltip (TRANS ("Output level of the whole effect, dry signal included."));
    showBoost();
    configureOutputGainSlider (fader, outputSilenceDb);
    fader.onValueChange = [this] (float db) {
        record.boost = juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 66.0f);
        refreshOutputGainTooltip (fader, outputSilenceDb);
        mirrorEnabled (!isDrawnMuted());
        publishStateToOwner();
    };
    faderCaption.setText (TRANS ("Vol"), juce::dontSendNotification);
    faderCaption.setFont (juce::Font (10.0f, juce::Font::bold));
    faderCaption.setJustificationType (juce::Justification::centred);
    faderCaption.setColour (juce::Label::textColourId, ThemePalette::instance().text.label);
    faderCaption.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (fader);
    addAndMakeVisible (faderCaption);
    setState (getDefaultState());
    addRecordPresetBar();
}

// "Init", when the bar lists it, is the reset; without it the editor's own defaults.
void Reverb2InternalEffect::resetToDefaults()
{
    if (!resetToInitPreset())
        InternalEffectComponent::resetToDefaults();
}
