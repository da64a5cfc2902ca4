/*
 * Plays steps by using juce::Timer as a one-shot: a tick advances index, then runCurrentStep runs
 * the action and arms the timer for that step's delay. Positions are kept in milliseconds at speed
 * 1.0, as a step's start time plus an offset into it. pending marks a step reached by seeking or
 * restarting whose action has not run. Actions and callbacks may empty the list, so
 * runCurrentStep, seekToMs and restart check it again after calling them.
 */
#include "remote/tutorial/TutorialPlayer.h"

#include <cmath>

namespace Virodad
{
TutorialPlayer::TutorialPlayer() = default;

TutorialPlayer::~TutorialPlayer() { stopTimer(); }

void TutorialPlayer::startStepTimer (int remainingMs)
{
    startTimer (juce::jmax (1, (int) std::lround (remainingMs / speed)));
}

void TutorialPlayer::runOut()
{
    playing = false;
    paused = false;
    // An index past the last step makes getElapsedMs answer totalMs. onFinished is called last, so
    // it may clear the player.
    index = stepCount();
    if (onChanged)
        onChanged();
    if (onFinished)
        onFinished();
}

void TutorialPlayer::runCurrentStep()
{
    if (index < 0 || index >= stepCount())
    {
        runOut();
        return;
    }
    // A copy: the action may end the lesson, which releases the step list.
    if (auto action = steps[(size_t) index].action)
    {
        action();
        if (index >= stepCount())
            return;
    }
    stepDurationMs = juce::jmax (1, steps[(size_t) index].delayMs);
    offsetMs = 0;
    pausedElapsedMs = 0;
    pending = false;
    // The clock starts after the action has returned, so a slow command does not eat into its
    // step's wait.
    stepStartMs = now();
    startStepTimer (stepDurationMs);
}

void TutorialPlayer::timerCallback()
{
    stopTimer();
    ++index;
    if (index < stepCount())
    {
        runCurrentStep();
        if (onChanged)
            onChanged();
    }
    else
        runOut();
}

void TutorialPlayer::setSteps (std::vector<TutorialStep> newSteps)
{
    stopTimer();
    steps = std::move (newSteps);
    rebuildStartTimes();
    index = 0;
    playing = true;
    paused = false;
    runCurrentStep();
    if (onChanged)
        onChanged();
}

void TutorialPlayer::rebuildStartTimes()
{
    // Delays of 325, 0 and 195 give the starts 0, 325 and 325 and the total 520.
    startTimes.assign (steps.size() + 1, 0.0);
    double sum = 0.0;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        startTimes[i] = sum;
        sum += juce::jmax (0, steps[i].delayMs);
    }
    startTimes.back() = sum;
    totalMs = sum;
}

int TutorialPlayer::getTimeIntoStepMs() const
{
    // 300 real milliseconds at speed 2 with an offset of 100 are 700 ms into the step.
    const auto into = (now() - stepStartMs) * speed + offsetMs;
    return juce::jlimit (0, stepDurationMs, (int) juce::jlimit (-1.0e9, 1.0e9, into));
}

double TutorialPlayer::getElapsedMs() const
{
    if (steps.empty() || startTimes.size() != steps.size() + 1)
        return 0.0;
    if (index >= stepCount())
        return totalMs;
    const auto start = startTimes[(size_t) juce::jmax (0, index)];
    if (pending)
        return start;
    return start + (paused ? pausedElapsedMs : getTimeIntoStepMs());
}

void TutorialPlayer::seekToMs (double target)
{
    if (steps.empty() || startTimes.size() != steps.size() + 1)
        return;
    target = juce::jlimit (0.0, totalMs, target);
    // Seeking only goes forward, because commands that have run are not undone; going back takes
    // restart.
    if (target <= getElapsedMs() + 1.0)
        return;
    stopTimer();
    // The seek lands on a step's start, not inside a step: with starts 0, 325 and 520, a target of
    // 400 leads to the step at 520.
    int c = juce::jmax (0, index);
    while (c < stepCount() && startTimes[(size_t) c] < target)
        ++c;
    // The skipped steps' commands run at once, their waits left out.
    for (int i = pending ? index : index + 1; i < c && i < stepCount(); ++i)
        if (auto action = steps[(size_t) i].action)
        {
            action();
            if (c > stepCount())
                return; // the lesson ended inside a command
        }
    index = c;
    pausedElapsedMs = 0;
    pending = true;
    if (c < stepCount())
    {
        // While paused the step stays pending, and togglePause runs it on resuming.
        stepDurationMs = juce::jmax (1, steps[(size_t) c].delayMs);
        if (! paused)
            runCurrentStep();
    }
    else
    {
        playing = false;
        paused = false;
    }
    if (onChanged)
        onChanged();
}

void TutorialPlayer::restart()
{
    if (steps.empty())
        return;
    stopTimer();
    if (onRestart)
        onRestart();
    if (steps.empty())
        return;
    index = 0;
    pausedElapsedMs = 0;
    pending = true;
    playing = true;
    stepDurationMs = juce::jmax (1, steps.front().delayMs);
    if (! paused)
        runCurrentStep();
    if (onChanged)
        onChanged();
}

void TutorialPlayer::togglePause()
{
    if (! playing)
        return;
    if (paused)
    {
        paused = false;
        if (pending)
            runCurrentStep();
        else
        {
            // A 1300 ms step paused at 500 has 800 left, which is 400 real milliseconds at speed
            // 2.
            offsetMs = pausedElapsedMs;
            stepStartMs = now();
            startStepTimer (stepDurationMs - pausedElapsedMs);
        }
    }
    else
    {
        if (! pending)
            pausedElapsedMs = getTimeIntoStepMs();
        stopTimer();
        paused = true;
    }
    if (onChanged)
        onChanged();
}

void TutorialPlayer::nextScene()
{
    const auto elapsed = getElapsedMs();
    // A scene that starts within the next 50 ms is passed over for the one after it. With no later
    // scene the lesson goes to its end.
    for (size_t i = 0; i < steps.size() && i < startTimes.size(); ++i)
        if (steps[i].sceneStart && startTimes[i] > elapsed + 50.0)
        {
            seekToMs (startTimes[i]);
            return;
        }
    seekToMs (totalMs);
}

void TutorialPlayer::changeSpeed (double value)
{
    if (! (value > 0.0))
        return;
    value = juce::jlimit (0.25, 5.0, value);
    if (value == speed)
        return;
    if (! playing || paused || pending)
        speed = value;
    else
    {
        // Read before speed changes, or the time already spent would be counted at the new rate:
        // 400 ms at speed 1 would jump to 800 at speed 2.
        const int into = getTimeIntoStepMs();
        speed = value;
        stopTimer();
        offsetMs = into;
        stepStartMs = now();
        startStepTimer (stepDurationMs - into);
    }
    if (onChanged)
        onChanged();
}

bool TutorialPlayer::clear()
{
    stopTimer();
    const bool wasPlaying = playing;
    // Moved out first: releasing an action may not reach back into the list.
    auto released = std::move (steps);
    steps.clear();
    startTimes.clear();
    totalMs = 0.0;
    index = 0;
    paused = false;
    playing = false;
    released.clear();
    return wasPlaying;
}
} // namespace Virodad
