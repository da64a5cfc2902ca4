/*
 * Collects stack traces of the calling thread and of the process's other threads, and maps
 * addresses to the files they were loaded from. For other threads, the caller lists the thread
 * ids, publishes a target and a slot in atomics, signals that thread and polls until its handler
 * has filled the slot. prepareStackCapture has to run first, since it installs that handler. The
 * capture and module walks use fixed stack buffers and raw system calls in place of allocation, so
 * buffer sizes bound what they return; the readable thread list at the end uses juce strings.
 */
#include "platform/StackCapture.h"

#include "Common/OutsideText.h"
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace Virodad::Platform
{
namespace
{
const int captureSignal = SIGRTMIN + 5;

// The mailbox between the asking thread and the signal handler; captureBusy is held for a whole
// capture, so there is one asker at a time.
std::atomic<int> captureTarget{0};
std::atomic<ThreadStack*> captureSlot{nullptr};
std::atomic<int> captureAnswered{0};
std::atomic_flag captureBusy = ATOMIC_FLAG_INIT;

// Runs on the signalled thread, on top of whatever it was doing. errno is restored because the
// interrupted code may be about to read it, and the id check ignores a signal that arrives when
// this thread is no longer the target.
void onCaptureSignal (int)
{
    const int savedErrno = errno;
    if (captureTarget.load() == currentThreadId())
        if (auto* slot = captureSlot.load())
        {
            // Frames 0 to 2 are the capture call, this handler and the signal trampoline.
            slot->count = captureOwnStack (slot->frames, maxOtherThreadFrames, 3);
            // Set after the frames are stored, since the asker treats the slot as complete once it
            // sees 1.
            captureAnswered.store (1);
        }
    errno = savedErrno;
}

void sleepMs (long ms) noexcept
{
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep (&t, nullptr);
}

long monotonicMs() noexcept
{
    timespec t{};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (long) t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Layout of one getdents64 record; the name runs on past its single declared char, and reclen
// gives the distance to the next record.
struct LinuxDirent
{
    unsigned long long ino;
    long long off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

// Thread ids from /proc/self/task through raw reads; no allocation.
std::atomic<const char*> threadListFolder{nullptr};

// -1 with errno set when the list cannot be opened.
int listThreadIds (int* ids, int maxIds) noexcept
{
    const char* folder = threadListFolder.load();
    const int fd = open (folder != nullptr ? folder : "/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int count = 0;
    alignas (8) char buffer[4096];
    for (;;)
    {
        const auto n = syscall (SYS_getdents64, fd, buffer, sizeof (buffer));
        if (n <= 0)
            break;
        for (long pos = 0; pos < n;)
        {
            auto* entry = reinterpret_cast<LinuxDirent*> (buffer + pos);
            int id = 0;
            // Only all-digit names count, which drops "." and ".."; "412" builds up as 4, 41, 412.
            // Ids beyond maxIds are read but not stored.
            bool digits = entry->name[0] != 0;
            for (const char* c = entry->name; *c != 0; ++c)
            {
                if (*c < '0' || *c > '9')
                {
                    digits = false;
                    break;
                }
                id = id * 10 + (*c - '0');
            }
            if (digits && count < maxIds)
                ids[count++] = id;
            pos += entry->reclen;
        }
    }
    close (fd);
    return count;
}

// Reads lower-case hex digits and leaves p on the first other character, so the caller can test
// the separator: "7f10-" gives 0x7f10 with p on '-'.
std::uintptr_t parseHex (const char*& p) noexcept
{
    std::uintptr_t v = 0;
    for (;; ++p)
    {
        const char c = *p;
        if (c >= '0' && c <= '9')
            v = v * 16 + (std::uintptr_t) (c - '0');
        else if (c >= 'a' && c <= 'f')
            v = v * 16 + (std::uintptr_t) (c - 'a' + 10);
        else
            return v;
    }
}
} // namespace

void prepareStackCapture() noexcept
{
    static std::atomic<bool> prepared{false};
    // exchange lets just the first caller through, so repeated calls do not reinstall the handler.
    if (prepared.exchange (true))
        return;
    void* frames[4];
    backtrace (frames, 4); // loads the unwinder now, so the first use in a handler does not
    struct sigaction action{};
    action.sa_handler = onCaptureSignal;
    sigemptyset (&action.sa_mask);
    // SA_RESTART lets many blocking system calls of a captured thread resume instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction (captureSignal, &action, nullptr);
}

int currentThreadId() noexcept
{
    return (int) syscall (SYS_gettid);
}

int captureOwnStack (void** frames, int maxFrames, int skip) noexcept
{
    void* all[maxStackFrames + 8];
    // The skipped frames are requested on top of maxFrames: 32 wanted with 3 skipped asks for 35.
    // The buffer caps the request at 72, so 64 wanted with 10 skipped yields at most 62.
    const int total = backtrace (all, juce::jmin (maxFrames + skip, maxStackFrames + 8));
    int count = 0;
    for (int i = skip; i < total && count < maxFrames; ++i)
        frames[count++] = all[i];
    return count;
}

void setThreadListFolder (const char* folder) noexcept
{
    threadListFolder.store (folder);
}

int captureOtherThreadStacks (int skipThreadId, ThreadStack* out, int maxThreads, bool& busy, int& listError) noexcept
{
    busy = false;
    listError = 0;
    const long start = monotonicMs();
    while (captureBusy.test_and_set())
    {
        if (monotonicMs() - start > 2000)
        {
            busy = true;
            return 0;
        }
        sleepMs (5);
    }

    int ids[512];
    const int idCount = listThreadIds (ids, 512);
    if (idCount < 0)
    {
        // Falls back to -1 so that a failed listing is never reported as 0, which means success.
        listError = errno != 0 ? errno : -1;
        captureBusy.clear();
        return 0;
    }
    const int self = currentThreadId();
    const int pid = (int) getpid();
    int written = 0;
    for (int i = 0; i < idCount && written < maxThreads; ++i)
    {
        if (ids[i] == self || ids[i] == skipThreadId)
            continue;
        // written advances only on an answer, so the slot of a thread that ended or stayed silent
        // is reused for the next one.
        auto& slot = out[written];
        slot.threadId = ids[i];
        slot.count = 0;
        captureAnswered.store (0);
        captureSlot.store (&slot);
        // The target goes last: once the handler sees its own id here, the slot and the cleared
        // answer flag are already in place.
        captureTarget.store (ids[i]);
        if (syscall (SYS_tgkill, pid, ids[i], captureSignal) != 0)
            continue;
        const long asked = monotonicMs();
        while (captureAnswered.load() == 0 && monotonicMs() - asked < 500)
            sleepMs (1);
        const bool answered = captureAnswered.load() != 0;
        // With no target set, a handler that starts after the timeout leaves the slot alone.
        captureTarget.store (0);
        if (answered)
            ++written;
    }
    captureSlot.store (nullptr);
    captureBusy.clear();
    return written;
}

// Reads the map in chunks and reassembles lines across chunk borders, holding one module back
// until a different path shows that it is complete.
void forEachMappedModule (bool (*visit) (void* context, const MappedModule& module), void* context) noexcept
{
    const int fd = open ("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;

    char buffer[8192];
    char line[1024];
    int lineLength = 0;
    char currentPath[512] = {};
    MappedModule current;
    current.path = currentPath;

    // Consecutive mappings of one file make one module; a new path hands the last one on.
    const auto handleLine = [&] (const char* text)
    {
        const char* p = text;
        const auto from = parseHex (p);
        if (*p++ != '-')
            return true;
        const auto to = parseHex (p);
        // Skip permissions, offset, device and inode to the path.
        for (int field = 0; field < 4; ++field)
        {
            while (*p == ' ')
                ++p;
            while (*p != ' ' && *p != 0)
                ++p;
        }
        while (*p == ' ')
            ++p;
        // Anonymous mappings and names such as [heap] are passed over without closing the current
        // module. A file mapped at 1000-2000 and 3000-4000 with anonymous memory between them is
        // therefore one module, 1000-4000.
        if (*p != '/')
            return true;
        if (current.end != 0 && std::strncmp (currentPath, p, sizeof (currentPath) - 1) == 0)
        {
            current.end = to;
            return true;
        }
        if (current.end != 0 && !visit (context, current))
            return false;
        // The last byte of currentPath is never written and stays zero, which keeps the text
        // terminated; the comparison above uses the same limit, so cut paths still match.
        std::strncpy (currentPath, p, sizeof (currentPath) - 1);
        current.start = from;
        current.end = to;
        return true;
    };

    bool going = true;
    while (going)
    {
        const auto n = read (fd, buffer, sizeof (buffer));
        if (n <= 0)
            break;
        for (long i = 0; i < n && going; ++i)
        {
            if (buffer[i] == '\n')
            {
                line[lineLength] = 0;
                going = handleLine (line);
                lineLength = 0;
            }
            else if (lineLength < (int) sizeof (line) - 1)
            {
                // Characters beyond 1023 are dropped until the newline, so an overlong line loses
                // its tail but the next one starts properly.
                line[lineLength++] = buffer[i];
            }
        }
    }
    close (fd);
    // The final module has no successor to hand it on, so it is visited here unless the visitor
    // already stopped the walk.
    if (going && current.end != 0)
        visit (context, current);
}

ModuleSpan findModuleFor (std::uintptr_t address) noexcept
{
    struct Search
    {
        std::uintptr_t address;
        ModuleSpan span;
    } search{address, {}};
    if (address == 0)
        return search.span;
    forEachMappedModule (
        [] (void* context, const MappedModule& module)
        {
            auto& s = *static_cast<Search*> (context);
            // The end is exclusive: an address equal to module.end belongs to whatever is mapped
            // next.
            if (s.address < module.start || s.address >= module.end)
                return true;
            std::strncpy (s.span.path, module.path, sizeof (s.span.path) - 1);
            s.span.path[sizeof (s.span.path) - 1] = 0;
            s.span.base = module.start;
            s.span.end = module.end;
            s.span.found = true;
            return false;
        },
        &search);
    // stat is async-signal-safe.
    struct stat info{};
    if (search.span.found && stat (search.span.path, &info) == 0 && info.st_mtime > 0)
        search.span.timeDateStamp = (std::uint32_t) info.st_mtime;
    return search.span;
}

int framesBeforeGeneratedCode (void* const* frames, int count, bool& stopped) noexcept
{
    stopped = false;
    // Null frames do not end the list. If frames 0 and 1 lie in files and frame 2 does not, the
    // result is 3 with stopped set. Each lookup rereads the process map.
    for (int i = 0; i < count; ++i)
        if (frames[i] != nullptr && !findModuleFor ((std::uintptr_t) frames[i]).found)
        {
            stopped = true;
            return i + 1;
        }
    return count;
}

juce::String listProcessThreads()
{
    const juce::File tasks ("/proc/self/task");
    if (!tasks.isDirectory())
        return "  (/proc/self/task not available)\n";
    juce::String text;
    int count = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (tasks, false, "*", juce::File::findDirectories))
    {
        auto name = readTextFile (entry.getFile().getChildFile ("comm")).trim();
        if (name.isEmpty())
            name = "(unnamed)";
        text << "  TID " << entry.getFile().getFileName() << " : " << name << "\n";
        ++count;
    }
    text << "  (" << count << " thread(s) in process)\n";
    return text;
}
} // namespace Virodad::Platform
