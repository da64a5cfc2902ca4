#pragma once

#include "effects/framework/InternalMidiEffectProcessor.h"

// The MIDI router: sends the slot's MIDI on to other tracks. Declared ahead of
// its routing so the MIDI-effect chain payload can keep a pointer to it; until
// the routing joins it passes MIDI through untouched and the registry does
// not create it.
class MidiRouterMidiProcessor : public InternalMidiEffectProcessor
{
public:
    void prepareToPlay (double) override {}
    void processMidi (juce::MidiBuffer&, double, double, int) override {}
    void reset() override {}
    void setState (const juce::var& newState) override { stored = newState; }
    juce::var getState() const override { return stored; }

private:
    juce::var stored;
};
