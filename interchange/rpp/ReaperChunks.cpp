/*
 * Parses line-based text into a tree of chunks and reads values out of it. parseReaperChunks goes
 * through the text once with a stack of open chunks: a line starting with "<" opens one, a lone
 * ">" closes the innermost, and other non-empty lines become its attributes. A structural error
 * discards the tree and returns a message with the line number. The getters use the first
 * attribute with the wanted key and return the caller's default when the line or value is absent.
 */
#include "interchange/rpp/ReaperChunks.h"

#include <charconv>
#include <cmath>

namespace Virodad
{
namespace
{
const ReaperAttributeLine* firstLine (const ReaperChunk& chunk, const juce::String& key)
{
    for (const auto& line : chunk.attributes)
        if (line.key == key)
            return &line;
    return nullptr;
}

// Null covers both a missing key and a line with too few values. The pointer refers into the chunk
// and lasts no longer than it.
const juce::String* valueAt (const ReaperChunk& chunk, const juce::String& key, int index)
{
    const auto* line = firstLine (chunk, key);
    if (line == nullptr || index < 0 || index >= line->values.size())
        return nullptr;
    return &line->values.getReference (index);
}

bool isSeparator (juce::juce_wchar c) { return c == ' ' || c == '\t'; }
bool isQuote (juce::juce_wchar c) { return c == '"' || c == '\'' || c == '`'; }

// Attributes and children sit in separate lists; this shared count records how they were
// interleaved. After two attributes and one child the next item gets 3. It must be read before the
// item is added, or the item would count itself.
juce::int32 nextOrder (const ReaperChunk& chunk)
{
    return (juce::int32) (chunk.attributes.size() + chunk.children.size());
}
} // namespace

const ReaperChunk* ReaperChunk::findChild (const juce::String& wanted) const
{
    for (const auto& c : children)
        if (c.tag == wanted)
            return &c;
    return nullptr;
}

// The default stands in for an absent value only: text that is present but not a number, such as
// "abc", reads as 0.
double ReaperChunk::getDouble (const juce::String& key, int valueIndex, double defaultValue) const
{
    const auto* v = valueAt (*this, key, valueIndex);
    return v != nullptr ? readReaperDouble (*v) : defaultValue;
}

int ReaperChunk::getInt (const juce::String& key, int valueIndex, int defaultValue) const
{
    const auto* v = valueAt (*this, key, valueIndex);
    return v != nullptr ? readReaperInt (*v) : defaultValue;
}

juce::String ReaperChunk::getString (const juce::String& key, int valueIndex, const juce::String& defaultValue) const
{
    const auto* v = valueAt (*this, key, valueIndex);
    return v != nullptr ? *v : defaultValue;
}

double readReaperDouble (const juce::String& text)
{
    // Plain decimals only, read the same under every locale: strtod would
    // also take hexadecimal, "inf" and "nan", and a decimal comma in some locales.
    const auto utf8 = text.toStdString();
    const char* p = utf8.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const char* number = *p == '+' ? p + 1 : p; // from_chars takes no plus sign
    // From here end moves to where the number stops, and the rest is ignored: "12,5" reads as 12
    // and "1.5x" as 1.5.
    const char* end = (*p == '+' || *p == '-') ? p + 1 : p;
    const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
    const char* digits = end;
    while (isDigit (*end))
        ++end;
    // One digit on either side of the point is enough, so ".5" and "5." are numbers while "-" and
    // "." give 0.
    bool anyDigit = end != digits;
    if (*end == '.')
    {
        const char* fraction = ++end;
        while (isDigit (*end))
            ++end;
        anyDigit = anyDigit || end != fraction;
    }
    if (!anyDigit)
        return 0.0;
    // The exponent counts only if a digit follows: "2e3" is 2000, but "2e" and "2e+" read as 2.
    if (*end == 'e' || *end == 'E')
    {
        const char* exponent = end + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (isDigit (*exponent))
        {
            end = exponent;
            while (isDigit (*end))
                ++end;
        }
    }
    double value = 0.0;
    if (std::from_chars (number, end, value, std::chars_format::general).ec != std::errc())
        return 0.0; // out of range, as a non-finite value would be
    return std::isfinite (value) ? value : 0.0;
}

// Reads the leading digits and stops at the first other character: "-7.9" gives -7 and "abc" gives
// 0.
int readReaperInt (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    auto p = trimmed.getCharPointer();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    juce::int64 value = 0;
    while (*p >= '0' && *p <= '9')
    {
        // Capping at each digit keeps a long number from overflowing. The cap is 2147483648, one
        // above the largest int, so that the smallest int survives negation; the final limit
        // brings a positive value down to 2147483647.
        value = std::min<juce::int64> (value * 10 + (*p - '0'), (juce::int64) std::numeric_limits<int>::max() + 1);
        ++p;
    }
    if (negative)
        value = -value;
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
}

juce::StringArray tokenizeReaperLine (const juce::String& line)
{
    // Each token is cut out of the line once: growing it a character at a
    // time copied it over and over, quadratic in a long line.
    juce::StringArray tokens;
    auto p = line.getCharPointer();
    while (! p.isEmpty())
    {
        if (isSeparator (*p))
        {
            ++p;
            continue;
        }
        // A quote has meaning only at the start of a token and ends at the same character, so the
        // other two kinds may appear inside. An empty pair gives an empty token, which keeps later
        // values at their index. Without a closing quote the token runs to the end of the line.
        if (isQuote (*p))
        {
            const auto quote = *p;
            const auto start = ++p;
            while (! p.isEmpty() && *p != quote)
                ++p;
            tokens.add (juce::String (start, p));
            if (! p.isEmpty())
                ++p; // the closing quote
        }
        else
        {
            const auto start = p;
            while (! p.isEmpty() && ! isSeparator (*p))
                ++p;
            tokens.add (juce::String (start, p));
        }
    }
    return tokens;
}

ReaperParseResult parseReaperChunks (const juce::String& text)
{
    ReaperParseResult result;
    int lineNumber = 0;
    // Clears the root so that a failed parse exposes no partial tree. The number given is that of
    // the line read last.
    const auto fail = [&] (const juce::String& message)
    {
        result.ok = false;
        result.root = {};
        result.error = "Line " + juce::String (lineNumber) + ": " + message;
        return result;
    };

    // The pointers refer into the parents' child lists. They stay valid because only the innermost
    // open chunk gains children, so a list holding an open chunk does not grow.
    std::vector<ReaperChunk*> stack;
    bool rootSeen = false, rootClosed = false;

    auto p = text.getCharPointer();
    const auto end = p.findTerminatingNull();
    while (text.isNotEmpty())
    {
        // One line up to CR LF, LF or CR; a trailing break leaves a final empty line.
        auto lineEnd = p;
        while (lineEnd != end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        const auto line = juce::String (p, lineEnd).trim();
        ++lineNumber;

        if (line.isNotEmpty())
        {
            // Only blank lines may follow the root's closing ">".
            if (rootClosed)
                return fail ("content after the root chunk closed.");

            if (line.startsWithChar ('<'))
            {
                auto tokens = tokenizeReaperLine (line.substring (1));
                if (tokens.isEmpty() || tokens[0].isEmpty())
                    return fail ("chunk open line has no tag.");
                // Tested before the push, so the stack never grows beyond the limit.
                if ((int) stack.size() >= maxReaperChunkDepth)
                    return fail ("chunks nested too deeply.");
                ReaperChunk chunk;
                chunk.tag = tokens[0];
                tokens.remove (0);
                chunk.tokens = std::move (tokens);
                if (! rootSeen)
                {
                    result.root = std::move (chunk);
                    stack.push_back (&result.root);
                    rootSeen = true;
                }
                else
                {
                    // The stack cannot be empty here: once the root has closed, the check above
                    // rejects further content.
                    auto& parent = *stack.back();
                    chunk.order = nextOrder (parent);
                    parent.children.push_back (std::move (chunk));
                    // The address is taken after the move into the list, since the local chunk
                    // ends with this block.
                    stack.push_back (&parent.children.back());
                }
            }
            else if (line == ">")
            {
                // Reached only before the first chunk opens; a surplus ">" after the root has
                // closed is reported as trailing content.
                if (stack.empty())
                    return fail ("unmatched chunk close ('>').");
                stack.pop_back();
                rootClosed = stack.empty();
            }
            else
            {
                if (stack.empty())
                    return fail ("attribute line outside any chunk.");
                auto tokens = tokenizeReaperLine (line);
                if (! tokens.isEmpty())
                {
                    auto& chunk = *stack.back();
                    ReaperAttributeLine attribute;
                    attribute.key = tokens[0];
                    tokens.remove (0);
                    attribute.values = std::move (tokens);
                    attribute.order = nextOrder (chunk);
                    chunk.attributes.push_back (std::move (attribute));
                }
            }
        }

        if (lineEnd == end)
            break;
        // CR LF is consumed as one break, so the line count rises by one and not by two.
        if (*lineEnd == '\r')
        {
            ++lineEnd;
            if (lineEnd != end && *lineEnd == '\n')
                ++lineEnd;
        }
        else
            ++lineEnd;
        p = lineEnd;
    }

    if (! rootSeen)
        return fail ("no chunk found.");
    // Running out of text with chunks still open is an error too, and the message tells how many
    // were left.
    if (! stack.empty())
        return fail ("unbalanced chunks (" + juce::String ((int) stack.size()) + " unclosed).");
    result.ok = true;
    return result;
}
} // namespace Virodad
