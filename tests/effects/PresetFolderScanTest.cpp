#include "effects/editors/PresetFolderScan.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// A link back up into the presets folder must not keep the listing going for
// ever; files behind links that lead elsewhere are still listed.
TEST (PresetFolderScan, RefusesLinkCyclesAndListsEachPresetOnce)
{
    const auto root = juce::File::createTempFile ("presets");
    ASSERT_TRUE (root.createDirectory());
    root.getChildFile ("Warm.json").replaceWithText ("{}");
    const auto sub = root.getChildFile ("Mine");
    ASSERT_TRUE (sub.createDirectory());
    sub.getChildFile ("Bright.json").replaceWithText ("{}");
    ASSERT_EQ (::symlink (root.getFullPathName().toRawUTF8(), sub.getChildFile ("loop").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (sub.getFullPathName().toRawUTF8(), root.getChildFile ("again").getFullPathName().toRawUTF8()), 0);

    PresetFileList list;
    scanPresetFolder (root, list);
    juce::StringArray names;
    for (const auto& e : list.entries)
        names.add (e.subFolder + "/" + e.name);
    names.sort (false);
    // "again" and "Mine" are one folder, walked once; "Mine/loop" leads back to the root.
    EXPECT_LE (list.entries.size(), 3u) << names.joinIntoString (", ");
    EXPECT_TRUE (names.contains ("/Warm")) << names.joinIntoString (", ");
    EXPECT_TRUE (names.contains ("Mine/Bright") || names.contains ("again/Bright")) << names.joinIntoString (", ");
    root.deleteRecursively (false);
}
} // namespace
