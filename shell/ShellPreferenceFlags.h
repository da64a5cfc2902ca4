#pragma once

#include <atomic>

namespace Virodad
{
// Preferences the views read wherever they draw or edit, set by the shell's
// preference setters. Written on the message thread; atomics so that a
// worker that reads one sees a whole value.
struct ShellPreferenceFlags
{
    std::atomic<bool> clipLoopOnEdgeDrag{true}, clipEdgeSnap{true}, clipAutoCrossfade{true};
    std::atomic<bool> colorTrackHeaders{false}, lv2EmbedGuis{true}, showBackgroundLogo{true};

    static ShellPreferenceFlags& get();
};
} // namespace Virodad
