/*
 * Lists a folder in one pass over its directory stream and calls stat only for entries whose type
 * the directory record does not settle. A folder that cannot be opened gives the same empty list
 * as one without entries.
 */
#include "platform/FolderEntries.h"

#include <dirent.h>
#include <sys/stat.h>

namespace Virodad::Platform
{
std::vector<FolderEntry> listFolderEntries (const juce::File& folder, bool includeHidden)
{
    std::vector<FolderEntry> entries;
    auto* dir = opendir (folder.getFullPathName().toRawUTF8());
    if (dir == nullptr)
        return entries;
    // Trimming first keeps the root right: "/" becomes empty and then "/" again, so its entry etc
    // gets the path /etc and not //etc.
    const auto parent = folder.getFullPathName().trimCharactersAtEnd ("/") + "/";
    while (const auto* de = readdir (dir))
    {
        const juce::String name (juce::CharPointer_UTF8 (de->d_name));
        if (name.containsOnly ("."))
            continue;
        if (!includeHidden && name.startsWithChar ('.'))
            continue;
        const auto path = parent + name;
        bool isDirectory = de->d_type == DT_DIR;
        // The type field is unknown on some file systems, and a link's is its own.
        if (de->d_type == DT_UNKNOWN || de->d_type == DT_LNK)
        {
            struct stat info;
            // stat follows the link, so a link to a folder counts as a folder; a failed stat
            // leaves false.
            isDirectory = stat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
        }
        entries.push_back ({name, juce::File::createFileWithoutCheckingPath (path), isDirectory});
    }
    closedir (dir);
    return entries;
}
} // namespace Virodad::Platform
