/*
 * Judges a name by a chain of tests that stops at the first failure and returns its code, with a
 * detail where the message needs one. A category path is split at its slashes and each folder runs
 * through the same chain as a file name. The codes are turned into text in a separate switch, so a
 * new code needs a case there too.
 */
#include "Common/FileNameChecks.h"

namespace Virodad
{
namespace
{
constexpr const char* forbidden = "\\/:*?\"<>|";
constexpr int maximumLength = 96;
} // namespace

bool isReservedDeviceName (const juce::String& name)
{
    // The extension is cut before trimming, so "con .wav" also yields "CON".
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trim().toUpperCase();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    // Exactly one digit from 1 to 9: "COM1" is reserved, "COM0" and "COM10" are not.
    return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

juce::String describeInvalidNameCharacters (const juce::String& name)
{
    juce::Array<juce::juce_wchar> seen;
    juce::StringArray shown;
    for (const auto c : name)
    {
        const bool control = c < 32 || c == 127;
        // Skips permitted characters and repeats, so "a<b<" followed by a tab gives "< \x09".
        if ((! control && juce::CharPointer_ASCII (forbidden).indexOf (c) < 0) || seen.contains (c))
            continue;
        seen.add (c);
        shown.add (control ? "\\x" + juce::String::toHexString ((int) c).paddedLeft ('0', 2) : juce::String::charToString (c));
    }
    return shown.joinIntoString (" ");
}

NameProblem validateFileNameComponent (const juce::String& name)
{
    if (name.trim().isEmpty())
        return {1, {}};
    if (auto bad = describeInvalidNameCharacters (name); bad.isNotEmpty())
        return {3, bad};
    // "." and ".." end here too.
    if (name.endsWithChar ('.') || name.endsWithChar (' '))
        return {4, {}};
    if (isReservedDeviceName (name))
        return {5, name};
    // Counts characters, not bytes: 96 accented letters still pass.
    if (name.length() > maximumLength)
        return {6, {}};
    return {};
}

NameProblem validateCategoryPath (const juce::String& path)
{
    // A blank path means no category and is accepted, unlike a blank file name.
    if (path.trim().isEmpty())
        return {};
    // Tested before the split, so that "a//b" is reported as a separator problem and not as an
    // empty name.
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
        case 0: return {};
        case 1: return "the name is empty";
        case 2: return "the category has a folder with no name (a leading, trailing or doubled \"/\")";
        case 3: return "the name contains characters a file name cannot hold: " + p.detail;
        case 4: return "the name ends in a dot or a space, which Windows strips from the file name";
        case 5: return "\"" + p.detail + "\" is a reserved file name";
        case 6: return "the name is longer than " + juce::String (maximumLength) + " characters";
        default: return "the name is not usable as a file name";
    }
}
} // namespace Virodad
