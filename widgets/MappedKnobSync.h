#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class InternalInstrumentProcessor;
class InternalEffectProcessor;
class InternalMidiEffectProcessor;
class MappedKnobIndex;

namespace Virodad
{
// Show each knob's live (automated or modulated) value as its ghost: every
// knob with a parameter id under root learns its parameter's scale once from
// the processor's parameter table, then shows the parameter's normalised
// value this block (-1, no ghost, when it is not modulated, not listed or
// the processor is null). Message thread.
void syncMappedKnobsFromProcessor (juce::Component& root, InternalInstrumentProcessor* processor);
void syncMappedKnobsFromEffect (juce::Component& root, InternalEffectProcessor* processor);
// Every knob under root (at any depth) whose modulation target id the
// instrument lists takes that target's display kind and is marked bound;
// other knobs stay as they are.
void bindKnobsToModulationTargets (juce::Component& root, const InternalInstrumentProcessor* instrument);
void syncMappedKnobsFromMidiEffect (juce::Component& root, InternalMidiEffectProcessor* processor);
// The same over a panel's knob index (no walk of the tree while it holds).
void syncMappedKnobsFromEffect (MappedKnobIndex& knobs, InternalEffectProcessor* processor);
void syncMappedKnobsFromMidiEffect (MappedKnobIndex& knobs, InternalMidiEffectProcessor* processor);
} // namespace Virodad
