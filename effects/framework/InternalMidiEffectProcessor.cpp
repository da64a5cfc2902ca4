/*
 * Gives a MIDI effect its do-nothing defaults and its parameter table; a subclass overrides the
 * hooks it needs and registers its parameters through addModulatableParameter.
 */
#include "effects/framework/InternalMidiEffectProcessor.h"

InternalMidiEffectProcessor::InternalMidiEffectProcessor() : aliveToken (std::make_shared<std::atomic<bool>> (true))
{
    modulationValues.fill (-1.0f);
}

InternalMidiEffectProcessor::~InternalMidiEffectProcessor()
{
    // The shared flag outlives the processor, so whoever still holds a copy of the token can read
    // from it that the processor is gone.
    aliveToken->store (false);
}

void InternalMidiEffectProcessor::applyPendingState() {}
void InternalMidiEffectProcessor::setTransportInfo (const TransportInfo&) {}
void InternalMidiEffectProcessor::releaseSoundingNotes (juce::MidiBuffer&, int) {}
int InternalMidiEffectProcessor::getOutputTargets (juce::String*, int) const
{
    return 0;
}

const std::vector<ModulatableParameter>& InternalMidiEffectProcessor::getModulatableParameters() const
{
    return modulatableParameters;
}

void InternalMidiEffectProcessor::addModulatableParameter (const juce::String& id, float* value, float minimum,
                                                           float maximum)
{
    // The next free position is the parameter's index, so its value slot and its table entry must
    // both use n.
    const auto n = modulatableParameters.size();
    if (n >= (size_t)maxModulatableParameters)
        return;

    modulationValues.store (n, -1.0f);
    modulatableParameters.push_back ({id, value, minimum, maximum, nullptr, ModulatableParameter::linear});
}
