// Pronouncing dictionary files: the bytes read as the compact binary form and
// as the text form. Either read ends; a refused binary form says why; what a
// read keeps only names symbols of its own table, and a look-up of any stored
// word gives back each stored phoneme (the binary form keeps words as given,
// so only its lower-case ones can be looked up).

#include "fuzz/FuzzInput.h"

#include "instruments/PronouncingDictionary.h"

#include <algorithm>

namespace
{
bool hasUpperCase (const std::string& word)
{
    return std::any_of (word.begin(), word.end(), [] (char c) { return c >= 'A' && c <= 'Z'; });
}

void checkContents (const PronouncingDictionary& d)
{
    VirodadFuzz::check (d.symbols.size() <= 255, "at most 255 symbols");
    VirodadFuzz::check (d.symbolIndex.size() <= d.symbols.size(), "the symbol index names table entries");
    for (const auto& [word, pronunciations] : d.words)
    {
        for (const auto& codes : pronunciations)
            for (const auto code : codes)
                VirodadFuzz::check ((code & 0xFF) < d.symbols.size(), "a phoneme code names a symbol");
        if (hasUpperCase (word))
            continue;
        const auto found = d.pronunciationsOf (word);
        VirodadFuzz::check (found.size() == pronunciations.size(), "a look-up gives every pronunciation");
        for (std::size_t i = 0; i < pronunciations.size(); ++i)
            VirodadFuzz::check (found[i].size() == pronunciations[i].size(), "a look-up keeps every phoneme");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);

    PronouncingDictionary binary;
    std::string reason;
    if (parseCmuDictBinary (binary, bytes, size, &reason))
        checkContents (binary);
    else
        VirodadFuzz::check (!reason.empty(), "a refused binary form says why");

    PronouncingDictionary text;
    parseCmuDictText (text, bytes, size);
    checkContents (text);
    for (const auto& entry : text.words)
    {
        VirodadFuzz::check (!hasUpperCase (entry.first), "text-form words are stored lower-case");
        for (const auto c : entry.first)
            VirodadFuzz::check (c != ' ' && c != '\t' && c != '\n', "text-form words hold no blanks");
    }
    return 0;
}
