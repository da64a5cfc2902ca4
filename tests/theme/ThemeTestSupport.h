#pragma once

#include "theme/ThemePalette.h"

#include <juce_core/juce_core.h>

namespace VirodadTest
{
// A theme file in a fresh temporary folder; the palette is back at the
// built-in defaults before and after each use.
class ScopedThemeFile
{
public:
    ScopedThemeFile() : folder (juce::File::createTempFile ("theme-test"))
    {
        folder.createDirectory();
        ThemePalette::resetToDefaultsForTesting();
    }
    ~ScopedThemeFile()
    {
        folder.deleteRecursively();
        ThemePalette::resetToDefaultsForTesting();
    }

    juce::File write (const juce::String& text, const juce::String& name = "theme.json") const
    {
        auto f = folder.getChildFile (name);
        f.replaceWithText (text);
        return f;
    }

    const juce::File folder;
};
} // namespace VirodadTest
