#pragma once

#include <juce_core/juce_core.h>

// Stands in for one text value under HKEY_CURRENT_USER\Software\Virodad: the
// application's setting when it has given one, else an environment variable.
// Callable from any thread.
namespace Virodad::Platform
{
class RegistryValue
{
public:
    explicit RegistryValue (const char* environmentVariable) : variable (environmentVariable) {}

    juce::String read() const
    {
        {
            const juce::ScopedLock sl (lock);
            if (setting.isNotEmpty())
                return setting;
        }
        return juce::SystemStats::getEnvironmentVariable (variable, {});
    }

    void set (const juce::String& value) // empty clears it
    {
        const juce::ScopedLock sl (lock);
        setting = value;
    }

private:
    const char* variable;
    juce::CriticalSection lock;
    juce::String setting;
};
} // namespace Virodad::Platform
