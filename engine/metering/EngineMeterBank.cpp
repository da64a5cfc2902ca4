/*
 * Measures peak, RMS and waveform extremes of audio blocks and hands them from the rendering side
 * to readers through a rotation of four snapshots. A block opens with beginMeterBlock, which
 * copies the newest snapshot into the one being written; the update and meter methods then fill
 * it, and publishMeterBlock makes it the newest. Decaying peaks, smoothed mean squares and input
 * holds are kept as running values beside the snapshots, while slot meters decay in place and so
 * depend on that opening copy. Waveform histories and MIDI counters bypass the snapshots
 * altogether. The getters read one published snapshot each and count the read out when they
 * finish.
 */
#include "engine/metering/EngineMeterBank.h"

#include <algorithm>
#include <array>
#include <cmath>

// Returns all zeros for an empty, channel-less or cleared buffer, without touching sample data.
// Example: samples 0.5 and -1.0 with a gain of 0.5 become 0.25 and -0.5, which gives peak 0.5,
// minimum -0.5, maximum 0.25 and mean square (0.0625 + 0.25) / 2 = 0.15625.
BlockLevels measureBlockLevels (const juce::AudioBuffer<float>& buffer, int numSamples, float gainLeft,
                                float gainRight) noexcept
{
    BlockLevels levels;
    const int n = std::min (numSamples, buffer.getNumSamples());
    if (n <= 0 || buffer.getNumChannels() <= 0 || buffer.hasBeenCleared())
        return levels;

    // Eight running extremes and sums side by side, so the loop runs in vector
    // lanes: one sum of squares in a chain waited on every add. Extremes do
    // not depend on the order; the sum differs only in its last bits.
    constexpr int lanes = 8;
    for (int side = 0; side < 2; ++side)
    {
        // With one channel the index stays at 0 for both sides, so the sides differ only by their
        // gain.
        const float* data = buffer.getReadPointer (std::min (side, buffer.getNumChannels() - 1));
        const float gain = side == 0 ? gainLeft : gainRight;
        std::array<float, lanes> lo, hi, peak;
        std::array<double, lanes> squares;
        // The extremes start at zero: a block of one sign still reaches the centre line.
        lo.fill (0.0f);
        hi.fill (0.0f);
        peak.fill (0.0f);
        squares.fill (0.0);
        int i = 0;
        // Only whole groups of eight go through here. With n = 20 this loop takes samples 0 to 15
        // and the next one adds 16 to 19 into lane 0.
        for (; i + lanes <= n; i += lanes)
            for (int k = 0; k < lanes; ++k)
            {
                const float s = data[i + k] * gain;
                lo[(size_t)k] = s < lo[(size_t)k] ? s : lo[(size_t)k];
                hi[(size_t)k] = hi[(size_t)k] < s ? s : hi[(size_t)k];
                const float a = std::abs (s);
                peak[(size_t)k] = peak[(size_t)k] < a ? a : peak[(size_t)k];
                // The sum is kept in double so that many small squares added to a large total keep
                // their low bits.
                squares[(size_t)k] += (double)s * s;
            }
        for (; i < n; ++i)
        {
            const float s = data[i] * gain;
            lo[0] = std::min (lo[0], s);
            hi[0] = std::max (hi[0], s);
            peak[0] = std::max (peak[0], std::abs (s));
            squares[0] += (double)s * s;
        }
        // Folds the eight lanes into one result. Lane 0 already seeds the extremes, but the sum
        // starts at zero, so the loop has to begin at lane 0 or its squares would be missing.
        float l = lo[0], h = hi[0], p = peak[0];
        double sum = 0.0;
        for (int k = 0; k < lanes; ++k)
        {
            l = std::min (l, lo[(size_t)k]);
            h = std::max (h, hi[(size_t)k]);
            p = std::max (p, peak[(size_t)k]);
            sum += squares[(size_t)k];
        }
        levels.peak[(size_t)side] = p;
        // n is above zero here because of the early return. The value stays a mean square: the
        // root is taken only after smoothing.
        levels.meanSquare[(size_t)side] = (float)(sum / n);
        levels.minimum[(size_t)side] = l;
        levels.maximum[(size_t)side] = h;
    }
    return levels;
}

// Steps back n entries from the write position in unsigned arithmetic. The ring length of 256
// divides 2^32, so the slot order also holds across a wrap. Example: after 3 pushes a read of 5
// starts at 3 - 5, which is slot 254, and returns slots 254, 255, 0, 1, 2; the first two were
// never written and are zeros. A negative count gives an empty vector.
template <typename Entry> void EngineMeterBank::HistoryRing<Entry>::read (int count, std::vector<Entry>& out) const
{
    const int n = std::clamp (count, 0, historyLength);
    out.resize ((size_t)n);
    for (int i = 0; i < n; ++i)
        out[(size_t)i] = entries[(size_t)((writeCount - (uint32_t)n + (uint32_t)i) % historyLength)];
}

// The storage is value-initialised, so a reader that comes before the first publication finds a
// zeroed snapshot.
EngineMeterBank::EngineMeterBank() : storage (std::make_unique<Storage>()) {}

// The index changes only when publishMeterBlock bumps the counter, so all writers within a block
// reach the same snapshot. That is also why relaxed order is enough here.
MeterSnapshot& EngineMeterBank::writing() noexcept
{
    return storage->snapshots[(size_t)(counter.load (std::memory_order_relaxed) % 4)];
}

namespace
{
// A reader that stalls for blocks may still be reading the snapshot this copy overwrites (it reads
// with relaxed atomic loads): every value is stored the same way, a plain move on this machine.
template <typename T>
void put (T& to, T value) noexcept
{
    std::atomic_ref<T> (to).store (value, std::memory_order_relaxed);
}

// Declared ahead of the array template because its body has to find these overloads by ordinary
// lookup. Otherwise the generic template above would match, and a record would be stored as one
// large atomic object instead of field by field.
void put (TrackMeterRecord& to, const TrackMeterRecord& from) noexcept;
void put (MasterMeterRecord& to, const MasterMeterRecord& from) noexcept;
void put (SlotMeterRecord& to, const SlotMeterRecord& from) noexcept;

// Calls itself for nested arrays, as with the slots of each track. Elements from `count` on are
// left as they are.
template <typename T, size_t N>
void put (std::array<T, N>& to, const std::array<T, N>& from, size_t count = N) noexcept
{
    for (size_t i = 0; i < count; ++i)
        put (to[i], from[i]);
}

void put (TrackMeterRecord& to, const TrackMeterRecord& from) noexcept
{
    put (to.peakLeft, from.peakLeft);
    put (to.peakRight, from.peakRight);
    put (to.peakPair0, from.peakPair0);
    put (to.peakPair1, from.peakPair1);
    put (to.secondaryLeft, from.secondaryLeft);
    put (to.secondaryRight, from.secondaryRight);
    put (to.slowRmsLeft, from.slowRmsLeft);
    put (to.slowRmsRight, from.slowRmsRight);
    put (to.fastRmsLeft, from.fastRmsLeft);
    put (to.fastRmsRight, from.fastRmsRight);
    put (to.instrumentLoad, from.instrumentLoad);
}

void put (MasterMeterRecord& to, const MasterMeterRecord& from) noexcept
{
    put (to.peakLeft, from.peakLeft);
    put (to.peakRight, from.peakRight);
    put (to.slowRmsLeft, from.slowRmsLeft);
    put (to.slowRmsRight, from.slowRmsRight);
    put (to.fastRmsLeft, from.fastRmsLeft);
    put (to.fastRmsRight, from.fastRmsRight);
    put (to.channelPeaks, from.channelPeaks);
    put (to.channelCount, from.channelCount);
}

// The key travels with the values, so a slot that is not updated in a block can still be found by
// its owner.
void put (SlotMeterRecord& to, const SlotMeterRecord& from) noexcept
{
    put (to.value0, from.value0);
    put (to.value1, from.value1);
    put (to.value2, from.value2);
    put (to.ownerKey, from.ownerKey);
}
} // namespace

// The target was last filled four blocks ago, so a field left out here would bring back a value of
// that age. The track count limits both the records and the slot rows, since both are indexed by
// track; the master and input parts are copied whole.
void MeterSnapshot::copyFrom (const MeterSnapshot& other, int trackCount) noexcept
{
    // Field by field: a field added to the snapshot or its records must be added here.
    const auto n = (size_t)std::clamp (trackCount, 0, maxTracks);
    put (tracks, other.tracks, n);
    put (slots, other.slots, n);
    put (master, other.master);
    put (masterSlots, other.masterSlots);
    put (inputPeaks, other.inputPeaks);
    put (inputHeldPeaks, other.inputHeldPeaks);
    put (inputClipped, other.inputClipped);
    put (inputCount, other.inputCount);
}

// Raises the mark to at least track + 1 and never lowers it, even when several render workers call
// at once. A failed exchange reloads `known`: with track 5 and a mark of 3 it tries to store 6,
// but if another worker has stored 8 meanwhile, the loop ends and leaves 8.
void EngineMeterBank::noteTrackWritten (int track) noexcept
{
    auto known = writtenTracks.load (std::memory_order_relaxed);
    while (track >= known && !writtenTracks.compare_exchange_weak (known, track + 1, std::memory_order_relaxed))
    {
    }
}

// Raising the mark brings the track into the range that the next beginMeterBlock carries forward.
// The index must already be checked by the caller.
TrackMeterRecord& EngineMeterBank::writtenTrack (int track) noexcept
{
    noteTrackWritten (track);
    return writing().tracks[(size_t)track];
}

// One behind the snapshot being written: at counter 5 readers get snapshot 0 while snapshot 1 is
// filled. At counter 0 the subtraction wraps and yields snapshot 3, which is still in its initial
// state. The acquire pairs with the increment in publishMeterBlock, so the finished block's values
// are visible.
const MeterSnapshot& EngineMeterBank::newest() const noexcept
{
    return storage->snapshots[(size_t)((counter.load (std::memory_order_acquire) - 1) % 4)];
}

// Has to run before any update of the block, because it sets the decay factors and fills the
// snapshot that the updates modify. The factors are recomputed only when the rate or block size
// changes.
void EngineMeterBank::beginMeterBlock (double sampleRate, int blockSize) noexcept
{
    if (sampleRate != coefficientRate || blockSize != coefficientBlock)
    {
        coefficientRate = sampleRate;
        coefficientBlock = blockSize;
        if (sampleRate > 0.0 && blockSize > 0)
        {
            // Factors per block for time constants of 0.2, 0.3 and 0.065 seconds, so the fall in
            // real time does not depend on the block size. At 48000 Hz and 480 samples, the peak
            // factor is exp (-0.05), about 0.951, the slow one about 0.967 and the fast one about
            // 0.857.
            peakDecay = (float)std::exp (-blockSize / (0.2 * sampleRate));
            slowFactor = (float)std::exp (-blockSize / (0.3 * sampleRate));
            fastFactor = (float)std::exp (-blockSize / (0.065 * sampleRate));
            // Counted in samples, as is the hold age it is compared with.
            holdLength = (int64_t)(sampleRate * 5.0);
        }
        else
        {
            // Without a usable rate or block size, peaks still fall by a fixed step. A smoothing
            // factor of 0 passes each block's mean square straight through, and a hold length of 0
            // turns off the timed release of held input peaks.
            peakDecay = 0.95f;
            slowFactor = fastFactor = 0.0f;
            holdLength = 0;
        }
    }

    // Reads that ended before this block are ordered before its writes.
    (void)readsDone.load (std::memory_order_acquire);
    // Parts not rendered this block keep their values.
    writing().copyFrom (newest(), writtenTracks.load (std::memory_order_relaxed));
}

// Call it once the block's records are all written: the release part of the increment is what
// makes them visible to readers. From here on writing() means the next snapshot, whose contents
// the next beginMeterBlock replaces.
void EngineMeterBank::publishMeterBlock() noexcept
{
    counter.fetch_add (1, std::memory_order_acq_rel);
}

//==============================================================================
void EngineMeterBank::updateTrackPeaks (int track, float left, float right) noexcept
{
    if (!validTrack (track))
        return;
    auto& r = storage->tracks[(size_t)track];
    // Rises at once and falls by the block factor. With a running peak of 0.8 and a factor of
    // 0.95, a block peak of 0.5 gives 0.76, while a block peak of 0.9 gives 0.9.
    r.peakLeft = std::max (left, r.peakLeft * peakDecay);
    r.peakRight = std::max (right, r.peakRight * peakDecay);
    auto& s = writtenTrack (track);
    s.peakLeft = r.peakLeft;
    s.peakRight = r.peakRight;
}

// Smooths the mean squares and takes the root only for the published value, so the running state
// stays in the power domain. With a factor of 0.9, a running value of 0.04 and a block value of
// 0.25, the new value is 0.025 + 0.036 = 0.061, published as about 0.247.
void EngineMeterBank::updateTrackRms (int track, float meanSquareLeft, float meanSquareRight) noexcept
{
    if (!validTrack (track))
        return;
    auto& r = storage->tracks[(size_t)track];
    r.slowLeft = (1.0f - slowFactor) * meanSquareLeft + slowFactor * r.slowLeft;
    r.slowRight = (1.0f - slowFactor) * meanSquareRight + slowFactor * r.slowRight;
    r.fastLeft = (1.0f - fastFactor) * meanSquareLeft + fastFactor * r.fastLeft;
    r.fastRight = (1.0f - fastFactor) * meanSquareRight + fastFactor * r.fastRight;
    auto& s = writtenTrack (track);
    s.slowRmsLeft = std::sqrt (r.slowLeft);
    s.slowRmsRight = std::sqrt (r.slowRight);
    s.fastRmsLeft = std::sqrt (r.fastLeft);
    s.fastRmsRight = std::sqrt (r.fastRight);
}

// Each call adds one entry, so the time axis of the history is blocks, not samples.
void EngineMeterBank::pushTrackHistory (int track, float minLeft, float maxLeft, float minRight, float maxRight) noexcept
{
    if (validTrack (track))
        storage->trackHistory[(size_t)track].push ({minLeft, maxLeft, minRight, maxRight});
}

void EngineMeterBank::meterTrackOutput (int track, const juce::AudioBuffer<float>& buffer, int numSamples,
                                        float gainLeft, float gainRight, bool silent) noexcept
{
    // The buffer is not read at all. Zeros still go through the same path, so the peaks and RMS
    // fall smoothly and the waveform history keeps advancing.
    if (silent)
    {
        updateTrackPeaks (track, 0.0f, 0.0f);
        updateTrackRms (track, 0.0f, 0.0f);
        pushTrackHistory (track, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const auto l = measureBlockLevels (buffer, numSamples, gainLeft, gainRight);
    updateTrackPeaks (track, l.peak[0], l.peak[1]);
    updateTrackRms (track, l.meanSquare[0], l.meanSquare[1]);
    pushTrackHistory (track, l.minimum[0], l.maximum[0], l.minimum[1], l.maximum[1]);
}

// Lets the levels of a track fall without measuring a buffer. Unlike the silent path of
// meterTrackOutput, it adds no history entry and drops the secondary peaks and both peak pairs to
// zero at once.
void EngineMeterBank::decayTrackMeters (int track) noexcept
{
    // A track above every written one reads zeros in all snapshots and runs
    // at zero: decaying it changes nothing (the render does it for every
    // empty track slot on every block).
    if (!validTrack (track) || track >= writtenTracks.load (std::memory_order_relaxed))
        return;
    auto& r = storage->tracks[(size_t)track];
    r.peakLeft = std::max (0.0f, r.peakLeft * peakDecay);
    r.peakRight = std::max (0.0f, r.peakRight * peakDecay);
    r.secondaryLeft = r.secondaryRight = 0.0f;
    // The same result as smoothing with a block mean square of zero.
    r.slowLeft *= slowFactor;
    r.slowRight *= slowFactor;
    r.fastLeft *= fastFactor;
    r.fastRight *= fastFactor;

    auto& s = writtenTrack (track);
    s.peakLeft = r.peakLeft;
    s.peakRight = r.peakRight;
    // The pairs have no running value behind them; if they were not zeroed here, the block copy
    // would carry the last pair on.
    s.peakPair0 = {};
    s.peakPair1 = {};
    s.secondaryLeft = s.secondaryRight = 0.0f;
    s.slowRmsLeft = std::sqrt (r.slowLeft);
    s.slowRmsRight = std::sqrt (r.slowRight);
    s.fastRmsLeft = std::sqrt (r.fastLeft);
    s.fastRmsRight = std::sqrt (r.fastRight);
}

// Same rise and decay as the main peaks, but with running values of its own.
void EngineMeterBank::updateTrackSecondaryPeaks (int track, float left, float right) noexcept
{
    if (!validTrack (track))
        return;
    auto& r = storage->tracks[(size_t)track];
    r.secondaryLeft = std::max (left, r.secondaryLeft * peakDecay);
    r.secondaryRight = std::max (right, r.secondaryRight * peakDecay);
    auto& s = writtenTrack (track);
    s.secondaryLeft = r.secondaryLeft;
    s.secondaryRight = r.secondaryRight;
}

// Clears the running values as well as the snapshot; otherwise the next update would continue from
// the old, decayed peak.
void EngineMeterBank::clearTrackSecondaryPeaks (int track) noexcept
{
    if (!validTrack (track) || track >= writtenTracks.load (std::memory_order_relaxed))
        return;
    auto& r = storage->tracks[(size_t)track];
    r.secondaryLeft = r.secondaryRight = 0.0f;
    auto& s = writtenTrack (track);
    s.secondaryLeft = s.secondaryRight = 0.0f;
}

// Stored as given, without decay. The values stay through the block copies until the pair is set
// again or decayTrackMeters zeroes it. Any pair other than 0 or 1 is ignored.
void EngineMeterBank::setTrackPeakPair (int track, int pair, float first, float second) noexcept
{
    if (!validTrack (track) || (pair != 0 && pair != 1))
        return;
    auto& s = writtenTrack (track);
    (pair == 0 ? s.peakPair0 : s.peakPair1) = {first, second};
}

// Measures at unity gain and always fills pair 1.
void EngineMeterBank::meterTrackAuxPeaks (int track, const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const auto l = measureBlockLevels (buffer, numSamples);
    setTrackPeakPair (track, 1, l.peak[0], l.peak[1]);
}

// A running count rather than a level: a reader detects activity by comparing it with the count it
// saw before. It can be seen at once, without waiting for the publication.
void EngineMeterBank::countTrackMidiActivity (int track) noexcept
{
    if (validTrack (track))
        midiActivity[(size_t)track].fetch_add (1, std::memory_order_relaxed);
}

//==============================================================================
SlotMeterRecord* EngineMeterBank::slotRecord (int track, int slot) noexcept
{
    // Index -1 is let through because it stands for the master's slots; anything lower is
    // rejected.
    if (track < masterSlotsIndex || track >= maxTracks || slot < 0)
        return nullptr;
    // Slots beyond the table are counted, so getSlotOverflowCount can tell how often a meter had
    // no room. Invalid tracks and negative slots have already returned and are not counted.
    if (slot >= maxSlots)
    {
        slotOverflows.fetch_add (1, std::memory_order_relaxed);
        return nullptr;
    }
    // The master needs no mark, since its slots are copied whole in each block.
    if (track >= 0)
        noteTrackWritten (track);
    auto& snapshot = writing();
    return track == masterSlotsIndex ? &snapshot.masterSlots[(size_t)slot]
                                     : &snapshot.slots[(size_t)track][(size_t)slot];
}

// Works directly on the snapshot record, with no running value elsewhere. Decay therefore starts
// from what beginMeterBlock copied over, and a second call in the same block with mode 1 or 2
// decays the slot a second time.
void EngineMeterBank::updateSlotMeter (int track, int slot, uint64_t ownerKey, int mode, float value0,
                                       float value1) noexcept
{
    auto* r = slotRecord (track, slot);
    if (r == nullptr)
        return;
    // When another processor takes over the slot, its meter starts from zero instead of decaying
    // from the previous owner's levels. This happens in any mode, and it also clears value2.
    if (r->ownerKey != ownerKey)
        *r = {0.0f, 0.0f, 0.0f, ownerKey};

    if (mode == 0)
    {
        r->value0 = value0;
        r->value1 = value1;
    }
    else if (mode == 1)
    {
        r->value0 = std::max (value0, r->value0 * peakDecay);
        r->value1 = std::max (value1, r->value1 * peakDecay);
    }
    else if (mode == 2)
    {
        // The values passed in are ignored in this mode.
        r->value0 = std::max (0.0f, r->value0 * peakDecay);
        r->value1 = std::max (0.0f, r->value1 * peakDecay);
    }
}

// Moves value2 five percent of the way to the new value per call: from 1.0 towards 0.0 the first
// step gives 0.95. A call that itself claims the slot takes the value unsmoothed. If
// updateSlotMeter has claimed it first, value2 starts at zero and climbs in these steps. A
// negative value means nothing to report and leaves the record alone.
void EngineMeterBank::smoothSlotMeter (int track, int slot, uint64_t ownerKey, float value2) noexcept
{
    if (value2 < 0.0f)
        return;
    auto* r = slotRecord (track, slot);
    if (r == nullptr)
        return;
    if (r->ownerKey == ownerKey)
        r->value2 += (value2 - r->value2) * 0.05f;
    else
        *r = {0.0f, 0.0f, value2, ownerKey};
}

//==============================================================================
void EngineMeterBank::updateInputMeters (const float* peaks, int count, const float* clipLevels) noexcept
{
    auto& inputs = storage->inputs;
    // Takes and clears the pending requests in one step, so a request that arrives after this
    // point stays set for the next call instead of being lost.
    const uint64_t reset = clipResetMask.exchange (0, std::memory_order_acq_rel);
    for (int i = 0; i < maxInputs; ++i)
        if ((reset >> i) & 1u)
        {
            // Only the held peak, its age and the clip flag are reset; the decaying level goes on
            // undisturbed.
            inputs[(size_t)i].held = 0.0f;
            inputs[(size_t)i].holdAge = 0;
            inputs[(size_t)i].clipped = false;
        }

    // A null `peaks` counts as no inputs, so all of them fall into the branch that clears their
    // state.
    const int n = peaks == nullptr ? 0 : std::clamp (count, 0, maxInputs);
    auto& s = writing();
    for (int i = 0; i < maxInputs; ++i)
    {
        auto& in = inputs[(size_t)i];
        if (i >= n)
        {
            in = InputRunning{};
        }
        else
        {
            const float level = std::max (0.0f, peaks[i]);
            in.decayed = std::max (level, in.decayed * peakDecay);
            // Adds one block length per call, so the hold time is right only if this runs once per
            // block.
            in.holdAge += coefficientBlock;
            // A held peak gives way to a higher level or when its time is up, and then takes the
            // current level even if that is lower. At 48000 Hz with 480-sample blocks the length
            // is 240000 samples, so the change comes on the 500th call after the peak was set.
            // With a hold length of 0 it can only rise.
            if (level > in.held || (holdLength > 0 && in.holdAge >= holdLength))
            {
                in.held = level;
                in.holdAge = 0;
            }
            // A caller can have clipping judged on levels other than the displayed ones. Once set,
            // the flag stays until a reset is requested or the input drops out of the count; a
            // level of exactly 1.0 counts as clipped.
            const float clipTest = clipLevels != nullptr ? clipLevels[i] : level;
            in.clipped = in.clipped || clipTest >= 1.0f;
        }
        s.inputPeaks[(size_t)i] = in.decayed;
        s.inputHeldPeaks[(size_t)i] = in.held;
        s.inputClipped[(size_t)i] = in.clipped ? 1 : 0;
    }
    s.inputCount = n;
}

void EngineMeterBank::pushInputHistory (int input, float minimum, float maximum) noexcept
{
    if (input >= 0 && input < maxInputs)
        storage->inputHistory[(size_t)input].push ({minimum, maximum});
}

// Follows the same peak and RMS rules as the tracks for the first two channels, then adds a
// separate decaying peak per channel of the layout.
void EngineMeterBank::meterMaster (const juce::AudioBuffer<float>& master, int numSamples, int layoutChannels) noexcept
{
    auto& r = storage->master;
    auto& s = writing().master;
    const auto l = measureBlockLevels (master, numSamples);
    r.peakLeft = std::max (l.peak[0], r.peakLeft * peakDecay);
    r.peakRight = std::max (l.peak[1], r.peakRight * peakDecay);
    r.slowLeft = (1.0f - slowFactor) * l.meanSquare[0] + slowFactor * r.slowLeft;
    r.slowRight = (1.0f - slowFactor) * l.meanSquare[1] + slowFactor * r.slowRight;
    r.fastLeft = (1.0f - fastFactor) * l.meanSquare[0] + fastFactor * r.fastLeft;
    r.fastRight = (1.0f - fastFactor) * l.meanSquare[1] + fastFactor * r.fastRight;
    s.peakLeft = r.peakLeft;
    s.peakRight = r.peakRight;
    s.slowRmsLeft = std::sqrt (r.slowLeft);
    s.slowRmsRight = std::sqrt (r.slowRight);
    s.fastRmsLeft = std::sqrt (r.fastLeft);
    s.fastRmsRight = std::sqrt (r.fastRight);
    storage->masterHistory.push ({l.minimum[0], l.maximum[0], l.minimum[1], l.maximum[1]});

    const int n = std::min (numSamples, master.getNumSamples());
    // Bounded by the buffer, the layout and the 12 places in the record, so the loop below reads
    // only channels that exist.
    const int channels = std::min ({master.getNumChannels(), layoutChannels, 12});
    auto& peaks = storage->masterChannelPeaks;
    for (int c = 0; c < 12; ++c)
    {
        if (c >= channels)
        {
            // A channel outside the layout goes straight to zero, so nothing old reappears if the
            // layout grows again.
            peaks[(size_t)c] = 0.0f;
        }
        else
        {
            const float block =
                n > 0 && !master.hasBeenCleared() ? master.getMagnitude (c, 0, n) : 0.0f;
            peaks[(size_t)c] = std::max (block, peaks[(size_t)c] * peakDecay);
        }
        s.channelPeaks[(size_t)c] = peaks[(size_t)c];
    }
    // With no usable channel, readers still get a stereo pair of zeros.
    s.channelCount = channels > 0 ? channels : 2;
}

//==============================================================================
std::pair<float, float> EngineMeterBank::getMasterMeterLevels() const noexcept
{
    // The result is built before `read` is destroyed, so the read is counted out only after the
    // last access to the snapshot. The other snapshot getters rely on the same order.
    const NewestRead read (*this);
    const auto& m = read.snapshot.master;
    return {m.peakLeft, m.peakRight};
}

std::pair<float, float> EngineMeterBank::getMasterRmsSlow() const noexcept
{
    const NewestRead read (*this);
    const auto& m = read.snapshot.master;
    return {m.slowRmsLeft, m.slowRmsRight};
}

std::pair<float, float> EngineMeterBank::getMasterRmsFast() const noexcept
{
    const NewestRead read (*this);
    const auto& m = read.snapshot.master;
    return {m.fastRmsLeft, m.fastRmsRight};
}

std::pair<float, float> EngineMeterBank::getTrackMeterLevels (int track) const noexcept
{
    // An index outside the table reads as silence, so callers need no check of their own.
    if (!validTrack (track))
        return {0.0f, 0.0f};
    const NewestRead read (*this);
    const auto& t = read.snapshot.tracks[(size_t)track];
    return {t.peakLeft, t.peakRight};
}

std::pair<float, float> EngineMeterBank::getTrackRmsSlow (int track) const noexcept
{
    if (!validTrack (track))
        return {0.0f, 0.0f};
    const NewestRead read (*this);
    const auto& t = read.snapshot.tracks[(size_t)track];
    return {t.slowRmsLeft, t.slowRmsRight};
}

std::pair<float, float> EngineMeterBank::getTrackRmsFast (int track) const noexcept
{
    if (!validTrack (track))
        return {0.0f, 0.0f};
    const NewestRead read (*this);
    const auto& t = read.snapshot.tracks[(size_t)track];
    return {t.fastRmsLeft, t.fastRmsRight};
}

float EngineMeterBank::getTrackInstrumentLoad (int track) const noexcept
{
    if (!validTrack (track))
        return 0.0f;
    const NewestRead read (*this);
    return read.snapshot.tracks[(size_t)track].instrumentLoad;
}

void EngineMeterBank::setTrackInstrumentLoad (int track, float load) noexcept
{
    if (validTrack (track))
        writing().tracks[(size_t)track].instrumentLoad = load;
}

std::pair<float, float> EngineMeterBank::getTrackSecondaryPeaks (int track) const noexcept
{
    if (!validTrack (track))
        return {0.0f, 0.0f};
    const NewestRead read (*this);
    const auto& t = read.snapshot.tracks[(size_t)track];
    return {t.secondaryLeft, t.secondaryRight};
}

std::pair<float, float> EngineMeterBank::getTrackPeakPair (int track, int pair) const noexcept
{
    if (!validTrack (track) || (pair != 0 && pair != 1))
        return {0.0f, 0.0f};
    const NewestRead read (*this);
    const auto& p = pair == 0 ? read.snapshot.tracks[(size_t)track].peakPair0 : read.snapshot.tracks[(size_t)track].peakPair1;
    return {p[0], p[1]};
}

// Returns how many values were written, which is the smaller of the capacity and the published
// channel count. A capacity of 8 with a stereo master gives 2 and leaves the other six places
// untouched.
int EngineMeterBank::readMasterChannelPeaks (float* destination, int capacity) const noexcept
{
    if (destination == nullptr || capacity <= 0)
        return 0;
    const NewestRead read (*this);
    const auto& m = read.snapshot.master;
    const int n = std::min (capacity, (int)m.channelCount);
    std::copy (m.channelPeaks.begin(), m.channelPeaks.begin() + n, destination);
    return n;
}

// Each destination may be null on its own if the caller doesn't need it; those given must hold
// `capacity` values. A negative capacity gives 0.
int EngineMeterBank::readInputMeters (float* decayed, float* held, uint8_t* clipped, int capacity) const noexcept
{
    const NewestRead read (*this);
    const auto& s = read.snapshot;
    const int n = std::clamp (std::min (capacity, (int)s.inputCount), 0, maxInputs);
    for (int i = 0; i < n; ++i)
    {
        if (decayed != nullptr)
            decayed[i] = s.inputPeaks[(size_t)i];
        if (held != nullptr)
            held[i] = s.inputHeldPeaks[(size_t)i];
        if (clipped != nullptr)
            clipped[i] = s.inputClipped[(size_t)i];
    }
    return n;
}

void EngineMeterBank::readLevelHistory (int track, int count, std::vector<LevelHistoryEntry>& out) const
{
    if (track >= maxTracks)
    {
        // A track beyond the table still yields the requested length, filled with zeros, whereas
        // readInputHistory returns an empty vector for an invalid input.
        out.assign ((size_t)std::clamp (count, 0, historyLength), LevelHistoryEntry{});
        return;
    }
    (track < 0 ? storage->masterHistory : storage->trackHistory[(size_t)track]).read (count, out);
}

void EngineMeterBank::readInputHistory (int input, int count, std::vector<InputHistoryEntry>& out) const
{
    if (input < 0 || input >= maxInputs)
    {
        out.clear();
        return;
    }
    storage->inputHistory[(size_t)input].read (count, out);
}

// Searches by owner, so the caller needn't know which slot the processor wrote to. Key 0 marks a
// free slot and never matches. Without a match the result is an empty record, whose own key is 0.
SlotMeterRecord EngineMeterBank::readSlotMeter (int track, uint64_t ownerKey) const noexcept
{
    if (track < masterSlotsIndex || track >= maxTracks)
        return {};
    const NewestRead read (*this);
    const auto& s = read.snapshot;
    const auto& row = track == masterSlotsIndex ? s.masterSlots : s.slots[(size_t)track];
    for (const auto& r : row)
        if (r.ownerKey == ownerKey && ownerKey != 0)
            return r;
    return {};
}

int32_t EngineMeterBank::getTrackMidiActivity (int track) const noexcept
{
    return validTrack (track) ? midiActivity[(size_t)track].load (std::memory_order_relaxed) : 0;
}

// Only posts the request; the next updateInputMeters carries it out, and readers see it once that
// block is published. An input of -1 sets all bits, which covers any request already pending.
void EngineMeterBank::requestInputClipReset (int input) noexcept
{
    if (input == -1)
        clipResetMask.store (~0ull, std::memory_order_release);
    else if (input >= 0 && input < maxInputs)
        clipResetMask.fetch_or (1ull << input, std::memory_order_acq_rel);
}

void EngineMeterBank::moveTrackMeters (int from, int to) noexcept
{
    if (!validTrack (from) || !validTrack (to) || from == to)
        return;
    // The rotation can carry written records up to the higher index, so the mark has to cover it.
    // With a mark of 3, moving track 1 to 6 raises it to 7; otherwise the next block copy would
    // miss the moved track.
    noteTrackWritten (std::max (from, to));

    // The moved track lands at `to`; those in between shift one place towards `from`.
    auto move = [from, to] (auto& array)
    {
        // With tracks A B C D, moving 1 to 3 gives A C D B, and moving 3 to 1 gives A D B C.
        if (from < to)
            std::rotate (array.begin() + from, array.begin() + from + 1, array.begin() + to + 1);
        else
            std::rotate (array.begin() + to, array.begin() + from, array.begin() + from + 1);
    };

    move (storage->tracks);
    move (storage->trackHistory);
    // All four snapshots are reordered, including the newest, because the next block copies from
    // it and would otherwise bring the old order back.
    for (auto& snapshot : storage->snapshots)
    {
        move (snapshot.tracks);
        move (snapshot.slots);
    }

    // Atomics can't be moved, so the counts are rotated in a plain array and stored back. A count
    // added between the load and the store would be lost, which is one reason no block may render
    // during the move.
    std::array<int32_t, maxTracks> activity{};
    for (int i = 0; i < maxTracks; ++i)
        activity[(size_t)i] = midiActivity[(size_t)i].load();
    move (activity);
    for (int i = 0; i < maxTracks; ++i)
        midiActivity[(size_t)i].store (activity[(size_t)i]);
}
