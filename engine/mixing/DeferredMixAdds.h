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
    // maxRanges). A range runs in cells of the destinations' samples, each
    // once the range before has passed it, so every destination sample
    // still takes the adds in the gathered order while each range reads only
    // its own sources: a range can stay with the core that made them, and a
    // thread done with its own takes later ranges' cells. The last range is
    // the owner's own, run in finish().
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
    // the cells of the range ownRange (never the owner's) that nobody has
    // claimed, then any published range's cells that can run at once; how
    // many slices it ran, or, in ranges, 1 when it ran cells of its own.
    int help (int ownRange = -1) noexcept;
    // Owner: runs slices until none is left (or its own range's cells, then
    // any left; a cell whose helper does not come is taken by the one
    // waiting for it), waits for those claimed by helpers, then closes;
    // empty after.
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
    int claimCell (int range, uint32_t openedEpoch, bool onlyReady, int upTo) noexcept;
    bool cellReady (int range, int cell, uint32_t openedEpoch) const noexcept;
    void runCell (int range, int cell, uint32_t openedEpoch) noexcept;
    int helpCells (uint32_t openedEpoch, int from, int ranges) noexcept;
    void publishUpTo (int range, int end) noexcept;
    void finishRanges() noexcept;

    std::array<Entry, capacity> entries{};
    int count = 0, lastEnd = 0;
    std::atomic<uint64_t> work{0}; // slice count << 32 | next slice
    std::atomic<int32_t> slicesDone{0};
    uint32_t runs = 0;

    // Ranges, each run as cells of rangeStep samples (the last possible
    // cell runs to the destinations' end): cell s of range r runs once cell
    // s of range r - 1 is done, any cell on any thread, so every destination
    // sample still takes its adds in the gathered order.
    // Hand-off: the owner resets the done count and publishes rangeWork
    // (release); then, range by range in order, writes its end bound and
    // stores the opening's epoch and the range's cell count in its next word
    // (release). A thread reads rangeWork (acquire) and claims a range's
    // cells in order by compare-and-swap of that word (acquire), only while
    // it holds the opening's epoch, so a range not yet published is not
    // taken and a thread late from an earlier opening claims nothing. The
    // owner goes on gathering while published ranges run: it writes only
    // entries past every published bound. A cell done stores the epoch in
    // its done word (release), which the cell below acquires, then counts
    // itself in cellsDone (release, after its last access). Retire rule:
    // finish() waits until every published cell is counted done before it
    // closes and the entries are used again; a claim after that fails on
    // the epoch or finds no cell left.
    static constexpr int maxCells = 64;
    std::array<int32_t, maxRanges + 1> rangeBounds{};
    int rangesOpened = 0, rangesPublished = 0;                  // the owner's
    int cellsPublished = 0;                                     // the owner's
    int rangeStep = sliceSamples;                               // samples per cell, set at the opening
    // epoch << 32 | helper came << 31 | cells << 16 | next cell to claim,
    // where cells reach the destinations' end when published; a line each,
    // as every thread may claim from any range.
    static constexpr uint64_t helperCameBit = 1ull << 31;
    static constexpr uint64_t cellCountMask = 0x7fffu;
    struct alignas (64) NextCell
    {
        std::atomic<uint64_t> word{0};
    };
    std::array<NextCell, maxRanges> rangeNext{};
    std::array<std::array<std::atomic<uint32_t>, maxCells>, maxRanges> cellDone{}; // epoch when done
    std::atomic<uint64_t> rangeWork{0};                         // epoch << 32 | range count
    std::atomic<int32_t> cellsDone{0};
    uint32_t epoch = 0; // the owner's
};
} // namespace Virodad
