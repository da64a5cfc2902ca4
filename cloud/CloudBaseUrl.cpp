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
} // namespace Virodad
