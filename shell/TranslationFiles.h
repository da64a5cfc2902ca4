#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace Virodad
{
// The interface languages' translation files: which file a language reads,
// where the resources folder holding it is, and what a file's text becomes.

// The file's base name ("es", "pt-BR", ...); empty for English and for a name
// that is no language (both stay untranslated).
juce::String translationFileBase (const juce::String& languageName);

// The resources folder whose "translations" holds fileName: four folders
// above the program's folder + "Resources", the install folder (when known) +
// "Resources", the working folder + "Resources", the program's folder +
// "resources", then + "Resources"; the last when none does.
juce::File translationsResourcesFolder (const juce::String& fileName, const juce::File& programFolder,
                                        const juce::File& workingFolder, const juce::File& installFolder = {});

// A translation file's text as mappings with case-sensitive keys.
std::unique_ptr<juce::LocalisedStrings> readTranslationFile (const juce::String& text);

// A file's bytes as above; nothing when they are not well-formed UTF-8 (JUCE's
// string code would walk a damaged sequence past the end) or over 16 MiB.
std::unique_ptr<juce::LocalisedStrings> readTranslationBytes (const void* data, size_t size);

// Installs the language's mappings for TRANS, or none (English, an unknown
// name, a missing file, which is logged); `findFolder` names the resources
// folder for a file name. Message thread.
void installTranslationsFor (const juce::String& languageName,
                             const std::function<juce::File (const juce::String& fileName)>& findFolder);

// The installed faces that draw the language's script (first installed wins)
// and the script of the bundled fallback face; empty for a Latin script.
struct LanguageFaces
{
    juce::StringArray faces;
    juce::String script;
};
LanguageFaces languageFacesFor (const juce::String& languageName);

// The faces the language's script needs, handed to the typeface choice; the
// interface typography is applied again afterwards. Message thread.
void applyLanguageFaces (const juce::String& languageName);
} // namespace Virodad
