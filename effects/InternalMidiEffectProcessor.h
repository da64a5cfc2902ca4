#pragma once

// A built-in MIDI-effect processor, as a MIDI-effect slot holds it. Only
// what the engine's chain payload needs is declared so far.
class InternalMidiEffectProcessor
{
public:
    virtual ~InternalMidiEffectProcessor() = default;
};

// The MIDI router: sends the slot's MIDI on to other tracks. The MIDI-effect
// chain payload keeps a pointer to it so the render can reach its targets.
class MidiRouterMidiProcessor : public InternalMidiEffectProcessor
{
};
