/*
 * Turns time samples into decisions: one class adjusts the shared animation divider, another
 * reports lasting starvation, and a predicate combines divider, input latency and pending input.
 * The paint meter supplies the monitor's global counters. The divider is the link between governor
 * and predicate, which reads it as a sign of high load.
 */
#include "shell/GuiLoadPolicies.h"

#include "platform/UserInputQueue.h"
#include "widgets/UiFrameClock.h"

namespace Virodad
{
FrameDivisorGovernor::FrameDivisorGovernor()
{
    animationDivider.store (1, std::memory_order_relaxed);
}

FrameDivisorGovernor::~FrameDivisorGovernor()
{
    animationDivider.store (1, std::memory_order_relaxed);
}

void FrameDivisorGovernor::addSample (double wallMs, double paintMs)
{
    if (!enabled || wallMs <= 0.0)
        return;
    wallSum += wallMs;
    paintSum += paintMs;
    // Nothing is decided until the samples fill a window; the sums then restart, so each decision
    // rests on its own window.
    if (wallSum < (double)windowMs)
        return;

    const double share = juce::jlimit (0.0, 1.0, paintSum / wallSum);
    wallSum = paintSum = 0.0;
    const int top = juce::jmax (1, maxDivisor);
    int d = juce::jlimit (1, top, animationDivider.load (std::memory_order_relaxed));
    // At 80 % share a divider of 3 becomes 6, and 5 becomes 8, the default cap. Shares between
    // lowerRatio and raiseRatio change nothing, which keeps the divider from flipping back and
    // forth.
    if (share > 0.7 && d < top)
        d = juce::jmin (2 * d, top);
    else if (share > raiseRatio && d < top)
        ++d;
    else if (share < lowerRatio && d > 1)
        --d;
    animationDivider.store (d, std::memory_order_relaxed);
}

void GuiStarvationWatch::addSample (double wallMs, double busyMs)
{
    if (!enabled)
        return;
    // An unset isActive counts as inactive.
    if (suspended || !(isActive && isActive()) || wallMs <= 0.0)
    {
        accumulatedMs = 0.0;
        return;
    }
    const double share = juce::jlimit (0.0, 1.0, busyMs / wallMs);
    // The whole wall time is added, not just its busy part: with the defaults, 100 ms with 80 busy
    // adds 100, while 100 ms with 50 busy takes 200 off, never below zero.
    if (share >= busyRatio)
        accumulatedMs += wallMs;
    else
        accumulatedMs = juce::jmax (0.0, accumulatedMs - 2.0 * wallMs);
    if (accumulatedMs < (double)sustainMs)
        return;
    // Reset before the call, so a further report needs a full new sustainMs.
    accumulatedMs = 0.0;
    if (onStarved)
        onStarved();
}

std::function<bool()> makeShellBusyPredicate (const GuiLoadMonitor* monitor)
{
    // Holds the bare pointer, so a non-null monitor must outlive the predicate.
    return [monitor]
    {
        if (monitor == nullptr)
            return false;
        const auto& s = monitor->getSnapshot();
        const bool loaded = animationDivider.load (std::memory_order_relaxed) > 1 ||
                            (s.inputSamples >= 1 && s.inputLatencyMsP95 >= 40.0);
        return loaded && isUserInputPending();
    };
}

juce::String rendererName (bool openGlAttached)
{
    return openGlAttached ? "OpenGL" : "native";
}

void MainWindowPaintMeter::beginFrame()
{
    startMs = juce::Time::getMillisecondCounterHiRes();
    open = true;
}

void MainWindowPaintMeter::endFrame()
{
    if (!open)
        return;
    open = false;
    const double elapsed = juce::Time::getMillisecondCounterHiRes() - startMs;
    // Zero and implausibly long times of ten seconds or more count neither as time nor as a frame.
    if (elapsed > 0.0 && elapsed < 10000.0)
    {
        GuiLoadMonitor::paintMicrosTotal += static_cast<juce::int64> (elapsed * 1000.0);
        GuiLoadMonitor::paintFramesTotal += 1;
    }
}
} // namespace Virodad
