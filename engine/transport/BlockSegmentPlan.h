#pragma once

#include "Common/MusicalTime.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Virodad
{
// What the block render knows about the transport for one block.
struct BlockSegmentRequest
{
    int64_t position = 0; // transport position of the block's first sample
    int32_t numSamples = 0;
    double sampleRate = 0.0;
    bool playing = false;
    double boundarySeconds = -1.0; // loop end, song end or preview end; negative for none
    bool loopEnabled = false;      // at the boundary the transport jumps to the loop start, else stops
    double loopStartSeconds = 0.0;
    bool previewMode = false;   // a loop preview: the loop starts at 0 and tempo points never split
    bool discontinuity = false; // the position jumped or playback just started
    const TempoMap* tempoMap = nullptr; // null: no splitting at tempo points
};

// One contiguous run of samples over contiguous song positions.
struct BlockSegment
{
    int32_t offset = 0; // first sample within the block
    int32_t length = 0;
    int64_t position = 0; // transport position of the run's first sample
    bool previewMode = false;
    bool discontinuity = false;
    bool wrapped = false;        // right after a jump back to the loop start
    bool endsAtBoundary = false; // ends exactly where the transport stops
};

// A block cut at loop wraps, stops and tempo points into at most 16 runs.
// Built on the audio thread without allocating.
struct BlockSegmentPlan
{
    static constexpr int maxSegments = 16;

    std::array<BlockSegment, maxSegments> segments{};
    int32_t count = 0;
    int64_t nextPosition = 0; // transport position after the block
    bool stopReached = false;
    int32_t stopOffset = -1; // where in the block the transport stops; -1 none

    static BlockSegmentPlan make (const BlockSegmentRequest& request) noexcept;
    static void splitAtTempoPoints (BlockSegmentPlan& plan, const TempoMap& tempoMap, double sampleRate) noexcept;

private:
    static BlockSegmentPlan basicCut (const BlockSegmentRequest& request) noexcept;
    bool append (const BlockSegment& segment) noexcept;
};

// The transport of the last live block, for other threads.
struct TransportSnapshotFields
{
    double wallTimeSeconds = 0.0; // high-resolution millisecond counter at the block start x 0.001
    int64_t positionSamples = 0;
    double sampleRate = 0.0;
    int32_t numSamples = 0;
    bool playing = false;
};

// Hand-off: the block render (one writer, live blocks only) writes under an
// odd sequence count; readers retry until they copy between two equal even
// counts. Plain values, nothing to retire.
class TransportSnapshot
{
public:
    void write (const TransportSnapshotFields& fields) noexcept;

    // False when never written, when no stable copy was seen in 8 attempts or
    // when the copied sample rate is not above 0.
    bool read (TransportSnapshotFields& out) const noexcept;

private:
    std::atomic<uint32_t> sequence{0}; // 0 never written, odd being written
    std::atomic<double> wallTimeSeconds{0.0};
    std::atomic<int64_t> positionSamples{0};
    std::atomic<double> sampleRate{0.0};
    std::atomic<int32_t> numSamples{0};
    std::atomic<bool> playing{false};
};
} // namespace Virodad
