#pragma once

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/framework/InternalMidiEffectProcessor.h"

#include <functional>
#include <memory>

// The processor factory of a built-in effect by type id, or an empty function
// when this build has no processor for it. The registries call these once.
std::function<std::unique_ptr<InternalEffectProcessor>()> builtInEffectProcessorFactory (const juce::String& typeId);
std::function<std::unique_ptr<InternalMidiEffectProcessor>()>
builtInMidiEffectProcessorFactory (const juce::String& typeId);
