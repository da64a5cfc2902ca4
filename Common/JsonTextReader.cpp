/*
 * Turns JSON text into a juce::var tree by recursive descent, with the number and string rules of
 * JUCE's own reader. Both readJsonText functions clear the result, let a Reader fill a local value
 * and hand that over only on success. The Reader moves one pointer through zero-terminated text;
 * objects and arrays call back into readValue for their contents, within limits on depth,
 * properties and new names. Property names become identifiers through a NameCache that serves one
 * call or, inside a JsonNameCache, many documents. The first failure records a message and a byte
 * position and ends the whole read.
 */
#include "Common/JsonTextReader.h"

#include "Common/SafeJson.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <locale.h>
#include <string>
#include <string_view>
#include <vector>

namespace Virodad
{
namespace
{
using juce::juce_wchar;

// Exact powers of ten a double holds.
constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The C-locale conversion JUCE ends with, for what the exact path below cannot do.
double convertSlowly (const char* buffer)
{
    // Made on first use and kept. Passing the locale in means a process locale with a decimal
    // comma cannot make the conversion stop at the point.
    static const locale_t cLocale = newlocale (LC_ALL_MASK, "C", nullptr);
    return strtod_l (buffer, nullptr, cLocale);
}

// Converts the digit buffer JUCE's reader builds (at most 18 significant
// digits, an optional point, an optional "e", "-" and three exponent
// characters) as strtod would: exactly, when the digits fit in 53 bits and the
// power of ten is one a double holds, else through strtod itself.
double convertDigitBuffer (const char* buffer)
{
    // Eighteen decimal digits stay below 10^18, so this sum cannot overflow 64 bits.
    std::uint64_t mantissa = 0;
    int digits = 0, fractionDigits = 0;
    bool point = false;
    const char* p = buffer;
    for (;; ++p)
    {
        if (*p >= '0' && *p <= '9')
        {
            mantissa = mantissa * 10 + (std::uint64_t) (*p - '0');
            ++digits;
            fractionDigits += point ? 1 : 0;
        }
        else if (*p == '.' && !point)
        {
            point = true;
        }
        else
        {
            break;
        }
    }
    // No digits at all happens for text such as 0e5, whose leading zero was never put into the
    // buffer. Zero stays zero whatever the exponent.
    if (digits == 0 || mantissa == 0)
        return 0.0;

    int exponent = 0;
    if (*p == 'e')
    {
        const bool negative = p[1] == '-';
        const char* e = p + (negative ? 2 : 1);
        // Three digits, or a first character past '9' that strtod stops at.
        if (e[0] >= '0' && e[0] <= '9')
        {
            // Read by position, because writeExponentDigits puts exactly three characters here.
            exponent = (e[0] - '0') * 100 + (e[1] - '0') * 10 + (e[2] - '0');
            exponent = negative ? -exponent : exponent;
        }
    }
    // The mantissa was gathered without its point, so each fraction digit takes one off the
    // exponent: 1.5e003 is 15 with 3 - 1 = 2, which gives 15 * 100 = 1500.
    exponent -= fractionDigits;

    // Both operands are exact here, so the one multiplication or division rounds once, to the
    // nearest double. Negative powers must divide: 0.1 is no exact double, and multiplying by it
    // could round a second time.
    if (mantissa <= (std::uint64_t{1} << 53) && exponent >= -22 && exponent <= 22)
        return exponent >= 0 ? (double)mantissa * exactPowersOfTen[exponent]
                             : (double)mantissa / exactPowersOfTen[-exponent];
    return convertSlowly (buffer);
}

// Writes three characters and no terminator, with leading zeros: 42 becomes 042. The buffer it
// writes into is zero-filled, which ends the text.
void writeExponentDigits (int exponent, char* destination)
{
    for (int divisor = 100; divisor > 1; divisor /= 10)
    {
        const auto digit = exponent / divisor;
        *destination++ = (char)('0' + digit);
        exponent -= digit * divisor;
    }
    *destination = (char)('0' + exponent);
}

// The value of the number whose digits start at text, read as JUCE reads a
// number with a fraction or an exponent: the first 18 significant digits are
// kept (later ones dropped, not rounded), exponents below -308 give zero and
// above 309 infinity. text moves past what was read.
double readFractionalNumber (const char*& text)
{
    constexpr int maxSignificantDigits = 18;
    // The longest content is 18 digits, a point, an e, a minus and three exponent characters, 24
    // in all. The zero fill terminates whatever is written.
    char buffer[32] = {};
    char* write = buffer;
    int significant = 0, extraExponent = 0;
    bool point = false, nonZero = false;

    for (;;)
    {
        const char c = *text;
        if (c >= '0' && c <= '9')
        {
            ++text;
            if (point)
            {
                // A dropped fraction digit only loses precision, so the exponent stays as it is.
                if (significant >= maxSignificantDigits)
                    continue;
            }
            else
            {
                // A dropped whole digit still counts as a factor of ten: a whole part of 20 digits
                // keeps 18 and leaves 2 in extraExponent.
                if (significant >= maxSignificantDigits)
                {
                    ++extraExponent;
                    continue;
                }
                // Leading zeros of the whole part are skipped uncounted. Zeros after the point
                // hold a place, so they are written and use up significant digits: 0.05 becomes
                // .05, read as 5 / 100.
                if (significant == 0 && c == '0')
                    continue;
            }
            *write++ = c;
            ++significant;
            nonZero = nonZero || c != '0';
        }
        else if (!point && c == '.')
        {
            ++text;
            *write++ = '.';
            point = true;
        }
        else
        {
            break;
        }
    }

    if (*text == 'e' || *text == 'E')
    {
        const char* startOfExponent = text;
        *write++ = 'e';
        bool positive = true;
        ++text;
        if (*text == '-' || *text == '+')
            positive = *text++ == '+';

        // Wraps as JUCE's int does on absurdly long exponents.
        std::uint32_t magnitude = 0;
        const char* startOfDigits = text;
        while (*text >= '0' && *text <= '9')
        {
            const auto digit = (std::uint32_t) (*text++ - '0');
            if (digit != 0 || magnitude != 0)
                magnitude = magnitude * 10u + digit;
        }
        // An e without digits is handed back to the caller. The number keeps its value, and
        // whoever reads on finds the e where a comma or closing bracket is due and fails there.
        if (text == startOfDigits)
            text = startOfExponent;

        const auto signedMagnitude = (std::int32_t)magnitude;
        // The written exponent and the dropped whole digits add up: 19 whole digits with e-3 give
        // 1 - 3 = -2. The sum is unsigned because signed overflow would be undefined.
        int exponent = (int)((std::uint32_t)extraExponent +
                             (std::uint32_t) (positive ? signedMagnitude : (std::int32_t) (0u - magnitude)));
        if (exponent < 0)
        {
            if (exponent < std::numeric_limits<double>::min_exponent10 - 1)
                return 0.0;
            *write++ = '-';
            exponent = -exponent;
        }
        else if (exponent > std::numeric_limits<double>::max_exponent10 + 1)
        {
            // Zero times any power of ten is zero, not the infinity a large exponent suggests.
            return nonZero ? std::numeric_limits<double>::infinity() : 0.0;
        }
        writeExponentDigits (exponent, write);
    }
    else if (extraExponent > 0)
    {
        *write++ = 'e';
        writeExponentDigits (extraExponent, write);
    }

    return convertDigitBuffer (buffer);
}

// FNV-1a, over a property name's few bytes.
constexpr std::uint32_t nameHashStart = 2166136261u;
constexpr std::uint32_t addToNameHash (std::uint32_t hash, unsigned char byte)
{
    return (hash ^ byte) * 16777619u;
}

// One identifier per distinct property name, looked up in the global pool the
// first time the name comes up: an open-addressed table of the names' bytes.
class NameCache
{
public:
    NameCache() : slots (256) {}

    int size() const { return count; }

    // Destroys the identifiers as well, so no pointer from find() or add() may be held across this
    // call.
    void clear()
    {
        slots.assign (256, Slot{});
        count = 0;
        kept.clear();
        ids.clear();
    }

    // Probes from slot hash & mask() onwards until it meets the name or an empty slot. At least
    // half the slots are empty, so the walk ends, and since single names are never removed, an
    // empty slot proves the name absent.
    const juce::Identifier* find (std::string_view name, std::uint32_t hash) const
    {
        for (auto i = hash & mask();; i = (i + 1) & mask())
        {
            const auto& slot = slots[i];
            if (slot.data == nullptr)
                return nullptr;
            if (slot.hash == hash && slot.size == name.size() && std::memcmp (slot.data, name.data(), name.size()) == 0)
                return slot.id;
        }
    }
    // name's bytes must outlive the cache, or keep is set and they are copied.
    // The identifier stays where it is while more names come.
    const juce::Identifier& add (std::string_view name, std::uint32_t hash, bool keep)
    {
        // Keeps the table at most half full: with 256 slots the 129th name makes it grow to 512.
        // This has to come before place(), because growing replaces the slots that the reference
        // below points into.
        if ((count + 1) * 2 > (int)slots.size())
            grow();
        // From here on name views the copy, so the slot points at bytes the cache owns.
        if (keep)
            name = kept.emplace_back (name);
        ++count;
        // place() only looks for a free slot, so the caller must have learned from find() that the
        // name is new; otherwise it would be held twice.
        auto& slot = place (hash);
        slot.data = name.data();
        slot.size = name.size();
        slot.hash = hash;
        slot.id = &ids.emplace_back (
            juce::String (juce::CharPointer_UTF8 (name.data()), juce::CharPointer_UTF8 (name.data() + name.size())));
        return *slot.id;
    }

private:
    struct Slot
    {
        const char* data = nullptr; // null: empty
        std::size_t size = 0;
        std::uint32_t hash = 0;
        const juce::Identifier* id = nullptr;
    };
    std::vector<Slot> slots;
    int count = 0;
    // Deques, because adding at the end moves no element, and the slots point at these strings'
    // bytes and at the identifiers. In a vector a short string's bytes would move along with it.
    std::deque<std::string> kept;
    std::deque<juce::Identifier> ids;

    // Works as a bit mask only while the slot count is a power of two, which starting at 256 and
    // doubling keeps true.
    std::uint32_t mask() const { return (std::uint32_t)slots.size() - 1; }

    Slot& place (std::uint32_t hash)
    {
        auto i = hash & mask();
        while (slots[i].data != nullptr)
            i = (i + 1) & mask();
        return slots[i];
    }

    // Entries are placed again by their stored hash, since a wider mask can change their slot:
    // hash 300 sits at 44 of 256 but at 300 of 512.
    void grow()
    {
        std::vector<Slot> old (slots.size() * 2);
        old.swap (slots);
        for (auto& slot : old)
            if (slot.data != nullptr)
                place (slot.hash) = slot;
    }
};

} // namespace

// The names themselves live in the table above; this only gives it a name
// callers can hold.
struct JsonNameCache::Names
{
    NameCache table;
};

namespace
{
// Reads one document and is then done with. Each reading method returns true with p just past what
// it read, or false once fail() has noted the reason. After a false nothing is resumed or unwound,
// so callers must pass it straight up.
class Reader
{
public:
    // Names found in text are kept by pointer into it unless the cache outlives the document.
    Reader (const char* text, NameCache& cache, bool cacheOutlivesText)
        : start (text), p (text), names (cache), copyNames (cacheOutlivesText), namesBefore (cache.size())
    {
    }

    // Accepts only an object or an array at the top. Blank text succeeds and leaves out untouched,
    // and reading stops at the closing bracket of the first value.
    bool readDocument (juce::var& out)
    {
        skipWhitespace();
        const auto c = peek();
        if (c == '{' || c == '[')
            return readValue (out);
        if (c != 0)
            return fail ("expected '{' or '['");
        return true; // blank text
    }

    // Meaningful only after a failure, as errorAt is null until then. The position counts bytes,
    // not characters.
    juce::String error() const { return message + " at byte " + juce::String ((juce::int64) (errorAt - start)); }

private:
    const char* const start;
    // The next unread byte. The terminating zero is the only end mark, so nothing may read on
    // beyond it.
    const char* p;
    int depth = 0;
    NameCache& names;
    const bool copyNames;
    // The cache may already hold names from earlier documents; the limit on new names counts from
    // here.
    const int namesBefore;
    std::string scratch;
    juce::String message;
    const char* errorAt = nullptr;

    // Returns false so that a caller can fail and return in one statement. The message must not be
    // empty: readObject tests it to tell a broken name from a refused one.
    bool fail (const char* what)
    {
        message = what;
        errorAt = p;
        return false;
    }

    // The character at p as JUCE's UTF-8 pointer decodes it, and its length.
    juce_wchar peek (int* length = nullptr) const
    {
        const auto byte = (unsigned char)*p;
        if (byte < 0x80)
        {
            if (length != nullptr)
                *length = 1;
            return (juce_wchar)byte;
        }
        juce::CharPointer_UTF8 q (p);
        const auto c = q.getAndAdvance();
        if (length != nullptr)
            *length = (int)(q.getAddress() - p);
        return c;
    }

    // Steps over the terminator too when p is on it. A caller that gets 0 must therefore step back
    // or stop, and never read again.
    juce_wchar next()
    {
        int length = 1;
        const auto c = peek (&length);
        p += length;
        return c;
    }

    static bool isWhitespace (juce_wchar c)
    {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            return true;
        if (c > ' ' && c < 0x7f)
            return false;
        return c != 0 && juce::CharacterFunctions::isWhitespace (c);
    }

    void skipWhitespace()
    {
        for (;;)
        {
            const auto byte = (unsigned char)*p;
            if (byte == ' ' || byte == '\n' || byte == '\r' || byte == '\t')
            {
                ++p;
                continue;
            }
            // Printable ASCII ends the run without decoding. What is left, control characters and
            // bytes beyond ASCII, goes to the full test; the terminator fails that test, so the
            // loop stops there.
            if (byte > ' ' && byte < 0x7f)
                return;
            int length = 1;
            if (!isWhitespace (peek (&length)))
                return;
            p += length;
        }
    }

    // Matches the rest of true, false or null after its first letter. It peeks before it advances,
    // so it cannot pass the end of the text. What follows the word is left to the caller: truex
    // fails at the x.
    bool matchWord (const char* rest)
    {
        for (; *rest != 0; ++rest)
        {
            if (peek() != (juce_wchar)*rest)
                return fail ("syntax error");
            next();
        }
        return true;
    }

    bool readValue (juce::var& out)
    {
        skipWhitespace();
        switch (next())
        {
        case '{':
            return readObject (out);
        case '[':
            return readArray (out);
        case '"':
            return readStringValue ('"', out);
        case '\'':
            return readStringValue ('\'', out);
        case '-':
            // White space between the minus and the digits is accepted, so "- 5" reads as -5.
            skipWhitespace();
            return readNumber (true, out);
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            // next() has taken the first digit; readNumber needs p on it.
            --p;
            return readNumber (false, out);
        case 't':
            out = true;
            return matchWord ("rue");
        case 'f':
            out = false;
            return matchWord ("alse");
        case 'n':
            out = juce::var();
            return matchWord ("ull");
        default:
            --p;
            return fail ("syntax error");
        }
    }

    bool readNumber (bool negative, juce::var& out)
    {
        if (*p < '0' || *p > '9')
            return fail ("syntax error in number");

        // Remembered because only the character after the digits tells an integer from a fraction,
        // which readFractionalNumber then reads again from its start.
        const char* digits = p;
        std::uint64_t magnitude = 0; // wraps on overlong numbers, as JUCE's does
        while (*p >= '0' && *p <= '9')
            magnitude = magnitude * 10u + (std::uint64_t) (*p++ - '0');

        const auto c = peek();
        if (c == 'e' || c == 'E' || c == '.')
        {
            p = digits;
            const auto value = readFractionalNumber (p);
            out = negative ? -value : value;
            return true;
        }
        // An integer must be followed by something that can end a value, so 12x fails here.
        if (!(c == ',' || c == '}' || c == ']' || c == 0 || isWhitespace (c)))
            return fail ("syntax error in number");

        const auto asStored = (juce::int64)magnitude;
        const auto value = negative ? (juce::int64) (0u - magnitude) : asStored;
        // The size is judged before the sign is applied: 2147483647 is stored as an int and
        // 2147483648 as an int64, and so is -2147483648, although an int could hold it.
        if ((asStored >> 31) != 0)
            out = value;
        else
            out = (int)value;
        return true;
    }

    // Reads a string's text up to its closing quote into scratch; the bytes
    // are JUCE's: each character as its UTF-8 pointer decodes it, encoded again.
    bool readStringSlowly (juce_wchar quote)
    {
        for (;;)
        {
            auto c = next();
            if (c == quote)
                return true;
            if (c == '\\')
            {
                c = next();
                switch (c)
                {
                case 'a':
                    c = '\a';
                    break;
                case 'b':
                    c = '\b';
                    break;
                case 'f':
                    c = '\f';
                    break;
                case 'n':
                    c = '\n';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case 't':
                    c = '\t';
                    break;
                case 'u':
                {
                    c = 0;
                    for (int i = 0; i < 4; ++i)
                    {
                        if (*p == 0)
                            return fail ("unexpected end in a unicode escape");
                        const auto digit = juce::CharacterFunctions::getHexDigitValue (next());
                        if (digit < 0)
                            return fail ("syntax error in a unicode escape");
                        // Each hex digit shifts the earlier ones up by four bits: 00e9 gives 0, 0,
                        // 14, then 14 * 16 + 9 = 233.
                        c = (juce_wchar)((c << 4) + (juce_wchar)digit);
                    }
                    break;
                }
                default:
                    break; // any other character stands for itself
                }
            }
            if (c == 0)
            {
                --p;
                return fail ("unexpected end in a string");
            }
            char encoded[8];
            juce::CharPointer_UTF8 writer (encoded);
            writer.write (c);
            scratch.append (encoded, (size_t)(writer.getAddress() - encoded));
        }
    }

    // The length of the plain ASCII text at p up to the quote, or -1 where an
    // escape or a byte beyond ASCII needs the slow path (or the text ends).
    std::ptrdiff_t plainStringLength (char quote) const
    {
        for (const char* q = p;; ++q)
        {
            const auto byte = (unsigned char)*q;
            if (byte == (unsigned char)quote)
                return q - p;
            if (byte == '\\' || byte == 0 || byte >= 0x80)
                return -1;
        }
    }

    static juce::String stringOf (const char* begin, std::size_t size)
    {
        return size == 0 ? juce::String()
                         : juce::String (juce::CharPointer_UTF8 (begin), juce::CharPointer_UTF8 (begin + size));
    }

    bool readStringValue (char quote, juce::var& out)
    {
        if (const auto length = plainStringLength (quote); length >= 0)
        {
            // The text needs no decoding, so it is copied in one piece. The extra one added to p
            // below steps over the closing quote.
            out = stringOf (p, (std::size_t)length);
            p += length + 1;
            return true;
        }
        // scratch is shared by names and values, and readStringSlowly only appends, so each user
        // clears it first and copies the text out before reading on.
        scratch.clear();
        if (!readStringSlowly ((juce_wchar)quote))
            return false;
        out = stringOf (scratch.data(), scratch.size());
        return true;
    }

    // Null when the name is empty or one too many (message empty), or broken (message set).
    const juce::Identifier* readName()
    {
        // Plain ASCII names, nearly all of them, are hashed as they are scanned.
        std::uint32_t hash = nameHashStart;
        for (const char* q = p;; ++q)
        {
            const auto byte = (unsigned char)*q;
            if (byte == '"')
            {
                // A view into the document itself, so no copy is made unless the cache outlives
                // the text.
                const std::string_view name (p, (std::size_t) (q - p));
                p = q + 1;
                return cachedName (name, hash, copyNames);
            }
            // p has not moved yet, so the slow path starts again at the first character of the
            // name.
            if (byte == '\\' || byte == 0 || byte >= 0x80)
                break;
            hash = addToNameHash (hash, byte);
        }
        scratch.clear();
        if (!readStringSlowly ('"'))
            return nullptr;
        hash = nameHashStart;
        for (const auto byte : scratch)
            hash = addToNameHash (hash, (unsigned char)byte);
        // Always copied, whatever copyNames says, because the next slow string overwrites scratch.
        return cachedName (std::string_view (scratch.data(), scratch.size()), hash, true);
    }

    const juce::Identifier* cachedName (std::string_view name, std::uint32_t hash, bool keep)
    {
        if (const auto* found = names.find (name, hash))
            return found;
        // Only a name not yet in the cache counts towards the limit, so repeated names are free.
        // An empty name is never added, and returns null without setting a message.
        if (name.empty() || names.size() - namesBefore >= maxJsonDistinctNames)
            return nullptr;
        return &names.add (name, hash, keep);
    }

    // Objects and arrays nest through recursive calls, so this limit also bounds the stack they
    // use. The matching decrement runs only on success, since a failure ends the read.
    bool enter()
    {
        if (++depth > maxJsonNestingDepth)
            return fail ("nested too deeply");
        return true;
    }

    bool readObject (juce::var& out)
    {
        if (!enter())
            return false;
        auto* object = new juce::DynamicObject();
        // out owns the object from here on, so the early returns below do not leak it, and the
        // properties reference stays good while out holds it.
        out = juce::var (object);
        auto& properties = object->getProperties();

        for (;;)
        {
            skipWhitespace();
            const auto c = next();
            if (c == '}')
                break;
            if (c != '"')
            {
                --p;
                return fail (c == 0 ? "unexpected end in an object" : "expected a property name in double quotes");
            }
            // Held while the value is read, which may add many more names to the cache; this works
            // because added identifiers never move.
            const auto* name = readName();
            if (name == nullptr)
                return message.isNotEmpty() ? false : fail ("empty property name, or too many names");

            skipWhitespace();
            if (next() != ':')
            {
                --p;
                return fail ("expected ':'");
            }
            juce::var value;
            if (!readValue (value))
                return false;
            // Setting a name that is already there replaces its value, so of duplicates the last
            // one wins and the property count does not rise.
            properties.set (*name, std::move (value));
            if (properties.size() > maxJsonObjectProperties)
                return fail ("too many properties in one object");

            skipWhitespace();
            const auto after = next();
            // The loop then accepts a closing brace, so a trailing comma as in {"a":1,} is
            // allowed. Arrays behave the same way.
            if (after == ',')
                continue;
            if (after == '}')
                break;
            --p;
            return fail ("expected ',' or '}'");
        }
        --depth;
        return true;
    }

    bool readArray (juce::var& out)
    {
        if (!enter())
            return false;
        juce::Array<juce::var> elements;

        for (;;)
        {
            skipWhitespace();
            // Looks at the byte without taking it, so readValue still finds the first character of
            // an element and the terminator is not passed.
            if (*p == ']')
            {
                ++p;
                break;
            }
            if (*p == 0)
                return fail ("unexpected end in an array");
            juce::var value;
            if (!readValue (value))
                return false;
            elements.add (std::move (value));

            skipWhitespace();
            const auto after = next();
            if (after == ',')
                continue;
            if (after == ']')
                break;
            --p;
            return fail ("expected ',' or ']'");
        }
        // out is set only once the array is complete, unlike in readObject, which fills its object
        // in place.
        out = juce::var (std::move (elements));
        --depth;
        return true;
    }
};
} // namespace

JsonNameCache::JsonNameCache() : names (std::make_unique<Names>()) {}
// Defined here, where Names is a complete type, because the unique_ptr needs that to delete it.
JsonNameCache::~JsonNameCache() = default;

juce::Result readJsonText (const juce::String& text, juce::var& result)
{
    result = juce::var();
    // Lives for this call only, so names can be kept as pointers into text, which outlasts it.
    NameCache names;
    Reader reader (text.toRawUTF8(), names, false);
    // A failed read leaves its partial tree in here, so the caller's result stays void.
    juce::var parsed;
    if (!reader.readDocument (parsed))
        return juce::Result::fail (reader.error());
    result = std::move (parsed);
    return juce::Result::ok();
}

// The reader adds to the cache without a lock, so calls that share one must not overlap. Names
// from a document that fails stay in the cache and remain usable, since they were copied.
juce::Result readJsonText (const juce::String& text, juce::var& result, JsonNameCache& cache)
{
    result = juce::var();
    auto& names = cache.names->table;
    // A peer sending ever new names makes the cache start over between documents.
    if (names.size() > JsonNameCache::maxKeptNames)
        names.clear();
    // The cache outlives text here, so new names must be copied. The count taken now, after any
    // clearing, is the base for this document's limit.
    Reader reader (text.toRawUTF8(), names, true);
    juce::var parsed;
    if (!reader.readDocument (parsed))
        return juce::Result::fail (reader.error());
    result = std::move (parsed);
    return juce::Result::ok();
}
} // namespace Virodad
