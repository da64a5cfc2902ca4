#pragma once

#include "instruments/analogdrums/AnalogDrumsEngine.h"
#include "instrumentpanels/analogdrums/AnalogDrumsVoiceStrip.h"
#include "widgets/InstrumentPanelBase.h"
#include "widgets/MappedKnob.h"
#include "widgets/PresetBar.h"
#include "widgets/VerticalDbVolumeSlider.h"

#include <array>
#include <vector>

// The drum machine's rack panel: ten voice strips side by side, the output
// fader, and the master cutoff, resonance, chorus and enhance knobs. Every
// edit goes straight into the engine and is announced once; the 30 Hz tick
// re-reads the engine and lights each strip's name when its voice fires.
// Message thread.
class AnalogDrumsPanel : public Virodad::RackHostedInstrumentPanel<AnalogDrumsEngine>
{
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

    // Once, right after the rack bound the engine: an unnamed engine starts from "Init".
    void loadInitPresetIfUnnamed();
    void refreshThemedKnobColours();
    void setOutputTargetChoices (std::vector<OutputTargetChoice> busTracks, std::vector<OutputTargetChoice> audioOutputs);
    void toggleVoiceOutputTarget (int voice, juce::int64 target);
    bool isVoiceRoutedTo (int voice, juce::int64 target) const;
    void showVoiceOutputMenu (int voice);

    void paint (juce::Graphics&) override;
    void resized() override;

    std::array<AnalogDrumsVoiceStrip, AnalogDrumsEngine::strips> strips;
    VerticalDbVolumeSlider outputSlider;
    juce::Label volumeLabel;
    MappedKnob cutoffKnob, resonanceKnob, chorusKnob, enhanceKnob;
    juce::Label cutoffLabel, resonanceLabel, chorusLabel, enhanceLabel;
    PresetBar presetBar{"analogdrums", true};
    float shownOutputGain = -1.0f;
    std::array<int, AnalogDrumsEngine::strips> seenTriggerCounts{};
    std::vector<OutputTargetChoice> busTrackTargets, audioInterfaceTargets;

private:
    bool initPresetRequested = false;
    void onEngineBound (AnalogDrumsEngine* engine) override;
    void onEngineTick (AnalogDrumsEngine& engine) override;
    void onEngineLost() override;
    void onMutedChanged (bool muted) override;

    void setupKnob (MappedKnob& knob, const char* name, double minimum, double maximum, double defaultValue,
                    const juce::String& tooltip);
    void updateMasterControlsFromEngine (AnalogDrumsEngine& engine);
    void writeMasterParameter (float AnalogDrumsEngine::*field, MappedKnob& knob);
    void applyMasterKnobColours();
    void layoutMasterRow (juce::Rectangle<int> row);

    JUCE_DECLARE_WEAK_REFERENCEABLE (AnalogDrumsPanel)
};
