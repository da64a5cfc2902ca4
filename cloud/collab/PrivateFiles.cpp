/*
 * Finds or makes the per-user private folder and writes new files into it. Both functions report
 * failure as an invalid file, and writePrivateFile accepts that as its folder, so the two calls
 * can be chained with one check at the end.
 */
#include "cloud/collab/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VirodadCollab
{
juce::File privateCloudFolder()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("Virodad")
                            .getChildFile ("private");
    if (!folder.createDirectory())
        return {};
    // A folder someone else made, or a link, is not private.
    struct stat info{};
    // lstat looks at a link itself rather than at its target, so a link fails the directory test.
    if (::lstat (folder.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISDIR (info.st_mode) || info.st_uid != ::getuid())
        return {};
    if ((info.st_mode & 0777) != 0700 && ::chmod (folder.getFullPathName().toRawUTF8(), 0700) != 0)
        return {};
    return folder;
}

juce::File writePrivateFile (const juce::File& folder, const juce::String& prefix, const juce::String& suffix,
                             const juce::String& text)
{
    if (folder == juce::File())
        return {};
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto file = folder.getChildFile (prefix + juce::Uuid().toString().substring (0, 16) + suffix);
        // O_EXCL refuses a name that exists already, and the next round draws a new one. Any other
        // open failure also uses up one of the eight attempts.
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            continue;
        const char* bytes = text.toRawUTF8();
        size_t left = text.getNumBytesAsUTF8();
        bool ok = true;
        while (left > 0 && ok)
        {
            // write may take fewer bytes than asked, so the loop goes on from where it stopped.
            const auto n = ::write (fd, bytes, left);
            ok = n > 0;
            if (ok)
            {
                bytes += n;
                left -= (size_t)n;
            }
        }
        // close stands first in the condition so that the descriptor is released even after a
        // failed write.
        ok = ::close (fd) == 0 && ok;
        if (ok)
            return file;
        file.deleteFile();
        return {};
    }
    return {};
}
} // namespace VirodadCollab
