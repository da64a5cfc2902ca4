#include "app/CrashSymbolise.h"

#include "Common/OutsideText.h"
#include "platform/ModuleSymbols.h"

namespace CrashReporter
{
namespace
{
bool isHexDigits (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789abcdef");
}

// "0x<start>-0x<end> <path>" lines after the heading, to an empty line or the next heading.
void addListedModules (const juce::StringArray& lines, Virodad::Platform::ModuleSymbols& symbols)
{
    const int heading = lines.indexOf ("=== LOADED MODULES ===");
    if (heading < 0)
        return;
    for (int i = heading + 1; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        if (line.isEmpty() || line.startsWith ("==="))
            break;
        if (!line.startsWith ("0x"))
            continue;
        const auto start = line.substring (2).upToFirstOccurrenceOf ("-", false, false);
        const auto path = line.fromFirstOccurrenceOf (" ", false, false);
        if (isHexDigits (start) && path.startsWith ("/"))
            symbols.addModule (path, (std::uint64_t) start.getHexValue64());
    }
}

juce::String hex (std::uint64_t value)
{
    return juce::String::toHexString ((juce::int64) value);
}

// One frame line, or the line unchanged when it is not an address frame.
juce::String nameFrame (const juce::String& line, const Virodad::Platform::ModuleSymbols& symbols)
{
    const auto number = line.upToFirstOccurrenceOf (": ", false, false);
    if (number.isEmpty() || !number.containsOnly ("0123456789") || !line.contains (": "))
        return line;
    const auto rest = line.fromFirstOccurrenceOf (": ", false, false);
    juce::String module;
    juce::String addressPart = rest;
    if (const int bang = rest.indexOf ("!0x"); bang > 0 && !rest.substring (0, bang).contains (" "))
    {
        module = rest.substring (0, bang);
        addressPart = rest.substring (bang + 1);
    }
    if (!addressPart.startsWith ("0x"))
        return line;
    const auto digits = addressPart.substring (2).upToFirstOccurrenceOf (" ", false, false);
    if (!isHexDigits (digits))
        return line;
    const auto tail = addressPart.substring (2 + digits.length());
    const auto address = (std::uint64_t) digits.getHexValue64();

    // Every frame but the first holds a return address, which points past its call.
    const auto symbol = symbols.lookUp (address, number != "0");
    if (!symbol.found && symbol.sourceFile.isEmpty())
        return line;
    juce::String named = number + ": ";
    if (module.isNotEmpty())
        named << module << "!";
    if (symbol.found)
    {
        named << symbol.function;
        if (symbol.offset != 0)
            named << " + 0x" << hex (symbol.offset);
    }
    else
    {
        named << "0x" << digits;
    }
    named << tail;
    if (symbol.sourceFile.isNotEmpty())
        named << " [" << symbol.sourceFile << ":" << symbol.line << "]";
    return named;
}
} // namespace

juce::String symboliseReport (const juce::String& report)
{
    // Line feeds, CR LF pairs and lone carriage returns all end a line, and come back as line feeds.
    auto lines = juce::StringArray::fromLines (report);
    Virodad::Platform::ModuleSymbols symbols;
    addListedModules (lines, symbols);

    // Frames stand under the crashing thread's heading and each other thread's.
    bool inStack = false;
    for (auto& line : lines)
    {
        if (line.startsWith ("==="))
        {
            inStack = line.startsWith ("=== STACK TRACE") || line.startsWith ("=== THREAD ");
            continue;
        }
        if (inStack)
            line = nameFrame (line, symbols);
    }
    auto result = lines.joinIntoString ("\n");
    if ((report.endsWithChar ('\n') || report.endsWithChar ('\r')) && !result.endsWithChar ('\n'))
        result << "\n";
    return result;
}

bool symboliseCrashLog (const juce::File& log)
{
    if (!log.existsAsFile())
        return false;
    const auto text = Virodad::readTextFile (log);
    if (text.isEmpty())
        return false;
    return log.replaceWithText (symboliseReport (text), false, false, "\r\n");
}
} // namespace CrashReporter
