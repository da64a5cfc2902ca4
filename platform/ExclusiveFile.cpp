/*
 * Creates files that must not exist yet, and finds the user's download folder.
 * createFileExclusively leaves both the test and the creation to one open call, then hands the
 * descriptor to a DescriptorStream, which owns it and closes it when destroyed.
 * userDownloadsFolder shares nothing with that path: it scans a settings file and falls back to a
 * fixed name under the home folder.
 */
#include "platform/ExclusiveFile.h"

#include "Common/OutsideText.h"
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Virodad::Platform
{
namespace
{
class DescriptorStream final : public juce::OutputStream
{
public:
    explicit DescriptorStream (int descriptor) : fd (descriptor) {}
    ~DescriptorStream() override { ::close (fd); }

    void flush() override { ::fsync (fd); }
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t size) override
    {
        auto* bytes = static_cast<const char*> (data);
        // One call may take fewer bytes than asked, so the loop goes on from where it stopped.
        // After a failure, position still counts the bytes that were accepted.
        while (size > 0)
        {
            const auto n = ::write (fd, bytes, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            bytes += n;
            size -= (size_t) n;
            position += n;
        }
        return true;
    }

private:
    int fd;
    juce::int64 position = 0;
};
} // namespace

std::unique_ptr<juce::OutputStream> createFileExclusively (const juce::File& file)
{
    // With O_EXCL the kernel tests and creates in one step, so no other process can take the name
    // in between.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return nullptr;
    return std::make_unique<DescriptorStream> (fd);
}

juce::File userDownloadsFolder()
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    auto config = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto dirs = (config.isNotEmpty() && juce::File::isAbsolutePath (config) ? juce::File (config)
                                                                                   : home.getChildFile (".config"))
                          .getChildFile ("user-dirs.dirs");
    juce::StringArray lines;
    // A missing file, or one of 65536 bytes or more, gives no lines and so leads to the fallback.
    if (dirs.existsAsFile() && dirs.getSize() < 65536)
        lines.addLines (readTextFile (dirs));
    for (const auto& line : lines)
    {
        const auto t = line.trim();
        if (!t.startsWith ("XDG_DOWNLOAD_DIR="))
            continue;
        auto value = t.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
        // With the home folder /home/u, the line XDG_DOWNLOAD_DIR="$HOME/Dl" gives $HOME/Dl once
        // unquoted; dropping its first 6 characters leaves Dl, and the result is /home/u/Dl.
        if (value.startsWith ("$HOME/"))
            value = home.getChildFile (value.substring (6)).getFullPathName();
        else if (value == "$HOME")
            value = home.getFullPathName();
        // A relative path or the home folder itself is passed over, and later lines are still
        // tried.
        if (juce::File::isAbsolutePath (value) && juce::File (value) != home)
            return juce::File (value);
    }
    return home.getChildFile ("Downloads");
}
} // namespace Virodad::Platform
