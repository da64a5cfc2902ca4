#pragma once

#include "store/ControllerMapping.h"

#include <juce_core/juce_core.h>

namespace VirodadStore
{
// {"targetControlId", "links"}.
juce::var controllerMappingToVar (const ControllerMapping& mapping);
ControllerMapping controllerMappingFromVar (const juce::var& object);

// The five sidechain keys are written and read only for a "sidechain" link.
juce::var controllerLinkToVar (const ControllerLink& link);
ControllerLink controllerLinkFromVar (const juce::var& object);
} // namespace VirodadStore
