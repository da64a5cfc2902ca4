#include "ml/singer/SingerPhonemes.h"

#include "Common/StrictUtf8.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

// The voice bank's pronunciation dictionary file; kept apart from the front
// end so the fuzz build can read files without the resource table.
namespace Virodad
{
namespace
{
// A dictionary file is text of a few megabytes at most.
constexpr juce::int64 maxDictionaryBytes = 64 * 1024 * 1024;
} // namespace

const std::unordered_map<std::string, std::vector<std::string>>& singerPhonemeAliases()
{
    static const std::unordered_map<std::string, std::vector<std::string>> aliases{
        {"h", {"hh"}},       {"ee", {"iy"}}, {"i", {"ih"}},        {"ing", {"ih", "ng"}}, {"j", {"jh"}},
        {"ll", {"l"}},       {"nd", {"n", "d"}}, {"or", {"ao", "r"}}, {"c", {"s"}}};
    return aliases;
}

SingerDictionary parseSingerDictionaryText (const juce::String& text)
{
    SingerDictionary dictionary;
    const std::string_view bytes (text.toRawUTF8());
    for (std::size_t start = 0; start < bytes.size();)
    {
        const auto end = std::min (bytes.find ('\n', start), bytes.size());
        const auto raw = bytes.substr (start, end - start);
        start = end + 1;
        // A malformed line is skipped before it becomes text: JUCE measures and copies its odd forms unevenly.
        if (! isStrictUtf8 (raw.data(), raw.size()))
            continue;
        const auto line = juce::String::fromUTF8 (raw.data(), (int) raw.size()).trim();
        if (! line.startsWith ("- {grapheme: \""))
            continue;
        const auto q1 = line.indexOfChar ('"');
        const auto q2 = q1 < 0 ? -1 : line.indexOfChar (q1 + 1, '"');
        const auto b1 = line.indexOfChar ('[');
        const auto b2 = b1 < 0 ? -1 : line.indexOfChar (b1 + 1, ']');
        if (q1 < 0 || q2 < 0 || b1 < 0 || b2 < 0 || ! (q1 < q2) || ! (b1 < b2))
            continue;
        const auto grapheme = line.substring (q1 + 1, q2).toLowerCase().toStdString();
        if (grapheme.empty() || dictionary.count (grapheme) != 0)
            continue;
        std::vector<std::string> phonemes;
        for (const auto& piece : juce::StringArray::fromTokens (line.substring (b1 + 1, b2), ",", ""))
        {
            const auto p = piece.trim().toStdString();
            if (p.empty())
                continue;
            if (const auto alias = singerPhonemeAliases().find (p); alias != singerPhonemeAliases().end())
                phonemes.insert (phonemes.end(), alias->second.begin(), alias->second.end());
            else
                phonemes.push_back (p);
        }
        if (! phonemes.empty())
            dictionary.emplace (grapheme, std::move (phonemes));
    }
    return dictionary;
}

SingerDictionary parseSingerDictionaryLines (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxDictionaryBytes)
        return {};
    return parseSingerDictionaryText (file.loadFileAsString());
}

} // namespace Virodad
