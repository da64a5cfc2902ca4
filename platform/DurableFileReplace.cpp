#include "platform/DurableFileReplace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
} // namespace

juce::Result replaceFileDurably (const juce::File& target, const void* data, size_t size)
{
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
