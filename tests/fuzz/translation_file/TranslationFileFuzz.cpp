// A translation file of any bytes: reading never crashes, reads the same
// twice (or is refused both times), and gives every key a text.

#include "fuzz/FuzzInput.h"

#include "shell/TranslationFiles.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto strings = Virodad::readTranslationBytes (data, size);
    const auto again = Virodad::readTranslationBytes (data, size);
    VirodadFuzz::check ((strings == nullptr) == (again == nullptr), "two reads differ");
    if (strings == nullptr)
        return 0;
    VirodadFuzz::check (strings->getLanguageName() == again->getLanguageName(), "two reads differ");
    VirodadFuzz::check (! strings->getLanguageName().containsAnyOf ("\r\n"), "the language name spans lines");
    // Empty texts are never keys; every key has a text.
    VirodadFuzz::check (strings->translate (juce::String()).isEmpty(), "the empty text was translated");
    for (const auto& key : strings->getMappings().getAllKeys())
    {
        VirodadFuzz::check (strings->translate (key).isNotEmpty(), "a key without its text");
        VirodadFuzz::check (strings->translate (key) == again->translate (key), "two reads translate differently");
    }
    return 0;
}
