/*
 * Runs small jobs in the themed progress window and checks how they report, finish, get cancelled
 * and are destroyed. The work function runs on the job's thread, while pumping messages in the
 * test keeps the window, its Cancel button and finished() going. Progress and status set by the
 * worker are therefore awaited by pumping before they are checked. Cancelling merely asks: the
 * work loops that honour it poll threadShouldExit(), and the job ends when run() returns.
 * JobScript is declared before its job in each test, so it outlives it.
 */
#include "widgets/ThemedProgressWindow.h"

#include "DialogTestWindows.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// What a test job does and what it saw; kept outside the job so that the
// base's destructor alone decides how long the job lives.
struct JobScript
{
    std::function<void (Virodad::ThemedProgressWindow&)> work;
    // Counted on the worker thread and polled by the test, hence atomic; the plain fields below
    // rely on finished() being called on the thread that pumps messages.
    std::atomic<int> steps{0};
    int finishedCalls = 0;
    bool cancelledResult = false;
};

class ProgressJob : public Virodad::ThemedProgressWindow
{
public:
    explicit ProgressJob (JobScript& s) : Virodad::ThemedProgressWindow ("Freezing", "Starting...", nullptr), script (s) {}

    void run() override
    {
        script.work (*this);
        setStatus ("done"); // touches the job after the loop ended
    }
    void finished (bool wasCancelled) override
    {
        ++script.finishedCalls;
        script.cancelledResult = wasCancelled;
    }

    JobScript& script;
};

class ProgressWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!VirodadTest::prepareDesktopForWindows())
            GTEST_SKIP() << "no display";
    }
    void TearDown() override { DialogTest::closeAll(); }
};

TEST_F (ProgressWindows, AJobThatReportsShowsItsProgressAndFinishesOnce)
{
    // Holds the worker in its loop, and so the window open, until the checks are done. The loop
    // polls threadShouldExit() too, so a failed ASSERT_ that destroys the job early does not wait
    // for a release that never comes.
    std::atomic<bool> release{false};
    JobScript script;
    script.work = ([&] (Virodad::ThemedProgressWindow& j)
                     {
                         j.setProgress (0.5);
                         j.setStatus ("Rendering track 2 of 4");
                         while (!release.load() && !j.threadShouldExit())
                             juce::Thread::sleep (5);
                     });
    ProgressJob job (script);
    job.openWindow();
    ASSERT_NE (job.getWindow(), nullptr);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return job.getContent() != nullptr && job.getContent()->statusLabel.getText() == "Rendering track 2 of 4"; }));
    EXPECT_DOUBLE_EQ (job.getContent()->progress, 0.5);
    VirodadTest::pumpMessages (200); // the bar eases towards its value
    DialogTest::saveScreenshot (*job.getWindow(), "progress-window");
    EXPECT_EQ (job.getContent()->getWidth(), 420);
    release = true;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return script.finishedCalls > 0; }));
    // Time for a second finished() to arrive, should there be one; the count must still be 1.
    VirodadTest::pumpMessages (120);
    EXPECT_EQ (script.finishedCalls, 1);
    EXPECT_FALSE (script.cancelledResult);
    EXPECT_EQ (job.getWindow(), nullptr);
}

TEST_F (ProgressWindows, CancelTwiceStopsTheJobAndFinishesOnceAsCancelled)
{
    JobScript script;
    script.work = ([] (Virodad::ThemedProgressWindow& j)
                     {
                         // Outside 0 to 1, which JUCE's ProgressBar draws as activity of unknown
                         // length.
                         j.setProgress (-1.0);
                         while (!j.threadShouldExit())
                             juce::Thread::sleep (5);
                     });
    ProgressJob job (script);
    job.openWindow();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return job.getContent() != nullptr; }));
    auto& cancel = job.getContent()->cancelButton;
    cancel.triggerClick();
    VirodadTest::pumpMessages (10);
    // The worker may stop within these 10 ms and take the content along, so the pointer is fetched
    // afresh and either outcome passes: no content, or a disabled button.
    EXPECT_FALSE (job.getContent() != nullptr && job.getContent()->cancelButton.isEnabled());
    if (job.getContent() != nullptr)
    {
        EXPECT_EQ (job.getContent()->statusLabel.getText(), "Cancelling...");
        // The second click lands on a disabled button and must not add a second finished().
        job.getContent()->cancelButton.triggerClick();
    }
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return script.finishedCalls > 0; }));
    VirodadTest::pumpMessages (120);
    EXPECT_EQ (script.finishedCalls, 1);
    EXPECT_TRUE (script.cancelledResult);
}

TEST_F (ProgressWindows, ClosingTheWindowCancelsLikeTheButton)
{
    JobScript script;
    script.work = ([] (Virodad::ThemedProgressWindow& j)
                     {
                         while (!j.threadShouldExit())
                             juce::Thread::sleep (5);
                     });
    ProgressJob job (script);
    job.openWindow();
    ASSERT_NE (job.getWindow(), nullptr);
    job.getWindow()->closeButtonPressed();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return script.finishedCalls > 0; }));
    EXPECT_TRUE (script.cancelledResult);
}

TEST_F (ProgressWindows, AJobThatReturnsAtOnceClosesWithinATick)
{
    JobScript script;
    script.work = ([] (Virodad::ThemedProgressWindow&) {});
    ProgressJob job (script);
    job.openWindow();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return script.finishedCalls > 0; }, 2000));
    EXPECT_FALSE (script.cancelledResult);
    EXPECT_TRUE (DialogTest::openDialogs().empty() || job.getWindow() == nullptr);
}

// A worker that ignores cancellation for 12 s outlives the destructor's 10 s
// wait: the object must stay alive until run() has returned.
TEST_F (ProgressWindows, DestroyingAJobThatIgnoresCancelWaitsForItsThread)
{
    JobScript script;
    script.work = ([&script] (Virodad::ThemedProgressWindow&)
                                              {
                                                  const auto until = juce::Time::getMillisecondCounter() + 12000;
                                                  while (juce::Time::getMillisecondCounter() < until)
                                                  {
                                                      ++script.steps;
                                                      juce::Thread::sleep (20);
                                                  }
                                              });
    auto job = std::make_unique<ProgressJob> (script);
    job->openWindow();
    // A first step proves that run() has begun; cancelling earlier could stop the job before the
    // stubborn loop starts.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return script.steps.load() > 0; }));
    job->getContent()->cancelButton.triggerClick();
    VirodadTest::pumpMessages (100);
    EXPECT_TRUE (job->isCancelling());
    EXPECT_TRUE (job->isThreadRunning()); // still "Cancelling..."
    const auto started = juce::Time::getMillisecondCounter();
    job.reset();
    // The loop began little more than 100 ms ago, so almost 11.9 s of its 12 s remain; a
    // destructor that came back without waiting would fall far short of 10 s.
    EXPECT_GE (juce::Time::getMillisecondCounter() - started, 10000u);
    EXPECT_EQ (script.finishedCalls, 0); // destroyed before its thread ended: no callback
}
} // namespace
