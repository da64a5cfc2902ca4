#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace Virodad
{
// The adds of a stage's mixdowns (dest[start + i] += source[i] * gain),
// gathered in job order by the stage owner and then run in slices of the
// destinations' samples, any slice on any thread: each destination sample
// still takes its adds in the gathered order, so the sum is the same to the
// bit whoever runs which slice and however many share them.
//
// Hand-off: the owner gathers with no other thread looking, then opens the
// slices (work's release); helpers claim one at a time from work (one atomic
// word of count and next, so a late claim never mixes the counts of two
// openings) and count it done (release); the owner waits for every slice
// (acquire) before it closes, and only then touches the entries again.
class DeferredMixAdds
{
public:
    static constexpr int capacity = 1024;
    static constexpr int sliceSamples = 128;
    static constexpr int maxRanges = 34;

    // Gathers source's channels into dest's from destStart as
    // Virodad::addBufferWithGains would add them, with its answer; false as
    // well when there is no room left (nothing gathered: the caller adds now,
    // after run()). Owner only.
    enum class Gathered
    {
        added,
        nothing,
        noRoom
    };
    Gathered gather (juce::AudioBuffer<float>& dest, const juce::AudioBuffer<float>& source, int numSamples,
                     float gainL, float gainR, float monoGain, int destStart) noexcept;

    bool empty() const noexcept { return count == 0; }
    int gatheredCount() const noexcept { return count; }
    // The destinations' samples the adds reach, from 0.
    int span() const noexcept { return lastEnd; }
    int sliceCount() const noexcept { return (lastEnd + sliceSamples - 1) / sliceSamples; }

    // Owner: every gathered add now, in order, on this thread; then empty.
    void run() noexcept;
    // Owner: opens the slices for helpers.
    void open() noexcept;
    // Owner: opens the adds as ranges of the gathered ones, range r holding
    // [bounds[r], bounds[r + 1]) (from 0 to gatheredCount(), at most
    // maxRanges). Whoever claims a range runs it slice after slice, each
    // slice once the range before has passed it, so every destination sample
    // still takes the adds in the gathered order while each range reads only
    // its own sources: a range can stay with the core that made them. The
    // last range is the owner's own, run in finish().
    void openRanges (const int* bounds, int ranges) noexcept;
    // Owner: opens `ranges` ranges before their adds are gathered, so each
    // can run as soon as it is handed over; spanHint is about where the
    // destinations' samples will end. publishRange(r) hands over range r
    // as the adds gathered so far (ranges go in order; one skipped is
    // empty); finish() hands over the owner's last. A run() meanwhile (an
    // add that cannot wait) first hands over and runs every range, then
    // closes, as finish() does.
    void openRangesAhead (int ranges, int spanHint) noexcept;
    void publishRange (int range) noexcept;
    bool rangesOpenAhead() const noexcept { return rangesOpened > 0; }
    // Any thread: runs open slices while there are any, or, open in ranges,
    // the range ownRange (never the owner's) when nobody has claimed it;
    // how many it ran.
    int help (int ownRange = -1) noexcept;
    // Owner: runs slices until none is left (or its own range; a range whose
    // helper does not come is taken by the one waiting for it), waits for
    // those claimed by helpers, then closes; empty after.
    void finish() noexcept;
    bool isOpen() const noexcept
    {
        return (work.load (std::memory_order_relaxed) >> 32) != 0
               || (uint32_t)rangeWork.load (std::memory_order_relaxed) != 0;
    }
    // How many times run() emptied the list, for a caller that keeps where
    // its adds begin.
    uint32_t runCount() const noexcept { return runs; }

private:
    struct Entry
    {
        float* dest = nullptr; // the channel's first sample
        const float* source = nullptr;
        float gain = 0.0f;
        int32_t start = 0, length = 0;
    };
    void runSlice (int slice) noexcept;
    void runEntries (int first, int last, int begin, int end) noexcept;
    void prefetchSources (int first, int last, int begin, int end) noexcept;
    bool claimRange (int range, uint32_t epoch) noexcept;
    void publishUpTo (int range, int end) noexcept;
    void finishRanges() noexcept;
    void runClaimedRange (int range, uint32_t epoch) noexcept;

    std::array<Entry, capacity> entries{};
    int count = 0, lastEnd = 0;
    std::atomic<uint64_t> work{0}; // slice count << 32 | next slice
    std::atomic<int32_t> slicesDone{0};
    uint32_t runs = 0;

    // Ranges. Hand-off: the owner resets the claims and progress and
    // publishes rangeWork (release); then, range by range in order, writes
    // its end bound and span and stores the opening's epoch in its ready
    // word (release). A helper reads rangeWork (acquire), runs a range only
    // once its ready word holds that epoch (acquire), and claims by
    // compare-and-swap of the claim word, which holds the epoch too, so a
    // helper late from an earlier opening claims nothing. The owner goes on
    // gathering while published ranges run: it writes only entries past
    // every published bound. A range passes its slices with a release of
    // its progress, which the next range acquires. Retire rule: finish()
    // waits until every range is counted done (release after its last
    // access) before it closes and the entries are used again; by then
    // every claim word of that epoch is taken.
    std::array<int32_t, maxRanges + 1> rangeBounds{};
    std::array<int32_t, maxRanges> rangeSpan{};                 // the destinations' end when published
    std::array<std::atomic<uint32_t>, maxRanges> rangeReady{}; // epoch of the opening that published it
    int rangesOpened = 0, rangesPublished = 0;                  // the owner's
    int rangeStep = sliceSamples;                               // samples per range slice, set at the opening
    std::array<std::atomic<uint32_t>, maxRanges> rangeClaims{}; // epoch << 1 | claimed
    // Slices the range has run; a line each, as the next range's helper
    // watches it while the others write theirs.
    struct alignas (64) Passed
    {
        std::atomic<int32_t> slices{0};
    };
    std::array<Passed, maxRanges> rangePassed{};
    std::atomic<uint64_t> rangeWork{0};                         // epoch << 32 | range count
    std::atomic<int32_t> rangesDone{0};
    uint32_t epoch = 0; // the owner's
};
} // namespace Virodad
