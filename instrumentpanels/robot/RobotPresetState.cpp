#include "instrumentpanels/robot/RobotPresetState.h"

namespace RobotPresetState
{
bool isPhraseProperty (const juce::String& name)
{
    return name.startsWith ("phrase") || name == "selectedPhrase" || name == "wholeSentence";
}

juce::var capture (const juce::var& engineState)
{
    auto* source = engineState.getDynamicObject();
    if (source == nullptr)
        return {};
    auto* o = new juce::DynamicObject();
    for (const auto& p : source->getProperties())
        if (!isPhraseProperty (p.name.toString()))
            o->setProperty (p.name, p.value);
    return juce::var (o);
}

juce::var merge (const juce::var& engineState, const juce::var& preset)
{
    auto* given = preset.getDynamicObject();
    if (given == nullptr || preset.isArray())
        return engineState;
    auto copy = engineState.clone();
    auto* o = copy.getDynamicObject();
    if (o == nullptr)
    {
        copy = juce::var (new juce::DynamicObject());
        o = copy.getDynamicObject();
    }
    if (given->hasProperty ("volumeDb") || given->hasProperty ("volume"))
    {
        o->removeProperty ("volumeDb");
        o->removeProperty ("volume");
    }
    for (const auto& p : given->getProperties())
        if (!isPhraseProperty (p.name.toString()))
            o->setProperty (p.name, p.value);
    return copy;
}
} // namespace RobotPresetState
