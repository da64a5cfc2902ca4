#pragma once

#include "instruments/analogdrums/AnalogDrumsEngine.h"
#include "instrumentpanels/analogdrums/AnalogDrumsPerformanceEditor.h"
#include "instrumentpanels/analogdrums/AnalogDrumsVoiceStrip.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/MappedKnob.h"
#include "widgets/PresetBar.h"
#include "widgets/VerticalDbVolumeSlider.h"

#include <array>
#include <optional>
#include <vector>

// The drum machine's rack panel: ten voice strips side by side, the output
// fader, the master cutoff, resonance, chorus and enhance knobs, and the
// master EQ, voice EQ, output and modulation-matrix pop-ups. Every edit goes
// straight into the engine and is announced once; the 30 Hz tick re-reads the
// engine and lights each strip's name when its voice fires. Pop-ups keep a
// weak reference to the panel and the engine they were opened for, and act
// only while the panel is still bound to that live engine; the panel closes
// its call-outs when it binds another engine, loses its engine or goes.
// Message thread.
class AnalogDrumsPanel : public Virodad::RackHostedInstrumentPanel<AnalogDrumsEngine>
{
    // Set by the first loadInitPresetIfUnnamed: "Init" is asked for once per panel.
    bool initPresetRequested = false;

public:
    static constexpr int panelWidth = 900;

    struct OutputTargetChoice
    {
        juce::int64 id = -1;
        juce::String name;
    };

    AnalogDrumsPanel();
    ~AnalogDrumsPanel() override;

    void refreshFromEngine() override;
    PresetBar* getPresetBar() override { return &presetBar; }

    // Once, right after the rack bound the engine: an unnamed engine starts from "Init".
    void loadInitPresetIfUnnamed();
    // The "Init" preset (the engine's defaults) into the device's "Factory"
    // preset folder, the first time there is no preset folder for the device at all.
    static void seedFactoryPresets();
    void onMadeForNewInstrument() override { loadInitPresetIfUnnamed(); }
    void refreshThemedKnobColours();
    void setOutputTargetChoices (std::vector<OutputTargetChoice> busTracks, std::vector<OutputTargetChoice> audioOutputs);
    void toggleVoiceOutputTarget (int voice, juce::int64 target);
    bool isVoiceRoutedTo (int voice, juce::int64 target) const;
    void showVoiceOutputMenu (int voice);
    void showMasterEqPopup();
    void showVoiceEqPopup (int voice, juce::Rectangle<int> anchor);
    void showPerformanceEditor();

    // The voice output menu as shown, and what a result does with the lists it was built from.
    static constexpr int instrumentOutputItem = 100, masterItem = 101, busTrackItemBase = 200, audioInterfaceItemBase = 400;
    juce::PopupMenu makeVoiceOutputMenu (int voice) const;
    struct OutputMenuContext
    {
        juce::WeakReference<AnalogDrumsPanel> panel;
        InstrumentEngineRef<AnalogDrumsEngine> engine;
        int voice = 0;
        std::vector<OutputTargetChoice> busTracks, audioOutputs;
    };
    OutputMenuContext makeOutputMenuContext (int voice);
    static void applyOutputMenuResult (const OutputMenuContext& context, int result);
    static std::optional<juce::int64> targetForMenuResult (int result, const std::vector<OutputTargetChoice>& busTracks,
                                                           const std::vector<OutputTargetChoice>& audioOutputs);

    void paint (juce::Graphics&) override;
    void resized() override;

    std::array<AnalogDrumsVoiceStrip, AnalogDrumsEngine::strips> strips;
    VerticalDbVolumeSlider outputSlider;
    juce::Label volumeLabel;
    MappedKnob cutoffKnob, resonanceKnob, chorusKnob, enhanceKnob;
    juce::Label cutoffLabel, resonanceLabel, chorusLabel, enhanceLabel;
    juce::TextButton masterEqButton, modMatrixButton;
    juce::WeakReference<AnalogDrumsPerformanceEditor> performanceEditor;
    PresetBar presetBar{"analogdrums", true};
    float shownOutputGain = -1.0f;
    std::array<int, AnalogDrumsEngine::strips> seenTriggerCounts{};

    struct TrackedCallOut
    {
        juce::Component::SafePointer<juce::CallOutBox> box;
        InstrumentEngineRef<AnalogDrumsEngine> engine;
    };
    std::vector<TrackedCallOut> openCallOuts;
    std::vector<OutputTargetChoice> busTrackTargets, audioInterfaceTargets;

private:
    void onEngineBound (AnalogDrumsEngine* engine) override;
    void onEngineTick (AnalogDrumsEngine& engine) override;
    void onEngineLost() override;
    void onMutedChanged (bool muted) override;
    void engineAboutToChange() override;

    // True while the panel still exists and is bound to that same live engine.
    static bool stillEditing (const juce::WeakReference<AnalogDrumsPanel>& panel,
                              const InstrumentEngineRef<AnalogDrumsEngine>& engine);
    void trackCallOut (juce::CallOutBox& box);
    // Closes the tracked call-outs; with an engine, only those opened for another one.
    void closeCallOuts (const AnalogDrumsEngine* keepFor);
    void finishEditorDrag();

    void setupKnob (MappedKnob& knob, const AnalogDrums::Parameters::Parameter& parameter, const juce::String& tooltip);
    void updateMasterControlsFromEngine (AnalogDrumsEngine& engine);
    void writeMasterParameter (float AnalogDrumsEngine::*field, MappedKnob& knob);
    void applyMasterKnobColours();
    void layoutMasterRow (juce::Rectangle<int> row);

    JUCE_DECLARE_WEAK_REFERENCEABLE (AnalogDrumsPanel)
};
