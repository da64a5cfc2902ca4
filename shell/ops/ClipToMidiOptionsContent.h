#pragma once

// The options asked before an audio clip becomes notes or drums: material,
// pitch bends, drum sensitivity and the drum track to create. It starts from
// the remembered choice and hands the new one to onConvert. Message thread only.

#include "shell/ops/ClipTranscription.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad
{
class ClipToMidiOptionsContent : public juce::Component
{
public:
    // What Convert hands back: the chosen material and the options of its path.
    using Result = TranscriptionChoice;

    // What this build can do (the two transcription paths, the "drums" instrument)
    // and the remembered options of the run.
    ClipToMidiOptionsContent (bool notesAvailable, bool drumsAvailable, bool drumKitAvailable, bool lastWasDrums,
                              ::AudioToMidi::DecodePreset lastPreset, bool lastIncludePitchBends,
                              ::DrumAudioToMidi::SensitivityPreset lastSensitivity,
                              ::DrumAudioToMidi::DrumMidiTarget lastTarget);

    std::function<void (const Result&)> onConvert;

private:
    juce::Label materialLabel, sensitivityLabel, createLabel;

public:
    // The line under the material: what the chosen material (for drums, the sensitivity) does.
    juce::Label help;
    // Material ids 1..5; id 5 is drums.
    juce::ComboBox material, sensitivity, create;
    juce::ToggleButton pitchBends{"Include pitch bends"};
    juce::TextButton convertButton, cancelButton;

    Result currentChoice() const;
    void convert();

    void resized() override;
    void paint (juce::Graphics&) override;
    void parentHierarchyChanged() override;

private:
    void refreshRows();
    void focusConvert();

    struct Availability
    {
        bool notes = true, drums = true;
        bool drumKit = true; // the "drums" instrument can be loaded
    } available;
    bool convertFocused = false;
};
} // namespace Virodad
