#pragma once

#include "instruments/PronouncingDictionary.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Writes small dictionaries in the two stored forms, so the loader and the
// look-up are checked on data whose every byte the test knows.
namespace speechtest
{
struct BinaryWord
{
    std::string word;
    std::vector<std::vector<std::pair<int, int>>> prons; // (code, stress)
};

inline std::string cmdb (const std::vector<std::string>& symbols, const std::vector<BinaryWord>& words, int version = 1,
                         int symbolCountOverride = -1, long wordCountOverride = -1)
{
    std::string out = "CMDB";
    auto u16 = [&out] (unsigned v)
    {
        out += static_cast<char> (v & 0xFF);
        out += static_cast<char> ((v >> 8) & 0xFF);
    };
    u16 (static_cast<unsigned> (version));
    u16 (static_cast<unsigned> (symbolCountOverride >= 0 ? symbolCountOverride : static_cast<int> (symbols.size())));
    const auto wc =
        static_cast<std::uint32_t> (wordCountOverride >= 0 ? wordCountOverride : static_cast<long> (words.size()));
    for (int i = 0; i < 4; ++i)
        out += static_cast<char> ((wc >> (8 * i)) & 0xFF);
    for (const auto& s : symbols)
        out += static_cast<char> (s.size()) + s;
    for (const auto& w : words)
    {
        out += static_cast<char> (w.word.size()) + w.word;
        out += static_cast<char> (w.prons.size());
        for (const auto& p : w.prons)
        {
            out += static_cast<char> (p.size());
            for (const auto& [code, stress] : p)
            {
                out += static_cast<char> (code);
                out += static_cast<char> (static_cast<std::int8_t> (stress));
            }
        }
    }
    return out;
}

// Fills a fresh dictionary from text lines and marks it loaded.
inline void fillFromText (PronouncingDictionary& d, const std::string& text)
{
    d.loadFrom (nullptr, 0, text.data(), text.size());
    d.loaded = true;
}

// The words the front-end tests rely on, with their derived forms absent.
inline const char* frontEndLines()
{
    return "CAT  K AE1 T\n"
           "RUN  R AH1 N\n"
           "WANT  W AA1 N T\n"
           "LIKE  L AY1 K\n"
           "HELLO  HH AH0 L OW1\n"
           "WORLD  W ER1 L D\n"
           "WILL  W IH1 L\n"
           "NOT  N AA1 T\n"
           "DO  D UW1\n"
           "STOP  S T AA1 P\n"
           "HI  HH AY1\n"
           "THERE  DH EH1 R\n"
           "ROBOT  R OW1 B AA2 T\n";
}
// One shared dictionary of frontEndLines (plus any extra lines), filled once.
inline PronouncingDictionary& frontEndDictionary()
{
    static PronouncingDictionary d;
    static const bool filled = []
    {
        std::string text (frontEndLines());
        text.append ("EVERY  EH1 V ER0 IY0\n");
        fillFromText (d, text);
        return true;
    }();
    (void)filled;
    return d;
}
} // namespace speechtest
