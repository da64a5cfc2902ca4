#include "Common/XmlDoctype.h"

#include "Common/XmlPrologSkip.h"

namespace Virodad
{
namespace
{
using Text = juce::String::CharPointerType;

// Where the parser's white-space skip comes to rest: past white space,
// comments and processing instructions; null when one is not closed.
Text skipProlog (Text input)
{
    for (;;)
    {
        input.incrementToEndOfWhitespace();
        if (input.isEmpty())
            return input;
        const auto step = skipXmlCommentOrInstruction (input);
        if (step == XmlPrologSkip::unclosed)
            return Text (nullptr);
        if (step == XmlPrologSkip::skipped)
            continue;
        return input;
    }
}

bool namesOutsideDtd (const juce::String& declaration)
{
    // The external id stands before any internal subset.
    const auto head = declaration.upToFirstOccurrenceOf ("[", false, false);
    juce::StringArray words;
    words.addTokens (head, " \t\r\n", "\"'");
    return words.contains ("SYSTEM", true) || words.contains ("PUBLIC", true);
}
} // namespace

XmlDoctype takeOutPlainDoctype (juce::String& text)
{
    const auto begin = text.getCharPointer();
    const auto start = skipProlog (begin);
    if (start.getAddress() == nullptr || juce::CharacterFunctions::compareUpTo (start, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) != 0)
        return XmlDoctype::none;

    // The parser ends it at the '>' that balances every '<' after its own, quotes or not.
    auto input = start + 9;
    const auto inner = input;
    for (int depth = 1; depth > 0;)
    {
        const auto c = input.getAndAdvance();
        if (c == 0)
            return XmlDoctype::unfinished;
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
    }
    const juce::String declaration (inner, input - 1);
    if (declaration.containsIgnoreCase ("<!ENTITY") || declaration.containsChar ('%'))
        return XmlDoctype::entities;
    if (namesOutsideDtd (declaration))
        return XmlDoctype::outsideDtd;

    const auto from = (int) begin.lengthUpTo (start);
    const auto length = (int) start.lengthUpTo (input);
    text = text.substring (0, from) + juce::String::repeatedString (" ", length) + text.substring (from + length);
    return XmlDoctype::plain;
}
} // namespace Virodad
