/*
 * Converts lists of lyric groups to JSON arrays and back, one object per group, through the shared
 * list helpers. Reading limits the two note numbers, while writing stores them as they are.
 */
#include "store/json/SingerLyricGroups.h"

#include "Common/JsonReaders.h"
#include "store/json/JsonHelpers.h"

namespace VirodadStore
{
using namespace Virodad;

namespace
{
SingerLyricGroup singerLyricGroupFromVar (const juce::var& object)
{
    SingerLyricGroup group;
    // A negative start becomes 0 and a count below 1 becomes 1, so a stored start of -3 with a
    // count of 0 reads as one note at index 0.
    group.noteStartIndex = juce::jmax (0, readJsonInt (object, "noteStartIndex", 0));
    group.noteCount = juce::jmax (1, readJsonInt (object, "noteCount", 1));
    group.displayLyric = readJsonString (object, "displayLyric", {});
    return group;
}

juce::var singerLyricGroupToVar (const SingerLyricGroup& group)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);
    object->setProperty ("noteStartIndex", group.noteStartIndex);
    object->setProperty ("noteCount", group.noteCount);
    object->setProperty ("displayLyric", group.displayLyric);
    return result;
}
} // namespace

std::vector<SingerLyricGroup> singerLyricGroupsFromVar (const juce::var& value)
{
    return listFromVar<SingerLyricGroup> (value, singerLyricGroupFromVar);
}

juce::var singerLyricGroupsToVar (const std::vector<SingerLyricGroup>& groups)
{
    return listToVar (groups, singerLyricGroupToVar);
}
} // namespace VirodadStore
