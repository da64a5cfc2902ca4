#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad::Platform
{
struct FolderEntry
{
    juce::String name;
    juce::File file;
    bool isDirectory = false; // links count as what they lead to; broken ones as files
};

// The entries of one folder, unsorted, as juce::RangedDirectoryIterator lists
// them with "*" (no "." or ".." names; hidden ones start with '.'), but read
// from the directory's own type field so a folder of thousands of files is not
// stat'ed file by file. Stands in for FindFirstFileW/FindNextFileW.
std::vector<FolderEntry> listFolderEntries (const juce::File& folder, bool includeHidden);
} // namespace Virodad::Platform
