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
} // namespace Virodad::PresetNaming
