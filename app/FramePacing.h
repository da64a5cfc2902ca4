#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Virodad
{
// How the OpenGL renderer is paced when painting starves the message thread:
// a larger swap interval caps the frame rate, a host-side yield pauses the
// render thread between frames. Message thread only.
class FramePacing
{
public:
    // The rate the pacing assumes for a display: what it reports when above
    // 1 Hz, else 60 (displays without a rate, virtual screens).
    static double refreshRateOrDefault (std::optional<double> reportedHz);
    // Gives every display that reports no rate that default, so that a window
    // on it refreshes at 60 Hz (the framework would refresh it at 100 Hz).
    // Called again after each display refresh (a scale change); a window
    // takes the rate when it is created or next moved.
    static void rateUnratedDisplays();
    // The next swap interval (1..6) for a report at the display's refresh rate.
    static int nextSwapInterval (int current, double meanPaintMs, double refreshHz);
    // The next host-side yield in milliseconds (0..250).
    static double nextYieldMs (double current, double paintShare);

    // "yield" turns swap pacing off, "swap" the yield; anything else leaves both on.
    static void readPacingSwitch (const juce::String& value, bool& swapPacing, bool& hostYield);

    // Whether a change of the yield is worth a log line.
    static bool yieldChangeIsLogged (double oldMs, double newMs);
};
} // namespace Virodad
