#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The state of the built-in MIDI effect "midi_router": which messages it
// copies, the note range, and where it copies them. Shared by the router's
// processor, its editor and the state model, which seeds new router slots.
struct MidiRouterState
{
    struct Output
    {
        enum Type
        {
            track = 0,
            device = 1
        };

        bool enabled = true;
        int type = track;
        juce::String targetId; // a track's uid or a MIDI output device id
        juce::String targetName;
        int remapChannel = 0; // 0 keeps the channel, 1..16 sends on that one

        // The channel a message arriving on incomingChannel leaves on.
        int resolveChannel (int incomingChannel) const noexcept
        {
            if (remapChannel >= 1 && remapChannel <= 16)
                return remapChannel;
            return incomingChannel < 1 ? 1 : (incomingChannel > 16 ? 16 : incomingChannel);
        }

        bool operator== (const Output& other) const;
    };

    juce::String instanceId = juce::Uuid().toString();
    bool consumeInput = false;
    bool sendNotes = true;
    bool sendVelocity = true;
    bool sendAftertouch = true;
    bool sendChannelPressure = true;
    bool sendPitchBend = true;
    bool sendModWheel = true;
    bool sendOtherCC = true;
    bool sendProgramChange = true;
    int noteRangeLow = 0; // 0..127, never above noteRangeHigh
    int noteRangeHigh = 127;
    std::vector<Output> outputs;

    // Never fails: anything missing or unusable keeps its default; a missing
    // or empty instance id is replaced by a new one.
    static MidiRouterState fromVar (const juce::var& json);
    juce::var toVar() const;

    bool operator== (const MidiRouterState& other) const;
};

// Whether a row other than excludedRow (-1: none) already routes to that kind
// and exactly that target; an empty target is never a duplicate.
bool hasOutputTarget (const std::vector<MidiRouterState::Output>& outputs, int kind, const juce::String& targetId,
                        int excludedRow);

// Appends an enabled route unless the target is empty or already routed;
// an empty name takes the target's. Returns whether a route was added.
bool addRouterOutput (MidiRouterState& state, int kind, const juce::String& targetId, const juce::String& name);

// A row's target combo chose the item whose key is "track:<id>" or
// "device:<id>": the row takes that kind and target and its name, unless the
// key is empty or unknown or another row already routes there. False when
// nothing changed (the combo then goes back to the row's target).
bool retargetRouterOutput (MidiRouterState& state, int row, const juce::String& targetKey, const juce::String& name);

