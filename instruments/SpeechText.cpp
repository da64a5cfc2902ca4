/*
 * Turns written text into ARPAbet phonemes and, separately, into spelling pieces. Text is
 * normalised, cut into tokens, and each word is looked up in the dictionary, then tried against
 * suffix and contraction rules; when those return nothing, the callers spell it out with
 * letterToSound. An empty Pronunciation means "not found" all along this chain, which is what lets
 * one step hand over to the next. The spelling split looks at letters and not at phonemes, so its
 * piece count can differ from the number of spoken syllables.
 */
#include "SpeechText.h"

#include <map>

namespace
{
bool isAsciiLetter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool endsWith (const std::string& s, const char* tail)
{
    const std::string t (tail);
    return s.size() >= t.size() && s.compare (s.size() - t.size(), t.size(), t) == 0;
}

// Takes the first of the listed pronunciations, or an empty one when the word is unknown. The
// suffix rules test for that empty result before they read the stem's last phoneme.
Pronunciation firstPronunciation (const std::string& word, PronouncingDictionary& dictionary)
{
    auto all = dictionary.lookup (word);
    return all.empty() ? Pronunciation{} : std::move (all.front());
}

// The stem is taken by value, so a caller that moves its stem in extends it without a copy.
Pronunciation operator+ (Pronunciation stem, const Pronunciation& tail)
{
    stem.insert (stem.end(), tail.begin(), tail.end());
    return stem;
}

// A stress of -1 marks a phoneme that carries no stress digit.
Phoneme consonant (const char* symbol)
{
    return {symbol, -1};
}

bool symbolIn (const Phoneme& p, std::initializer_list<const char*> set)
{
    for (const auto* s : set)
        if (p.symbol == s)
            return true;
    return false;
}

// The ending follows the sound before it and not the spelling: a stem ending in T takes S
// ("cats"), one ending in G takes Z ("dogs").
Pronunciation sEndingPhoneme (const Phoneme& last)
{
    return {consonant (symbolIn (last, {"P", "T", "K", "F", "TH"}) ? "S" : "Z")};
}

// After T or D the ending needs a vowel of its own, so "wanted" adds IH0 D. After the unvoiced
// sounds listed below it is T, as in "jumped", and otherwise D.
Pronunciation edEndingPhonemes (const Phoneme& last)
{
    if (symbolIn (last, {"T", "D"}))
        return {{"IH", 0}, consonant ("D")};
    if (symbolIn (last, {"P", "K", "F", "S", "TH", "SH"}))
        return {consonant ("T")};
    return {consonant ("D")};
}

// Removing only "s" is tried first, so "names" finds "name". If "boxe" is unknown, "boxes" goes on
// to "box" and adds IH0 Z. The length checks leave a stem of at least two characters.
Pronunciation pluralSuffixPhonemes (const std::string& word, PronouncingDictionary& d)
{
    if (word.size() >= 3 && endsWith (word, "s"))
        if (auto stem = firstPronunciation (word.substr (0, word.size() - 1), d); !stem.empty())
            return stem + sEndingPhoneme (stem.back());
    if (word.size() >= 4 && endsWith (word, "es"))
        if (auto stem = firstPronunciation (word.substr (0, word.size() - 2), d); !stem.empty())
            return stem + Pronunciation{{"IH", 0}, consonant ("Z")};
    return {};
}

// Tries the stem without "ed", then without only "d" for stems that end in e: "loved" fails as
// "lov" and is found as "love", which then takes D.
Pronunciation pastTenseSuffixPhonemes (const std::string& word, PronouncingDictionary& d)
{
    if (word.size() < 4 || !endsWith (word, "ed"))
        return {};
    if (auto stem = firstPronunciation (word.substr (0, word.size() - 2), d); !stem.empty())
        return stem + edEndingPhonemes (stem.back());
    if (auto stem = firstPronunciation (word.substr (0, word.size() - 1), d); !stem.empty())
        return stem + Pronunciation{consonant ("D")};
    return {};
}

Pronunciation ingSuffixPhonemes (const std::string& word, PronouncingDictionary& d)
{
    if (word.size() < 5 || !endsWith (word, "ing"))
        return {};
    const Pronunciation ing{{"IH", 0}, consonant ("NG")};
    const auto stemText = word.substr (0, word.size() - 3);
    if (auto stem = firstPronunciation (stemText, d); !stem.empty())
        return stem + ing;
    // Undoes a doubled final consonant: "running" gives "runn", and when that is unknown "run" is
    // looked up.
    if (stemText.size() >= 2 && stemText[stemText.size() - 1] == stemText[stemText.size() - 2])
        if (auto stem = firstPronunciation (stemText.substr (0, stemText.size() - 1), d); !stem.empty())
            return stem + ing;
    return {};
}

// Cuts off both the apostrophe and the s, then picks S or Z by the stem's last sound, as for
// plurals.
Pronunciation possessiveSuffixPhonemes (const std::string& word, PronouncingDictionary& d)
{
    if (word.size() < 4 || !endsWith (word, "'s"))
        return {};
    if (auto stem = firstPronunciation (word.substr (0, word.size() - 2), d); !stem.empty())
        return stem + sEndingPhoneme (stem.back());
    return {};
}

// Built once, read-only afterwards (static initialisation is thread-safe).
const std::map<std::string, std::vector<std::string>>& englishContractions()
{
    // Keys are lower case with a straight apostrophe, the form normalizeSpeechText produces; other
    // spellings will not match.
    static const std::map<std::string, std::vector<std::string>> table{
        {"don't", {"do", "not"}},     {"doesn't", {"does", "not"}},   {"didn't", {"did", "not"}},
        {"won't", {"will", "not"}},   {"wouldn't", {"would", "not"}}, {"can't", {"can", "not"}},
        {"cannot", {"can", "not"}},   {"couldn't", {"could", "not"}}, {"shouldn't", {"should", "not"}},
        {"i'm", {"i", "am"}},         {"you're", {"you", "are"}},     {"we're", {"we", "are"}},
        {"they're", {"they", "are"}}, {"i've", {"i", "have"}},        {"you've", {"you", "have"}},
        {"we've", {"we", "have"}},    {"they've", {"they", "have"}},  {"i'll", {"i", "will"}},
        {"you'll", {"you", "will"}},  {"he'll", {"he", "will"}},      {"she'll", {"she", "will"}},
        {"we'll", {"we", "will"}},    {"they'll", {"they", "will"}},  {"it's", {"it", "is"}},
        {"that's", {"that", "is"}},   {"what's", {"what", "is"}},     {"there's", {"there", "is"}},
        {"here's", {"here", "is"}},
    };
    return table;
}

// Joins the pronunciations of the full words, so "can't" is spoken as "can not". A part the
// dictionary lacks adds nothing, and if all parts are missing the result is empty, which reads as
// "not found".
Pronunciation expandEnglishContraction (const std::string& word, PronouncingDictionary& d)
{
    const auto& table = englishContractions();
    const auto found = table.find (word);
    if (found == table.end())
        return {};
    Pronunciation result;
    for (const auto& part : found->second)
        result = std::move (result) + firstPronunciation (part, d);
    return result;
}

// Expects lower case. Here y counts as a vowel, which affects both the spelling split and the
// letter rules.
bool isVowelLetter (char c)
{
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}
// The letters that turn a preceding c into S and g into JH in letterToSound.
bool isFrontVowelLetter (char c)
{
    return c == 'e' || c == 'i' || c == 'y';
}

// The range check must come before the cast: U+0161 would otherwise be cut down to 0x61 and pass
// as 'a'.
bool isVowelChar (juce::juce_wchar c)
{
    return c < 128 && isVowelLetter (static_cast<char> (c));
}
// Only a to z qualify, so accented letters and apostrophes are neither vowel nor consonant to the
// spelling split.
bool isConsonantLetter (juce::juce_wchar c)
{
    return c >= 'a' && c <= 'z' && !isVowelChar (c);
}
} // namespace

// Compares the bare upper-case symbol. The stress digit has to be split off first, since "AH0"
// would not match.
bool isSpeechVowel (const std::string& s)
{
    static const char* const vowels[] = {"AA", "AE", "AH", "AO", "AW", "AY", "EH", "ER",
                                         "EY", "IH", "IY", "OW", "OY", "UH", "UW"};
    for (const auto* v : vowels)
        if (s == v)
            return true;
    return false;
}

namespace
{
// The C library lower-cases only ASCII in the "C" locale the program runs in,
// so the common European alphabets are mapped here.
juce::juce_wchar lowerCharacter (juce::juce_wchar c)
{
    if (c < 128)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    // Latin-1, Greek and Cyrillic capitals lie 32 below their small letters. The multiplication
    // sign 0xD7 and the unassigned 0x3A2 sit inside those ranges and are left out.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 32;
    // This Cyrillic block is 80 away from its small letters: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    // In these ranges capitals are even and the small letter follows directly, as 0x100 and 0x101.
    // In the ranges tested next the capitals are odd.
    if (((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) && (c % 2) == 0)
        return c + 1;
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && (c % 2) == 1)
        return c + 1;
    // The small form of this letter is back in Latin-1, so neither pairing rule fits it.
    if (c == 0x178)
        return 0xFF;
    return juce::CharacterFunctions::toLowerCase (c);
}
} // namespace

// Lower-cases the text and straightens curly quotes, returning UTF-8. It has to run before
// tokenising, because the contraction table and the letter rules rely on its output.
std::string normalizeSpeechText (const juce::String& text)
{
    // Appending to a juce::String measures it each time; a std::string keeps
    // long texts linear.
    std::string out;
    out.reserve (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        // Without this a curly apostrophe would cut "don’t" into two words, as the tokenizer
        // accepts only the ASCII one.
        if (c == 0x2018 || c == 0x2019)
            c = '\'';
        else if (c == 0x201C || c == 0x201D)
            c = '"';
        char bytes[8]{};
        juce::CharPointer_UTF8 writer (bytes);
        writer.write (lowerCharacter (c));
        // The writer has moved past the bytes it wrote, so the pointer difference is the length of
        // this character, one to four bytes.
        out.append (bytes, static_cast<std::size_t> (writer.getAddress() - bytes));
    }
    return out;
}

// Reads blank-separated symbols with an optional stress digit: "hh ah0" gives HH with -1 and AH
// with 0. Symbols are put back into upper case because normalising has lower-cased them.
Pronunciation parsePhonemeList (const std::string& text)
{
    Pronunciation result;
    std::size_t i = 0;
    const auto blank = [] (char c)
    { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (i < text.size())
    {
        while (i < text.size() && blank (text[i]))
            ++i;
        const auto start = i;
        while (i < text.size() && !blank (text[i]))
            ++i;
        // Only trailing blanks were left; the outer loop then ends without adding an empty symbol.
        if (i == start)
            continue;
        auto piece = text.substr (start, i - start);
        int stress = -1;
        // Just one final digit from 0 to 2 is read as stress; a final 3 stays part of the symbol.
        if (const char last = piece.back(); last == '0' || last == '1' || last == '2')
        {
            stress = last - '0';
            piece.pop_back();
        }
        for (auto& c : piece)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char> (c - 'a' + 'A');
        result.push_back ({piece, stress});
    }
    return result;
}

// Cuts normalised text into words, brace phoneme lists, blanks and punctuation. Other bytes, such
// as digits, hyphens and non-ASCII characters, give no token but do end a word, so "a1b" becomes
// two words.
std::vector<TextToken> tokenizeSpeechText (const std::string& text)
{
    std::vector<TextToken> tokens;
    // Once a "{" finds no "}", none after it can: remembering that keeps a
    // text full of unclosed braces linear instead of quadratic.
    bool closeAhead = true;
    std::size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (c == '{')
        {
            // A brace with no partner is skipped by the step at the loop's end, and the text after
            // it is read as ordinary words.
            const auto close = closeAhead ? text.find ('}', i + 1) : std::string::npos;
            closeAhead = close != std::string::npos;
            if (closeAhead)
            {
                // A phoneme token leaves its text empty and carries the parsed list instead; the
                // list ends at the first closing brace.
                tokens.push_back ({TextToken::Phonemes, {}, parsePhonemeList (text.substr (i + 1, close - i - 1))});
                i = close + 1;
                continue;
            }
        }
        else if (c == ' ' || c == '\t' || c == '\n')
        {
            // Each blank becomes a token of its own, so several in a row add up to a longer pause
            // in the speech layout.
            tokens.push_back ({TextToken::Space, std::string (1, c), {}});
        }
        else if (std::string_view (".!?,;:()").find (c) != std::string_view::npos)
        {
            tokens.push_back ({TextToken::Punctuation, std::string (1, c), {}});
        }
        else if (isAsciiLetter (c) || c == '\'')
        {
            auto end = i;
            while (end < text.size() && (isAsciiLetter (text[end]) || text[end] == '\''))
                ++end;
            tokens.push_back ({TextToken::Word, text.substr (i, end - i), {}});
            i = end;
            continue;
        }
        ++i;
    }
    return tokens;
}

// Wraps the text in braces to reuse the tokenizer's phoneme path. If the text holds a closing
// brace itself, only the part before it is returned.
Pronunciation parsePhonemeText (const juce::String& text)
{
    for (auto& token : tokenizeSpeechText ("{" + text.toStdString() + "}"))
        if (token.kind == TextToken::Phonemes)
            return std::move (token.phonemes);
    return {};
}

// Goes from the most exact source to the loosest: the word as written, the word without outer
// apostrophes, then the rules. An empty result tells the caller to fall back to letterToSound.
Pronunciation wordToPhonemes (const std::string& word, PronouncingDictionary& d)
{
    if (auto found = firstPronunciation (word, d); !found.empty())
        return found;

    // Drops at most one apostrophe at each end, so a word quoted as 'hello' is still found. The
    // size checks keep a lone apostrophe from becoming an empty string.
    auto stripped = word;
    if (stripped.size() > 1 && stripped.front() == '\'')
        stripped.erase (0, 1);
    if (stripped.size() > 1 && stripped.back() == '\'')
        stripped.pop_back();
    if (stripped != word)
        if (auto found = firstPronunciation (stripped, d); !found.empty())
            return found;

    // The rules get the word as passed in, not the stripped copy, and the first one with a result
    // wins. Their order matters, since a word ending in 's can match more than one.
    for (auto* rule : {pluralSuffixPhonemes, pastTenseSuffixPhonemes, ingSuffixPhonemes, possessiveSuffixPhonemes,
                       expandEnglishContraction})
        if (auto found = rule (word, d); !found.empty())
            return found;
    return {};
}

// Spells a word by rule, left to right: letter pairs first, then a long vowel near the end, then
// single letters. "ship" gives SH, IH1, P. A word of only apostrophes gives an empty result.
Pronunciation letterToSound (const std::string& input)
{
    std::string w = input;
    for (auto& c : w)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');

    struct Pair
    {
        const char* letters;
        const char* symbol; // null: nothing
        int stress;
        // How many letters the pair uses up. "qu" uses one, so the u is read again on the next
        // round and "qu" gives K, AH0.
        std::size_t advance;
    };
    // No pair is listed twice, so the order of the rows does not matter. "gh" has no symbol and is
    // consumed silently.
    static const Pair pairs[] = {
        {"sh", "SH", -1, 2},    {"ch", "CH", -1, 2}, {"ph", "F", -1, 2}, {"ng", "NG", -1, 2}, {"wh", "W", -1, 2},
        {"gh", nullptr, -1, 2}, {"ck", "K", -1, 2},  {"qu", "K", -1, 1}, {"ee", "IY", 1, 2},  {"ea", "IY", 1, 2},
        {"oo", "UW", 1, 2},     {"ai", "EY", 1, 2},  {"ay", "EY", 1, 2}, {"oi", "OY", 1, 2},  {"oy", "OY", 1, 2},
        {"ou", "AW", 1, 2},     {"ow", "AW", 1, 2},  {"aw", "AO", 1, 2}, {"ey", "EY", 1, 2},
    };

    Pronunciation out;
    std::size_t i = 0;
    const auto n = w.size();
    while (i < n)
    {
        const char c = w[i];
        const char next = i + 1 < n ? w[i + 1] : '\0';
        if (n - i >= 2)
        {
            // "th" is voiced before a vowel letter and unvoiced elsewhere: "then" starts with DH,
            // "bath" ends in TH.
            if (c == 't' && next == 'h')
            {
                out.push_back (consonant (i + 2 < n && isVowelLetter (w[i + 2]) ? "DH" : "TH"));
                i += 2;
                continue;
            }
            bool matched = false;
            for (const auto& pair : pairs)
                if (c == pair.letters[0] && next == pair.letters[1])
                {
                    if (pair.symbol != nullptr)
                        out.push_back ({pair.symbol, pair.stress});
                    i += pair.advance;
                    matched = true;
                    break;
                }
            if (matched)
                continue;
        }
        // Matches a vowel that is third from the end, followed by a non-vowel and a final e: the a
        // in "make" becomes EY1 where the single-letter rule would give AE1.
        if (n - i == 3 && w[n - 1] == 'e' && isVowelLetter (c) && !isVowelLetter (next) && c != 'y')
        {
            // There is no row for y, and at() throws on a missing key, so the condition above has
            // to exclude y.
            static const std::map<char, const char*> longVowel{
                {'a', "EY"}, {'e', "IY"}, {'i', "AY"}, {'o', "OW"}, {'u', "UW"}};
            out.push_back ({longVowel.at (c), 1});
            ++i;
            continue;
        }
        switch (c)
        {
        case 'a':
            out.push_back ({"AE", 1});
            break;
        case 'b':
            out.push_back (consonant ("B"));
            break;
        case 'c':
            // "city" starts with S and "cat" with K. At the end of a word next is '\0', which
            // selects K; g works the same way.
            out.push_back (consonant (isFrontVowelLetter (next) ? "S" : "K"));
            break;
        case 'd':
            out.push_back (consonant ("D"));
            break;
        case 'e':
            out.push_back ({"EH", 1});
            break;
        case 'f':
            out.push_back (consonant ("F"));
            break;
        case 'g':
            out.push_back (consonant (isFrontVowelLetter (next) ? "JH" : "G"));
            break;
        case 'h':
            out.push_back (consonant ("HH"));
            break;
        case 'i':
            out.push_back ({"IH", 1});
            break;
        case 'j':
            out.push_back (consonant ("JH"));
            break;
        case 'k':
            out.push_back (consonant ("K"));
            break;
        case 'l':
            out.push_back (consonant ("L"));
            break;
        case 'm':
            out.push_back (consonant ("M"));
            break;
        case 'n':
            out.push_back (consonant ("N"));
            break;
        case 'o':
            out.push_back ({"AA", 1});
            break;
        case 'p':
            out.push_back (consonant ("P"));
            break;
        case 'q':
            out.push_back (consonant ("K"));
            break;
        case 'r':
            out.push_back (consonant ("R"));
            break;
        case 's':
            out.push_back (consonant ("S"));
            break;
        case 't':
            out.push_back (consonant ("T"));
            break;
        case 'u':
            out.push_back ({"AH", 0});
            break;
        case 'v':
            out.push_back (consonant ("V"));
            break;
        case 'w':
            out.push_back (consonant ("W"));
            break;
        case 'x':
            out.push_back (consonant ("K"));
            out.push_back (consonant ("S"));
            break;
        case 'y':
            out.push_back ({"IY", 1});
            break;
        case 'z':
            out.push_back (consonant ("Z"));
            break;
        // Apostrophes and other bytes make no sound but are still stepped over.
        default:
            break;
        }
        ++i;
    }
    return out;
}

// Splits the phonemes of a whole text into syllables by the consonant-before-vowel rule: HH AE P
// IY becomes HH AE and P IY.
std::vector<Pronunciation> textToSyllables (const juce::String& text, PronouncingDictionary& d)
{
    std::vector<Pronunciation> result;
    Pronunciation current;
    bool hasVowel = false;
    const auto close = [&]
    {
        if (!current.empty())
            result.push_back (std::move (current));
        current.clear();
        hasVowel = false;
    };

    for (const auto& token : tokenizeSpeechText (normalizeSpeechText (text)))
    {
        // Only blanks and punctuation force a syllable to end. A word and a brace list written
        // without a gap share the current syllable and its vowel flag.
        if (token.kind == TextToken::Space || token.kind == TextToken::Punctuation)
        {
            close();
            continue;
        }
        Pronunciation phonemes = token.phonemes;
        if (token.kind == TextToken::Word)
        {
            phonemes = wordToPhonemes (token.text, d);
            if (phonemes.empty())
                phonemes = letterToSound (token.text);
        }
        for (std::size_t k = 0; k < phonemes.size(); ++k)
        {
            const auto& ph = phonemes[k];
            if (isSpeechVowel (ph.symbol))
            {
                current.push_back (ph);
                hasVowel = true;
                continue;
            }
            // The look-ahead stops at the end of this token, so a word's last consonant stays in
            // its syllable even if a vowel follows in the next token.
            if (hasVowel && k + 1 < phonemes.size() && isSpeechVowel (phonemes[k + 1].symbol))
                close();
            current.push_back (ph);
        }
    }
    close();
    // Callers get at least one syllable, which is empty when the text has no phonemes.
    if (result.empty())
        result.emplace_back();
    return result;
}

// Gives one unsplit phoneme group for each word or brace list that has any phonemes. Those without
// are left out, so a group's index need not equal the word's index.
std::vector<std::vector<Phoneme>> textToArpabetGroups (const juce::String& text, PronouncingDictionary& d)
{
    std::vector<std::vector<Phoneme>> groups;
    for (const auto& token : tokenizeSpeechText (normalizeSpeechText (text)))
    {
        if (token.kind == TextToken::Space || token.kind == TextToken::Punctuation)
            continue;
        auto phonemes = token.phonemes;
        if (token.kind == TextToken::Word)
        {
            phonemes = wordToPhonemes (token.text, d);
            if (phonemes.empty())
                phonemes = letterToSound (token.text);
        }
        if (!phonemes.empty())
            groups.push_back (std::move (phonemes));
    }
    return groups;
}

// Splits a lower-case word by its letters: "water" gives "wa", "ter" and "winter" gives "win",
// "ter". Joined in order, the pieces give back the word.
juce::StringArray splitSpellingSyllables (const juce::String& word)
{
    const auto len = word.length();
    if (len <= 2)
        return juce::StringArray (word);

    static const char* const onsets[] = {"bl", "br", "ch", "cl", "cr", "dr", "dw", "fl", "fr",
                                         "gl", "gr", "pl", "pr", "sc", "sh", "sk", "sl", "sm",
                                         "sn", "sp", "st", "sw", "th", "tr", "tw", "wh", "wr"};
    juce::StringArray pieces;
    juce::String piece;
    int i = 0;
    while (i < len)
    {
        const auto c = word[i];
        piece += juce::String::charToString (c);
        ++i;
        if (!isVowelChar (c))
            continue;
        // Neighbouring vowels stay in one piece, so "ea" or "oo" is never split.
        while (i < len && isVowelChar (word[i]))
            piece += juce::String::charToString (word[i++]);
        int k = 0;
        while (i + k < len && isConsonantLetter (word[i + k]))
            ++k;
        int nextVowel = i + k;
        while (nextVowel < len && !isVowelChar (word[nextVowel]))
            ++nextVowel;
        // With no vowel ahead the rest belongs to this piece, so closing consonants never stand
        // alone and "don't" stays whole.
        if (nextVowel >= len)
        {
            piece += word.substring (i);
            i = len;
            break;
        }
        // A single consonant opens the next piece. The count is 0 when an apostrophe or accented
        // letter follows the vowel.
        if (k <= 1)
        {
            pieces.add (piece);
            piece.clear();
            continue;
        }
        bool onset = false;
        // Two consonants that can begin a syllable move on together, so "apron" gives "a", "pron".
        // Otherwise the first stays here, also in longer runs: "monster" gives "mon", "ster".
        if (k == 2)
        {
            const auto pair = word.substring (i, i + 2);
            for (const auto* o : onsets)
                onset = onset || pair == o;
        }
        if (!onset)
            piece += juce::String::charToString (word[i++]);
        pieces.add (piece);
        piece.clear();
    }
    // Adds the last piece, or the whole word when it has no vowel letter, as in "hmm".
    if (piece.isNotEmpty())
        pieces.add (piece);

    if (pieces.size() >= 2)
    {
        for (int p = 0; p < pieces.size(); ++p)
        {
            if (pieces.size() < 2 || pieces[p].length() != 1 || isVowelChar (pieces[p][0]))
                continue;
            if (p > 0)
            {
                pieces.set (p - 1, pieces[p - 1] + pieces[p]);
                pieces.remove (p--);
            }
            else
            {
                pieces.set (1, pieces[0] + pieces[1]);
                pieces.remove (0);
                --p;
            }
        }
    }
    return pieces;
}

// Lower-cases first because the letter tests and the onset list know only lower case. Words are
// split at spaces and their pieces run on in one list, with no mark of where a word ends.
juce::StringArray spellingSyllables (const juce::String& text)
{
    juce::StringArray result;
    juce::StringArray words;
    words.addTokens (text.toLowerCase(), " ", "");
    for (const auto& w : words)
        if (w.isNotEmpty())
            for (const auto& s : splitSpellingSyllables (w))
                if (s.isNotEmpty())
                    result.add (s);
    return result;
}
