#pragma once

#include "instruments/SubEngine.h"
#include "widgets/ADSRVisualizer.h"
#include "instrumentpanels/common/SynthFilterVisualizer.h"
#include "instrumentpanels/sub/SubWaveformSelector.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/MappedKnob.h"
#include "widgets/PresetBar.h"
#include "widgets/SectionSwitches.h"
#include "widgets/ThemedButtons.h"
#include "widgets/VerticalDbVolumeSlider.h"

#include <array>

// The rack panel of the sub-bass engine: oscillator (waveform, pitch sweep,
// glide), low-pass filter with its response, voice (velocity, phase restart
// and offset), amplitude envelope and the output fader. The engine follows
// every movement of a drag; the store hears of it once, when the drag ends,
// or when a drag is cut off (panel destroyed or rebound). Message thread.
class SubPanel : public Virodad::RackHostedInstrumentPanel<SubEngine>
{
public:
    static constexpr int panelWidth = 420;

    SubPanel();
    ~SubPanel() override;

    void refreshFromEngine() override;
    PresetBar* getPresetBar() override { return &presetBar; }

    // Once, right after the rack bound the engine: an unnamed engine starts from "Init".
    void selectInitPresetIfUnnamed();
    // The "Init" preset (the engine's defaults) into the device's "Factory"
    // preset folder, the first time there is no preset folder for the device at all.
    static void seedFactoryPresets();
    void onMadeForNewInstrument() override { selectInitPresetIfUnnamed(); }
    void pushToEngine();
    void openWaveformPicker();
    void resized() override;

    PresetBar presetBar{"sub", true};
    SubWaveformSelectorBar waveform;
    SynthFilterVisualizer filterDisplay;
    ADSRVisualizer envelopeDisplay;
    MappedKnob sweep, sweepTime, glide;
    std::array<MappedKnob, 4> amp; // attack, decay, sustain, release
    MappedKnob cutoff, resonance, drive, velocity, phase;
    Virodad::ThemedControls::ToggleButton retrigger{"Retrig", true};
    VerticalDbVolumeSlider output;
    juce::Label sweepCaption, sweepTimeCaption, glideCaption, cutoffCaption, resonanceCaption, driveCaption,
        velocityCaption, phaseCaption, outputCaption;
    std::array<juce::Label, 4> ampCaptions;
    juce::Label oscillatorCaption, voiceCaption;
    Virodad::SectionTitleLabel filterTitle, envelopeTitle;
    Virodad::SectionSwitchTable switches;
    bool dragInProgress = false, changedDuringDrag = false;

private:
    bool initPresetRequested = false;
    void onEngineBound (SubEngine* engine) override;
    void onEngineTick (SubEngine& engine) override;
    void onMutedChanged (bool muted) override;
    void engineAboutToChange() override;

    void setupKnob (MappedKnob& knob, const juce::String& name, double minimum, double maximum, double defaultValue);
    void updateDisplays();
    void dragStarted();
    void dragEnded();
    void finishCutOffDrag();

    bool refreshing = false;
    JUCE_DECLARE_WEAK_REFERENCEABLE (SubPanel)
};
