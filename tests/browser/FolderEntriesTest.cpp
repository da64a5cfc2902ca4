/*
 * Checks that listFolderEntries finds the same entries as JUCE's directory iterator, with and
 * without hidden ones. A temporary folder is filled with plain, hidden and linked entries, and
 * both listings are turned into sorted names and compared. The order in which either of them
 * delivers its entries is therefore not tested.
 */
#include "platform/FolderEntries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace
{
using Virodad::Platform::FolderEntry;
using Virodad::Platform::listFolderEntries;

// What JUCE's own iterator lists, as "name/" for folders and "name" for files.
juce::StringArray iteratorListing (const juce::File& folder, bool includeHidden)
{
    juce::StringArray names;
    const int what = juce::File::findFilesAndDirectories | (includeHidden ? 0 : juce::File::ignoreHiddenFiles);
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", what))
        names.add (entry.getFile().getFileName() + (entry.isDirectory() ? "/" : ""));
    names.sortNatural();
    return names;
}

// The same form of listing from the function under test, which also checks that each entry's file
// belongs to its name.
juce::StringArray entryListing (const juce::File& folder, bool includeHidden)
{
    juce::StringArray names;
    for (const auto& entry : listFolderEntries (folder, includeHidden))
    {
        EXPECT_EQ (entry.file, folder.getChildFile (entry.name));
        names.add (entry.name + (entry.isDirectory ? "/" : ""));
    }
    names.sortNatural();
    return names;
}
} // namespace

TEST (FolderEntries, ListsWhatTheDirectoryIteratorLists)
{
    juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    ASSERT_TRUE (folder.createDirectory());
    // The name made of three dots is a real file, yet the test expects it to be missing even when
    // hidden entries are asked for.
    for (const auto* name : {"kick 10.wav", "Kick 2.wav", "kick 1.WAV", ".hidden.wav", "...", "Snare", "no extension"})
        ASSERT_TRUE (folder.getChildFile (name).create());
    for (const auto* name : {"Loops", ".cache", "Drums 12"})
        ASSERT_TRUE (folder.getChildFile (name).createDirectory());
    // A link to a folder is listed as a folder and a link to a file as a file. The third link
    // points at nothing and must still appear, as a file.
    ASSERT_EQ (symlink ((folder.getFullPathName() + "/Loops").toRawUTF8(), (folder.getFullPathName() + "/to loops").toRawUTF8()), 0);
    ASSERT_EQ (symlink ((folder.getFullPathName() + "/Snare").toRawUTF8(), (folder.getFullPathName() + "/to snare").toRawUTF8()), 0);
    ASSERT_EQ (symlink ((folder.getFullPathName() + "/gone").toRawUTF8(), (folder.getFullPathName() + "/broken").toRawUTF8()), 0);

    for (const bool hidden : {false, true})
    {
        SCOPED_TRACE (hidden ? "with hidden entries" : "without hidden entries");
        const auto listed = entryListing (folder, hidden);
        EXPECT_EQ (listed, iteratorListing (folder, hidden));
        EXPECT_TRUE (listed.contains ("to loops/"));
        EXPECT_TRUE (listed.contains ("to snare"));
        EXPECT_TRUE (listed.contains ("broken"));
        EXPECT_EQ (listed.contains (".cache/"), hidden);
        EXPECT_FALSE (listed.contains (".") || listed.contains ("..") || listed.contains ("..."));
    }
    // A trailing separator on the folder's path gives the same files.
    EXPECT_EQ (listFolderEntries (juce::File (folder.getFullPathName() + "/"), false).size(),
               listFolderEntries (folder, false).size());
    // A folder that does not exist gives an empty list, not an error the caller must handle.
    EXPECT_TRUE (listFolderEntries (folder.getChildFile ("missing"), true).empty());
    folder.deleteRecursively();
}
