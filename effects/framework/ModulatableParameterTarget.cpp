#include "effects/framework/ModulatableParameterTarget.h"

#include <cstddef>

namespace
{
// Built-in effects fill a ParameterRamp, the modulator engine writes a
// ModulationRamp: one layout under two names.
static_assert (sizeof (ParameterRamp) == sizeof (ModulationRamp));
static_assert (offsetof (ParameterRamp, pointCount) == offsetof (ModulationRamp, count));
static_assert (offsetof (ParameterRamp, points) == offsetof (ModulationRamp, values));
} // namespace

ResolvedModulationTarget findModulatableTarget (const std::vector<ModulatableParameter>& parameters,
                                                const juce::String& id)
{
    for (const auto& p : parameters)
        if (p.id == id)
        {
            if (p.value == nullptr)
                return {};
            return {p.value, p.minimum, p.maximum, reinterpret_cast<ModulationRamp*> (p.ramp), p.flags};
        }
    return {};
}
