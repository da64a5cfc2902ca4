#pragma once

// A lesson script turned into the flat, timed list of steps the tutorial
// player runs. The builder sends nothing: every step that does something
// calls the caller's command callback with one method and its parameters.
#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace Virodad
{
struct TutorialStep
{
    int delayMs = 0;              // from this step's start to the next one's, at speed 1.0
    std::function<void()> action; // empty for a pause
    bool sceneStart = false;      // the first step of a scene (the next-scene control lands here)
};

namespace TutorialBuild
{
using Invoke = std::function<void (juce::String, juce::var)>;

// Never fails: malformed parts of the script give fewer steps.
std::vector<TutorialStep> buildSteps (const juce::var& script, Invoke invoke);

// round(t x 1.3): every timing the builder sets is slowed to this pace.
int paced (double ms);
} // namespace TutorialBuild

// The parameters with "durationMs", "approachMs", "holdMs" and "settleMs"
// divided by the speed, for "tutorial." and ".gesture" methods; else unchanged.
juce::var scaleTutorialStepTiming (const juce::var& params, const juce::String& method, double speed);
} // namespace Virodad
