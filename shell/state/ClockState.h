#pragma once

#include "engine/notices/EngineNotices.h"
#include "shell/ops/TrackHeaderMeterFeed.h"
#include "widgets/UiFrameClock.h"

#include <vector>

class HostAudioProcessor;

namespace Virodad
{
// The shell's frame clock with its tasks and what they keep between frames:
// the system meters shown, the track headers' meter feed, the engine values
// copied once per frame and the non-finite notices' limiter. The first member
// of the shell, so the clock outlives every task handle. Message thread
// (shell/ops/AppShellClockTasks.cpp, AppShellIndicators.cpp, AppShell.cpp).
struct ShellClockState
{
    explicit ShellClockState (HostAudioProcessor& engine) : engineUiSnapshot (&engine) {}

    // Declared first: the handles below (and the shell's own) go before it.
    UiFrameClock frameClock;
    std::vector<UiFrameClock::EntryHandle> clockTasks; // cleared first in the tear-down
    UiFrameClock::EntryHandle playbackTimeTask; // every frame, bound to the time display
    int metersShownCpu = -1, metersShownMemory = -1;
    static constexpr double systemMetersPeriodMs = 250.0;
    double metersSampledAtMs = -1.0e12;
    TrackHeaderMeterFeed trackHeaderMeters; // the playheads task's header feed
    // The engine values the clock tasks read, copied at most once per frame.
    EngineStatusView engineUiSnapshot;
    NonFiniteNoticeLimiter nonFiniteLimiter;
};
} // namespace Virodad
