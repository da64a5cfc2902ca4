// A voice bank's pronunciation dictionary on any bytes: it never crashes, and
// every entry it keeps has a lower-case word and phonemes without blanks at
// either end or any that an alias should have replaced.

#include "fuzz/FuzzInput.h"

#include "ml/singer/SingerPhonemes.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto dictionary = Virodad::parseSingerDictionaryText (VirodadFuzz::textFromBytes (data, size));
    for (const auto& [word, phonemes] : dictionary)
    {
        VirodadFuzz::check (! word.empty(), "an empty word");
        VirodadFuzz::check (juce::String (juce::CharPointer_UTF8 (word.c_str())).toLowerCase().toStdString() == word,
                            "a word not in lower case");
        VirodadFuzz::check (! phonemes.empty(), "a word without phonemes");
        for (const auto& p : phonemes)
        {
            VirodadFuzz::check (! p.empty(), "an empty phoneme");
            // Compared as text: bytes that are not canonical UTF-8 come back re-encoded.
            const juce::String text (juce::CharPointer_UTF8 (p.c_str()));
            VirodadFuzz::check (text.trim() == text, "a phoneme with blanks");
            VirodadFuzz::check (Virodad::singerPhonemeAliases().count (p) == 0, "an alias left in place");
        }
    }
    return 0;
}
