/*
 * Translates older drum kit names to current ones through a fixed table.
 */
#include "Common/DrumKitNames.h"

namespace DrumkitLibrary
{
juce::String currentKitName (const juce::String& kitName)
{
    struct Rename
    {
        const char* older;
        const char* current;
    };

    static constexpr Rename renames[] = {
        {"TR-909", "909 kit"},       {"TR-808", "808 kit"},       {"TR-707", "707 kit"}, {"TR-626", "626 kit"},
        {"Yamaha MR-10", "M10 kit"}, {"MR-16", "M16 kit"},        {"LM-1", "L1 kit"},    {"Korg KR-55", "K55 kit"},
        {"Boss DR-55", "D55 kit"},   {"Boss DR-110", "D110 kit"},
    };

    // "TR-909" becomes "909 kit", but "tr-909" stays as it is. No current name is also an older
    // one, so translating twice changes nothing more.
    for (const auto& rename : renames)
        if (kitName == rename.older)
            return rename.current;

    return kitName;
}
} // namespace DrumkitLibrary
