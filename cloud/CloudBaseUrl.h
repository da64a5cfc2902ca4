#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// The API server's base URL: "TAVLUNE_CLOUD_BASE_URL" whenever that variable
// exists (even empty), else the built-in server address.
juce::String getCloudBaseUrl();

// The platform family the API server's requests name: "windows", "macos" or "linux".
juce::String apiPlatformFamily();
} // namespace Virodad
