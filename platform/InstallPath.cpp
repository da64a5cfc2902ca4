#include "platform/InstallPath.h"

namespace Virodad::Platform
{
namespace
{
juce::CriticalSection& settingLock()
{
    static juce::CriticalSection lock;
    return lock;
}

juce::String& setting()
{
    static juce::String value;
    return value;
}
} // namespace

juce::String readInstallPath()
{
    {
        const juce::ScopedLock sl (settingLock());
        if (setting().isNotEmpty())
            return setting();
    }
    return juce::SystemStats::getEnvironmentVariable ("VIRODAD_INSTALL_PATH", {});
}

void setInstallPathSetting (const juce::String& path)
{
    const juce::ScopedLock sl (settingLock());
    setting() = path;
}
} // namespace Virodad::Platform
