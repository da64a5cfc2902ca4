#pragma once

#include "widgets/SharpIconButton.h"
#include "widgets/ADSRVisualizer.h"
#include "instrumentpanels/common/SynthFilterVisualizer.h"
#include "widgets/WaveformPickerPopup.h"
#include "widgets/WaveformSelectorBar.h"
#include "instruments/synth/SynthEngine.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/MappedKnob.h"
#include "widgets/PresetBar.h"
#include "widgets/ModMatrixComponent.h"
#include "widgets/SectionSwitches.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/VerticalDbVolumeSlider.h"

#include <array>
#include <functional>
#include <memory>

// The call-out of the synth's waveform picker, drawn as the Sub's.
using SynthWaveformCallOutLF = WaveformCallOutLook;

// The synth's grid of five performance sources against eight destinations.
class SynthModMatrixComponent : public Virodad::ModMatrixComponent
{
public:
    SynthModMatrixComponent();
    ~SynthModMatrixComponent() override;
};

// The rack panel of one synth engine: three oscillator rows, morph, unison
// and glide, the filter with its response, both envelopes, drive, vintage,
// width, the master fader and the compact modulation matrix. Every edit writes
// the whole set of values into the engine's stored settings and notifies once;
// the 25 Hz tick reads them back unless a mouse button is held over the panel.
// Message thread.
class SynthPanel : public Virodad::RackHostedInstrumentPanel<SynthEngine>
{
public:
    static constexpr int panelWidth = 544;

    SynthPanel();
    ~SynthPanel() override;

    std::function<void()> onMatrixClick;
    std::function<void (const juce::String&)> onHintText;
    void setStatusMessageHandler (std::function<void (const juce::String&)> show) override { onHintText = std::move (show); }

    void refreshFromEngine() override;
    PresetBar* getPresetBar() override { return &presetBar; }

    // Once, right after the rack bound the engine: an unnamed engine starts from "Init".
    void selectInitPresetIfUnnamed();
    // The "Init" preset (the engine's defaults) into the device's "Factory"
    // preset folder, the first time there is no preset folder for the device at all.
    static void seedFactoryPresets();
    void onMadeForNewInstrument() override { selectInitPresetIfUnnamed(); }
    void pushToEngine();
    void openWaveformPicker (int oscillatorIndex);
    void showSettingsMenu();
    void applyPitchBendRangeChoice (int result);
    // Scripted control: "knob/" paths name a section title or a control
    // (trimmed, any case); unknown names find nothing.
    bool findSectionTitleArea (const juce::String& name, juce::Component*& display, juce::Rectangle<float>& area);
    juce::Component* findControlByName (const juce::String& name);
    // The morph position's read-out: the oscillators it blends, or "Off".
    juce::String morphReadoutText (double position) const;

    void resized() override;

    struct OscSection
    {
        juce::Label title;
        WaveformSelectorBar bar;
        MappedKnob shape, octave, level, detune;
        std::array<juce::Label, 4> captions;
        bool shapeActive = true, silent = false, followsFirst = false;
        int lastShapeWaveform = -1;
    };
    std::array<OscSection, 3> osc;
    // A controller link can switch it like any mapped control.
    Virodad::ThemedControls::ToggleButton morphSwitch{"MORPH"};
    MappedKnob morphSlider;
    juce::Label morphReadout, voicesCaption;
    Virodad::ThemedControls::ComboBox voices;
    MappedKnob spread, glide;
    juce::Label spreadCaption, glideCaption;
    Virodad::SectionSwitchTable switches;
    SynthFilterVisualizer filterDisplay;
    MappedKnob cutoff, resonance, keyTrack, filterMode;
    juce::Label cutoffCaption, resonanceCaption, keyTrackCaption, filterModeCaption;
    ADSRVisualizer filterEnvDisplay;
    std::array<MappedKnob, 5> filterEnv; // attack, decay, sustain, release, amount
    std::array<juce::Label, 5> filterEnvCaptions;
    ADSRVisualizer ampEnvDisplay;
    std::array<MappedKnob, 4> ampEnv;
    std::array<juce::Label, 4> ampEnvCaptions;
    VerticalDbVolumeSlider master;
    juce::Label masterCaption;
    SynthModMatrixComponent matrix;
    bool matrixDragging = false;
    MappedKnob drive, vintage, width;
    juce::Label driveCaption, vintageCaption, widthCaption;
    PresetBar presetBar{"synth", true};
    Virodad::SharpIconButton settingsButton;

private:
    bool initPresetRequested = false;
    void onEngineBound (SynthEngine* engine) override;
    void onEngineTick (SynthEngine& engine) override;

    void setupKnob (MappedKnob& knob, const juce::String& name, double minimum, double maximum, double defaultValue,
                    const juce::String& tooltip);
    void updateDependentStates();
    void updateShapeControls (int index);
    void updateOscillatorDimming (int index);
    void bindSectionSwitches();
    void updateSectionSwitches();
    void toggleSection (int index);
    bool isQuietAtZero (MappedKnob& knob) const;

    bool refreshing = false;

    // The engine settings the controls last showed: an idle tick re-reads
    // nothing while they stand.
    struct ShownSettings
    {
        SynthModulatedValues stored;
        SynthFixedSettings fixed;
        float amount[SynthModMatrix::rows][SynthModMatrix::columns] {};
        juce::String presetName;
        bool valid = false;
    };
    bool engineSettingsMoved (const SynthEngine& engine) const;
    void rememberShownSettings (const SynthEngine& engine);
    ShownSettings shown;
    int engineRefreshCount = 0;

public:
    // How often the controls were set from the engine (tests).
    int getEngineRefreshCount() const noexcept { return engineRefreshCount; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SynthPanel)
};
