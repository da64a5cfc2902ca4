#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad
{
// The interface languages, in the order every language choice lists them: the
// stored name, the translation file's base name (empty for English), the name
// a choice shows (UTF-8), the installed faces that draw the script (first
// installed wins, ";" between them) and the script of the bundled fallback
// face. Constant data, any thread.
struct InterfaceLanguage
{
    const char* name;
    const char* fileBase;
    const char* displayName;
    const char* faces;
    const char* script;

    juce::String shownName() const { return juce::String::fromUTF8 (displayName); }
};

const std::vector<InterfaceLanguage>& interfaceLanguages();

// The language with this stored name (exact), or null.
const InterfaceLanguage* findInterfaceLanguage (const juce::String& name);
} // namespace Virodad
