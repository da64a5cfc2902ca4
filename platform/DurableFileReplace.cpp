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
void syncFolder (const juce::File& folder)
{
    const int dirFd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
    {
        ::fsync (dirFd);
        ::close (dirFd);
    }
}

// The hard-linked target gets the bytes in place, after the complete copy in
// `temp` is on disk. The space is reserved first, so a full disk fails with
// the old content intact. Only a crash or an I/O error during the copy itself
// can leave the target torn; the copy in `temp` then survives beside it.
juce::Result writeLinkedFileInPlace (const juce::File& target, const juce::File& temp, const void* data, size_t size,
                                     off_t oldSize)
{
    const auto tempPath = temp.getFullPathName();
    const int fd = ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
    {
        const auto why = errnoText();
        ::unlink (tempPath.toRawUTF8());
        return juce::Result::fail (why);
    }
    if (size > (size_t) oldSize)
        if (const int error = ::posix_fallocate (fd, 0, (off_t) size); error != 0)
        {
            [[maybe_unused]] const auto restored = ::ftruncate (fd, oldSize);
            ::close (fd);
            ::unlink (tempPath.toRawUTF8());
            return juce::Result::fail (juce::String (std::strerror (error)));
        }

    auto* bytes = static_cast<const char*> (data);
    bool ok = true;
    for (size_t done = 0; ok && done < size;)
    {
        const auto written = ::pwrite (fd, bytes + done, size - done, (off_t) done);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        if (ok)
            done += (size_t) written;
    }
    ok = ok && ::ftruncate (fd, (off_t) size) == 0 && ::fsync (fd) == 0;
    auto why = ok ? juce::String() : errnoText();
    if (::close (fd) != 0 && ok)
    {
        ok = false;
        why = errnoText();
    }
    if (!ok)
        return juce::Result::fail (why + " (the complete new content is kept in " + tempPath + ")");

    ::unlink (tempPath.toRawUTF8());
    removeStaleTemporaries (target, isSaveTemporaryOf);
    syncFolder (target.getParentDirectory());
    return juce::Result::ok();
}
} // namespace

juce::Result replaceFileDurably (const juce::File& requested, const void* data, size_t size)
{
    const auto target = resolveLinks (requested);
    const auto folder = target.getParentDirectory();
    if (!folder.isDirectory())
        return juce::Result::fail ("folder does not exist");

    // Beside the target, so the rename never crosses file systems. A Random of its own: saves run
    // on worker threads, and the shared one is not safe to draw from on two threads at once.
    const auto temp =
        folder.getChildFile ("." + target.getFileName() + "." +
                             juce::String::toHexString (juce::Random().nextInt64()) + ".tmp");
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

    // A file with further hard links is written in place: a rename would give
    // this name a new file and leave the other names with the old content.
    if (struct stat existing; ::stat (target.getFullPathName().toRawUTF8(), &existing) == 0
                              && S_ISREG (existing.st_mode) && existing.st_nlink > 1)
        return writeLinkedFileInPlace (target, temp, data, size, (off_t) existing.st_size);

    if (::rename (tempPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        const auto why = errnoText();
        ::unlink (tempPath.toRawUTF8());
        return juce::Result::fail (why);
    }

    removeStaleTemporaries (target, isSaveTemporaryOf);

    // The rename itself is on disk only once the folder is.
    syncFolder (folder);
    return juce::Result::ok();
}
} // namespace Virodad
