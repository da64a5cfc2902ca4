#include "app/CrashReporter.h"
#include "support/ChildRun.h"

#include <gtest/gtest.h>

using namespace CrashReporter;

namespace
{
class CrashChildTest : public ::testing::Test
{
protected:
    juce::TemporaryFile home;
    void SetUp() override { home.getFile().createDirectory(); }
    void TearDown() override { home.getFile().deleteRecursively(); }

    juce::File logFolder() const
    {
        return home.getFile().getChildFile ("Documents").getChildFile ("VirodadCrashTest_CrashLogs");
    }

    VirodadTest::ChildExit crash (const char* how)
    {
        juce::StringPairArray environment;
        environment.set ("HOME", home.getFile().getFullPathName());
        return VirodadTest::runChild ({VIRODAD_CRASH_REPORT_CHILD, how}, 30000, environment);
    }
};

TEST_F (CrashChildTest, FaultLeavesACrashLogWithTheCrashingThreadsStack)
{
    const auto run = crash ("segv");
    ASSERT_TRUE (run.exited);
    EXPECT_EQ (run.code, 1);

    const auto log = newestCrashLog (logFolder());
    ASSERT_TRUE (log.existsAsFile());
    EXPECT_TRUE (log.getFileName().startsWith ("VirodadCrashTest_Crash_"));
    const auto text = log.loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n")); // CR LF line ends
    EXPECT_TRUE (text.contains ("CRASH REPORT - VirodadCrashTest"));
    EXPECT_EQ (reportValueAfter (text, "Exception Code: "), "Access Violation (SIGSEGV)");
    EXPECT_EQ (reportValueAfter (text, "Access violation writing address: "), "0x0");
    EXPECT_EQ (reportValueAfter (text, "App Version: "), "1.2.3");
    EXPECT_EQ (reportFaultingModuleName (text), "app_crash_child");
    EXPECT_TRUE (text.contains ("=== OTHER THREADS ===") && text.contains ("(1 other thread(s) captured)"));
    EXPECT_TRUE (text.contains ("END OF CRASH REPORT"));

    // Frame 0 lies inside the function that faulted, whose offset the child printed.
    const auto printed = run.output.trim();
    const auto functionOffset = printed.fromFirstOccurrenceOf ("+0x", false, false).getHexValue64();
    const auto frames = reportStackFrames (text, 64);
    ASSERT_FALSE (frames.isEmpty());
    EXPECT_TRUE (frames[0].startsWith ("0: app_crash_child!0x")) << frames[0];
    const auto frameOffset = frames[0].fromFirstOccurrenceOf ("(app_crash_child+0x", false, false)
                                 .upToFirstOccurrenceOf (")", false, false)
                                 .getHexValue64();
    EXPECT_GE (frameOffset, functionOffset);
    EXPECT_LT (frameOffset, functionOffset + 64);

    EXPECT_EQ (reportBreadcrumbs (text).size(), 2);
    EXPECT_TRUE (lastBreadcrumbOf (text).endsWith ("  Add Track"));

    // Nobody was asked during the crash, so the next start offers the log.
    EXPECT_EQ (notificationState (readFileTail (log, 8192)), NotificationState::NotOffered);
    EXPECT_TRUE (shouldOfferCrashLog (log, {}, juce::Time::currentTimeMillis(), 7, NotificationState::NotOffered));
    EXPECT_FALSE (shouldOfferCrashLog (log, log.getFileName(), juce::Time::currentTimeMillis(), 7,
                                       NotificationState::NotOffered));
}

TEST_F (CrashChildTest, MessageReportsOfAbortAndEscapedExceptions)
{
    const struct
    {
        const char* how;
        const char* message;
    } cases[] = {
        {"abort", "Fatal signal: SIGABRT (abort)"},
        {"throw", "Uncaught C++ exception\r\nType: St13runtime_error\r\nWhat: the value x"},
        {"throw-int", "Uncaught non-std C++ exception (unknown type)."},
    };
    for (const auto& c : cases)
    {
        logFolder().deleteRecursively();
        const auto run = crash (c.how);
        ASSERT_TRUE (run.exited) << c.how;
        EXPECT_EQ (run.code, 1) << c.how;
        const auto text = newestCrashLog (logFolder()).loadFileAsString();
        EXPECT_TRUE (text.contains ("=== EXCEPTION INFORMATION ===\r\n" + juce::String (c.message) + "\r\n")) << c.how;
        EXPECT_TRUE (text.contains ("Crashing Thread: UI/message thread (id ")) << c.how;
        EXPECT_FALSE (text.contains ("END OF CRASH REPORT")) << c.how;
        EXPECT_FALSE (reportStackFrames (text, 64).isEmpty()) << c.how;
    }
}

TEST_F (CrashChildTest, FaultOnAWorkerThreadIsReportedToo)
{
    const auto run = crash ("worker-segv");
    ASSERT_TRUE (run.exited);
    EXPECT_EQ (run.code, 1);
    const auto text = newestCrashLog (logFolder()).loadFileAsString();
    EXPECT_EQ (reportValueAfter (text, "Exception Code: "), "Access Violation (SIGSEGV)");
    // The main thread and the idle thread are the other threads.
    EXPECT_TRUE (text.contains ("(2 other thread(s) captured)"));
}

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
        file.setLastModificationTime (juce::Time (modifiedMs));
        return file;
    }
};

TEST_F (CrashLogFilesTest, NewestLogIsTheLatestModifiedWhateverItsName)
{
    const juce::int64 monday = 1700000000000, tuesday = monday + 86400000;
    logAt ("z_monday.log", monday);
    const auto second = logAt ("a_tuesday.log", tuesday);
    logAt ("notes.txt", tuesday + 5000);
    EXPECT_EQ (newestCrashLog (folder.getFile()), second);
    EXPECT_EQ (newestCrashLog (folder.getFile().getChildFile ("missing")), juce::File());
}

TEST_F (CrashLogFilesTest, OfferRules)
{
    const auto now = juce::Time::currentTimeMillis();
    const auto old = logAt ("old.log", now - 8LL * 86400000);
    EXPECT_FALSE (shouldOfferCrashLog (old, {}, now, 7, NotificationState::NoRecord));
    EXPECT_TRUE (shouldOfferCrashLog (old, {}, now, 0, NotificationState::NoRecord));

    const auto fresh = logAt ("fresh.log", now);
    EXPECT_TRUE (shouldOfferCrashLog (fresh, {}, now, 7, NotificationState::NoRecord));
    EXPECT_FALSE (shouldOfferCrashLog (fresh, {}, now, 7, NotificationState::OfferedNotSent));
    EXPECT_FALSE (shouldOfferCrashLog (fresh, {}, now, 7, NotificationState::Sent));
    EXPECT_FALSE (shouldOfferCrashLog (folder.getFile().getChildFile ("gone.log"), {}, now, 7,
                                       NotificationState::NoRecord));
}

TEST (CrashLogRecords, NotificationStateReadsTheLastRecord)
{
    EXPECT_EQ (notificationState ("no record here"), NotificationState::NoRecord);
    EXPECT_EQ (notificationState ("=== CRASH-TIME NOTIFICATION ===\r\nSend offered: yes\r\nReport sent: no"),
               NotificationState::OfferedNotSent);
    EXPECT_EQ (notificationState ("=== CRASH-TIME NOTIFICATION ===\nSend offered: yes\nReport sent: no\n"
                                  "=== CRASH-TIME NOTIFICATION ===\nSend offered: yes\nReport sent: yes\n"),
               NotificationState::Sent);
    EXPECT_EQ (notificationState ("=== CRASH-TIME NOTIFICATION ===\nSend offered: no\nReport sent: no"),
               NotificationState::NotOffered);
}

TEST (CrashReportParsing, ModuleIdentityAndFaultingModuleFromText)
{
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
    EXPECT_EQ (reportFaultingModuleName (report), "libplug.so");
    EXPECT_EQ (reportFaultingModuleName ("Fatal signal: SIGABRT (abort)"), "");
}
} // namespace
