#include "widgets/PresetNaming.h"

namespace Virodad::PresetNaming
{
juce::String describeForUser (const NameProblem& problem, bool isCategory)
{
    if (problem.code == 0)
        return {};
    if (problem.code == 1 && !isCategory)
        return "Please enter a name.";
    return juce::String (isCategory ? "This category cannot be used: " : "This name cannot be used: ")
           + describeNameProblem (problem) + ".";
}
} // namespace Virodad::PresetNaming
