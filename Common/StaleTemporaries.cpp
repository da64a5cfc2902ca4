#include "Common/StaleTemporaries.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

namespace Virodad
{
namespace
{
// Taken when the program's static objects are made, before anything it writes;
// file times run on a coarser clock, so a file counts as older only by a margin.
const juce::int64 staleBeforeMs = juce::Time::currentTimeMillis() - 2000;

bool modifiedBeforeThisProcess (const juce::File& file)
{
    struct stat info;
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISREG (info.st_mode))
        return false;
    return (juce::int64)info.st_mtim.tv_sec * 1000 + info.st_mtim.tv_nsec / 1000000 < staleBeforeMs;
}

bool isHex (const juce::String& text, int maxDigits)
{
    return text.isNotEmpty() && text.length() <= maxDigits && text.containsOnly ("0123456789abcdef");
}
} // namespace

bool isSaveTemporaryOf (const juce::String& fileName, const juce::File& target)
{
    const auto prefix = "." + target.getFileName() + ".";
    if (!fileName.startsWith (prefix) || !fileName.endsWith (".tmp"))
        return false;
    return isHex (fileName.substring (prefix.length(), fileName.length() - 4), 16);
}

bool isRenderTemporaryOf (const juce::String& fileName, const juce::File& target)
{
    const auto prefix = target.getFileNameWithoutExtension() + "_temp";
    if (!fileName.startsWith (prefix))
        return false;
    for (const auto& extension : {target.getFileExtension(), juce::String (".wav")})
        if (extension.isNotEmpty() && fileName.endsWith (extension) &&
            isHex (fileName.substring (prefix.length(), fileName.length() - extension.length()), 8))
            return true;
    return false;
}

int removeStaleTemporaries (const juce::File& target, bool (*isOurs) (const juce::String&, const juce::File&))
{
    // Names are read without looking each file up: only the few that match are
    // looked at, however many files the folder holds (a Downloads folder).
    const auto folder = target.getParentDirectory();
    DIR* listing = ::opendir (folder.getFullPathName().toRawUTF8());
    if (listing == nullptr)
        return 0;
    std::vector<juce::File> ours;
    while (const auto* entry = ::readdir (listing))
    {
        const auto name = juce::String::fromUTF8 (entry->d_name);
        if (isOurs (name, target))
            ours.push_back (folder.getChildFile (name));
    }
    ::closedir (listing);

    int removed = 0;
    for (const auto& file : ours)
        if (file != target && modifiedBeforeThisProcess (file) && file.deleteFile())
            ++removed;
    return removed;
}
} // namespace Virodad
