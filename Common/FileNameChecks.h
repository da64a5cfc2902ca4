#pragma once

#include <juce_core/juce_core.h>

// The checks a user-given name must pass before it becomes a file or folder
// name (preset names and categories): the same rules on every platform, so a
// preset written here opens on Windows too.
namespace Virodad
{
struct NameProblem
{
    int code = 0; // 0 usable, 1 empty, 2 bad separators, 3 bad characters, 4 trailing dot or blank, 5 reserved, 6 too long
    juce::String detail;
};

// The part before the first "." names a Windows device (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9), ignoring case and the blanks Windows itself ignores there.
bool isReservedDeviceName (const juce::String& name);
// Each character of the name a file name cannot hold, once, in order of first
// appearance, separated by blanks; a control character as "\x" and two
// lower-case hex digits. Empty when there is none.
juce::String describeInvalidNameCharacters (const juce::String& name);
NameProblem validateFileNameComponent (const juce::String& name);
NameProblem validateCategoryPath (const juce::String& path);
juce::String describeNameProblem (const NameProblem& problem);
} // namespace Virodad
