#include "platform/DurableFileReplace.h"

#include "Common/StaleTemporaries.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Virodad
{
namespace
{
juce::String errnoText()
{
    return juce::String (std::strerror (errno));
}

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= (size_t)written;
    }
    return true;
}

// The file a path names once symbolic links are followed, so a save through a
// link replaces the file it points at and keeps the link. A path that does not
// exist yet (or a dangling link's end) names itself.
juce::File resolveLinks (const juce::File& target)
{
    auto path = target;
    for (int hops = 0; hops < 40 && path.isSymbolicLink(); ++hops)
    {
        char buffer[4096];
        const auto length = ::readlink (path.getFullPathName().toRawUTF8(), buffer, sizeof (buffer) - 1);
        if (length <= 0)
            break;
        buffer[length] = 0;
        path = path.getParentDirectory().getChildFile (juce::String::fromUTF8 (buffer, (int)length));
    }
    return path;
}
} // namespace

juce::Result replaceFileDurably (const juce::File& requested, const void* data, size_t size)
{
    const auto target = resolveLinks (requested);
    const auto folder = target.getParentDirectory();
    if (!folder.isDirectory())
        return juce::Result::fail ("folder does not exist");

    // Beside the target, so the rename never crosses file systems.
    const auto temp =
        folder.getChildFile ("." + target.getFileName() + "." +
                             juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp");
    const auto tempPath = temp.getFullPathName();
    const int fd = ::open (tempPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return juce::Result::fail (errnoText());

    auto failWith = [&] (const juce::String& why)
    {
        ::close (fd);
        ::unlink (tempPath.toRawUTF8());
        return juce::Result::fail (why);
    };

    // The replacement keeps the file's permissions (and owner, where allowed).
    if (struct stat existing; ::stat (target.getFullPathName().toRawUTF8(), &existing) == 0)
    {
        if (::fchmod (fd, existing.st_mode & 07777) != 0)
            return failWith (errnoText());
        if (::fchown (fd, existing.st_uid, existing.st_gid) != 0)
        {
            // Only root may give a file away; the group alone may still be ours to keep.
            [[maybe_unused]] const auto groupKept = ::fchown (fd, (uid_t)-1, existing.st_gid);
        }
    }

    if (!writeAll (fd, static_cast<const char*> (data), size))
        return failWith (errnoText());
    if (::fsync (fd) != 0)
        return failWith (errnoText());
    if (::close (fd) != 0)
    {
        const auto why = errnoText();
        ::unlink (tempPath.toRawUTF8());
        return juce::Result::fail (why);
    }

    if (::rename (tempPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        const auto why = errnoText();
        ::unlink (tempPath.toRawUTF8());
        return juce::Result::fail (why);
    }

    removeStaleTemporaries (target, isSaveTemporaryOf);

    // The rename itself is on disk only once the folder is.
    const int dirFd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
    {
        ::fsync (dirFd);
        ::close (dirFd);
    }
    return juce::Result::ok();
}
} // namespace Virodad
