#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace VirodadStore
{
// One audio effect slot of a track or of the master chain.
struct EffectSlotState
{
    juce::String uid;
    juce::String pluginPath; // empty for a built-in effect
    int pluginUniqueId = 0;
    juce::String pluginStateBase64;
    juce::String name;
    juce::Colour color{0xff808080};
    float mixLevel = 1.0f;
    float pan = 0.0f;
    bool mute = false;
    bool solo = false;
    juce::String iconFileName;
    bool isInternal = false;
    juce::String internalPluginId;
    juce::var internalState;
    bool internalCollapsed = false;
    bool vstCollapsed = false;
    juce::var modulatorSlots; // an array when present
    bool modulatorsPanelOpen = false;
    juce::int64 sidechainSourceTrackId = 0; // 0 for none
    juce::String sidechainInputName;
};

// One MIDI effect slot of a track.
struct MidiEffectSlotState
{
    juce::String uid;
    juce::String internalPluginId; // such as "midi_arpeggiator"
    juce::String pluginPath;
    int pluginUniqueId = 0;
    juce::String pluginStateBase64;
    juce::String name;
    juce::Colour color{0xff55cc88};
    bool bypass = false;
    bool solo = false;
    bool collapsed = false;
    juce::var state;
    juce::var modulatorSlots;
    bool modulatorsPanelOpen = false;
};

bool operator== (const EffectSlotState& a, const EffectSlotState& b);
bool operator== (const MidiEffectSlotState& a, const MidiEffectSlotState& b);
} // namespace VirodadStore
