#pragma once

// The Delay's echo taps and their per-block rendering: each tap reads its
// channel's circular buffer a fixed distance behind the write position with
// four stored interpolation weights. The taps sound in up to seven groups, each
// through its own group processor, and a new tap set crossfades in over the
// old one. Audio thread; no allocation, no locks.

#include <array>

namespace Virodad
{
struct DelayTapTable
{
    static constexpr int maxTaps = 64;
    static constexpr int groupCount = 7;

    struct Tap
    {
        int offset = 0;                // samples behind the write position
        std::array<float, 4> weights{}; // interpolation weights, gain folded in
    };

    std::array<Tap, maxTaps> taps{};
    int count = 0;
    // Taps of group g end at groupEnds[g]; group 0 starts at tap 0.
    std::array<int, groupCount> groupEnds{};
};

// What one group's summed taps pass through before they join the output.
class DelayTapGroupProcessor
{
public:
    virtual ~DelayTapGroupProcessor() = default;
    virtual void processGroup (int channel, int group, float* samples, int count) noexcept = 0;
    // The group fell silent: forget its memory so it starts clean next time.
    virtual void resetGroup (int channel, int group) noexcept = 0;
};

// The Delay engine's tap state for both channels, owned by the engine and
// touched only on the audio thread.
struct DelayTapState
{
    static constexpr int maxBlock = 256;

    std::array<const float*, 2> buffers{}; // the channels' circular buffers
    // Samples written since the last reset, up to the buffer length: a tap
    // reaching further back reads silence, whatever the buffer still holds.
    int filled = 0;
    std::array<DelayTapTable, 2> current, previous;
    float crossfadePosition = 1.0f; // 0 = old set, 1 = new set
    float crossfadeIncrement = 1.0f;
    std::array<int, 2> groupMask{}; // groups that sounded in the last block
    DelayTapGroupProcessor* groupProcessor = nullptr;
    std::array<std::array<float, maxBlock>, 2> output{}; // the block's wet signal per channel

    std::array<float, maxBlock> scratch{}, scratchOld{};
};

// One tap's four-point weighted read of a ring of `length` samples from index
// `start` on (every read wrapped at the end), added to out's count samples.
void accumulateInterpolatedTap (float* out, int count, const float* ring, int length, int start,
                                const std::array<float, 4>& weights) noexcept;

// Taps [from, to) of a table summed into out (count samples, at most
// DelayTapState::maxBlock), reading behind writePosition.
void renderDelayTapRange (const DelayTapTable& table, int from, int to, const float* buffer, int bufferLength,
                          int filled, int writePosition, float* out, int count) noexcept;

// One block of grouped taps for both channels into state.output: each group's
// taps summed (old set faded to new when crossfading), passed through its
// group processor and added up; groups silent since the last block are reset.
// A crossfading block moves the fade on by sampleCount increments.
void renderDelayTaps (DelayTapState& state, int sampleCount, int bufferLength, int writePosition,
                      bool crossfade) noexcept;
} // namespace Virodad
