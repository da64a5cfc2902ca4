#include "Common/DelayTaps.h"

#include <algorithm>

namespace Virodad
{
namespace
{
using Lanes = float __attribute__ ((vector_size (4 * sizeof (float))));

[[gnu::always_inline]] inline Lanes load (const float* p) noexcept
{
    Lanes v;
    __builtin_memcpy (&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void store (float* p, Lanes v) noexcept
{
    __builtin_memcpy (p, &v, sizeof v);
}

// out[i] += p[i] w0 + p[i+1] w1 + p[i+2] w2 + p[i+3] w3, four samples at a
// time in the same order of operations as one by one.
void addFourWeights (float* out, const float* p, const float w[4], int count) noexcept
{
    const Lanes w0 = {w[0], w[0], w[0], w[0]}, w1 = {w[1], w[1], w[1], w[1]}, w2 = {w[2], w[2], w[2], w[2]},
                w3 = {w[3], w[3], w[3], w[3]};
    int i = 0;
    for (; i + 4 <= count; i += 4)
        store (out + i, load (out + i) + (load (p + i) * w0 + load (p + i + 1) * w1 + load (p + i + 2) * w2
                                          + load (p + i + 3) * w3));
    for (; i < count; ++i)
        out[i] += p[i] * w[0] + p[i + 1] * w[1] + p[i + 2] * w[2] + p[i + 3] * w[3];
}

// A tap on a whole sample has one weight that is not 0 (the others give
// products of +-0 that leave each sum as it is): out[i] += p[i] w.
void addOneWeight (float* out, const float* p, float w, int count) noexcept
{
    const Lanes v = {w, w, w, w};
    int i = 0;
    for (; i + 4 <= count; i += 4)
        store (out + i, load (out + i) + load (p + i) * v);
    for (; i < count; ++i)
        out[i] += p[i] * w;
}

// The one weight that is not 0, or -1 when there are more (or none).
int onlyWeight (const float w[4]) noexcept
{
    int found = -1;
    for (int k = 0; k < 4; ++k)
        if (w[k] != 0.0f)
        {
            if (found >= 0)
                return -1;
            found = k;
        }
    return found;
}

// Count samples of the tap at read (no wrap within count + 3), into out.
void addTap (float* out, const float* p, const float w[4], int count) noexcept
{
    if (const int k = onlyWeight (w); k >= 0)
        addOneWeight (out, p + k, w[k], count);
    else
        addFourWeights (out, p, w, count);
}
} // namespace

void accumulateInterpolatedTap (float* out, int count, const float* ring, int length, int start,
                                const std::array<float, 4>& weights) noexcept
{
    if (ring == nullptr || length <= 0)
        return;
    const float* w = weights.data();
    int at = start % length;
    at += at < 0 ? length : 0;
    for (int k = 0; k < count;)
    {
        // Runs whose four reads stay before the ring's end go four at a time.
        if (const int straight = std::min (count - k, length - 3 - at); straight > 0)
        {
            addTap (out + k, ring + at, w, straight);
            k += straight;
            at += straight;
            continue;
        }
        // The few reads that wrap, one sample at a time in the same order.
        const auto read = [&] (int j) { return ring[(at + j) % length]; };
        out[k] += read (0) * w[0] + read (1) * w[1] + read (2) * w[2] + read (3) * w[3];
        ++k;
        at = at + 1 < length ? at + 1 : 0;
    }
}

// Finite ring contents are assumed (the delay writes silence for anything
// else): then a product with a weight of 0 is +-0, and the sums start from +0,
// so leaving those products out changes no bit.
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
        if (unwritten > 0)
        {
            // Silence before the reset: the run gathered in order first.
            std::array<float, DelayTapState::maxBlock + 3> window;
            for (int i = 0; i < count + 3; ++i)
            {
                const int k = read + i < length ? read + i : read + i - length;
                window[(size_t)i] = i < unwritten ? 0.0f : data[k];
            }
            accumulateInterpolatedTap (out, count, window.data(), count + 3, 0, tap.weights);
        }
        else
        {
            accumulateInterpolatedTap (out, count, data, length, read, tap.weights);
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
