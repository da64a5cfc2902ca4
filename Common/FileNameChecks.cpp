#include "Common/FileNameChecks.h"

namespace Virodad
{
namespace
{
constexpr const char* forbidden = "\\/:*?\"<>|";
constexpr int maximumLength = 96;
} // namespace

bool isReservedFileName (const juce::String& name)
{
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trim().toUpperCase();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

NameProblem validateFileNameComponent (const juce::String& name)
{
    if (name.trim().isEmpty())
        return {1, {}};
    juce::String bad;
    for (const auto c : name)
        if (c < 32 || c == 127 || juce::CharPointer_ASCII (forbidden).indexOf (c) >= 0)
            if (!bad.containsChar (c))
                bad += c < 32 || c == 127 ? juce::String ("\\x") + juce::String::toHexString ((int)c) : juce::String::charToString (c);
    if (bad.isNotEmpty())
        return {3, bad};
    if (name.endsWithChar ('.') || name.endsWithChar (' '))
        return {4, {}};
    if (name == "." || name == ".." || isReservedFileName (name))
        return {5, name};
    if (name.length() > maximumLength)
        return {6, {}};
    return {};
}

NameProblem validateCategoryPath (const juce::String& path)
{
    if (path.isEmpty())
        return {};
    if (path.startsWithChar ('/') || path.endsWithChar ('/') || path.contains ("//"))
        return {2, {}};
    for (const auto& folder : juce::StringArray::fromTokens (path, "/", {}))
        if (const auto problem = validateFileNameComponent (folder); problem.code != 0)
            return problem;
    return {};
}

juce::String describeNameProblem (const NameProblem& p)
{
    switch (p.code)
    {
        case 1: return "the name is empty";
        case 2: return "a folder of the path is empty";
        case 3: return "it contains characters a file name cannot hold (" + p.detail + ")";
        case 4: return "it ends with a dot or a blank";
        case 5: return "\"" + p.detail + "\" is a reserved name";
        case 6: return "it is longer than " + juce::String (maximumLength) + " characters";
        default: return {};
    }
}
} // namespace Virodad
