/*
 * Builds a crash report in fixed static buffers, saves it as a log and ends the process. At
 * start-up, install fills the text blocks, the paths and the clock offset, and only then hooks
 * std::terminate and the fatal signals. A failure then takes one of two routes: processor faults
 * go to reportFaultSafely, while aborts, uncaught exceptions, pure virtual calls and described
 * errors go to reportMessageSafely. Both pass enterCrashPath first, which admits a single report
 * per process, then append their sections to one SafeText, and end in finishCrash. That writes the
 * file, starts the helper process, waits for it and exits.
 */
#include "app/CrashReporter.h"

#include "app/CrashReportProcess.h"
#include "app/CrashSafeText.h"
#include "platform/CrashChildProcess.h"
#include "platform/CrashGuard.h"
#include "platform/StackCapture.h"
#include "platform/UnloadedModules.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>

namespace CrashReporter
{
namespace
{
// Everything the handler needs is made at installation, in static storage.
char appName[128];
char appVersion[64];
char crashFolder[1024];
char titleBlock[512];
char systemBlock[2048];
char moduleBlock[1024];
char exeName[256];
// Seconds east of UTC, so two hours ahead is 7200. It is read once at installation because
// localtime_r is not async-signal-safe; every time in the report therefore uses the offset that
// was in force at start-up.
long utcOffsetSeconds = 0;
// 0 means install has not run yet. finishCrash then treats the crash as one on the message thread,
// and reportMessageSafely prints the thread as unknown.
std::atomic<int> uiThreadId{0};
// Goes from 0 to 1 in enterCrashPath and is never reset, since the process ends with the first
// report.
std::atomic<int> crashInProgress{0};

// These buffers are static because a handler can neither allocate nor count on much stack: the
// alternate stack is only 64 KB, and the report alone may take 256 KB.
char reportStorage[256 * 1024];
char scratchStorage[8192];
// Kept apart from reportStorage because the message is still being read from here while the report
// is being filled there.
char messageStorage[4096];
Virodad::Platform::ThreadStack otherStacks[64];
BreadcrumbSlot crumbCopy[breadcrumbSlotCount];
// Must hold all the locals of the handler path, among them the 4096-byte read buffer of
// addMemoryLine, the 1400-byte path of finishCrash and the frame arrays. Larger locals in that
// path need a larger stack here.
char alternateStack[64 * 1024];

// Used twice: install hooks these signals and enterCrashPath unblocks them, so an addition takes
// effect in both places. A new entry also needs a name in signalName and exceptionCodeName, or the
// report shows only its number.
const int fatalSignals[] = {SIGABRT, SIGSEGV, SIGILL, SIGFPE, SIGBUS};
const int crashChildWaitMs = 30000;

// Cuts the text to size - 1 bytes, so size must be at least 1. A name of 200 bytes keeps its first
// 127 in appName.
void copyText (char* dest, std::size_t size, const juce::String& text)
{
    // strncpy writes no terminator when the text fills the space, which is why the last byte is
    // set by hand.
    std::strncpy (dest, text.toRawUTF8(), size - 1);
    dest[size - 1] = 0;
}

// Returns a pointer into the given path, so the result lives only as long as that path. A path
// ending in a slash gives an empty name, which addModuleName tests for.
const char* baseName (const char* path) noexcept
{
    const char* slash = std::strrchr (path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void civilFromDays (long long z, int& y, unsigned& m, unsigned& d) noexcept
{
    // Moves day 0 to 1 March of year 0. With years starting in March, the leap day is the last day
    // of a year and needs no special case in the month arithmetic.
    z += 719468;
    // An era is 400 years, or 146097 days. The correction for negative z makes the division round
    // down instead of towards zero, so doe stays within 0 to 146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = (unsigned) (z - era * 146097);
    // Removes the leap days before dividing by 365. For 1970-01-01, z is 719468, era 4 and doe
    // 135080; that gives yoe (135080 - 92 + 3 - 0) / 365 = 369, and so yy = 1969.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = (long long) yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and 153 is the number of days in each run of five months from
    // there. Continuing the example, doy is 306, mp is 1532 / 153 = 10 and d is 306 - 306 + 1 = 1.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next civil year: the
    // example's mp of 10 becomes month 1, and 1969 becomes 1970.
    y = (int) (yy + (m <= 2));
}

struct LocalTime
{
    int year;
    unsigned month, day, hour, minute, second, millisecond;
};

// Does the calendar arithmetic itself from clock_gettime and the stored offset, because the
// library's local-time functions may take locks or allocate.
LocalTime localNow() noexcept
{
    timespec now{};
    clock_gettime (CLOCK_REALTIME, &now);
    const long long local = (long long) now.tv_sec + utcOffsetSeconds;
    long long days = local / 86400;
    long long rest = local % 86400;
    // Division in C++ truncates towards zero, so a local time before 1970 leaves a negative
    // remainder. For -3600 the rest becomes 82800 and the day -1, which is 23:00 on 31 December
    // 1969.
    if (rest < 0)
    {
        rest += 86400;
        --days;
    }
    LocalTime t{};
    civilFromDays (days, t.year, t.month, t.day);
    t.hour = (unsigned) (rest / 3600);
    t.minute = (unsigned) (rest / 60 % 60);
    t.second = (unsigned) (rest % 60);
    t.millisecond = (unsigned) (now.tv_nsec / 1000000);
    return t;
}

const char* const monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "9:05:07", as the breadcrumbs and the crash time show it.
void addTimeOfDay (SafeText& out, unsigned hour, unsigned minute, unsigned second) noexcept
{
    out.addDecimal (hour).add (':').addPadded (minute, 2).add (':').addPadded (second, 2);
}

// Finds the field by name in the kernel's status text and converts its kB figure to whole
// megabytes, rounding down: "VmRSS: 204800 kB" gives "200MB". It uses plain open and read because
// stdio may allocate. A failed read or an absent field still finishes the line, with "unknown".
void addMemoryLine (SafeText& out, const char* label, const char* field) noexcept
{
    out.add (label).add (' ');
    const int fd = open ("/proc/self/status", O_RDONLY | O_CLOEXEC);
    char buffer[4096];
    // One byte is held back for the terminator that strstr needs. A field beyond the first 4095
    // bytes would not be found.
    long n = fd >= 0 ? read (fd, buffer, sizeof (buffer) - 1) : -1;
    if (fd >= 0)
        close (fd);
    if (n > 0)
    {
        buffer[n] = 0;
        if (const char* at = std::strstr (buffer, field))
        {
            at += std::strlen (field);
            while (*at == ' ' || *at == '\t')
                ++at;
            long long kb = 0;
            while (*at >= '0' && *at <= '9')
                kb = kb * 10 + (*at++ - '0');
            out.addDecimal (kb / 1024).add ("MB\n");
            return;
        }
    }
    out.add ("unknown\n");
}

void addCrashTime (SafeText& out) noexcept
{
    const auto t = localNow();
    // The month index is taken modulo 12 so that it cannot run past the table.
    out.add ("Crash Time: ").addDecimal (t.day).add (' ').add (monthNames[(t.month - 1) % 12]).add (' ');
    out.addDecimal (t.year).add (' ');
    addTimeOfDay (out, t.hour, t.minute, t.second);
    out.add ("\nCrash Time (ISO8601): ").addPadded ((unsigned) t.year, 4).add ('-').addPadded (t.month, 2).add ('-');
    out.addPadded (t.day, 2).add ('T').addPadded (t.hour, 2).add (':').addPadded (t.minute, 2).add (':');
    out.addPadded (t.second, 2).add ('.').addPadded (t.millisecond, 3);
    // The sign is written separately, so the hours and minutes come from the absolute value. An
    // offset of -12600 gives 3 hours and 210 % 60 = 30 minutes, printed as "-03:30".
    const long offset = utcOffsetSeconds < 0 ? -utcOffsetSeconds : utcOffsetSeconds;
    out.add (utcOffsetSeconds < 0 ? '-' : '+').addPadded ((unsigned) (offset / 3600), 2).add (':');
    out.addPadded ((unsigned) (offset / 60 % 60), 2).add ('\n');
    out.add ("App Version: ").add (appVersion[0] != 0 ? appVersion : "unknown").add ('\n');
    addMemoryLine (out, "Process Memory (working set):", "VmRSS:");
    addMemoryLine (out, "Process Memory (peak):", "VmHWM:");
}

void addBreadcrumbSection (SafeText& out) noexcept
{
    out.add ("=== RECENT ACTIVITY (BREADCRUMBS) ===\n");
    // The slots are copied to static storage first, which keeps them off the handler's stack and
    // lets the loop work on its own copy.
    const int n = copyBreadcrumbSlots (crumbCopy);
    if (n == 0)
        out.add ("(none recorded)\n");
    for (int i = 0; i < n; ++i)
    {
        // Breadcrumb times are milliseconds in UTC and only the time of day is kept. With timeMs
        // 82800000 and an offset of 7200, local is 90000 and the rest 3600, shown as "1:00:00"
        // although the date has moved on by a day.
        const long long local = crumbCopy[i].timeMs / 1000 + utcOffsetSeconds;
        long long rest = local % 86400;
        if (rest < 0)
            rest += 86400;
        out.add ("  ");
        addTimeOfDay (out, (unsigned) (rest / 3600), (unsigned) (rest / 60 % 60), (unsigned) (rest % 60));
        out.add ("  ").add (crumbCopy[i].text).add ('\n');
    }
    out.add ('\n');
}

// "i: module!0x<address> (module+0x<offset>)", or "i: 0x<address>" outside every module.
// Looking symbols up is not signal-safe: the crash-report process names them
// afterwards from these addresses and the module list.
void addFrames (SafeText& out, void* const* frames, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        // The absolute address is always written, even where no module matches, since it is what
        // the later naming works from. The offset from the module base is added because it stays
        // the same when the module is loaded elsewhere: address 0x5a30 in a module based at 0x5000
        // has offset 0xa30.
        const auto address = (std::uintptr_t) frames[i];
        out.addDecimal (i).add (": ");
        const auto module = Virodad::Platform::findModuleFor (address);
        if (module.found)
            out.add (baseName (module.path)).add ('!');
        out.add ("0x").addHex (address);
        if (module.found && address >= module.base)
            out.add (" (").add (baseName (module.path)).add ("+0x").addHex (address - module.base).add (')');
        else if (const auto gone = Virodad::Platform::findUnloadedModule (address); !module.found && gone.found)
            out.add (" (unloaded ").add (baseName (gone.path)).add ("+0x").addHex (address - gone.start).add (')');
        out.add ('\n');
    }
}

// The mapped files, so the frames can be named after the process is gone.
void addModuleList (SafeText& out) noexcept
{
    out.add ("=== LOADED MODULES ===\n");
    Virodad::Platform::forEachMappedModule (
        [] (void* context, const Virodad::Platform::MappedModule& module)
        {
            // A lambda converts to a plain function pointer only without captures, so the output
            // text travels through the context pointer.
            auto& text = *static_cast<SafeText*> (context);
            text.add ("0x").addHex (module.start).add ("-0x").addHex (module.end).add (' ').add (module.path).add ('\n');
            return true;
        },
        &out);
}

// "Faulting Module: <name>", or "(unnamed module)" for a module without one.
void addModuleName (SafeText& out, const char* path) noexcept
{
    const char* name = baseName (path);
    out.add ("Faulting Module: ").add (*name != 0 ? name : "(unnamed module)").add ('\n');
}

// Shared by loaded and unloaded modules, so both print the same fields. An end that is not above
// the base is written as size 0 instead of a huge wrapped-around number.
void addModuleBase (SafeText& out, std::uintptr_t base, std::uintptr_t end, std::uint32_t timeDateStamp) noexcept
{
    out.add ("Faulting Module Base: 0x").addHex (base).add ("  ImageSize: 0x").addHex (end > base ? end - base : 0);
    out.add ("  TimeDateStamp: 0x").addHex (timeDateStamp).add ('\n');
}

// Tries the loaded modules first and looks at the unloaded ones only when none matches. An address
// in an unloaded module usually means code was called after its library had been closed, so that
// state is spelled out in the report.
void addFaultingModule (SafeText& out, std::uintptr_t address) noexcept
{
    out.add ("=== FAULTING MODULE ===\n");
    const auto module = Virodad::Platform::findModuleFor (address);
    if (!module.found)
    {
        if (const auto gone = Virodad::Platform::findUnloadedModule (address); gone.found)
        {
            addModuleName (out, gone.path);
            out.add ("Faulting Module State: UNLOADED before the fault - the address is where this module was mapped\n");
            addModuleBase (out, gone.start, gone.end, gone.timeDateStamp);
            out.add ("Faulting Module Offset: 0x").addHex (address - gone.start).add ('\n');
            return;
        }
        out.add ("Faulting Module: (unknown - not inside a loaded module)\n");
        return;
    }
    addModuleName (out, module.path);
    addModuleBase (out, module.base, module.end, module.timeDateStamp);
    if (address >= module.base)
        out.add ("Faulting Module Offset: 0x").addHex (address - module.base).add ('\n');
}

void addOtherThreads (SafeText& out, int skipThreadId) noexcept
{
    out.add ("=== OTHER THREADS ===\n");
    bool busy = false;
    int listError = 0;
    // The limit of 64 must match the size of otherStacks. A listing error ends the section with
    // its number, as there are no stacks to print then.
    const int n = Virodad::Platform::captureOtherThreadStacks (skipThreadId, otherStacks, 64, busy, listError);
    if (listError != 0)
    {
        out.add ("Failed to create thread snapshot. Error: ").addDecimal (listError).add ('\n');
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        out.add ("\n=== THREAD ").addDecimal (otherStacks[i].threadId).add (" ===\n");
        if (otherStacks[i].count == 0)
            out.add ("(No stack frames captured)\n");
        bool stopped = false;
        // Prints only the frames that come before dynamically generated code and says so when the
        // list was cut.
        addFrames (out, otherStacks[i].frames,
                   Virodad::Platform::framesBeforeGeneratedCode (otherStacks[i].frames, otherStacks[i].count, stopped));
        if (stopped)
            out.add ("(walk stopped at dynamically-generated code)\n");
    }
    if (n > 0)
        out.add ("\n(").addDecimal (n).add (" other thread(s) captured)\n");
    else
        out.add ("(No other threads found)\n");
}

// write may take only part of the data, so the loop continues from where it stopped. It gives up
// on an error or a zero result and reports nothing; callers that must know rely on fsync or do
// without.
void writeAll (int fd, const char* text, std::size_t length) noexcept
{
    while (length > 0)
    {
        const auto n = write (fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= (std::size_t) n;
    }
}

// Line feeds as CR LF, through a temporary file renamed into place: the log is whole or absent.
bool writeCrashLogFile (const SafeText& report, char* pathOut, std::size_t pathSize) noexcept
{
    // The result is ignored because the folder usually exists already. If it can't be made, the
    // open below fails and the function returns false. mkdir creates one level only, which is why
    // install creates the parent.
    mkdir (crashFolder, 0755);
    const auto t = localNow();
    SafeText path (pathOut, pathSize);
    path.add (crashFolder).add ('/').add (appName).add ("_Crash_").addPadded ((unsigned) t.year, 4);
    path.addPadded (t.month, 2).addPadded (t.day, 2).add ('_').addPadded (t.hour, 2).addPadded (t.minute, 2);
    path.addPadded (t.second, 2).add (".log");

    SafeText temporary (scratchStorage, sizeof (scratchStorage));
    temporary.add (path.text()).add (".tmp");
    const int fd = open (temporary.text(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const char* text = report.text();
    std::size_t start = 0;
    // Writes each run of text up to a line feed, then CR LF in its place. A line feed that already
    // follows a carriage return stays in the run, so it is not doubled: "a\nb\r\nc" comes out with
    // one CR LF after a and one after b.
    for (std::size_t i = 0; i < report.getLength(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
        {
            writeAll (fd, text + start, i - start);
            writeAll (fd, "\r\n", 2);
            start = i + 1;
        }
    writeAll (fd, text + start, report.getLength() - start);
    // The data must reach the disk before the rename; otherwise a power loss could leave the final
    // name on an incomplete file. On failure the caller gets false and treats the log as not
    // written.
    const bool synced = fsync (fd) == 0;
    close (fd);
    return synced && rename (temporary.text(), path.text()) == 0;
}

void appendNobodyAskedRecord (const char* path) noexcept
{
    // Opened without O_CREAT, so a log that has gone is not brought back as a file holding nothing
    // but this record.
    const int fd = open (path, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return;
    // Must stay in step with what appendNotificationRecord writes for two false flags. The CR LF
    // pairs are spelled out because writeAll does no conversion, and sizeof - 1 leaves off the
    // terminating zero.
    const char record[] = "\r\n=== CRASH-TIME NOTIFICATION ===\r\nSend offered: no\r\nReport sent: no\r\n";
    writeAll (fd, record, sizeof (record) - 1);
    fsync (fd);
    close (fd);
}

// The crash log and the standard-error line, then the crash-report process
// (names the frames, then asks the user when the crash was on the message
// thread), then the exit. Nothing is shown from this process.
[[noreturn]] void finishCrash (const SafeText& report) noexcept
{
    // The longest path is 1023 bytes of folder, a slash, 127 of name, 7 for "_Crash_", 15 for date
    // and time and 4 for ".log": 1177 and a terminator, which fits. The text must stay valid until
    // the child has been waited for, as the arguments point to it.
    char path[1400];
    // Without a log there is nothing to name or show, so the helper is not started and the process
    // just ends.
    const bool written = writeCrashLogFile (report, path, sizeof (path));
    if (written)
    {
        // Goes straight to descriptor 2, because stdio could be locked by the thread that crashed.
        writeAll (2, "\n", 1);
        writeAll (2, appName, std::strlen (appName));
        const int ui = uiThreadId.load();
        const bool onUiThread = ui == 0 || ui == Virodad::Platform::currentThreadId();
        const char* where = onUiThread ? " crashed. Crash log: " : " crashed on a non-UI thread. Crash log: ";
        writeAll (2, where, std::strlen (where));
        writeAll (2, path, std::strlen (path));
        writeAll (2, "\n", 1);

        // The options must match the command line described in app/CrashReportProcess.h, and the
        // null pointer ends the list.
        const char* arguments[] = {crashReportOption, path,         "--crash-thread", onUiThread ? "ui" : "other",
                                   "--ready-fd",      "@READY_FD@", "--app-name",     appName,
                                   "--app-version",   appVersion,   nullptr};
        auto child = Virodad::Platform::startCrashChild (arguments);
        // The helper appends the notification record once it has taken the log over;
        // one that never answers is stopped, so the record is written exactly once.
        if (!Virodad::Platform::waitForCrashChild (child, crashChildWaitMs))
        {
            // A pid of 0 or -1 would make kill signal the whole process group or every process it
            // may reach, so a child that did not start must be skipped.
            if (child.pid > 0)
                kill (child.pid, SIGKILL);
            appendNobodyAskedRecord (path);
        }
    }
    // Exit code 1 means the crash path ran to its end; enterCrashPath uses 3 for a failure during
    // reporting.
    terminateNow (1);
}

// Must come before anything touches the shared report buffers. The compare-and-exchange lets one
// caller through; any later one, from this thread or another, ends the process with 3.
void enterCrashPath() noexcept
{
    int expected = 0;
    if (!crashInProgress.compare_exchange_strong (expected, 1))
        terminateNow (3);
    // A signal is blocked while its handler runs: a fault of the same kind while
    // this report is made would then end the process by the signal. Unblocked,
    // it comes back here and ends it with 3.
    sigset_t fatal;
    sigemptyset (&fatal);
    for (const int s : fatalSignals)
        sigaddset (&fatal, s);
    pthread_sigmask (SIG_UNBLOCK, &fatal, nullptr);
}

// The route for failures that have no faulting instruction. It prints the captured stack whole and
// leaves out the faulting module and the other threads. The message must not lie in reportStorage,
// which is overwritten here.
[[noreturn]] void reportMessageSafely (const char* message) noexcept
{
    enterCrashPath();
    void* frames[Virodad::Platform::maxStackFrames];
    const int count = Virodad::Platform::captureOwnStack (frames, Virodad::Platform::maxStackFrames, 0);

    SafeText out (reportStorage, sizeof (reportStorage));
    out.add (titleBlock);
    addCrashTime (out);
    out.add ("\n=== EXCEPTION INFORMATION ===\n").add (message).add ('\n');
    const int self = Virodad::Platform::currentThreadId();
    const int ui = uiThreadId.load();
    out.add ("Crashing Thread: ")
        .add (ui == 0 ? "unknown (crash handler not installed yet)"
                      : (ui == self ? "UI/message thread" : "NOT the UI/message thread"))
        .add (" (id ")
        .addDecimal (self)
        .add (")\n\n");
    out.add (systemBlock).add ('\n').add (moduleBlock).add ('\n');
    addBreadcrumbSection (out);
    out.add ("=== STACK TRACE (Crashing Thread) ===\n");
    addFrames (out, frames, count);
    out.add ('\n');
    addModuleList (out);
    out.add ('\n');
    finishCrash (out);
}

// The route for real processor faults. The instruction pointer and error bits come from the saved
// register context in its x86-64 Linux layout; without a context both stay 0 and the report is
// still written.
[[noreturn]] void reportFaultSafely (int signalNumber, siginfo_t* info, void* context) noexcept
{
    enterCrashPath();
    std::uintptr_t instruction = 0;
    long errorBits = 0;
    if (context != nullptr)
    {
        const auto* uc = static_cast<const ucontext_t*> (context);
        instruction = (std::uintptr_t) uc->uc_mcontext.gregs[REG_RIP];
        errorBits = uc->uc_mcontext.gregs[REG_ERR];
    }

    void* all[Virodad::Platform::maxStackFrames];
    int count = Virodad::Platform::captureOwnStack (all, Virodad::Platform::maxStackFrames, 0);
    // Start the stack at the faulting instruction: the frames above it are this handler's.
    int first = 0;
    for (int i = 0; i < count; ++i)
        if ((std::uintptr_t) all[i] == instruction)
        {
            first = i;
            break;
        }

    const int self = Virodad::Platform::currentThreadId();
    SafeText out (reportStorage, sizeof (reportStorage));
    out.add (titleBlock);
    addCrashTime (out);
    out.add ('\n').add (systemBlock).add ('\n').add (moduleBlock).add ('\n');
    addBreadcrumbSection (out);
    out.add ("=== EXCEPTION INFORMATION ===\n");
    out.add ("Exception Code: ");
    if (const char* name = exceptionCodeName (signalNumber, info != nullptr ? info->si_code : 0))
        out.add (name);
    else
        out.add ("Unknown Exception (0x").addHex ((std::uintptr_t) signalNumber).add (')');
    out.add ('\n');
    out.add ("Exception Address: 0x").addHex (instruction).add ('\n');
    out.add ("Crashing Thread ID: ").addDecimal (self).add ('\n');
    if ((signalNumber == SIGSEGV || signalNumber == SIGBUS) && info != nullptr)
    {
        // The bits come from the processor's page-fault error code, and instruction fetch is
        // tested first. 0x14 has bit 0x10 set and reads "executing", 0x6 has 0x2 and reads
        // "writing", and 0x4 has neither and reads "reading".
        const char* kind = (errorBits & 0x10) != 0 ? "executing" : ((errorBits & 0x2) != 0 ? "writing" : "reading");
        out.add ("Access violation ").add (kind).add (" address: 0x").addHex ((std::uintptr_t) info->si_addr).add ('\n');
    }
    out.add ('\n');
    addFaultingModule (out, instruction);
    out.add ("\n=== STACK TRACE (Crashing Thread) ===\n");
    addFrames (out, all + first, count - first);
    out.add ('\n');
    addOtherThreads (out, self);
    out.add ('\n');
    addModuleList (out);
    out.add ('\n').addRule().add ("                           END OF CRASH REPORT\n").addRule();
    finishCrash (out);
}

void handleSignal (int signalNumber, siginfo_t* info, void* context)
{
    onFatalSignal (signalNumber, info, context);
}

// Walks the ELF note segments of the running executable and returns its GNU build id in upper-case
// hex, or an empty string if there is none. It allocates, so it belongs to start-up, not to the
// handler.
juce::String readBuildId()
{
    juce::String id;
    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* data) -> int
        {
            // The first entry is the executable itself.
            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const auto& header = info->dlpi_phdr[i];
                if (header.p_type != PT_NOTE)
                    continue;
                auto* p = reinterpret_cast<const unsigned char*> (info->dlpi_addr + header.p_vaddr);
                const auto* end = p + header.p_memsz;
                // A note is a 12-byte header, then name and description, each padded to 4 bytes.
                // With a name of 4 and a description of 20, desc is at p + 16 and the next note at
                // p + 36. memcpy reads the sizes without relying on alignment.
                while (p + 12 <= end)
                {
                    std::uint32_t nameSize, descSize, type;
                    std::memcpy (&nameSize, p, 4);
                    std::memcpy (&descSize, p + 4, 4);
                    std::memcpy (&type, p + 8, 4);
                    const auto* desc = p + 12 + ((nameSize + 3) & ~3u);
                    if (type == 3 /* NT_GNU_BUILD_ID */ && desc + descSize <= end)
                    {
                        *static_cast<juce::String*> (data) = juce::String::toHexString (desc, (int) descSize, 0).toUpperCase();
                        return 1;
                    }
                    p = desc + ((descSize + 3) & ~3u);
                }
            }
            // A non-zero result stops dl_iterate_phdr, so the libraries after the executable are
            // not searched and their ids can't be taken for its own.
            return 1;
        },
        &id);
    return id;
}
} // namespace

// The default text "signal" is also a marker: onFatalSignal compares against it to decide whether
// to add the number.
const char* signalName (int signalNumber) noexcept
{
    switch (signalNumber)
    {
        case SIGABRT: return "SIGABRT (abort)";
        case SIGSEGV: return "SIGSEGV (segmentation fault)";
        case SIGILL: return "SIGILL (illegal instruction)";
        case SIGFPE: return "SIGFPE (floating-point exception)";
        case SIGBUS: return "SIGBUS (bus error)";
        default: return "signal";
    }
}

// The processor exception each fault stands for, by the names a crash report
// has always given them; nullptr for one without a name.
const char* exceptionCodeName (int signalNumber, int code) noexcept
{
    switch (signalNumber)
    {
        case SIGSEGV: return "Access Violation (EXCEPTION_ACCESS_VIOLATION)";
        case SIGBUS:
            return code == BUS_ADRALN ? "Datatype Misalignment (EXCEPTION_DATATYPE_MISALIGNMENT)"
                                      : "In Page Error (EXCEPTION_IN_PAGE_ERROR)";
        case SIGILL:
            return code == ILL_PRVOPC || code == ILL_PRVREG ? "Privileged Instruction (EXCEPTION_PRIV_INSTRUCTION)"
                                                            : "Illegal Instruction (EXCEPTION_ILLEGAL_INSTRUCTION)";
        case SIGTRAP:
            return code == TRAP_TRACE ? "Single Step (EXCEPTION_SINGLE_STEP)" : "Breakpoint (EXCEPTION_BREAKPOINT)";
        case SIGFPE:
            switch (code)
            {
                case FPE_INTDIV: return "Integer Divide By Zero (EXCEPTION_INT_DIVIDE_BY_ZERO)";
                case FPE_INTOVF: return "Integer Overflow (EXCEPTION_INT_OVERFLOW)";
                case FPE_FLTDIV: return "Float Divide By Zero (EXCEPTION_FLT_DIVIDE_BY_ZERO)";
                case FPE_FLTOVF: return "Float Overflow (EXCEPTION_FLT_OVERFLOW)";
                case FPE_FLTUND: return "Float Underflow (EXCEPTION_FLT_UNDERFLOW)";
                case FPE_FLTRES: return "Float Inexact Result (EXCEPTION_FLT_INEXACT_RESULT)";
                case FPE_FLTINV: return "Float Invalid Operation (EXCEPTION_FLT_INVALID_OPERATION)";
                case FPE_FLTSUB: return "Array Bounds Exceeded (EXCEPTION_ARRAY_BOUNDS_EXCEEDED)";
                default: return nullptr;
            }
        default: return nullptr;
    }
}

juce::File crashLogFolder (const juce::String& applicationName)
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (applicationName + "_CrashLogs");
}

juce::String describeSystem()
{
    juce::String s;
    s << "=== SYSTEM INFORMATION ===\n"
      << "OS: " << juce::SystemStats::getOperatingSystemName() << "\n"
      << "CPU: " << juce::SystemStats::getCpuModel() << "\n"
      << "CPU Cores: " << juce::SystemStats::getNumCpus() << " logical, " << juce::SystemStats::getNumPhysicalCpus()
      << " physical\n"
      << "RAM: " << juce::SystemStats::getMemorySizeInMegabytes() << " MB\n"
      << "Computer: " << juce::SystemStats::getComputerName() << "\n"
      << "User: " << juce::SystemStats::getLogonName() << "\n"
      << "JUCE Version: " << juce::SystemStats::getJUCEVersion() << "\n";
    return s;
}

// ImageSize here is the size of the file on disk and TimeDateStamp its modification time in
// seconds. The faulting-module section takes its size from the mapped range instead, so the two
// can differ for the same executable.
juce::String describeModuleIdentity()
{
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    // The function's own address serves to find the module that holds this code.
    const auto module = Virodad::Platform::findModuleFor ((std::uintptr_t) &describeModuleIdentity);
    juce::String s;
    s << "=== MODULE IDENTITY ===\n"
      << "Module: " << (exe.getFileName().isNotEmpty() ? exe.getFileName() : juce::String ("(unknown)")) << "\n"
      << "Base: 0x" << juce::String::toHexString ((juce::int64) module.base) << "\n"
      << "ImageSize: 0x" << juce::String::toHexString ((juce::int64) exe.getSize()) << "  TimeDateStamp: 0x"
      << juce::String::toHexString ((juce::int64) (exe.getLastModificationTime().toMilliseconds() / 1000)) << "\n";
    if (const auto buildId = readBuildId(); buildId.isNotEmpty())
        s << "PDB: " << buildId << " age 0\n";
    return s;
}

// Must run on the message thread, whose id it records and which receives the alternate stack. All
// texts are prepared before the handlers are hooked, so that a crash straight afterwards finds
// them filled.
void install (const juce::String& applicationName, const juce::String& version)
{
    copyText (appName, sizeof (appName), applicationName);
    copyText (appVersion, sizeof (appVersion), version);
    uiThreadId.store (Virodad::Platform::currentThreadId());

    const auto folder = crashLogFolder (applicationName);
    folder.getParentDirectory().createDirectory();
    copyText (crashFolder, sizeof (crashFolder), folder.getFullPathName());
    copyText (exeName, sizeof (exeName), juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName());

    juce::String title;
    title << juce::String::repeatedString ("=", 80) << "\n" << juce::String::repeatedString (" ", 27)
          << "CRASH REPORT - " << applicationName << "\n"
          << juce::String::repeatedString ("=", 80) << "\n\n";
    copyText (titleBlock, sizeof (titleBlock), title);
    copyText (systemBlock, sizeof (systemBlock), describeSystem());
    copyText (moduleBlock, sizeof (moduleBlock), describeModuleIdentity());

    const auto now = std::time (nullptr);
    std::tm local{};
    localtime_r (&now, &local);
    utcOffsetSeconds = local.tm_gmtoff;

    Virodad::Platform::prepareStackCapture();
    std::set_terminate (onTerminate);

    // The installing thread (the message thread) gets a stack of its own for a handler after a stack overflow.
    stack_t alternate{};
    alternate.ss_sp = alternateStack;
    alternate.ss_size = sizeof (alternateStack);
    sigaltstack (&alternate, nullptr);

    struct sigaction action{};
    action.sa_sigaction = handleSignal;
    // With an empty mask, the other fatal signals can still arrive while the handler runs, so a
    // different kind of fault inside it reaches enterCrashPath.
    sigemptyset (&action.sa_mask);
    // SA_SIGINFO passes on the fault address and code. SA_ONSTACK makes the handler use the
    // alternate stack; without it a stack overflow would leave no room to run. A thread with no
    // alternate stack runs the handler on its own stack.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (const int s : fatalSignals)
        sigaction (s, &action, nullptr);

    // The plug-in crash guard goes on top and hands faults outside a guarded call down to these handlers;
    // installed the other way round, guarded plug-in calls would no longer be caught.
    Virodad::Platform::installCrashGuard();
}

void onFatalSignal (int signalNumber, siginfo_t* info, void* context)
{
    // A second failure while one is being reported (a fault inside the reporter
    // included) ends the process with 3 in enterCrashPath.
    if (signalNumber == SIGABRT || info == nullptr || info->si_code <= 0)
    {
        SafeText message (messageStorage, sizeof (messageStorage));
        message.add ("Fatal signal: ").add (signalName (signalNumber));
        if (std::strcmp (signalName (signalNumber), "signal") == 0)
            message.add (' ').addDecimal (signalNumber);
        reportMessageSafely (message.text());
    }
    reportFaultSafely (signalNumber, info, context);
}

// Rethrows the current exception to learn its type. The message is built inside the catch block,
// where the exception object is certain to be alive. typeid gives the mangled name, such as
// "St13runtime_error". As reportFatalMessage does not return, the abort that would follow
// std::terminate never happens.
void onTerminate()
{
    juce::String message;
    if (auto current = std::current_exception())
    {
        try
        {
            std::rethrow_exception (current);
        }
        catch (const std::exception& e)
        {
            message << "Uncaught C++ exception\nType: " << typeid (e).name() << "\nWhat: " << e.what();
        }
        catch (...)
        {
            message = "Uncaught non-std C++ exception (unknown type).";
        }
    }
    else
    {
        message = "std::terminate() was called with no active C++ exception.";
    }
    reportFatalMessage (message);
}

void onPureCall()
{
    // No allocation: the object whose call failed may be half gone, and the heap with it.
    reportMessageSafely ("Pure virtual function call (_purecall)\n"
                         "A virtual method was called on an object whose derived part was not - or was no\n"
                         "longer - constructed. Typically a virtual call made during that object's own\n"
                         "construction or destruction, or one made through a pointer to a destroyed\n"
                         "object whose storage still holds an abstract base's vtable.");
}

// Copies the message into static storage before the crash path starts, so the report does not
// depend on the caller's string.
void reportFatalMessage (const juce::String& message)
{
    SafeText text (messageStorage, sizeof (messageStorage));
    text.add (message.toRawUTF8());
    reportMessageSafely (text.text());
}

// _exit skips exit handlers, static destructors and stdio flushing, which could block or fault in
// a crashed process, and it may be called from a signal handler.
void terminateNow (int exitCode) noexcept
{
    _exit (exitCode);
}

void appendNotificationRecord (const juce::File& logFile, bool sendOffered, bool reportSent)
{
    // Appending would create the file, and a log holding only this record would be no crash log.
    if (!logFile.existsAsFile())
        return;
    logFile.appendText (juce::String ("\n=== CRASH-TIME NOTIFICATION ===\n") + "Send offered: "
                            + (sendOffered ? "yes" : "no") + "\nReport sent: " + (reportSent ? "yes" : "no") + "\n",
                        false, false, "\r\n");
}

// Reuses the report's memory line with an empty label: addMemoryLine then writes " 200MB\n", and
// trim leaves "200MB".
std::pair<juce::String, juce::String> processMemoryUsage()
{
    char storage[128];
    SafeText rss (storage, sizeof (storage));
    addMemoryLine (rss, "", "VmRSS:");
    char peakStorage[128];
    SafeText peak (peakStorage, sizeof (peakStorage));
    addMemoryLine (peak, "", "VmHWM:");
    return {juce::String (rss.text()).trim(), juce::String (peak.text()).trim()};
}
} // namespace CrashReporter

// The run-time library calls this for a call through a pure virtual slot; the
// program's own definition replaces the library's, which only aborts.
extern "C" [[noreturn]] void __cxa_pure_virtual()
{
    // The library's own version would end in abort and so give a plain SIGABRT report; this one
    // names the actual cause.
    CrashReporter::onPureCall();
}
