/*
 * Keeps the most recent gain-scaled samples of each track in a ring for analysis. ensureRings
 * allocates the rings and publishes them through atomic pointers; until then push does nothing for
 * that track. push stores samples and then advances a frame count, from which readLatest works out
 * the newest window. The count keeps growing, and only its masked value is used as an index.
 */
#include "engine/metering/TrackAnalysisTap.h"

#include "Common/RenderPathGuard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

void TrackAnalysisTap::push (int trackIndex, const float* left, const float* right, int numSamples, float leftGain,
                             float rightGain) noexcept
{
    // The unsigned cast turns a negative index into a huge one, so one comparison rejects both
    // ends.
    if (enabled.load (std::memory_order_relaxed) == 0 || (unsigned)trackIndex >= (unsigned)maxTracks ||
        numSamples <= 0 || left == nullptr)
        return;
    auto* r = rings[(size_t)trackIndex].load (std::memory_order_acquire);
    if (r == nullptr)
        return;
    if (right == nullptr)
        right = left;

    // Masking replaces a modulo, which holds only while the frame count is a power of two.
    constexpr uint64_t mask = TrackAnalysisRing::frames - 1;
    uint64_t count = r->writePosition.load (std::memory_order_relaxed);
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
    // Released after the samples, so a reader that acquires this count also sees the frames behind
    // it.
    r->writePosition.store (count, std::memory_order_release);
    // Marks the end of the block, not the loud sample itself. The peak is taken after the gains,
    // so a track at zero gain does not count as active.
    if (activityThreshold.load (std::memory_order_relaxed) < peak)
        r->lastActivePosition.store (count, std::memory_order_release);
}

// Existing rings are kept. A failed allocation leaves the slot null, and a later call tries again.
void TrackAnalysisTap::ensureRings (int count)
{
    Virodad::warnIfOnRenderPath ("TrackAnalysisTap::ensureRings");
    for (int t = 0; t < std::min (count, maxTracks); ++t)
        if (rings[(size_t)t].load() == nullptr)
            if (auto* fresh = new (std::nothrow) TrackAnalysisRing()) // zeroed before it is published
                rings[(size_t)t].store (fresh, std::memory_order_release);
}

const TrackAnalysisRing* TrackAnalysisTap::ring (int trackIndex) const noexcept
{
    return (unsigned)trackIndex < (unsigned)maxTracks ? rings[(size_t)trackIndex].load (std::memory_order_acquire)
                                                      : nullptr;
}

// The exchange empties the slot before deleting, so a repeated call does nothing. Pushes and reads
// must have ended, as they may still hold the pointer.
void TrackAnalysisTap::freeRings() noexcept
{
    for (auto& r : rings)
        delete r.exchange (nullptr);
}

uint64_t TrackAnalysisTap::writePosition (int trackIndex) const noexcept
{
    const auto* r = ring (trackIndex);
    return r != nullptr ? r->writePosition.load (std::memory_order_acquire) : 0;
}

uint64_t TrackAnalysisTap::lastActivePosition (int trackIndex) const noexcept
{
    const auto* r = ring (trackIndex);
    return r != nullptr ? r->lastActivePosition.load (std::memory_order_acquire) : 0;
}

// Right-aligns the newest frames and pads the front with zeros: asking for 1000 when 300 were
// written gives 700 zeros, then the 300. The returned position tells a caller whether anything new
// arrived.
uint64_t TrackAnalysisTap::readLatest (int trackIndex, int frames, float* outLeft, float* outRight) const noexcept
{
    if ((unsigned)trackIndex >= (unsigned)maxTracks || outLeft == nullptr || outRight == nullptr)
        return 0;
    frames = std::clamp (frames, 0, TrackAnalysisRing::frames);
    const auto* r = ring (trackIndex);
    if (r == nullptr)
    {
        std::fill (outLeft, outLeft + frames, 0.0f);
        std::fill (outRight, outRight + frames, 0.0f);
        return 0;
    }
    const auto w = r->writePosition.load (std::memory_order_acquire);
    const int k = (int)std::min<uint64_t> ((uint64_t)frames, w);
    const int lead = frames - k;
    std::fill (outLeft, outLeft + lead, 0.0f);
    std::fill (outRight, outRight + lead, 0.0f);
    constexpr uint64_t mask = TrackAnalysisRing::frames - 1;
    // At most two runs: up to the ring's end, then from its start.
    const uint64_t from = w - (uint64_t)k;
    // Starting 6 frames before the ring's end with k at 10 gives 6 here and 4 from the start;
    // without a wrap the second copies have size zero.
    const int first = (int)std::min<uint64_t> ((uint64_t)k, TrackAnalysisRing::frames - (from & mask));
    std::memcpy (outLeft + lead, r->left.data() + (from & mask), sizeof (float) * (size_t)first);
    std::memcpy (outRight + lead, r->right.data() + (from & mask), sizeof (float) * (size_t)first);
    std::memcpy (outLeft + lead + first, r->left.data(), sizeof (float) * (size_t)(k - first));
    std::memcpy (outRight + lead + first, r->right.data(), sizeof (float) * (size_t)(k - first));
    return w;
}
