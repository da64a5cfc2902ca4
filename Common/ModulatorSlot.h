#pragma once

// The eight modulator slots of a device and their JSON form, as the project
// ("modulatorSlots"), device presets and control commands carry them. The one
// reader and writer of that form: the modulator strip and the state-to-engine
// sync both go through it, so a device plays the same with or without a panel.
// Plain values, any thread that owns the record.

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace RackSlotStyle
{
enum ModulatorKind
{
    None = 0,
    Oscillator = 1,
    Envelope = 2,
    MidiController = 3,
    StepSequencer = 4
};

// The control a connection moves is resolved by `paramId` each time a panel is
// built; the strip keeps those resolved targets beside the record.
struct ModulatorConnection
{
    float depth = 0.5f;
    juce::String paramId;
    int scopeRootIndex = -1; // -1: under any root
};

struct ModulatorSlot
{
    static constexpr int stepCapacity = 32;
    static std::array<float, stepCapacity> defaultSteps();

    int type = None;
    int waveformId = 9;
    std::vector<ModulatorConnection> connections;
    bool selected = false; // the settings column shows this slot; never saved
    bool disabled = false;
    float strength = 0.5f;
    float rateHz = 1.0f;
    bool tempoSync = true;
    int syncDivision = 8;
    bool retrigger = false;
    int polarity = 0; // 0 automatic, 1 unipolar, 2 bipolar
    std::array<float, stepCapacity> steps = defaultSteps();
    int stepCount = 16;
    float stepGlideMs = 0.0f;
    float attackMs = 10.0f, decayMs = 100.0f, sustain = 0.7f, releaseMs = 200.0f;
    int midiSource = 0, midiCc = 1, midiChannel = 0;
    float midiSmoothMs = 20.0f;
};

constexpr int modulatorSlotCount = 8;
using ModulatorSlots = std::array<ModulatorSlot, modulatorSlotCount>;

// 1, 2, 4, 8, ..., 128 and -1..-4 stay; 3 (an old "1/1") becomes 4; anything else 8.
int normaliseSyncDivision (int division);
// What the Bipolar switch shows: None and Envelope never; else by `polarity`
// or, when automatic, by kind, waveform and MIDI source.
bool isModulatorBipolar (const ModulatorSlot& slot);
// The defaults a change to another kind applies (none when the kind stays).
void applyKindDefaults (ModulatorSlot& slot, int newKind);

// Resets the slot to its defaults, then reads the object into it.
void modulatorSlotFromVar (ModulatorSlot& slot, const juce::var& object);
juce::var modulatorSlotToVar (const ModulatorSlot& slot);
// The array form: every slot with a kind or a saved connection (one with a
// parameter id), with its "slot" index.
// `named`, when given, tells which slots an element of the list set.
ModulatorSlots modulatorSlotsFromVar (const juce::var& array, std::array<bool, modulatorSlotCount>* named = nullptr);
juce::var modulatorSlotsToVar (const ModulatorSlots& slots);
} // namespace RackSlotStyle
