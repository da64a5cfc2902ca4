#pragma once

#include "effecteditors/EditorPanelBase.h"
#include "effects/processors/Reverb2State.h"
#include "widgets/VerticalDbVolumeSlider.h"
#include "widgets/VisualizerPainters.h"

// The Aero reverb's ribbon; its phase runs at 30 Hz while showing.
class Reverb2Visualizer : public EditorVisualizer
{
public:
    // Off the clock before any member goes.
    ~Reverb2Visualizer() override { stopTimer(); }
    Reverb2Visualizer() : EditorVisualizer (30) {}
    void setTargets (const Reverb2State& s);
    // Until the first refresh: the default tank's tail at its start-up speed.
    Virodad::Reverb2View view{4.68f, 0.6f, 0.6f, 3.1f, 0.0f, false};

protected:
    bool paintsOwnBackground() const override { return true; }
    bool advance() override
    {
        view.time += 0.04f;
        return true;
    }
    void paintPicture (juce::Graphics& g) override;
};

// "reverb2" ("Aero"): the mode box and twelve knob slots whose fields follow
// the mode (each mode shows its own), "Maximize" and the output fader.
// Changing the mode stores every slot's shown percentage again in the new
// mode's fields. "enabled" follows the slot's mute.
class Reverb2InternalEffect : public AudioRecordEditor<Reverb2State>
{
public:
    void resetToDefaults() override;
    Reverb2InternalEffect();
    Reverb2Visualizer picture;

    static const char* slotName (int slot) noexcept;
    // Macro knob k (0..11) for a state, in percent.
    static float knobPositionFromState (int knob, const Reverb2State& state);

    static juce::String knobParameterId (int mode, int knob);

    // The generic knobs take the mode's parameter ids and show by the mode's
    // rule; the panel is laid out again.
    void applyModeToKnobs();
    // "Mod Rate" and "Mod Spread" are enabled only while the slot plays and
    // "Mod Depth" is above 0.
    void updateModulationKnobs();

    VerticalDbVolumeSlider& getOutputFader() noexcept { return fader; }

protected:
    bool mirrorsEnabled() const override { return true; }
    void pushTargets() override;
    // Modulation moves only the picture.
    void showEffectiveValues() override { showPicture(); }
    void applyPanelRules() override;
    void layoutBody (juce::Rectangle<int> body) override;
    void layoutPresetRow (juce::Rectangle<int> row) override;
    // Knob-and-label pairs side by side, 63 px each at most, centred; the label on top.
    static void layoutKnobRow (juce::Rectangle<int> area, const std::vector<EditorControls::Control*>& pairs, int count);

private:
    // The fader shows "boost" (0..1 over -60..+6 dB) without reporting.
    void showBoost();
    // The picture from a copy of the state with the generic knobs' effective values.
    void showPicture();
    static constexpr float outputSilenceDb = -60.0f;
    VerticalDbVolumeSlider fader;
    juce::Label faderCaption;
    std::array<float, 12> shownPercent{};
    int appliedMode = -1;
};
