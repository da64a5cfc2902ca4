#pragma once

// One step of JUCE's (7.0.5) white-space skip between XML elements: a comment
// or a processing instruction is passed over whole. The DOCTYPE reader and the
// text guard both follow the parser's own walk, so they take this one step.

#include <juce_core/juce_core.h>

namespace Virodad
{
enum class XmlPrologSkip
{
    none,    // `input` is at neither: left where it was
    skipped, // `input` is past the comment or instruction's close
    unclosed // its close is missing: `input` is left inside it
};

inline XmlPrologSkip skipXmlCommentOrInstruction (juce::String::CharPointerType& input)
{
    if (*input != '<')
        return XmlPrologSkip::none;
    const bool comment = input[1] == '!' && input[2] == '-' && input[3] == '-';
    if (! comment && input[1] != '?')
        return XmlPrologSkip::none;
    input += comment ? 4 : 2;
    const auto close = input.indexOf (juce::CharPointer_ASCII (comment ? "-->" : "?>"));
    if (close < 0)
        return XmlPrologSkip::unclosed;
    input += close + (comment ? 3 : 2);
    return XmlPrologSkip::skipped;
}
} // namespace Virodad
