#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// The installation's resources folder: the first of the development tree's
// "Resources" (four folders above the executable's), "Resources" in the
// installation path, "Resources" in the working folder and "resources"
// beside the executable that holds "youtube.png" and "soundcloud.png"; else
// "Resources" beside the executable.
juce::File findResourcesFolder();
} // namespace Virodad
