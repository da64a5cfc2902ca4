/*
 * Drives the player through playing, pausing, speed changes, seeking, restarting and clearing, and
 * checks which step actions ran and what interval the timer got. The fixture supplies the clock
 * and counts the callbacks, and each action records its index in ran. Setting the steps starts the
 * first one at once; after that, each timer expiry ends a step and starts the next. Positions are
 * always in lesson time at speed 1, while timer intervals are in real time.
 */
#include "remote/tutorial/TutorialPlayer.h"

#include <gtest/gtest.h>

// The player on a clock of the test's own: the timer's callback is called
// directly and its interval read, so nothing waits.
namespace
{
using namespace Virodad;

class TutorialPlayerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is set before any steps, since the player measures elapsed time from it.
        player.clock = [this] { return now; };
        player.onChanged = [this] { ++changed; };
        player.onFinished = [this] { ++finished; };
    }
    // The player is declared before the members its callbacks use and so is destroyed after them.
    // Stopping the timer here keeps it from ticking in between.
    void TearDown() override { player.stopTimer(); }

    // Steps of these delays; each action notes its index when it runs.
    std::vector<TutorialStep> steps (std::vector<int> delaysMs, std::vector<int> sceneStarts = {})
    {
        std::vector<TutorialStep> list;
        for (size_t i = 0; i < delaysMs.size(); ++i)
        {
            TutorialStep s;
            s.delayMs = delaysMs[i];
            // The index is captured by value, because the loop variable is gone when the action
            // runs.
            s.action = [this, i] { ran.push_back ((int) i); };
            s.sceneStart = std::find (sceneStarts.begin(), sceneStarts.end(), (int) i) != sceneStarts.end();
            list.push_back (std::move (s));
        }
        return list;
    }
    // The timer's expiry after its interval.
    void expire()
    {
        // An expiry makes sense only with the timer running. Without this check a test could push
        // a stopped player forward.
        ASSERT_TRUE (player.isTimerRunning());
        // The clock moves before the callback, as it would with a real timer, so the player finds
        // the full step elapsed.
        now += player.getTimerInterval();
        player.timerCallback();
    }

    TutorialPlayer player;
    // Starting away from zero shows that elapsed time is a difference and not the clock's own
    // value.
    double now = 1000.0;
    std::vector<int> ran;
    int changed = 0, finished = 0;
};

TEST_F (TutorialPlayerFixture, StartsIdleAndPlaysStepAfterStep)
{
    EXPECT_TRUE (player.pending);
    EXPECT_FALSE (player.playing);
    EXPECT_EQ (player.stepDurationMs, 1);
    EXPECT_EQ (player.speed, 1.0);
    EXPECT_EQ (player.getElapsedMs(), 0.0);

    player.setSteps (steps ({300, 0, 700}));
    EXPECT_EQ (ran, (std::vector<int>{0}));
    // There is one start time more than there are steps; the last is the end of the lesson, 300 +
    // 0 + 700 = 1000.
    EXPECT_EQ (player.startTimes, (std::vector<double>{0, 300, 300, 1000}));
    EXPECT_EQ (player.totalMs, 1000.0);
    EXPECT_TRUE (player.playing);
    EXPECT_FALSE (player.pending);
    EXPECT_EQ (player.getTimerInterval(), 300);
    now += 120;
    EXPECT_EQ (player.getElapsedMs(), 120.0);
    EXPECT_EQ (changed, 1);
    // The clock goes back so that the expiry below lands exactly at the end of the first step.
    now -= 120;

    expire();
    EXPECT_EQ (ran, (std::vector<int>{0, 1}));
    EXPECT_EQ (player.getTimerInterval(), 1) << "a step of 0 ms waits 1 ms";
    expire();
    EXPECT_EQ (player.getTimerInterval(), 700);
    // The last step has started, but the lesson finishes only when that step's own 700 ms are
    // over.
    EXPECT_EQ (finished, 0);
    expire();
    EXPECT_EQ (ran, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE (player.playing);
    EXPECT_FALSE (player.isTimerRunning());
    EXPECT_EQ (player.index, 3);
    // The clock has moved 1001 ms because the empty step waited 1 ms, yet the position reads
    // exactly the lesson's length.
    EXPECT_EQ (player.getElapsedMs(), 1000.0);
    EXPECT_EQ (finished, 1);
    // One change for setting the steps and one for each of the three expiries.
    EXPECT_EQ (changed, 4);
}

// 1200 of 3000 ms have passed at the pause, so 1800 are left on resuming. The minute spent paused
// is not counted, and 900 ms later the position is 2100.
TEST_F (TutorialPlayerFixture, PauseAndResumeKeepTheTimeLeftInTheStep)
{
    player.setSteps (steps ({3000, 500}));
    now += 1200;
    player.togglePause();
    EXPECT_TRUE (player.paused);
    EXPECT_FALSE (player.isTimerRunning());
    EXPECT_EQ (player.pausedElapsedMs, 1200);
    now += 60000;
    EXPECT_EQ (player.getElapsedMs(), 1200.0) << "time stands while paused";
    player.togglePause();
    EXPECT_EQ (player.getTimerInterval(), 1800) << "the next step starts 1.8 s after the resume";
    now += 900;
    EXPECT_EQ (player.getElapsedMs(), 2100.0);
}

// At speed 2, 500 ms of real time move the position by 1000, from 1000 to 2000. The next step of
// 500 ms then gets 250.
TEST_F (TutorialPlayerFixture, SpeedChangesTheRestOfTheStep)
{
    player.setSteps (steps ({3000, 500}));
    now += 1000;
    player.changeSpeed (2.0);
    EXPECT_EQ (player.getTimerInterval(), 1000) << "2000 ms left at speed 2";
    now += 500;
    EXPECT_EQ (player.getElapsedMs(), 2000.0) << "elapsed time stays on the speed-1 scale";
    expire();
    EXPECT_EQ (player.getTimerInterval(), 250);

    const double before = player.speed;
    player.changeSpeed (0.0);
    player.changeSpeed (-3.0);
    EXPECT_EQ (player.speed, before) << "zero or negative changes nothing";
    // Positive speeds are limited to the range from 0.25 to 5.
    player.changeSpeed (0.1);
    EXPECT_EQ (player.speed, 0.25);
    player.changeSpeed (9.0);
    EXPECT_EQ (player.speed, 5.0);

    player.togglePause();
    player.changeSpeed (1.0);
    EXPECT_EQ (player.speed, 1.0) << "stored while paused";
    EXPECT_FALSE (player.isTimerRunning());
}

// Seeking only goes forward, because the commands of skipped steps must run to bring the program
// to the right state.
TEST_F (TutorialPlayerFixture, SeekingMovesForwardRunningTheSkippedCommands)
{
    player.setSteps (steps ({1000, 1000, 1000, 1000}, {0, 2}));
    now += 400;
    player.seekToMs (200);
    player.seekToMs (401);
    EXPECT_EQ (ran, (std::vector<int>{0})) << "behind or within 1 ms of now: nothing";
    // 2500 lies inside step 2, so the seek goes on to the next step start at 3000, and step 3 gets
    // its full 1000 ms.
    player.seekToMs (2500);
    EXPECT_EQ (ran, (std::vector<int>{0, 1, 2, 3})) << "steps 1 and 2 at once, then step 3 starts";
    EXPECT_EQ (player.index, 3);
    EXPECT_EQ (player.getTimerInterval(), 1000);

    // Next scene 40 ms into a scene goes to the one after it.
    ran.clear();
    // Setting steps again replaces the old list and starts from the beginning, so ran fills up
    // from 0 once more.
    player.setSteps (steps ({1000, 1000, 1000, 1000}, {0, 2, 3}));
    expire();
    expire();
    now += 40;
    player.nextScene();
    EXPECT_EQ (player.index, 3);
    EXPECT_EQ (ran, (std::vector<int>{0, 1, 2, 3}));
    // In the last scene: everything left runs, playback stops, no finish.
    player.nextScene();
    // The position becomes the full 4000 ms and the index one past the last step, but finished
    // stays 0 because the lesson was skipped and not played out.
    EXPECT_FALSE (player.playing);
    EXPECT_EQ (player.index, 4);
    EXPECT_EQ (player.getElapsedMs(), 4000.0);
    EXPECT_EQ (finished, 0);
}

// While paused, a seek runs the skipped steps but not the one it lands on; that one stays pending
// until play.
TEST_F (TutorialPlayerFixture, RestartAndSeekWhilePausedLeaveTheLandingStepPending)
{
    int restarts = 0;
    player.onRestart = [&] { ++restarts; };
    player.setSteps (steps ({1000, 1000, 1000}));
    expire();
    player.togglePause();
    // Step 1 has already run, so no action runs here and step 2 is left waiting at its start.
    player.seekToMs (2000);
    EXPECT_EQ (player.index, 2);
    EXPECT_TRUE (player.pending);
    EXPECT_EQ (ran, (std::vector<int>{0, 1}));
    EXPECT_EQ (player.getElapsedMs(), 2000.0);
    // A restart calls its callback once and keeps the pause, so the first step becomes pending
    // again.
    player.restart();
    EXPECT_EQ (restarts, 1);
    EXPECT_EQ (player.index, 0);
    EXPECT_TRUE (player.paused);
    EXPECT_TRUE (player.pending);
    EXPECT_EQ (ran, (std::vector<int>{0, 1})) << "the first step waits for play";
    player.togglePause();
    EXPECT_EQ (ran, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ (player.getTimerInterval(), 1000);
}

// The second action ends the lesson from inside its own call, which removes the list that holds
// it.
TEST_F (TutorialPlayerFixture, ClearingReleasesTheStepsAndAStepMayEndTheLesson)
{
    auto list = steps ({100, 100, 100});
    auto token = std::make_shared<int> (0);
    // Reading the token after clear needs the running action's captures to be still alive, so the
    // player must hold on to the action until it returns.
    list[1].action = [this, token] { EXPECT_TRUE (player.clear()); EXPECT_EQ (*token, 0); };
    std::weak_ptr<int> watch = token;
    // With the local pointer gone, the action holds the only reference, so watch shows whether it
    // was released.
    token.reset();
    player.setSteps (std::move (list));
    expire();
    EXPECT_FALSE (player.isTimerRunning());
    EXPECT_FALSE (player.playing);
    EXPECT_TRUE (player.steps.empty());
    EXPECT_TRUE (watch.expired()) << "every action released";
    EXPECT_EQ (player.getElapsedMs(), 0.0);
    // The first clear returned true; with nothing left to clear, this one returns false.
    EXPECT_FALSE (player.clear());
}
} // namespace
