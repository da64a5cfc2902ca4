#pragma once

// Plays a built lesson one step after another on the message thread: each
// step's action runs when it starts, the next follows after its delay
// divided by the speed. The timeline operations (seek, pause, speed,
// restart) are the control bar's. The fields are read by the shell's
// runner and the bar's providers, so they are public.
#include "remote/tutorial/TutorialBuild.h"

#include <juce_events/juce_events.h>

namespace Virodad
{
class TutorialPlayer : public juce::Timer
{
public:
    TutorialPlayer();
    ~TutorialPlayer() override;

    std::function<void()> onFinished, onRestart, onChanged;
    std::vector<TutorialStep> steps;
    std::vector<double> startTimes; // one per step plus the total, ms at speed 1.0
    double totalMs = 0.0;
    int index = 0;
    bool playing = false, paused = false;
    bool pending = true; // the current step's action has not run yet
    int stepDurationMs = 1, pausedElapsedMs = 0, offsetMs = 0;
    double stepStartMs = 0.0;
    double speed = 1.0; // 0.25 .. 5, kept from one lesson to the next
    // High-resolution milliseconds; tests put a clock of their own here.
    std::function<double()> clock;

    void setSteps (std::vector<TutorialStep> newSteps);
    void rebuildStartTimes();
    double getElapsedMs() const;
    int getTimeIntoStepMs() const;
    void seekToMs (double target);
    void runCurrentStep();
    void timerCallback() override;

    // The control bar's buttons.
    void restart();
    void togglePause();
    void nextScene();
    void changeSpeed (double value);
    // Ends playback and releases every step; answers whether it was playing.
    bool clear();

private:
    double now() const { return clock ? clock() : juce::Time::getMillisecondCounterHiRes(); }
    int stepCount() const noexcept { return (int) steps.size(); }
    void startStepTimer (int remainingMs);
    void runOut();
};
} // namespace Virodad
