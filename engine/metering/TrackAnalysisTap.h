#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// The last 16384 stereo frames of every track's output, for the visual
// mixer's picture of each track and whether it sounds.
//
// Hand-off: the visual mixer creates a track's ring (ensureRings, message
// thread) before it enables the tap; the track's mixdown is the one writer
// (audio thread or a render worker, one track at a time); readers copy the
// newest frames by writePosition without locks and may see a block half
// written. Retire rule: rings are freed only by freeRings, from the
// engine's destructor, when nothing renders any more.
struct TrackAnalysisRing
{
    static constexpr int frames = 16384;

    std::array<float, frames> left{};
    std::array<float, frames> right{};
    std::atomic<uint64_t> writePosition{0};      // frames ever written; frame n at n & (frames - 1)
    std::atomic<uint64_t> lastActivePosition{0}; // writePosition after the last block above the threshold
};

class TrackAnalysisTap
{
public:
    static constexpr int maxTracks = 128;

    TrackAnalysisTap() = default;
    ~TrackAnalysisTap() { freeRings(); }
    TrackAnalysisTap (const TrackAnalysisTap&) = delete;
    TrackAnalysisTap& operator= (const TrackAnalysisTap&) = delete;

    // Audio thread: one block of the track's output with its left and right
    // gains (a null right channel repeats the left one).
    void push (int trackIndex, const float* left, const float* right, int numSamples, float leftGain,
               float rightGain) noexcept;

    void setEnabled (bool on) noexcept { enabled.store (on ? 1 : 0); }
    bool isEnabled() const noexcept { return enabled.load (std::memory_order_relaxed) != 0; }
    // A block counts as active when its peak is above this linear amplitude (never negative).
    void setActivityThreshold (float linear) noexcept { activityThreshold.store (linear > 0.0f ? linear : 0.0f); }
    float getActivityThreshold() const noexcept { return activityThreshold.load (std::memory_order_relaxed); }

    // Message thread: creates the rings of tracks 0..count - 1 that have none.
    void ensureRings (int count);
    const TrackAnalysisRing* ring (int trackIndex) const noexcept;
    void freeRings() noexcept;

    // Readers, any thread but the writer's, without locks. Frames written
    // since the ring was created, and that count after the last active block;
    // 0 for a slot outside 0..127 or without a ring.
    uint64_t writePosition (int trackIndex) const noexcept;
    uint64_t lastActivePosition (int trackIndex) const noexcept;
    // The newest min(frames, 16384) frames, oldest first, right-aligned in both
    // outputs after leading zeros; returns the write position read. Frames the
    // writer overwrites meanwhile are taken as they are.
    uint64_t readLatest (int trackIndex, int frames, float* outLeft, float* outRight) const noexcept;

private:
    std::array<std::atomic<TrackAnalysisRing*>, maxTracks> rings{};
    std::atomic<int32_t> enabled{0};
    std::atomic<float> activityThreshold{0.0001f}; // -80 dBFS
};
