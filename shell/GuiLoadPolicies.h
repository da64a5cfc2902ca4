#pragma once

#include "widgets/GuiLoadMonitor.h"

#include <functional>

// What the main window does with the GUI load measurements: thin animations
// through the frame divider, let owner-bound clock entries yield to input,
// give up OpenGL when painting starves the message thread for too long, and
// feed the paint counters the monitor samples. Message thread.
namespace Virodad
{
// The only writer of animationDivider (1..maxDivisor): every windowMs of wall
// time it doubles the divider above 70 % paint share, raises it by one above
// raiseRatio, and lowers it by one below lowerRatio. The divider is 1 while
// no governor lives.
class FrameDivisorGovernor
{
public:
    FrameDivisorGovernor();
    ~FrameDivisorGovernor();

    void addSample (double wallMs, double paintMs);

    int windowMs = 250;
    double raiseRatio = 0.55;
    double lowerRatio = 0.3;
    int maxDivisor = 8;
    bool enabled = true;

private:
    double wallSum = 0.0;
    double paintSum = 0.0;
};

// Calls onStarved once samples busy at least busyRatio of their wall time
// have added up to sustainMs while isActive holds; each lighter sample takes
// twice its time off, and a suspended or inactive one starts the sum over.
class GuiStarvationWatch
{
public:
    void addSample (double wallMs, double busyMs);

    std::function<void()> onStarved;
    std::function<bool()> isActive;
    int targetFrameMs = 33;
    double busyRatio = 0.7;
    int sustainMs = 2500;
    double accumulatedMs = 0.0;
    bool suspended = false;
    bool enabled = true;
};

// The clock's busy predicate: while load is high (a raised divider, or late
// input in the last window), whether input is waiting.
std::function<bool()> makeShellBusyPredicate (const GuiLoadMonitor* monitor);

// "OpenGL" while the context is attached, else "native".
juce::String rendererName (bool openGlAttached);

// Times one main-window paint into the monitor's process-wide counters:
// begin in paint, end in paintOverChildren.
class MainWindowPaintMeter
{
public:
    void beginFrame();
    void endFrame();

private:
    double startMs = 0.0;
    bool open = false;
};
} // namespace Virodad
