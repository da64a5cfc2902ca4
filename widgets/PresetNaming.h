#pragma once

#include "Common/FileNameChecks.h"

// The save form's wording of a name check: what the user reads under the
// fields and which field gets the focus.
namespace Virodad::PresetNaming
{
struct FormProblem
{
    enum class Field
    {
        name,
        category
    };
    juce::String message; // empty: no problem
    Field field = Field::name;
};

juce::String describeForUser (const NameProblem& problem, bool isCategory);

// The track preset form's message for a name check's code; empty for 0.
juce::String problemMessageFor (int code);
// The nine characters no name may hold, three blanks apart.
juce::String illegalNameCharactersText();
} // namespace Virodad::PresetNaming
