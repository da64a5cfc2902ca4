#pragma once

#include <array>
#include <atomic>

// The stereo width the visual mixer sets per track slot (1 as it is, 0 mono),
// which the mixdown ramps to across one block, and the width it applied last.
// Hand-off: single atomic floats; targets written on the message thread and
// read once per block on the audio thread, current widths written by the
// track's mixdown; nothing to retire.
class TrackStereoWidthTable
{
public:
    static constexpr int maxTracks = 128;

    TrackStereoWidthTable()
    {
        resetAll();
        for (auto& w : current)
            w.store (1.0f, std::memory_order_relaxed);
    }

    void resetAll() noexcept
    {
        for (auto& w : target)
            w.store (1.0f, std::memory_order_relaxed);
    }
    // Ignored outside 0..127; clamped to 0..1 (not a number: 1).
    void setWidth (int slot, float width) noexcept
    {
        if ((unsigned)slot >= (unsigned)maxTracks)
            return;
        const float w = width >= 0.0f ? (width <= 1.0f ? width : 1.0f) : (width < 0.0f ? 0.0f : 1.0f);
        target[(size_t)slot].store (w, std::memory_order_relaxed);
    }
    float width (int slot) const noexcept
    {
        return (unsigned)slot < (unsigned)maxTracks ? target[(size_t)slot].load (std::memory_order_relaxed) : 1.0f;
    }

    // Audio thread: the width applied at the end of the slot's last block,
    // where the next block's ramp starts (1.0 outside 0..127).
    float currentWidth (int slot) const noexcept
    {
        return (unsigned)slot < (unsigned)maxTracks ? current[(size_t)slot].load (std::memory_order_relaxed) : 1.0f;
    }
    void setCurrentWidth (int slot, float width) noexcept
    {
        if ((unsigned)slot < (unsigned)maxTracks)
            current[(size_t)slot].store (width, std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<float>, maxTracks> target;
    std::array<std::atomic<float>, maxTracks> current;
};
