#include "cloud/CloudBaseUrl.h"

#include <cstdlib>

namespace Virodad
{
juce::String getCloudBaseUrl()
{
    // getenv rather than JUCE's lookup: an empty value must still win.
    if (const char* value = std::getenv ("TAVLUNE_CLOUD_BASE_URL"))
        return juce::String::fromUTF8 (value);
    return "https://api.virodad.com";
}

juce::String apiPlatformFamily()
{
#if JUCE_WINDOWS
    return "windows";
#elif JUCE_MAC
    return "macos";
#else
    return "linux";
#endif
}
} // namespace Virodad
