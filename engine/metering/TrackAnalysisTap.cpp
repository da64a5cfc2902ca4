#include "engine/metering/TrackAnalysisTap.h"

#include "Common/RenderPathGuard.h"

#include <algorithm>
#include <cmath>

void TrackAnalysisTap::push (int trackIndex, const float* left, const float* right, int numSamples, float leftGain,
                             float rightGain) noexcept
{
    if (enabled.load (std::memory_order_relaxed) == 0 || (unsigned)trackIndex >= (unsigned)maxTracks ||
        numSamples <= 0 || left == nullptr)
        return;
    auto* r = rings[(size_t)trackIndex].load (std::memory_order_acquire);
    if (r == nullptr)
        return;
    if (right == nullptr)
        right = left;

    constexpr int64_t mask = TrackAnalysisRing::frames - 1;
    int64_t count = r->writeCount.load (std::memory_order_relaxed);
    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        const float l = left[i] * leftGain;
        const float rr = right[i] * rightGain;
        r->left[(size_t)(count & mask)] = l;
        r->right[(size_t)(count & mask)] = rr;
        peak = std::max ({peak, std::abs (l), std::abs (rr)});
        ++count;
    }
    r->writeCount.store (count, std::memory_order_release);
    if (threshold.load (std::memory_order_relaxed) < peak)
        r->lastLoudWriteCount.store (count, std::memory_order_release);
}

void TrackAnalysisTap::ensureRings (int count)
{
    Virodad::warnIfOnRenderPath ("TrackAnalysisTap::ensureRings");
    for (int t = 0; t < std::min (count, maxTracks); ++t)
        if (rings[(size_t)t].load() == nullptr)
            rings[(size_t)t].store (new TrackAnalysisRing(), std::memory_order_release);
}

const TrackAnalysisRing* TrackAnalysisTap::ring (int trackIndex) const noexcept
{
    return (unsigned)trackIndex < (unsigned)maxTracks ? rings[(size_t)trackIndex].load (std::memory_order_acquire)
                                                      : nullptr;
}

void TrackAnalysisTap::freeRings() noexcept
{
    for (auto& r : rings)
        delete r.exchange (nullptr);
}
