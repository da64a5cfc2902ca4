/*
 * Checks crash reporting from outside, by running a small child program that crashes in a chosen
 * way and reading the log it leaves behind. The child gets a temporary folder as HOME, so each
 * test finds only its own logs; crash() must return before the log is looked up. Other tests feed
 * literal texts and files with set times to the functions that parse reports and decide whether to
 * offer a log. One test needs an X display and operates the real dialog, which runs in a separate
 * process, through xdotool. The last one checks the names given to signals and their codes.
 */
#include "app/CrashReporter.h"
#include "support/ChildRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace CrashReporter;

namespace
{
// Gives each test an empty home folder and a way to run the crashing child in it.
class CrashChildTest : public ::testing::Test
{
protected:
    juce::TemporaryFile home;
    // TemporaryFile only picks an unused name. The folder is made here, and removed with all its
    // contents, because the child fills it with logs.
    void SetUp() override { home.getFile().createDirectory(); }
    void TearDown() override { home.getFile().deleteRecursively(); }

    juce::File logFolder() const
    {
        return home.getFile().getChildFile ("Documents").getChildFile ("VirodadCrashTest_CrashLogs");
    }

    // No display: the crash-report process names the frames and asks nobody.
    VirodadTest::ChildExit crash (const char* how)
    {
        juce::StringPairArray environment;
        environment.set ("HOME", home.getFile().getFullPathName());
        environment.set ("DISPLAY", "");
        return VirodadTest::runChild ({VIRODAD_CRASH_REPORT_CHILD, how}, 60000, environment);
    }
};

// "i: app_crash_child!<function> + 0x<d> (app_crash_child+0x<o>) [<path>/CrashReportChild.cpp:<line>]"
bool framesName (const juce::StringArray& frames, const juce::String& function)
{
    // Any depth in the stack will do, but the function and its source file must stand in the same
    // frame. A frame with a name but no line information does not pass. The "()" limits this to
    // functions without parameters.
    for (const auto& frame : frames)
        if (frame.contains ("app_crash_child!(anonymous namespace)::" + function + "()")
            && frame.contains ("CrashReportChild.cpp:"))
            return true;
    return false;
}

// Returns the lines below a heading up to the next blank line or "===" line. In a report with "===
// THREAD 4243 ===" followed by "0: libc.so.6!syscall ...", that heading yields the one frame.
juce::StringArray framesAfter (const juce::String& text, const juce::String& heading)
{
    juce::StringArray frames;
    const auto lines = juce::StringArray::fromLines (text.replace ("\r\n", "\n"));
    // The heading must equal a whole line. If it is missing, indexOf gives -1 and the loop does
    // not start; otherwise the increment in the condition steps past the heading first.
    for (int i = lines.indexOf (heading); i >= 0 && ++i < lines.size();)
    {
        if (lines[i].startsWith ("===") || lines[i].isEmpty())
            break;
        frames.add (lines[i]);
    }
    return frames;
}

TEST_F (CrashChildTest, FaultLeavesACrashLogWithTheCrashingThreadsStack)
{
    const auto run = crash ("segv");
    // The child must end by an exit code, not by the signal itself: the handler finishes its
    // report and then exits with 1.
    ASSERT_TRUE (run.exited);
    EXPECT_EQ (run.code, 1);

    const auto log = newestCrashLog (logFolder());
    ASSERT_TRUE (log.existsAsFile());
    EXPECT_TRUE (log.getFileName().startsWith ("VirodadCrashTest_Crash_"));
    const auto text = log.loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n")); // CR LF line ends
    EXPECT_TRUE (text.contains ("CRASH REPORT - VirodadCrashTest"));
    EXPECT_EQ (reportValueAfter (text, "Exception Code: "), "Access Violation (EXCEPTION_ACCESS_VIOLATION)");
    EXPECT_EQ (reportValueAfter (text, "Access violation writing address: "), "0x0");
    EXPECT_EQ (reportValueAfter (text, "App Version: "), "1.2.3");
    EXPECT_EQ (reportFaultingModuleName (text), "app_crash_child");
    // The module's mapped size and its file's time stamp follow its base on one line.
    const auto base = reportValueAfter (text, "Faulting Module Base: ");
    // For a line such as "0x5500  ImageSize: 0x9000  TimeDateStamp: 0x65e6" this takes "9000", and
    // the next line takes "65e6". Both lose their "0x" and are read as hexadecimal below.
    const auto size = base.fromFirstOccurrenceOf ("  ImageSize: 0x", false, false).upToFirstOccurrenceOf (" ", false, false);
    const auto stamp = base.fromFirstOccurrenceOf ("  TimeDateStamp: 0x", false, false);
    EXPECT_TRUE (base.startsWith ("0x") && size.isNotEmpty() && stamp.isNotEmpty()) << base;
    EXPECT_GT (size.getHexValue64(), 0) << base;
    // The stamp counts seconds since 1970. The lower bound turns away zero and other small numbers
    // that could not be the build time of this file.
    EXPECT_GT (stamp.getHexValue64(), 1600000000) << base;
    EXPECT_TRUE (text.contains ("=== OTHER THREADS ===") && text.contains ("(1 other thread(s) captured)"));
    EXPECT_FALSE (text.contains ("(walk stopped at dynamically-generated code)")) << "no thread ran generated code";
    EXPECT_TRUE (text.contains ("END OF CRASH REPORT"));

    // Frame 0 lies inside the function that faulted, whose offset the child printed,
    // and names it with its source file and line.
    const auto printed = run.output.trim();
    // The child prints where the faulting function starts, as an offset into its module.
    const auto functionOffset = printed.fromFirstOccurrenceOf ("+0x", false, false).getHexValue64();
    const auto frames = reportStackFrames (text, 64);
    ASSERT_FALSE (frames.isEmpty());
    EXPECT_TRUE (frames[0].startsWith ("0: app_crash_child!(anonymous namespace)::crashInNamedFunction() + 0x")) << frames[0];
    EXPECT_TRUE (frames[0].contains ("/tests/fixtures/CrashReportChild.cpp:")) << frames[0];
    EXPECT_TRUE (framesName (frames, "crashInNamedFunction"));
    EXPECT_TRUE (frames.joinIntoString ("\n").contains ("app_crash_child!main + 0x")) << frames.joinIntoString ("\n");
    // The other thread is named too, and the mapped files are listed for a later look.
    EXPECT_TRUE (text.contains ("=== LOADED MODULES ===\r\n0x"));
    EXPECT_TRUE (text.contains ("/app_crash_child\r\n"));
    // Offsets relative to the module are compared, not addresses, because the load address may
    // differ from run to run. If the function starts at 0x1200, the frame must lie from 0x1200 up
    // to 0x123f.
    const auto frameOffset = frames[0].fromFirstOccurrenceOf ("(app_crash_child+0x", false, false)
                                 .upToFirstOccurrenceOf (")", false, false)
                                 .getHexValue64();
    EXPECT_GE (frameOffset, functionOffset);
    EXPECT_LT (frameOffset, functionOffset + 64);

    // The child leaves two breadcrumbs, and the last one is the most recent.
    EXPECT_EQ (reportBreadcrumbs (text).size(), 2);
    EXPECT_TRUE (lastBreadcrumbOf (text).endsWith ("  Add Track"));

    // Nobody was asked during the crash, so the next start offers the log.
    EXPECT_EQ (notificationState (readFileTail (log, 8192)), NotificationState::NotOffered);
    EXPECT_TRUE (shouldOfferCrashLog (log, {}, juce::Time::currentTimeMillis(), 7, NotificationState::NotOffered));
    // The second argument names a log already dealt with. The same file, offered with an empty
    // name just above, is refused once its own name is given.
    EXPECT_FALSE (shouldOfferCrashLog (log, log.getFileName(), juce::Time::currentTimeMillis(), 7,
                                       NotificationState::NotOffered));
}

// These failures carry a message instead of a processor exception. One table runs them all through
// the same checks.
TEST_F (CrashChildTest, MessageReportsOfAbortEscapedExceptionsAllocationFailureAndPureCalls)
{
    const struct
    {
        const char* how;
        // The full text expected between the section's heading and the next line break. Type names
        // appear as type_info gives them, so St13runtime_error is std::runtime_error.
        const char* message;
        const char* function; // the child's function that failed, named in the crashing stack
    } cases[] = {
        {"abort", "Fatal signal: SIGABRT (abort)", "abortInNamedFunction"},
        {"throw", "Uncaught C++ exception\r\nType: St13runtime_error\r\nWhat: the value x", "throwInNamedFunction"},
        {"throw-int", "Uncaught non-std C++ exception (unknown type).", "throwIntInNamedFunction"},
        {"bad-alloc", "Uncaught C++ exception\r\nType: St9bad_alloc\r\nWhat: std::bad_alloc", "allocateInNamedFunction"},
        {"pure-virtual",
         "Pure virtual function call (_purecall)\r\n"
         "A virtual method was called on an object whose derived part was not - or was no\r\n"
         "longer - constructed. Typically a virtual call made during that object's own\r\n"
         "construction or destruction, or one made through a pointer to a destroyed\r\n"
         "object whose storage still holds an abstract base's vtable.",
         "callPureInNamedFunction"},
    };
    for (const auto& c : cases)
    {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's allocator ends the process itself when a throwing new fails.
        if (juce::String (c.how) == "bad-alloc")
            continue;
#endif
        // Each case starts without logs. Otherwise, if a case wrote none, the newest log would be
        // that of the case before it, and some checks would pass on the wrong file.
        logFolder().deleteRecursively();
        const auto run = crash (c.how);
        ASSERT_TRUE (run.exited) << c.how;
        EXPECT_EQ (run.code, 1) << c.how;
        const auto text = newestCrashLog (logFolder()).loadFileAsString();
        EXPECT_TRUE (text.contains ("=== EXCEPTION INFORMATION ===\r\n" + juce::String (c.message) + "\r\n")) << c.how;
        EXPECT_TRUE (text.contains ("Crashing Thread: UI/message thread (id ")) << c.how;
        // A message report has no closing banner, unlike the report of a fault.
        EXPECT_FALSE (text.contains ("END OF CRASH REPORT")) << c.how;
        const auto frames = reportStackFrames (text, 64);
        EXPECT_TRUE (framesName (frames, c.function)) << c.how << "\n" << frames.joinIntoString ("\n");
        EXPECT_EQ (notificationState (text), NotificationState::NotOffered) << c.how;
    }
}

// The reporter itself faults here. Exit code 3 sets this apart from the 1 of a finished report,
// and the process must still not die by the signal.
TEST_F (CrashChildTest, AFaultWhileTheReportIsBuiltEndsTheProcessWithExitCodeThree)
{
    const auto run = crash ("fault-in-report");
    ASSERT_TRUE (run.exited) << "ended by signal " << run.signal << ", not by the reporter";
    EXPECT_EQ (run.code, 3);
}

TEST_F (CrashChildTest, FaultOnAWorkerThreadNamesTheThreadsThatWaited)
{
    const auto run = crash ("worker-segv");
    ASSERT_TRUE (run.exited);
    EXPECT_EQ (run.code, 1);
    const auto text = newestCrashLog (logFolder()).loadFileAsString();
    EXPECT_EQ (reportValueAfter (text, "Exception Code: "), "Access Violation (EXCEPTION_ACCESS_VIOLATION)");
    EXPECT_TRUE (framesName (reportStackFrames (text, 64), "crashInNamedFunction"));

    // The main thread joins the crashing one; three more wait on a condition.
    EXPECT_TRUE (text.contains ("(4 other thread(s) captured)"));
    int waiters = 0, joiners = 0;
    // Each thread's heading holds its id, so it leads framesAfter() to that thread's frames alone.
    for (const auto& heading : juce::StringArray::fromLines (text.replace ("\r\n", "\n")))
        if (heading.startsWith ("=== THREAD "))
        {
            const auto frames = framesAfter (text, heading);
            waiters += framesName (frames, "waitForTheCrash") ? 1 : 0;
            // Only the main thread has main() in its stack, so this finds the one that joins the
            // worker.
            joiners += frames.joinIntoString ("\n").contains ("app_crash_child!main + 0x") ? 1 : 0;
        }
    EXPECT_EQ (waiters, 3) << text;
    EXPECT_EQ (joiners, 1) << text;
    // Nothing is shown for a crash off the message thread.
    EXPECT_EQ (notificationState (text), NotificationState::NotOffered);
}

// Works on plain files with chosen times; nothing crashes here.
class CrashLogFilesTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folder;
    void SetUp() override { folder.getFile().createDirectory(); }
    void TearDown() override { folder.getFile().deleteRecursively(); }

    juce::File logAt (const char* name, juce::int64 modifiedMs, const juce::String& text = "report")
    {
        auto file = folder.getFile().getChildFile (name);
        file.replaceWithText (text);
        // The time is set after the text is written, because writing would stamp the file with the
        // present.
        file.setLastModificationTime (juce::Time (modifiedMs));
        return file;
    }
};

TEST_F (CrashLogFilesTest, NewestLogIsTheLatestModifiedWhateverItsName)
{
    const juce::int64 monday = 1700000000000, tuesday = monday + 86400000;
    // The names sort against the times, so choosing by name would return the wrong log. The text
    // file is five seconds newer than both, but is passed over because it is not a .log file.
    logAt ("z_monday.log", monday);
    const auto second = logAt ("a_tuesday.log", tuesday);
    logAt ("notes.txt", tuesday + 5000);
    EXPECT_EQ (newestCrashLog (folder.getFile()), second);
    // A missing folder gives an empty File, not an error.
    EXPECT_EQ (newestCrashLog (folder.getFile().getChildFile ("missing")), juce::File());
}

TEST_F (CrashLogFilesTest, OfferRules)
{
    const auto now = juce::Time::currentTimeMillis();
    // Eight days old: too old under a limit of seven days, but offered with a limit of 0, which
    // switches the age check off.
    const auto old = logAt ("old.log", now - 8LL * 86400000);
    EXPECT_FALSE (shouldOfferCrashLog (old, {}, now, 7, NotificationState::NoRecord));
    EXPECT_TRUE (shouldOfferCrashLog (old, {}, now, 0, NotificationState::NoRecord));

    const auto fresh = logAt ("fresh.log", now);
    EXPECT_TRUE (shouldOfferCrashLog (fresh, {}, now, 7, NotificationState::NoRecord));
    // A log that was offered during the crash is not offered again, whether or not it was sent.
    EXPECT_FALSE (shouldOfferCrashLog (fresh, {}, now, 7, NotificationState::OfferedNotSent));
    EXPECT_FALSE (shouldOfferCrashLog (fresh, {}, now, 7, NotificationState::Sent));
    // The file does not exist, so it is refused although nothing else speaks against it.
    EXPECT_FALSE (shouldOfferCrashLog (folder.getFile().getChildFile ("gone.log"), {}, now, 7,
                                       NotificationState::NoRecord));
}

TEST (CrashLogRecords, NotificationStateReadsTheLastRecord)
{
    EXPECT_EQ (notificationState ("no record here"), NotificationState::NoRecord);
    EXPECT_EQ (notificationState ("=== CRASH-TIME NOTIFICATION ===\r\nSend offered: yes\r\nReport sent: no"),
               NotificationState::OfferedNotSent);
    // Two records in one log: the later one counts, so the result is Sent although the first says
    // no. The cases here also mix CR LF with LF, and some end without a line break.
    EXPECT_EQ (notificationState ("=== CRASH-TIME NOTIFICATION ===\nSend offered: yes\nReport sent: no\n"
                                  "=== CRASH-TIME NOTIFICATION ===\nSend offered: yes\nReport sent: yes\n"),
               NotificationState::Sent);
    EXPECT_EQ (notificationState ("=== CRASH-TIME NOTIFICATION ===\nSend offered: no\nReport sent: no"),
               NotificationState::NotOffered);
}

TEST (CrashReportParsing, ModuleIdentityAndFaultingModuleFromText)
{
    // The size and the time stamp share one line, and so do the PDB id and its age, so each value
    // has to end where the next label begins.
    const juce::String report = "=== MODULE IDENTITY ===\r\nModule: Virodad\r\nBase: 0x400000\r\n"
                                "ImageSize: 0x1000  TimeDateStamp: 0x5f\r\nPDB: ABCDEF age 3\r\n\r\n"
                                "=== EXCEPTION INFORMATION ===\r\nException Address: 0x1234\r\n"
                                "Faulting Module: (unknown - not inside a loaded module)\r\n"
                                "=== STACK TRACE (Crashing Thread) ===\r\n0: libplug.so!0x1234 (libplug.so+0x34)\r\n";
    const auto id = reportModuleIdentity (report);
    EXPECT_TRUE (id.found);
    EXPECT_EQ (id.module, "Virodad");
    EXPECT_EQ (id.base, "0x400000");
    EXPECT_EQ (id.imageSize, "0x1000");
    EXPECT_EQ (id.timeDateStamp, "0x5f");
    EXPECT_EQ (id.pdbGuid, "ABCDEF");
    EXPECT_EQ (id.pdbAge, 3);
    // The report's own module line says unknown, so the name comes from frame 0: the part of
    // "libplug.so!0x1234" before the "!". With neither a module line nor a stack, as below, the
    // name is empty.
    EXPECT_EQ (reportFaultingModuleName (report), "libplug.so");
    EXPECT_EQ (reportFaultingModuleName ("Fatal signal: SIGABRT (abort)"), "");
}
} // namespace

namespace
{
// Returns the trimmed output, or an empty string if the tool could not be started, which callers
// treat like a search without a result.
juce::String runTool (const juce::StringArray& command)
{
    juce::ChildProcess tool;
    if (!tool.start (command))
        return {};
    // Reading goes on until the tool closes its output. The ten-second limit below applies only to
    // the wait after that.
    auto output = tool.readAllProcessOutput();
    tool.waitForProcessToFinish (10000);
    return output.trim();
}

// Adds nothing but a suite name of its own, and shares the temporary home and log folder with the
// other child tests.
class CrashDialogProcessTest : public CrashChildTest
{
};

// With a display the crash-report process shows the crash dialog: the crashed
// process has ended by then, the dialog's window belongs to a process of its own.
TEST_F (CrashDialogProcessTest, CrashOnTheMessageThreadShowsTheDialogFromAProcessOfItsOwn)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (xvfb-run)";
    // Only HOME is set. crash() would also empty DISPLAY, and then no dialog could appear.
    juce::StringPairArray environment;
    environment.set ("HOME", home.getFile().getFullPathName());
    const auto run = VirodadTest::runChild ({VIRODAD_CRASH_REPORT_CHILD, "segv"}, 60000, environment);
    ASSERT_TRUE (run.exited);
    EXPECT_EQ (run.code, 1);

    // Shown, and named with the process it belongs to.
    juce::String window;
    int pid = 0;
    // The dialog comes from another process and may appear after the child has ended, so the
    // search is repeated up to 200 times with 50 ms between tries, about ten seconds of waiting.
    for (int i = 0; i < 200 && pid <= 0; ++i)
    {
        // The search may list several windows, one id to a line; the first is taken.
        window = runTool ({"xdotool", "search", "--onlyvisible", "--name", "VirodadCrashTest - Crash Report"})
                     .upToFirstOccurrenceOf ("\n", false, false);
        pid = window.isNotEmpty() ? runTool ({"xdotool", "getwindowpid", window}).getIntValue() : 0;
        if (pid <= 0)
            juce::Thread::sleep (50);
    }
    ASSERT_TRUE (window.isNotEmpty()) << "no crash dialog appeared";
    EXPECT_GT (pid, 0);
    EXPECT_NE (pid, (int) getpid());

    const auto log = newestCrashLog (logFolder());
    ASSERT_TRUE (log.existsAsFile());
    // Named before the crashed process was let go.
    EXPECT_TRUE (reportStackFrames (log.loadFileAsString(), 1)[0].contains ("crashInNamedFunction()"));
    // The dialog is still open, so the log has no notification record yet. The loop below relies
    // on this: it takes the first record as the sign that the click arrived.
    EXPECT_EQ (notificationState (log.loadFileAsString()), NotificationState::NoRecord);

    const auto shot = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("virodad-crash-dialogs")
                          .getChildFile ("crash-dialog-process.png");
    shot.getParentDirectory().createDirectory();
    runTool ({"scrot", "-o", shot.getFullPathName()});

    // A click on "Close" (at the right end of the button row): offered, not sent.
    // Clicked again while the window still waits for its layout or the pointer.
    const auto value = [] (const juce::String& geometry, const char* key)
    {
        for (const auto& line : juce::StringArray::fromLines (geometry))
            if (line.startsWith (juce::String (key) + "="))
                return line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
        return 0;
    };
    juce::String text;
    // Up to five clicks, each after a pause of 300 ms and followed by at most two seconds of
    // watching the log. The loop ends as soon as a record appears, so no click is made once the
    // dialog has answered.
    for (int attempt = 0; attempt < 5 && notificationState (text) == NotificationState::NoRecord; ++attempt)
    {
        juce::Thread::sleep (300);
        const auto geometry = runTool ({"xdotool", "getwindowgeometry", "--shell", window});
        const int x = value (geometry, "X"), y = value (geometry, "Y"), height = value (geometry, "HEIGHT");
        // The point is measured from the left and bottom edges: with X=100, Y=50 and HEIGHT=400
        // the click lands at 659, 424. The two distances follow the dialog's layout and must
        // change with it.
        runTool ({"xdotool", "mousemove", juce::String (x + 559), juce::String (y + height - 26), "click", "1"});
        for (int i = 0; i < 40; ++i)
        {
            text = log.loadFileAsString();
            if (notificationState (text) != NotificationState::NoRecord)
                break;
            juce::Thread::sleep (50);
        }
    }
    // A dialog that never answered would outlive the test, so its process is ended here. The check
    // on pid matters because kill() with 0 signals the caller's whole process group.
    if (notificationState (text) == NotificationState::NoRecord && pid > 0)
        kill (pid, SIGKILL);
    EXPECT_TRUE (text.endsWith ("=== CRASH-TIME NOTIFICATION ===\r\nSend offered: yes\r\nReport sent: no\r\n")) << text.getLastCharacters (300);
}
} // namespace

namespace
{
// A fault's signal and si_code name the processor exception it stands for.
TEST (ExceptionCodeNames, EachFaultGoesByItsExceptionName)
{
    // The signal alone does not decide the name. SIGBUS, for instance, stands for a misaligned
    // access or a page error depending on its code, so each row gives both.
    struct Case
    {
        int signal, code;
        const char* name;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, "Access Violation (EXCEPTION_ACCESS_VIOLATION)"},
        {SIGBUS, BUS_ADRALN, "Datatype Misalignment (EXCEPTION_DATATYPE_MISALIGNMENT)"},
        {SIGBUS, BUS_ADRERR, "In Page Error (EXCEPTION_IN_PAGE_ERROR)"},
        {SIGILL, ILL_ILLOPC, "Illegal Instruction (EXCEPTION_ILLEGAL_INSTRUCTION)"},
        {SIGILL, ILL_PRVOPC, "Privileged Instruction (EXCEPTION_PRIV_INSTRUCTION)"},
        {SIGFPE, FPE_INTDIV, "Integer Divide By Zero (EXCEPTION_INT_DIVIDE_BY_ZERO)"},
        {SIGFPE, FPE_INTOVF, "Integer Overflow (EXCEPTION_INT_OVERFLOW)"},
        {SIGFPE, FPE_FLTDIV, "Float Divide By Zero (EXCEPTION_FLT_DIVIDE_BY_ZERO)"},
        {SIGFPE, FPE_FLTOVF, "Float Overflow (EXCEPTION_FLT_OVERFLOW)"},
        {SIGFPE, FPE_FLTUND, "Float Underflow (EXCEPTION_FLT_UNDERFLOW)"},
        {SIGFPE, FPE_FLTRES, "Float Inexact Result (EXCEPTION_FLT_INEXACT_RESULT)"},
        {SIGFPE, FPE_FLTINV, "Float Invalid Operation (EXCEPTION_FLT_INVALID_OPERATION)"},
        {SIGFPE, FPE_FLTSUB, "Array Bounds Exceeded (EXCEPTION_ARRAY_BOUNDS_EXCEEDED)"},
        {SIGTRAP, TRAP_BRKPT, "Breakpoint (EXCEPTION_BREAKPOINT)"},
        {SIGTRAP, TRAP_TRACE, "Single Step (EXCEPTION_SINGLE_STEP)"},
    };
    // EXPECT_STREQ compares the characters; the function returns a plain C string, and EXPECT_EQ
    // would compare pointers.
    for (const auto& c : cases)
        EXPECT_STREQ (CrashReporter::exceptionCodeName (c.signal, c.code), c.name) << c.signal << "/" << c.code;
    // SIGFPE with code 0 matches none of the floating-point or integer faults above. The function
    // then returns null, so a caller has to test the result before printing it.
    EXPECT_EQ (CrashReporter::exceptionCodeName (SIGFPE, 0), nullptr) << "an unnamed fault is written by its code";
}
} // namespace
