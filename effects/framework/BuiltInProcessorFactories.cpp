#include "effects/framework/BuiltInProcessorFactories.h"

#include "Common/EffectTypeIds.h"
#include "effects/processors/DelayEffectProcessor.h"
#include "effects/processors/LimiterEffectProcessor.h"
#include "effects/processors/Reverb2EffectProcessor.h"

namespace
{
template <typename Base, typename Concrete> std::function<std::unique_ptr<Base>()> make()
{
    return [] { return std::unique_ptr<Base> (std::make_unique<Concrete>()); };
}
} // namespace

std::function<std::unique_ptr<InternalEffectProcessor>()> builtInEffectProcessorFactory (const juce::String& typeId)
{
    namespace T = EffectTypeIds;
    if (typeId == T::Limiter)
        return make<InternalEffectProcessor, LimiterEffectProcessor>();
    if (typeId == T::Delay)
        return make<InternalEffectProcessor, DelayEffectProcessor>();
    if (typeId == T::Reverb2)
        return make<InternalEffectProcessor, Reverb2EffectProcessor>();
    return {};
}

std::function<std::unique_ptr<InternalMidiEffectProcessor>()>
builtInMidiEffectProcessorFactory (const juce::String& typeId)
{
    juce::ignoreUnused (typeId);
    return {};
}
