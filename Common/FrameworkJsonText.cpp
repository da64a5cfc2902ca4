/*
 * Walks a var tree recursively and appends its JSON to one growing byte string, converted to a
 * juce::String at the end. The type of each value picks the branch, and arrays and objects
 * re-enter the same walk with a deeper indent. Numbers and property names pass through memos that
 * belong to one writer and end with the call. The layout has to match the framework's exactly, so
 * each space and line break written here matters.
 */
#include "Common/FrameworkJsonText.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace Virodad
{
namespace
{
class Writer
{
public:
    explicit Writer (bool oneLine) : allOnOneLine (oneLine), newLine (juce::newLine.getDefault()) {}

    std::string out;

    void write (const juce::var& v, int indent)
    {
        if (v.isString())
            writeQuoted (v.toString());
        else if (v.isVoid())
            out += "null";
        else if (v.isUndefined())
            out += "undefined";
        else if (v.isBool())
            out += (bool) v ? "true" : "false";
        else if (v.isDouble())
            writeDouble ((double) v);
        else if (const auto* array = v.getArray())
            writeArray (*array, indent);
        else if (v.isObject())
        {
            // The framework writes nothing for an object of another kind either.
            if (auto* object = v.getDynamicObject())
                writeObject (*object, indent);
        }
        else
            out += v.toString().toStdString();
    }

private:
    static constexpr int indentSize = 2;
    // A memo this large is a clip of mostly distinct values: formatting is then
    // the cost anyway, so it is started over rather than grown.
    static constexpr size_t memoLimit = 1 << 16;

    bool allOnOneLine;
    std::string newLine;
    // Keyed by bit pattern, not by value, so 0.0 and -0.0 have separate entries although they
    // compare equal.
    std::unordered_map<juce::uint64, std::string> numbers;
    // Keyed by the address of the name's text; an entry holds the quoted name together with its
    // colon and space.
    std::unordered_map<const void*, std::string> names;

    void writeDouble (double d)
    {
        // JSON has no infinity or NaN. Leaving here also keeps such values out of the memo.
        if (!std::isfinite (d))
        {
            out += "null";
            return;
        }
        juce::uint64 bits = 0;
        std::memcpy (&bits, &d, sizeof (bits));
        auto found = numbers.find (bits);
        if (found == numbers.end())
        {
            // Clearing invalidates the iterator, which the emplace below sets anew.
            if (numbers.size() >= memoLimit)
                numbers.clear();
            found = numbers.emplace (bits, juce::var (d).toString().toStdString()).first;
        }
        out += found->second;
    }

    void writeQuoted (const juce::String& text)
    {
        out += '"';
        const auto* raw = text.toRawUTF8();
        const auto size = text.getNumBytesAsUTF8();
        bool plain = true;
        for (size_t i = 0; i < size && plain; ++i)
        {
            const auto c = (unsigned char) raw[i];
            // Printable ASCII other than the quote and the backslash can be copied as it is. A
            // single other byte, such as those of an accented letter in UTF-8, sends the whole
            // text through the framework's escaping.
            plain = c >= 32 && c < 127 && c != '"' && c != '\\';
        }
        if (plain)
            out.append (raw, size);
        else
            out += juce::JSON::escapeString (text).toStdString();
        out += '"';
    }

    void spaces (int count) { out.append ((size_t) count, ' '); }

    void separator (bool last)
    {
        // Between items comes a comma with a space or a line break; after the last, a line break
        // in the indented layout and nothing on one line.
        if (!last)
        {
            if (allOnOneLine)
                out += ", ";
            else
                out += "," + newLine;
        }
        else if (!allOnOneLine)
            out += newLine;
    }

    void writeArray (const juce::Array<juce::var>& array, int indent)
    {
        out += '[';
        // An empty array stays "[]" in both layouts, whereas an empty object in the indented
        // layout gets a line break between its braces.
        if (!array.isEmpty())
        {
            if (!allOnOneLine)
                out += newLine;
            for (int i = 0; i < array.size(); ++i)
            {
                // The indent passed in belongs to the line of the opening bracket: items go one
                // step deeper and the closing bracket returns to it.
                if (!allOnOneLine)
                    spaces (indent + indentSize);
                write (array.getReference (i), indent + indentSize);
                separator (i == array.size() - 1);
            }
            if (!allOnOneLine)
                spaces (indent);
        }
        out += ']';
    }

    void writeObject (juce::DynamicObject& object, int indent)
    {
        out += '{';
        if (!allOnOneLine)
            out += newLine;
        const auto& properties = object.getProperties();
        for (int i = 0; i < properties.size(); ++i)
        {
            if (!allOnOneLine)
                spaces (indent + indentSize);
            writeName (properties.getName (i));
            write (properties.getValueAt (i), indent + indentSize);
            separator (i == properties.size() - 1);
        }
        if (!allOnOneLine)
            spaces (indent);
        out += '}';
    }

    // Names are pooled, so one pointer is one name.
    void writeName (const juce::Identifier& name)
    {
        auto found = names.find (name.getCharPointer().getAddress());
        if (found == names.end())
        {
            // Marks where the name starts in the output, so that the finished, escaped text can be
            // copied from there into the memo.
            const auto before = out.size();
            writeQuoted (name.toString());
            out += ": ";
            found = names.emplace (name.getCharPointer().getAddress(), out.substr (before)).first;
            return;
        }
        out += found->second;
    }
};
} // namespace

juce::String frameworkJsonText (const juce::var& value, bool allOnOneLine)
{
    Writer writer (allOnOneLine);
    writer.write (value, 0);
    return juce::String::fromUTF8 (writer.out.data(), (int) writer.out.size());
}
} // namespace Virodad
