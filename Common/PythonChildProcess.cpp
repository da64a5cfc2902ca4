#include "Common/PythonChildProcess.h"

#include "Common/ChildSpawn.h"
#include "Common/OutsideText.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace Virodad
{
namespace
{
constexpr int pollIntervalMs = 100;
constexpr juce::int64 heartbeatIntervalMs = 5000;
constexpr int killWaitMs = 5000;
// A polite stop first, so the child can clean up; then the hard kill.
constexpr int termGraceMs = 1000;

// Bytes read from the pipe; a UTF-8 sequence cut at the end of a read is kept
// for the next one, so no piece carries half a character.
class PipeReader
{
public:
    explicit PipeReader (int fdToRead) : fd (fdToRead) {}

    juce::String readAvailable()
    {
        char buffer[8192];
        for (;;)
        {
            const auto got = ::read (fd, buffer, sizeof (buffer));
            if (got > 0)
            {
                bytes.append (buffer, (size_t) got);
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            break; // EOF, EAGAIN or an error: nothing more at this moment
        }
        return takeCompleteCharacters();
    }

    juce::String takeRest()
    {
        auto rest = readAvailable();
        if (! bytes.empty())
        {
            rest += childOutputText (bytes.data(), bytes.size());
            bytes.clear();
        }
        return rest;
    }

private:
    juce::String takeCompleteCharacters()
    {
        if (bytes.empty())
            return {};
        auto keep = incompleteTail();
        const auto use = bytes.size() - keep;
        auto text = childOutputText (bytes.data(), use);
        bytes.erase (0, use);
        return text;
    }

    size_t incompleteTail() const
    {
        // Look back over at most three continuation bytes for a lead byte
        // whose sequence is longer than what is there.
        const auto n = bytes.size();
        for (size_t back = 1; back <= 4 && back <= n; ++back)
        {
            const auto c = (unsigned char) bytes[n - back];
            if ((c & 0xC0) == 0x80)
                continue;
            size_t needed = 1;
            if ((c & 0xE0) == 0xC0)
                needed = 2;
            else if ((c & 0xF0) == 0xE0)
                needed = 3;
            else if ((c & 0xF8) == 0xF0)
                needed = 4;
            return needed > back ? back : 0;
        }
        return 0;
    }

    int fd;
    std::string bytes;
};

struct SpawnedChild
{
    pid_t pid = -1;
    int readFd = -1;
};

std::optional<SpawnedChild> spawnChild (const juce::StringArray& command, const juce::StringPairArray& extra)
{
    if (command.isEmpty() || command[0].isEmpty())
        return std::nullopt;

    int fds[2];
    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return std::nullopt;

    // Its own process group, so a cancel also stops what the child started
    // (pip runs builds in grandchildren).
    const pid_t pid = spawnInOwnProcessGroup (command, extra, fds[1]);
    ::close (fds[1]);

    if (pid < 0)
    {
        ::close (fds[0]);
        return std::nullopt;
    }
    ::fcntl (fds[0], F_SETFL, ::fcntl (fds[0], F_GETFL) | O_NONBLOCK);
    return SpawnedChild{pid, fds[0]};
}

// True once the child has ended; its exit code is stored then.
bool reap (pid_t pid, int32_t& exitCode)
{
    int status = 0;
    for (;;)
    {
        const auto r = ::waitpid (pid, &status, WNOHANG);
        if (r == pid)
        {
            exitCode = exitCodeOfWaitStatus (status); // 128 + signal for a killed child
            return true;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
        {
            exitCode = -1;
            return true;
        }
        return false;
    }
}

bool waitForEnd (pid_t pid, int32_t& exitCode, int timeoutMs)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        if (reap (pid, exitCode))
            return true;
        if (juce::Time::getMillisecondCounter() >= until)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}
} // namespace

bool PythonChildProcess::run (const juce::StringArray& command, juce::String& output, int32_t& exitCode,
                              OutputCallback onOutput, CancelPredicate shouldCancel)
{
    return run (command, {}, output, exitCode, std::move (onOutput), std::move (shouldCancel));
}

bool PythonChildProcess::run (const juce::StringArray& command, const juce::StringPairArray& extraEnvironment,
                              juce::String& output, int32_t& exitCode, OutputCallback onOutput,
                              CancelPredicate shouldCancel)
{
    // The callables are the caller's copies; drop them before returning so
    // nothing they capture outlives the call.
    struct Release
    {
        OutputCallback& a;
        CancelPredicate& b;
        ~Release()
        {
            a = nullptr;
            b = nullptr;
        }
    } release{onOutput, shouldCancel};

    auto child = spawnChild (command, extraEnvironment);
    if (! child)
    {
        output = "Failed to start command:\n" + command.joinIntoString (" ");
        exitCode = -1;
        return false;
    }

    output.clear();
    PipeReader reader (child->readFd);
    const auto pass = [&] (const juce::String& piece) {
        if (piece.isEmpty())
            return;
        output += piece;
        if (onOutput)
            onOutput (piece);
    };

    auto heartbeatMark = juce::Time::currentTimeMillis();
    int32_t code = -1;
    for (;;)
    {
        if (reap (child->pid, code))
        {
            pass (reader.takeRest());
            ::close (child->readFd);
            exitCode = code;
            return true;
        }

        pass (reader.readAvailable());

        if (shouldCancel && shouldCancel())
            break;

        if (onOutput && juce::Time::currentTimeMillis() - heartbeatMark >= heartbeatIntervalMs)
        {
            onOutput (heartbeatMarker);
            heartbeatMark = juce::Time::currentTimeMillis();
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (pollIntervalMs));
    }

    if (onOutput)
        onOutput (cancelMarker);

    ::kill (-child->pid, SIGTERM);
    bool ended = waitForEnd (child->pid, code, termGraceMs);
    if (! ended)
    {
        ::kill (-child->pid, SIGKILL);
        ended = waitForEnd (child->pid, code, killWaitMs - termGraceMs);
    }
    pass (reader.takeRest());
    ::close (child->readFd);
    // A child still alive after the wait is left to end on its own.
    exitCode = ended ? code : -1;
    if (exitCode == 0)
        exitCode = -1;
    output += "\nCancelled by user.";
    return true;
}

juce::String childOutputText (const char* data, std::size_t size)
{
    juce::String text;
    for (;;)
    {
        const auto* zero = size > 0 ? static_cast<const char*> (std::memchr (data, 0, size)) : nullptr;
        const auto piece = zero != nullptr ? (std::size_t) (zero - data) : size;
        text += wellFormedText (data, piece);
        if (zero == nullptr)
            return text;
        text += juce::String::charToString ((juce::juce_wchar) 0xFFFD);
        data += piece + 1;
        size -= piece + 1;
    }
}

std::optional<juce::String> parseStatusLine (const juce::String& line)
{
    const auto trimmed = line.trim();
    if (! trimmed.startsWith ("STATUS:"))
        return std::nullopt;
    return trimmed.substring (7).trim();
}

namespace
{
// Digits from `from`, saturating at the int32 range.
int32_t digitsValue (const juce::String& text, int from, bool negative)
{
    int64_t value = 0;
    for (int i = from; i < text.length() && juce::CharacterFunctions::isDigit (text[i]); ++i)
    {
        value = value * 10 + (text[i] - '0');
        if (value > (int64_t) INT32_MAX + 1)
            value = (int64_t) INT32_MAX + 1;
    }
    if (negative)
        return (int32_t) std::max<int64_t> (-value, INT32_MIN);
    return (int32_t) std::min<int64_t> (value, INT32_MAX);
}
} // namespace

std::optional<int32_t> parseProgressLine (const juce::String& line)
{
    const auto trimmed = line.trim();
    if (trimmed.startsWith ("PROGRESS:"))
    {
        int i = 9;
        while (i < trimmed.length() && juce::CharacterFunctions::isWhitespace (trimmed[i]))
            ++i;
        bool negative = false;
        if (i < trimmed.length() && (trimmed[i] == '+' || trimmed[i] == '-'))
        {
            negative = trimmed[i] == '-';
            ++i;
        }
        return digitsValue (trimmed, i, negative);
    }

    int digits = 0;
    while (digits < trimmed.length() && juce::CharacterFunctions::isDigit (trimmed[digits]))
        ++digits;
    if (digits > 0 && digits < trimmed.length() && trimmed[digits] == '%')
        return digitsValue (trimmed, 0, false);
    return std::nullopt;
}

juce::File userPythonPackagesFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Virodad")
        .getChildFile ("PythonPackages");
}

void exportUserPythonPackagesPath()
{
    ::setenv ("VIRODAD_USER_PY_PACKAGES", userPythonPackagesFolder().getFullPathName().toRawUTF8(), 1);
}
} // namespace Virodad
