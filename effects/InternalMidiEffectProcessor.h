#pragma once

#include <juce_core/juce_core.h>

// A built-in MIDI-effect processor, as a MIDI-effect slot holds it. Only
// what the engine's chain payload and routing need is declared so far.
class InternalMidiEffectProcessor
{
public:
    virtual ~InternalMidiEffectProcessor() = default;

    // Copies at most `maximum` target texts (track uids; nothing when
    // `targets` is null) and returns the total, which may exceed `maximum`.
    virtual int getOutputTargets (juce::String* /*targets*/, int /*maximum*/) const { return 0; }
};

// The MIDI router: sends the slot's MIDI on to other tracks. The MIDI-effect
// chain payload keeps a pointer to it so the render can reach its targets.
class MidiRouterMidiProcessor : public InternalMidiEffectProcessor
{
};
