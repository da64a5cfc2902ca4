#include "Common/DelayTaps.h"

#include <algorithm>

namespace Virodad
{
void renderDelayTapRange (const DelayTapTable& table, int from, int to, const float* data, int length, int filled,
                          int start, float* out, int count) noexcept
{
    std::fill_n (out, count, 0.0f);
    if (data == nullptr || length <= 0)
        return;
    for (int t = from; t < to; ++t)
    {
        const auto& tap = table.taps[(size_t)t];
        // The tap reads count + 3 samples from offset back; the first `unwritten`
        // of them predate the reset and are silence.
        const int unwritten = tap.offset - filled;
        if (unwritten >= count + 3)
            continue;
        int read = start - tap.offset;
        while (read < 0)
            read += length;
        const float w0 = tap.weights[0], w1 = tap.weights[1], w2 = tap.weights[2], w3 = tap.weights[3];
        if (unwritten > 0)
        {
            std::array<float, DelayTapState::maxBlock + 3> window;
            for (int i = 0; i < count + 3; ++i)
            {
                const int k = read + i < length ? read + i : read + i - length;
                window[(size_t)i] = i < unwritten ? 0.0f : data[k];
            }
            const float* p = window.data();
            for (int i = 0; i < count; ++i)
                out[i] += p[i] * w0 + p[i + 1] * w1 + p[i + 2] * w2 + p[i + 3] * w3;
        }
        else if (read + count + 3 < length)
        {
            const float* p = data + read;
            for (int i = 0; i < count; ++i)
                out[i] += p[i] * w0 + p[i + 1] * w1 + p[i + 2] * w2 + p[i + 3] * w3;
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                int k = read + i;
                if (k >= length)
                    k -= length;
                const int k1 = k + 1 < length ? k + 1 : k + 1 - length;
                const int k2 = k + 2 < length ? k + 2 : k + 2 - length;
                const int k3 = k + 3 < length ? k + 3 : k + 3 - length;
                out[i] += data[k] * w0 + data[k1] * w1 + data[k2] * w2 + data[k3] * w3;
            }
        }
    }
}

void renderDelayTaps (DelayTapState& state, int count, int length, int writePosition, bool crossfade) noexcept
{
    count = std::clamp (count, 0, DelayTapState::maxBlock);
    auto& scratch = state.scratch;
    auto& scratchOld = state.scratchOld;
    for (int ch = 0; ch < 2; ++ch)
    {
        auto& sum = state.output[(size_t)ch];
        std::fill_n (sum.data(), count, 0.0f);
        const auto& cur = state.current[(size_t)ch];
        const auto& old = state.previous[(size_t)ch];
        const float* buffer = state.buffers[(size_t)ch];
        int mask = 0;
        for (int g = 0; g < DelayTapTable::groupCount; ++g)
        {
            const int curFrom = g == 0 ? 0 : cur.groupEnds[(size_t)g - 1], curTo = cur.groupEnds[(size_t)g];
            const int oldFrom = g == 0 ? 0 : old.groupEnds[(size_t)g - 1], oldTo = old.groupEnds[(size_t)g];
            if (curTo <= curFrom && (!crossfade || oldTo <= oldFrom))
                continue;

            renderDelayTapRange (cur, curFrom, curTo, buffer, length, state.filled, writePosition, scratch.data(),
                                 count);
            if (crossfade)
            {
                renderDelayTapRange (old, oldFrom, oldTo, buffer, length, state.filled, writePosition,
                                     scratchOld.data(), count);
                float pos = state.crossfadePosition;
                for (int i = 0; i < count; ++i)
                {
                    scratch[(size_t)i] = scratchOld[(size_t)i] + (scratch[(size_t)i] - scratchOld[(size_t)i]) * pos;
                    pos = std::min (1.0f, pos + state.crossfadeIncrement);
                }
            }
            if (state.groupProcessor != nullptr)
                state.groupProcessor->processGroup (ch, g, scratch.data(), count);
            for (int i = 0; i < count; ++i)
                sum[(size_t)i] += scratch[(size_t)i];
            mask |= 1 << g;
        }
        if (state.groupProcessor != nullptr)
            for (int g = 0; g < DelayTapTable::groupCount; ++g)
                if ((state.groupMask[(size_t)ch] & (1 << g)) != 0 && (mask & (1 << g)) == 0)
                    state.groupProcessor->resetGroup (ch, g);
        state.groupMask[(size_t)ch] = mask;
    }
    if (crossfade)
        state.crossfadePosition = std::min (1.0f, state.crossfadePosition + (float)count * state.crossfadeIncrement);
}
} // namespace Virodad
