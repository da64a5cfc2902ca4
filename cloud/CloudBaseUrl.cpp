#include "cloud/CloudBaseUrl.h"

#include <cstdlib>

// The product's API server; a build may point elsewhere with -DVIRODAD_CLOUD_BASE_URL="...".
#ifndef VIRODAD_CLOUD_BASE_URL
#define VIRODAD_CLOUD_BASE_URL "https://api.virodad.com"
#endif

namespace Virodad
{
juce::String getCloudBaseUrl()
{
    // getenv rather than JUCE's lookup: an empty value must still win.
    if (const char* value = std::getenv ("TAVLUNE_CLOUD_BASE_URL"))
        return juce::String::fromUTF8 (value);
    return VIRODAD_CLOUD_BASE_URL;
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
