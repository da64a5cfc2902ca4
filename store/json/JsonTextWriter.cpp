/*
 * Writes a juce::var tree as single-line JSON by walking it recursively and appending to one
 * growing string. Both public functions go through the same writer: one hands out the bytes, the
 * other wraps them in a juce::String. A fresh writer is made for each call, so the text buffer and
 * the cache of formatted numbers are never shared between calls. The text has to follow JUCE's own
 * layout, so separators and escapes must not be changed for looks.
 */
#include "store/json/JsonTextWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <typeinfo>
#include <unordered_map>

namespace
{
// Serves one document: write appends to out and never clears it, so a second call on the same
// object would continue the first text.
class Writer
{
public:
    std::string out;

    void write (const juce::var& v)
    {
        if (v.isString())
        {
            out += '"';
            writeString (v.toString().getCharPointer());
            out += '"';
        }
        else if (v.isVoid())
        {
            out += "null";
        }
        else if (v.isUndefined())
        {
            out += "undefined";
        }
        else if (v.isBool())
        {
            out += (bool)v ? "true" : "false";
        }
        else if (v.isDouble())
        {
            writeDouble ((double)v);
        }
        else if (v.isInt() || v.isInt64())
        {
            // The digits juce::String gives a whole number, without making one.
            char digits[24];
            // The longest 64-bit number, with its sign, takes 20 characters, so the buffer cannot
            // run out and the error code needs no check.
            const auto end = std::to_chars (digits, digits + sizeof (digits), (juce::int64)v).ptr;
            out.append (digits, (size_t)(end - digits));
        }
        else if (const auto* array = v.getArray())
        {
            out += '[';
            for (int i = 0; i < array->size(); ++i)
            {
                if (i > 0)
                    out += ", ";
                write (array->getReference (i));
            }
            out += ']';
        }
        else if (auto* object = v.getDynamicObject())
        {
            // The comparison is for the exact type, not for a base class, so only a plain
            // DynamicObject has its properties walked here.
            if (typeid (*object) != typeid (juce::DynamicObject))
            {
                // A subclass may write itself its own way.
                juce::MemoryOutputStream stream;
                object->writeAsJSON (stream, 0, true, 15);
                out += stream.toString().toStdString();
                return;
            }
            const auto& properties = object->getProperties();
            out += '{';
            for (int i = 0; i < properties.size(); ++i)
            {
                if (i > 0)
                    out += ", ";
                out += '"';
                writeString (properties.getName (i).getCharPointer());
                out += "\": ";
                write (*properties.getVarPointerAt (i));
            }
            out += '}';
        }
        else
        {
            out += v.toString().toStdString();
        }
    }

private:
    // Keyed by the bit pattern and not by value, so 0.0 and -0.0 get separate entries although
    // they compare equal, and a NaN finds its own entry again.
    std::unordered_map<uint64_t, std::string> numbers;

    void writeDouble (double d)
    {
        uint64_t bits = 0;
        std::memcpy (&bits, &d, sizeof (bits));
        auto found = numbers.find (bits);
        if (found == numbers.end())
            found = numbers.emplace (bits, numberText (d)).first;
        out += found->second;
    }

    // JUCE's text keeps 16 significant digits; a number that needs 17 is
    // written in the shortest form that reads back as itself, so a save and a
    // load give the same value.
    static std::string numberText (double d)
    {
        auto text = juce::JSON::toString (juce::var (d), true).toStdString();
        // Must come before the comparison below: a NaN is never equal to itself, and std::to_chars
        // would turn infinity into "inf", which then became "inf.0".
        if (! std::isfinite (d))
            return text;
        double back = 0.0;
        // JUCE's text is kept only if all of it parses and gives d again. For 0.1 + 0.2 it gives
        // 0.3, which is another double, so the shortest form 0.30000000000000004 is used.
        const auto read = std::from_chars (text.data(), text.data() + text.size(), back);
        if (read.ec == std::errc() && read.ptr == text.data() + text.size() && back == d)
            return text;
        char exact[32];
        const auto written = std::to_chars (exact, exact + sizeof (exact), d);
        std::string shortest (exact, written.ptr);
        // A large whole number can come out with neither point nor exponent: 12345678901234568
        // becomes "12345678901234568.0", as the bare digits would be read as an integer.
        if (shortest.find_first_of (".eE") == std::string::npos)
            shortest += ".0"; // still a double when read back
        return shortest;
    }

    // Writes one UTF-16 unit as four hex digits. The mask keeps it to four, so six characters and
    // the terminator fit in the buffer.
    void escaped (unsigned value)
    {
        char text[8];
        std::snprintf (text, sizeof (text), "\\u%04x", value & 0xffffu);
        out += text;
    }

    void writeString (juce::String::CharPointerType t)
    {
        for (;;)
        {
            // Runs of printable ASCII that need no escape go in at once.
            const auto* run = t.getAddress();
            auto* end = run;
            // The terminating zero fails the first test, so the scan cannot pass the end. Bytes of
            // multi-byte UTF-8 characters fail too, whether char is signed (negative) or unsigned
            // (above 127).
            while (*end >= 32 && *end < 127 && *end != '"' && *end != '\\')
                ++end;
            if (end != run)
            {
                out.append (run, (size_t)(end - run));
                // The run was pure ASCII, so end is at the start of a character and decoding can
                // go on from there.
                t = juce::String::CharPointerType (end);
            }

            const auto c = t.getAndAdvance();
            switch (c)
            {
            case 0:
                return;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\a':
                out += "\\a";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                if (c >= 32 && c < 127)
                {
                    out += (char)c;
                }
                else if (c > 0xffff)
                {
                    // Characters above 0xffff need a surrogate pair. For U+1F600 the remainder is
                    // 0xf600, which gives 0xd83d from the upper ten bits and 0xde00 from the lower
                    // ten.
                    const auto v = (unsigned)c - 0x10000u;
                    escaped (0xd800u + (v >> 10));
                    escaped (0xdc00u + (v & 0x3ffu));
                }
                else
                {
                    escaped ((unsigned)c);
                }
                break;
            }
        }
    }
};
} // namespace

std::string jsonBytesOnOneLine (const juce::var& value)
{
    Writer writer;
    writer.write (value);
    // A member is not moved out by a plain return, so without std::move the whole text would be
    // copied.
    return std::move (writer.out);
}

juce::String jsonTextOnOneLine (const juce::var& value)
{
    const auto bytes = jsonBytesOnOneLine (value);
    return juce::String::fromUTF8 (bytes.data(), (int)bytes.size());
}
