#include "effects/framework/BuiltInProcessorFactories.h"

#include "effects/framework/EffectTypeIds.h"

namespace
{
template <typename Base, typename Concrete> std::function<std::unique_ptr<Base>()> make()
{
    return [] { return std::unique_ptr<Base> (std::make_unique<Concrete>()); };
}
} // namespace

std::function<std::unique_ptr<InternalEffectProcessor>()> builtInEffectProcessorFactory (const juce::String& typeId)
{
    juce::ignoreUnused (typeId);
    return {};
}

std::function<std::unique_ptr<InternalMidiEffectProcessor>()>
builtInMidiEffectProcessorFactory (const juce::String& typeId)
{
    juce::ignoreUnused (typeId);
    return {};
}
