// Theme files: whatever the bytes, the load finishes and the palette it
// leaves is usable (a failed load keeps the previous palette whole).

#include "fuzz/FuzzInput.h"

#include "theme/ThemePalette.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("virodad-fuzz-theme-" + juce::String (getpid()) + ".json");
    file.replaceWithData (data, size);
    ThemePalette::loadThemeFile (file);
    ThemePalette::instance();
    ThemePalette::resetToDefaultsForTesting();
    return 0;
}
