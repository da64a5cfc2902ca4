/*
 * Turns one audio block into runs of continuous song position, and passes the transport's state to
 * other threads. make() first cuts at the loop or stop boundary, then cuts those runs again at
 * tempo points; both steps share the limit of 16 runs and keep nextPosition in step with what was
 * really planned. The snapshot's write() and read() form a sequence-counted hand-off, and
 * liveEventSampleOffset() uses such a snapshot to place an event by its wall-clock time.
 */
#include "engine/transport/BlockSegmentPlan.h"

#include "engine/HostAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
bool BlockSegmentPlan::append (const BlockSegment& segment) noexcept
{
    if (count >= maxSegments)
        return false;
    segments[(size_t)count++] = segment;
    return true;
}

BlockSegmentPlan BlockSegmentPlan::make (const BlockSegmentRequest& request) noexcept
{
    auto plan = basicCut (request);
    if (request.tempoMap != nullptr && !request.previewMode)
        splitAtTempoPoints (plan, *request.tempoMap, request.sampleRate);
    return plan;
}

BlockSegmentPlan BlockSegmentPlan::basicCut (const BlockSegmentRequest& request) noexcept
{
    BlockSegmentPlan plan;
    const int n = request.numSamples;
    // Written as a negated comparison so that a NaN sample rate is refused too; the plan then has
    // no runs and the position stays put.
    if (n < 1 || !(request.sampleRate > 0.0))
    {
        plan.nextPosition = request.position;
        return plan;
    }

    if (!request.playing)
    {
        plan.append ({0, n, request.position, request.previewMode, request.discontinuity, false, false});
        plan.nextPosition = request.position; // a stopped transport does not move
        return plan;
    }

    const bool hasEnd = request.boundarySeconds >= 0.0;
    // The boundary is compared in whole samples, so it is rounded once here and every run is
    // measured against the same value.
    const int64_t end = hasEnd ? std::llround (request.sampleRate * request.boundarySeconds) : 0;
    const int64_t start =
        request.previewMode ? 0 : std::llround (std::max (request.loopStartSeconds, 0.0) * request.sampleRate);
    const bool loop = request.loopEnabled;

    int32_t offset = 0;
    int64_t pos = request.position;
    bool first = true;
    bool wrapped = false;

    // Example with 512 samples, position 900, loop 200 to 1000: the first run is 100 samples from
    // 900, the second 412 samples from 200 marked as wrapped, and the next block starts at 612.
    while (plan.count < maxSegments)
    {
        int32_t len = n - offset;

        if (!hasEnd || pos < end)
        {
            bool hits = false;
            // Strictly less: a block ending exactly on the boundary is not cut. The next block
            // then starts at the boundary and wraps or stops there.
            if (hasEnd && end - pos < len)
            {
                len = (int32_t)(end - pos);
                hits = true;
            }
            // Only the first run carries the request's discontinuity. A run counts as wrapped if
            // it follows another one, or if the block began at the boundary and jumped before
            // anything was appended.
            plan.append ({offset, len, pos, request.previewMode, first && request.discontinuity, !first || wrapped,
                          hits && !loop});
            offset += len;
            pos += len;
            first = false;

            if (!hits)
            {
                plan.nextPosition = pos;
                return plan;
            }
            if (!loop)
            {
                plan.stopReached = true;
                plan.stopOffset = offset;
                plan.nextPosition = pos;
                return plan;
            }
            // Jumping back to a start at or past the end would never reach the boundary again from
            // below, so the wrap is done once and the remainder runs straight on.
            if (end <= start)
            {
                // An empty loop: play on from the loop start to the end of the block.
                if (offset < n && plan.count < maxSegments)
                {
                    plan.append ({offset, n - offset, start, request.previewMode, false, true, false});
                    plan.nextPosition = start + (n - offset);
                }
                else
                {
                    plan.nextPosition = start;
                }
                return plan;
            }
            pos = start;
            if (offset >= n)
            {
                plan.nextPosition = start;
                return plan;
            }
            continue;
        }

        // The block starts at or past the boundary.
        if (!loop || end <= start)
        {
            // The run spans the whole block although the stop offset is 0, and a position beyond
            // the boundary is brought back to it for the next block.
            plan.append ({offset, len, pos, request.previewMode, first && request.discontinuity, !first, true});
            plan.stopReached = true;
            plan.stopOffset = offset;
            plan.nextPosition = end;
            return plan;
        }
        // No run is appended here; the flag makes the next pass mark its run as wrapped.
        wrapped = true;
        pos = start;
    }

    // Sixteen runs: the rest of the block is left unrendered.
    plan.nextPosition = start;
    return plan;
}

void BlockSegmentPlan::splitAtTempoPoints (BlockSegmentPlan& plan, const TempoMap& tempoMap, double sampleRate) noexcept
{
    if (tempoMap.getPoints().size() < 2 || !(sampleRate > 0.0) || plan.count == 0)
        return;

    // The parts go to a separate array because the loop still reads the uncut runs from the plan.
    std::array<BlockSegment, maxSegments> parts{};
    int32_t made = 0;
    for (int i = 0; i < plan.count; ++i)
    {
        const auto& run = plan.segments[(size_t)i];
        if (run.length <= 0)
            continue;

        int64_t p = run.position;
        int32_t offset = run.offset;
        int32_t remaining = run.length;
        bool firstPart = true;
        while (remaining > 0)
        {
            int32_t len = remaining;
            if (!run.previewMode)
            {
                const double t = tempoMap.nextPointTimeAfter ((double)p / sampleRate);
                // A point at the run's end needs no cut, and requiring b to lie after p gives each
                // part at least one sample, so the loop advances. At 48000 Hz, a point at 1 s cuts
                // 512 samples from 47900 into 100 and 412.
                if (t >= 0.0)
                    if (const int64_t b = std::llround (sampleRate * t); p < b && b - p < remaining)
                        len = (int32_t)(b - p);
            }

            if (made >= maxSegments)
            {
                // Out of room: what was cut so far is rendered, the rest of the block is not.
                plan.segments = parts;
                plan.count = made;
                // The run that ends at the stop may be among those dropped, so the stop is
                // withdrawn and the next block continues right after the last part kept.
                plan.stopReached = false;
                plan.stopOffset = -1;
                const auto& last = parts[(size_t)(made - 1)];
                plan.nextPosition = last.position + last.length;
                return;
            }

            const bool lastPart = len == remaining;
            // A jump belongs to the start of a run and a stop to its end, so the flags go to the
            // first and last part only.
            parts[(size_t)made++] = {offset,
                                     len,
                                     p,
                                     run.previewMode,
                                     firstPart && run.discontinuity,
                                     firstPart && run.wrapped,
                                     lastPart && run.endsAtBoundary};
            p += len;
            offset += len;
            remaining -= len;
            firstPart = false;
        }
    }

    plan.segments = parts;
    plan.count = made;
}

//==============================================================================
void TransportSnapshot::write (const TransportSnapshotFields& f) noexcept
{
    // Release stores keep each field after the odd count for a reader that sees
    // it, and acquire loads keep the reader's second count after them, without
    // the fences ThreadSanitizer cannot follow.
    sequence.fetch_add (1, std::memory_order_acq_rel); // odd: being written
    wallTimeSeconds.store (f.wallTimeSeconds, std::memory_order_release);
    positionSamples.store (f.positionSamples, std::memory_order_release);
    sampleRate.store (f.sampleRate, std::memory_order_release);
    numSamples.store (f.numSamples, std::memory_order_release);
    playing.store (f.playing, std::memory_order_release);
    sequence.fetch_add (1, std::memory_order_release); // even: complete
}

bool TransportSnapshot::read (TransportSnapshotFields& out) const noexcept
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const uint32_t before = sequence.load (std::memory_order_acquire);
        if (before == 0)
            return false;
        // A write in progress uses up one attempt without waiting, which bounds the time spent
        // here.
        if ((before & 1u) != 0)
            continue;

        TransportSnapshotFields copy;
        copy.wallTimeSeconds = wallTimeSeconds.load (std::memory_order_acquire);
        copy.positionSamples = positionSamples.load (std::memory_order_acquire);
        copy.sampleRate = sampleRate.load (std::memory_order_acquire);
        copy.numSamples = numSamples.load (std::memory_order_acquire);
        copy.playing = playing.load (std::memory_order_acquire);
        if (sequence.load (std::memory_order_relaxed) == before)
        {
            // The caller's copy is replaced even if the sample rate then makes the result false;
            // the other failures leave it untouched.
            out = copy;
            return copy.sampleRate > 0.0;
        }
    }
    return false;
}
} // namespace Virodad

// Returns a song position in samples, not an offset within the block. The snapshot is used only if
// the event lies within 0.25 s of the block start, either side; otherwise fellBack is set and the
// given position is used. Both ways subtract the latency and stop at 0.
double HostAudioProcessor::liveEventSampleOffset (const Virodad::TransportSnapshotFields* s, double eventSeconds,
                                                  double fallbackPosition, double latencySamples, bool& fellBack) noexcept
{
    if (s != nullptr && s->sampleRate > 0.0 && std::isfinite (eventSeconds) && std::isfinite (s->wallTimeSeconds))
    {
        const double d = eventSeconds - s->wallTimeSeconds;
        if (std::isfinite (d) && std::abs (d) <= 0.25)
        {
            fellBack = false;
            // An event cannot land past the block's end. At 48000 Hz with a 512-sample block at
            // 96000, an event 5 ms in gives 96240, one 20 ms in is held at 96512, before latency
            // is taken off.
            const double blockEnd = (double)s->positionSamples + (double)std::max (s->numSamples, 0);
            const double h = std::min (blockEnd, s->sampleRate * d + (double)s->positionSamples);
            return std::max (std::max (h, 0.0) - latencySamples, 0.0);
        }
    }

    fellBack = true;
    return std::max (fallbackPosition - latencySamples, 0.0);
}
