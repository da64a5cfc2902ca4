#pragma once

// The widgets of one modulator slot's settings column: title, Target,
// Strength, Disable and Remove, and the controls of each kind. Created once
// with the strip's host, added to it and afterwards only shown, hidden and
// moved; the strip wires and lays them out. The knobs are marked not
// modulatable, so they never become connection targets. Message thread.

#include "rack/ModulatorStepEditor.h"
#include "rack/RackModulatorPanelController.h"
#include "widgets/ADSRVisualizer.h"
#include "widgets/MappedKnob.h"
#include "widgets/WaveformSelectorBar.h"
#include "widgets/WheelComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace Virodad::Rack
{
struct ModulatorSlotWidgets
{
    explicit ModulatorSlotWidgets (int slotIndex);

    RackModulatorPanelController::SettingsBackground background;
    juce::Label title, count, strengthLabel, rateLabel, steprateLabel, attackLabel, decayLabel, sustainLabel,
        releaseLabel, ccLabel, channelLabel, smoothLabel, stepcountLabel, glideLabel;
    RackModulatorPanelController::TargetButton target{"Target"};
    MappedKnob strength, rate, attack, decay, sustain, release, smooth, glide, steprate, cc;
    WaveformSelectorBar waveform;
    juce::ToggleButton sync, retrigger, polarity;
    WheelComboBox division, source, channel, stepcount;
    juce::TextButton disable, remove, learn;
    ADSRVisualizer envvis;
    ModulatorStepEditor steps;

    // The named control (the names the layout and UI automation use), or null.
    juce::Component* find (const juce::String& name);
    // Every widget with its name, the background first.
    const std::vector<std::pair<juce::String, juce::Component*>>& all() const noexcept { return named; }

private:
    std::vector<std::pair<juce::String, juce::Component*>> named;
};

// The offered oscillator waveforms, the divisions and MIDI sources of the boxes.
const std::vector<int>& modulatorWaveformIds();
} // namespace Virodad::Rack
