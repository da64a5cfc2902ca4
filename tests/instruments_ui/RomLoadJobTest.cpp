/*
 * Checks loading a ROM folder in the background: start() hands the folder to a loader on a thread,
 * and the outcome arrives as a Result through onFinished on the message thread. Results come in
 * only while a test pumps messages, so the tests wait by pumping. Two tests swap the loader, one
 * slot shared by all jobs, for a slow fake that makes the timing predictable.
 */
#include "instrumentpanels/durediv/RomLoadJob.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

using Virodad::DURediv::PcmLibrary;
using Virodad::DURediv::RomLoadJob;

namespace
{
// Puts a loader in for one test and the real one back after.
struct FakeLoader
{
    explicit FakeLoader (RomLoadJob::Loader fake) : saved (RomLoadJob::loader()) { RomLoadJob::loader() = std::move (fake); }
    // Declare the fake before the job: the job then goes first and waits for its thread, so the
    // slot does not change under a running load.
    ~FakeLoader() { RomLoadJob::loader() = saved; }
    RomLoadJob::Loader saved;
};
} // namespace

TEST (RomLoadJob, ALoadReportsItsLibraryOnTheMessageThreadAndOnlyOneRunsAtATime)
{
    FakeLoader fake ([] (const juce::File&) {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        return std::make_shared<PcmLibrary>();
    });
    RomLoadJob job;
    std::vector<RomLoadJob::Result> results;
    job.onFinished = [&] (RomLoadJob::Result r) {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        results.push_back (std::move (r));
    };
    const juce::File folder ("/tmp/roms");
    EXPECT_TRUE (job.start (folder));
    // The loader's 100 ms sleep keeps the first load running here, so a second start is refused
    // with false.
    EXPECT_FALSE (job.start (folder));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !results.empty(); }));
    EXPECT_NE (results[0].library, nullptr);
    EXPECT_EQ (results[0].folder, folder);
    EXPECT_FALSE (job.isRunning());
    EXPECT_TRUE (job.start (folder));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return results.size() == 2; }));
}

TEST (RomLoadJob, ALoaderErrorComesBackAsText)
{
    RomLoadJob job;
    std::vector<RomLoadJob::Result> results;
    job.onFinished = [&] (RomLoadJob::Result r) { results.push_back (std::move (r)); };
    // The real loader on a folder without ROM images.
    const auto empty = juce::File::createTempFile ("no-roms");
    // createTempFile only picks an unused name; the folder still has to be made.
    empty.createDirectory();
    job.start (empty);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !results.empty(); }));
    EXPECT_EQ (results[0].library, nullptr);
    EXPECT_TRUE (results[0].error.isNotEmpty());
    empty.deleteRecursively();
}

TEST (RomLoadJob, ClosingMidLoadWaitsForTheThreadAndDropsTheLateResult)
{
    std::atomic<bool> loaderDone {false};
    FakeLoader fake ([&] (const juce::File&) {
        std::this_thread::sleep_for (std::chrono::milliseconds (150));
        // Set after the sleep, so finding it true right after the scope proves that the destructor
        // waited.
        loaderDone = true;
        return std::make_shared<PcmLibrary>();
    });
    int finished = 0;
    {
        RomLoadJob job;
        job.onFinished = [&] (RomLoadJob::Result) { ++finished; };
        job.start (juce::File ("/tmp/roms"));
    } // the destructor waits
    EXPECT_TRUE (loaderDone.load());
    VirodadTest::pumpMessages (100);
    EXPECT_EQ (finished, 0);

    // Posted before the job went: still dropped.
    {
        RomLoadJob job;
        job.onFinished = [&] (RomLoadJob::Result) { ++finished; };
        loaderDone = false;
        job.start (juce::File ("/tmp/roms"));
        while (!loaderDone.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        // The flag goes up before the loader returns; 20 ms more lets the thread post its result.
        // Nothing is pumped before the job goes, so that result is still queued.
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    VirodadTest::pumpMessages (100);
    EXPECT_EQ (finished, 0);
}
