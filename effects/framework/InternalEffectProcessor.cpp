/*
 * Supplies the neutral behaviour of an effect that overrides only what it needs, and the
 * registration of its modulatable parameters. The setters here ignore their input and the getters
 * report plain defaults, such as no latency, no sidechain and unity gain.
 */
#include "effects/framework/InternalEffectProcessor.h"

InternalEffectProcessor::InternalEffectProcessor() : aliveToken (std::make_shared<std::atomic<bool>> (true))
{
    // -1 marks a parameter as not automated; 0 would be a valid normalised value.
    modulationValues.fill (-1.0f);
}

InternalEffectProcessor::~InternalEffectProcessor()
{
    // The flag outlives this object through the editors' shared ownership, so
    // EffectProcessorRef::get returns null from here on.
    aliveToken->store (false);
}

void InternalEffectProcessor::setTempo (double) {}
void InternalEffectProcessor::setTransportInfo (const TransportInfo&) {}
double InternalEffectProcessor::getTempo() const
{
    return 120.0;
}
void InternalEffectProcessor::setNonRealtime (bool) {}
int InternalEffectProcessor::getLatencySamples() const
{
    return 0;
}
bool InternalEffectProcessor::producesSoundWithoutInput() const
{
    return false;
}
bool InternalEffectProcessor::acceptsSidechain() const
{
    return false;
}
void InternalEffectProcessor::setSidechainBuffer (const juce::AudioBuffer<float>*) {}
void InternalEffectProcessor::setDryInputBuffer (const juce::AudioBuffer<float>*) {}
int InternalEffectProcessor::getOutputTargets (int64_t*, int) const
{
    return 0;
}
const juce::AudioBuffer<float>* InternalEffectProcessor::getRoutedOutputBuffer() const
{
    return nullptr;
}
float InternalEffectProcessor::getOutputTargetGain (int64_t) const
{
    return 1.0f;
}
void InternalEffectProcessor::applyPendingState() {}
DynamicsMeterReading InternalEffectProcessor::getDynamicsMeter() const
{
    return {};
}
GateMeterReading InternalEffectProcessor::getGateMeter() const
{
    return {};
}
TunerReading InternalEffectProcessor::getTunerReading() const
{
    return {};
}
bool InternalEffectProcessor::hasSpectrum() const
{
    return false;
}
bool InternalEffectProcessor::copySpectrum (float*)
{
    // False tells the caller that no new frame came; the bins are left as they were.
    return false;
}
double InternalEffectProcessor::getSampleRate() const
{
    return 44100.0;
}
float InternalEffectProcessor::getCurrentGain() const
{
    return 1.0f;
}

const std::vector<ModulatableParameter>& InternalEffectProcessor::getModulatableParameters() const
{
    return modulatableParameters;
}

// Keeps the raw value pointer, so the value must live as long as this processor's parameter list.
ParameterRamp* InternalEffectProcessor::addModulatableParameter (const juce::String& id, float* value, float minimum,
                                                                 float maximum, int32_t flags)
{
    const auto n = modulatableParameters.size();
    // At 256 entries the caller still gets a usable ramp, but no table grows and the parameter is
    // not listed.
    if (n >= (size_t)maxModulatableParameters)
        return &spareRamp;

    // The slot n is the index the new entry takes in modulatableParameters, so both tables must
    // stay in step.
    modulationValues.store (n, -1.0f);
    auto& ramp = parameterRamps.emplace_back();
    modulatableParameters.push_back ({id, value, minimum, maximum, &ramp, flags});
    return &ramp;
}
