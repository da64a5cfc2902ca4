/*
 * Lets a start-up watchdog run past its time limit, or end before it, and reads what it wrote to
 * the application log. The fixture points the process-wide log at a temporary file for the length
 * of a test. The report tests build the text directly and check its layout, including the case
 * where the thread list cannot be read.
 */
#include "app/StartupWatchdog.h"

#include "Common/AppLog.h"
#include "Common/CrashBreadcrumbs.h"
#include "platform/StackCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace
{
class StartupWatchdogTest : public ::testing::Test
{
protected:
    juce::TemporaryFile log{".log"};
    juce::File savedLog;
    // The log file is global to the process, so the old one is remembered and put back in
    // TearDown; otherwise later tests would write to a deleted file.
    void SetUp() override
    {
        savedLog = Virodad::AppLog::getLogFile();
        Virodad::AppLog::setLogFile (log.getFile());
    }
    void TearDown() override { Virodad::AppLog::setLogFile (savedLog); }
};

TEST_F (StartupWatchdogTest, FiresOnceOnAHangWithBreadcrumbsAndStacks)
{
    CrashReporter::addBreadcrumb ("startup: audio device");
    std::atomic<bool> stop{false};
    // Gives the report another live thread to list. It must be joined before the test returns,
    // since destroying a joinable std::thread ends the process, so no ASSERT may stand before the
    // join.
    std::thread busy ([&stop] {
        while (!stop)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    });
    {
        // The limit is in milliseconds and appears in the text as seconds: 1000 gives "1s". The
        // 1800 ms sleep passes it and leaves about 800 ms for the report.
        Virodad::StartupWatchdog watchdog (1000, "audio device init + main window construction");
        watchdog.startThread (juce::Thread::Priority::low);
        std::this_thread::sleep_for (std::chrono::milliseconds (1800)); // the simulated hang
    }
    stop = true;
    busy.join();

    const auto text = log.getFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("[STARTUP] *** STARTUP WATCHDOG FIRED after 1s - dumping all thread stacks ***"));
    EXPECT_TRUE (text.contains ("  STARTUP WATCHDOG TIMEOUT (1s) - startup wedged during: audio device init + main "
                                "window construction"));
    EXPECT_TRUE (text.contains ("=== RECENT ACTIVITY (BREADCRUMBS) ==="));
    EXPECT_TRUE (text.contains ("  startup: audio device"));
    EXPECT_TRUE (text.contains ("=== ALL THREAD STACK TRACES ==="));
    EXPECT_TRUE (text.contains ("=== THREAD "));
    EXPECT_TRUE (text.contains ("other thread(s) captured)"));
    // The hung thread's frames are named down to this file's lines.
    EXPECT_TRUE (text.contains ("StartupWatchdogTest.cpp:")) << text;
    EXPECT_TRUE (text.contains ("  END OF WATCHDOG REPORT"));
    // Equal first and last positions mean that the word occurs once, so the watchdog did not fire
    // again.
    EXPECT_EQ (text.indexOf ("FIRED"), text.lastIndexOf ("FIRED"));
}

TEST_F (StartupWatchdogTest, StartThatFinishesInTimeWritesNothing)
{
    {
        Virodad::StartupWatchdog watchdog (20000, "audio device init + main window construction");
        watchdog.startThread (juce::Thread::Priority::low);
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    // The log file need not exist when nothing was logged, so a missing file passes as well.
    EXPECT_FALSE (log.getFile().existsAsFile() && log.getFile().loadFileAsString().contains ("WATCHDOG"));
}

TEST (StartupWatchdogReport, SectionsInOrder)
{
    const auto report = Virodad::buildWatchdogReport ("TITLE", 0);
    const auto rule = juce::String::repeatedString ("=", 80);
    EXPECT_TRUE (report.startsWith (rule + "\n  TITLE\n" + rule + "\nTime: "));
    const auto crumbs = report.indexOf ("=== RECENT ACTIVITY (BREADCRUMBS) ===");
    const auto stacks = report.indexOf ("=== ALL THREAD STACK TRACES ===");
    // indexOf returns -1 for a missing heading, so these two checks cover presence as well as
    // order.
    EXPECT_GT (crumbs, 0);
    EXPECT_GT (stacks, crumbs);
    EXPECT_TRUE (report.endsWith (rule + "\n  END OF WATCHDOG REPORT\n" + rule + "\n"));
}

// A thread list that cannot be read is reported with its error, not as a process without threads.
TEST (StartupWatchdogReport, AThreadListThatCannotBeOpenedGivesItsError)
{
    juce::TemporaryFile missing;
    Virodad::Platform::setThreadListFolder (missing.getFile().getFullPathName().toRawUTF8());
    const auto report = Virodad::buildWatchdogReport ("TITLE", 0);
    // The folder is a process-wide setting, so it is reset before any check. The last line of the
    // test confirms that reports list threads normally again.
    Virodad::Platform::setThreadListFolder (nullptr);
    EXPECT_TRUE (report.contains ("=== ALL THREAD STACK TRACES ===\nFailed to create thread snapshot. Error: "
                                  + juce::String (ENOENT) + "\n"))
        << report;
    EXPECT_FALSE (report.contains ("(No other threads found)")) << report;
    EXPECT_FALSE (Virodad::buildWatchdogReport ("TITLE", 0).contains ("Failed to create thread snapshot"));
}
} // namespace
