#include "Common/PropertyNames.h"

#include <cstring>
#include <unordered_map>

namespace Virodad
{
const juce::Identifier& propertyName (const char* literal)
{
    thread_local std::unordered_map<const char*, juce::Identifier> names;
    auto& name = names[literal];
    // A pointer that now holds other text is looked up afresh.
    if (!name.isValid() || std::strcmp (name.getCharPointer().getAddress(), literal) != 0)
        name = juce::Identifier (literal);
    return name;
}
} // namespace Virodad
