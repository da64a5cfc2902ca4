#include "shell/TranslationFiles.h"

#include "theme/Typefaces.h"

namespace Virodad
{
// Apart from the translation reader, which the fuzz build links without the theme.
void applyLanguageFaces (const juce::String& languageName)
{
    const auto faces = languageFacesFor (languageName);
    setScriptFallbackFonts (faces.faces, faces.script);
}
} // namespace Virodad
