/*
 * Turns the code of a name check into text for the user. One function wraps the shared problem
 * description in a sentence for the save form, the other gives a complete message per code. Both
 * return an empty string for code 0, which the form reads as no problem.
 */
#include "widgets/PresetNaming.h"

namespace Virodad::PresetNaming
{
juce::String describeForUser (const NameProblem& problem, bool isCategory)
{
    if (problem.code == 0)
        return {};
    // For a category, code 1 goes on to the general wording, because this request speaks of a
    // name.
    if (problem.code == 1 && !isCategory)
        return "Please enter a name.";
    return juce::String (isCategory ? "This category cannot be used: " : "This name cannot be used: ")
           + describeNameProblem (problem) + ".";
}

juce::String illegalNameCharactersText()
{
    return juce::StringArray{"\\", "/", ":", "*", "?", "\"", "<", ">", "|"}.joinIntoString ("   ");
}

juce::String problemMessageFor (int code)
{
    switch (code)
    {
        case 0: return {};
        case 1: return "Please enter a name.";
        case 2: return "A category cannot contain an empty folder name. Remove the extra slash.";
        case 3:
            return "These characters cannot be used in a preset name or category:\n" + illegalNameCharactersText()
                   + "\nPlease remove them and try again.";
        case 4: return "A name cannot end with a dot or a space.";
        case 5: return "That name is reserved by the operating system and cannot be used.";
        case 6: return "That name is too long.";
        // An unlisted code still yields a message, so it can't pass for a valid name.
        default: return "That name cannot be used as a file name.";
    }
}
} // namespace Virodad::PresetNaming
