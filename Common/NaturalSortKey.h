#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad
{
// A name made ready for juce::String::compareNatural (case-insensitive) once,
// so sorting thousands of file names does not decode and classify every
// character again in every comparison. Orders exactly as compareNatural does.
class NaturalSortKey
{
public:
    explicit NaturalSortKey (const juce::String& text);

    int compare (const NaturalSortKey& other) const noexcept;
    bool operator< (const NaturalSortKey& other) const noexcept { return compare (other) < 0; }

private:
    struct Char
    {
        juce::juce_wchar original = 0;
        juce::juce_wchar upper = 0;
        bool space = false, digit = false, upperAlphaNum = false;
    };
    std::vector<Char> chars; // ends with a zero character
};
} // namespace Virodad
