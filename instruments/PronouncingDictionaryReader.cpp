// The dictionary's two stored forms read into memory, and the look-up over
// what was read: pure parsing, no resources.

#include "PronouncingDictionary.h"

#include "Common/AppLog.h"

#include <algorithm>

namespace
{
// Limits the symbols the text form can add, so that a code fits the low byte of a packed phoneme.
constexpr std::size_t maxSymbols = 255;

// Changes only A to Z and leaves other bytes as they are, so the result doesn't depend on the
// locale. The text parser and the look-up both use it, which makes their keys agree.
void lowerAscii (std::string& s)
{
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');
}

// Counting the carriage return as blank lets lines ending in CR LF parse cleanly, since
// parseCmuDictText splits on the line feed alone.
bool isBlank (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Bounds-checked reader over the binary form: every read says whether the
// bytes were there, so a damaged file can never be read past its end.
struct ByteReader
{
    const unsigned char* data;
    std::size_t size;
    std::size_t pos = 0;

    // Compares by subtraction because pos never exceeds size, whereas pos + n could wrap around
    // for a huge n.
    bool has (std::size_t n) const { return n <= size - pos; }
    bool u8 (unsigned& v)
    {
        if (!has (1))
            return false;
        v = data[pos++];
        return true;
    }
    bool bytes (std::size_t n, std::string& out)
    {
        if (!has (n))
            return false;
        out.assign (reinterpret_cast<const char*> (data + pos), n);
        pos += n;
        return true;
    }
};

// Returns false every time, so a parser can record the reason and leave in one statement; a null
// reason is allowed.
bool reject (std::string* reason, const char* why)
{
    if (reason != nullptr)
        *reason = why;
    return false;
}
} // namespace

void PronouncingDictionary::clear()
{
    words.clear();
    symbols.clear();
    symbolIndex.clear();
}

bool parseCmuDictBinary (PronouncingDictionary& d, const char* data, std::size_t size, std::string* reason)
{
    // The header bytes below are indexed directly, without ByteReader, so this check has to come
    // first.
    if (data == nullptr || size < 12)
        return reject (reason, "shorter than its 12-byte header");
    const auto* p = reinterpret_cast<const unsigned char*> (data);
    if (p[0] != 'C' || p[1] != 'M' || p[2] != 'D' || p[3] != 'B')
        return reject (reason, "wrong magic");
    // The header numbers are little-endian and put together byte by byte, so the host's byte order
    // and alignment don't matter: bytes 1, 0 give 1.
    const unsigned version = static_cast<unsigned> (p[4] | (p[5] << 8));
    const unsigned symbolCount = static_cast<unsigned> (p[6] | (p[7] << 8));
    const std::uint32_t wordCount = static_cast<std::uint32_t> (p[8]) | (static_cast<std::uint32_t> (p[9]) << 8) |
                                    (static_cast<std::uint32_t> (p[10]) << 16) |
                                    (static_cast<std::uint32_t> (p[11]) << 24);
    if (version != 1)
        return reject (reason, "unknown version");
    if (symbolCount == 0)
        return reject (reason, "no symbols");

    // A header refused above leaves the old content untouched. From here on it is gone, and a
    // later refusal can leave a partial fill.
    d.clear();
    ByteReader in{p, size, 12};
    // Every record takes at least two bytes, so counts the data cannot hold
    // are refused before anything is reserved for them.
    if (static_cast<std::size_t> (symbolCount) * 2 > size - 12)
        return reject (reason, "symbol count larger than the data");
    // A word record takes at least three bytes: its length, one character and its pronunciation
    // count. 100 words therefore need 300 bytes. The product is 64-bit because three times a
    // 32-bit count can overflow 32 bits.
    if (static_cast<std::uint64_t> (wordCount) * 3 > size - 12)
        return reject (reason, "word count larger than the data");
    d.symbols.reserve (symbolCount);
    d.words.reserve (wordCount);

    for (unsigned i = 0; i < symbolCount; ++i)
    {
        unsigned length = 0;
        std::string symbol;
        if (!in.u8 (length) || length == 0 || !in.bytes (length, symbol))
            return reject (reason, "bad or truncated symbol record");
        d.symbolIndex.emplace (symbol, static_cast<std::uint8_t> (i));
        d.symbols.push_back (std::move (symbol));
    }

    for (std::uint32_t w = 0; w < wordCount; ++w)
    {
        unsigned length = 0, count = 0;
        std::string word;
        if (!in.u8 (length) || length == 0 || !in.bytes (length, word) || !in.u8 (count))
            return reject (reason, "bad or truncated word record");
        // The key is stored as read, while pronunciationsOf searches in lower case, so the binary
        // form must hold lower-case words. A repeated word adds to its existing list.
        auto& list = d.words[word];
        for (unsigned k = 0; k < count; ++k)
        {
            unsigned phonemes = 0;
            if (!in.u8 (phonemes) || !in.has (static_cast<std::size_t> (phonemes) * 2))
                return reject (reason, "pronunciation record past the end");
            std::vector<std::uint16_t> codes;
            codes.reserve (phonemes);
            for (unsigned n = 0; n < phonemes; ++n)
            {
                // Both reads can ignore their result, because the check above covered all the
                // bytes of this pronunciation.
                unsigned code = 0, stress = 0;
                in.u8 (code);
                in.u8 (stress);
                if (code >= symbolCount)
                    return reject (reason, "phoneme code outside the symbol table");
                // Packs the code into the low byte and the stress into the high byte: code 5 with
                // stress 1 becomes 5 + 256 = 261. A stress byte of 255 reads back as -1, none.
                codes.push_back (static_cast<std::uint16_t> (code | (stress << 8)));
            }
            list.push_back (std::move (codes));
        }
    }
    return true;
}

// Splits the line at blanks into a word and its phonemes. In an empty dictionary, "HELLO HH AH0 L
// OW1" numbers the symbols HH, AH, L, OW as 0 to 3 and stores four packed codes under "hello". A
// line without at least one token after the word is ignored.
void parseCmuDictLine (PronouncingDictionary& d, const std::string& line)
{
    if (line.empty() || line[0] == ';')
        return;

    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < line.size();)
    {
        while (i < line.size() && isBlank (line[i]))
            ++i;
        const auto start = i;
        while (i < line.size() && !isBlank (line[i]))
            ++i;
        if (i > start)
            tokens.push_back (line.substr (start, i - start));
    }
    if (tokens.size() < 2)
        return;

    // Cuts a variant mark, so "read(1)" is stored as a further pronunciation of "read". Without a
    // bracket, find gives npos and the whole token stays.
    auto word = tokens[0].substr (0, tokens[0].find ('('));
    lowerAscii (word);

    std::vector<std::uint16_t> codes;
    for (std::size_t t = 1; t < tokens.size(); ++t)
    {
        auto symbol = tokens[t];
        // A token starting with # opens a trailing comment, so the rest of the line is ignored.
        if (symbol[0] == '#')
            break;
        int stress = -1;
        const char last = symbol.back();
        if (last == '0' || last == '1' || last == '2')
        {
            stress = last - '0';
            symbol.pop_back();
        }
        std::uint8_t code = 0;
        if (const auto found = d.symbolIndex.find (symbol); found != d.symbolIndex.end())
            code = found->second;
        else if (d.symbols.size() < maxSymbols)
        {
            code = static_cast<std::uint8_t> (d.symbols.size());
            d.symbolIndex.emplace (symbol, code);
            d.symbols.push_back (symbol);
        }
        // The step through int8 and uint8 keeps a stress of -1 as 255 in the high byte; widening
        // -1 directly would set bits beyond it.
        codes.push_back (
            static_cast<std::uint16_t> (code | (static_cast<std::uint8_t> (static_cast<std::int8_t> (stress)) << 8)));
    }
    d.words[word].push_back (std::move (codes));
}

void parseCmuDictText (PronouncingDictionary& d, const char* data, std::size_t size)
{
    if (data == nullptr)
        return;
    // Room for the full dictionary's words, or for as many as a shorter text can
    // hold (a line is at least a few bytes): a small text must not clear a megabyte.
    d.words.reserve (std::min<std::size_t> (135000, size / 4 + 1));
    // A last line without a line feed is parsed too: end stops at size, and start then moves past
    // it, which ends the loop.
    std::size_t start = 0;
    while (start < size)
    {
        std::size_t end = start;
        while (end < size && data[end] != '\n')
            ++end;
        parseCmuDictLine (d, std::string (data + start, end - start));
        start = end + 1;
    }
}

void PronouncingDictionary::loadFrom (const char* binary, std::size_t binarySize, const char* text,
                                      std::size_t textSize)
{
    if (binary != nullptr && binarySize > 0)
    {
        std::string reason;
        if (parseCmuDictBinary (*this, binary, binarySize, &reason))
            return;
        Virodad::AppLog::write ("Pronouncing dictionary: binary form rejected (" + juce::String (reason) +
                                "); reading the text form");
        // Drops what the failed parse left behind; otherwise its words and symbol numbers would
        // mix with those of the text form.
        clear();
    }
    if (text != nullptr && textSize > 0)
        parseCmuDictText (*this, text, textSize);
}

std::vector<Pronunciation> PronouncingDictionary::pronunciationsOf (const std::string& word) const
{
    auto key = word;
    lowerAscii (key);
    const auto found = words.find (key);
    if (found == words.end())
        return {};

    std::vector<Pronunciation> result;
    result.reserve (found->second.size());
    for (const auto& codes : found->second)
    {
        Pronunciation pron;
        pron.reserve (codes.size());
        for (const auto code : codes)
        {
            // Undoes the packing: the low byte picks the symbol, and the high byte is read as
            // signed, so 255 becomes -1 again.
            const auto index = static_cast<std::size_t> (code & 0xFF);
            if (index < symbols.size())
                pron.push_back ({symbols[index], static_cast<int> (static_cast<std::int8_t> (code >> 8))});
        }
        result.push_back (std::move (pron));
    }
    return result;
}
