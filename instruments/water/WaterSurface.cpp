/*
 * Steps a grid of water heights in time with the audio and reads it back as two 128-sample tables
 * and as snapshots for another thread. Drops from notes, random timers, feedback and a queue all
 * end in addDrop, which adds to the current grid; runSteps then moves that grid on through
 * stepSimulation. buildTables reads square rings of cells around two pickup columns, while
 * publishSnapshot copies the grid into the slot not written last. Queue producers touch only the
 * entries and write indices, and consumeRequestsAndQueues drains them. advancePublishClock has to
 * run before publishIfDue, which compares the counter and period it sets.
 */
#include "instruments/water/WaterSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int N = WaterSurface::size;
inline size_t idx (int x, int y) noexcept { return (size_t)(y * N + x); }
} // namespace

// The grids and both snapshot slots get their storage here; the methods below fill or copy them
// without resizing.
WaterSurface::WaterSurface()
    : current ((size_t)cells, 0.0f), previous ((size_t)cells, 0.0f), next ((size_t)cells, 0.0f),
      walls ((size_t)cells, 0),
      slots {std::make_unique<SnapshotSlot>(), std::make_unique<SnapshotSlot>()}
{
}

void WaterSurface::reset() noexcept
{
    // Whole blocks cleared at once: filled value by value, the three grids cost the
    // sanitizer builds more than the rest of a new engine.
    for (auto* grid : {&current, &previous, &next})
        std::memset (grid->data(), 0, grid->size() * sizeof (float));
    std::memset (walls.data(), 0, walls.size());
    wallsPresent = false;
    newLeft.fill (0.0f);
    newRight.fill (0.0f);
    oldLeft.fill (0.0f);
    oldRight.fill (0.0f);
    tablesPrimed = false;
    // Pending entries are dropped by moving the read index up to the write index, so the
    // producer's own index is left alone.
    dropRead.store (dropWrite.load (std::memory_order_acquire), std::memory_order_release);
    wallRead.store (wallWrite.load (std::memory_order_acquire), std::memory_order_release);
    clearWallsRequest.store (0);
    stepAccumulator = randomAccumulator = idleCounter = publishCounter = 0.0;
    active = true;
    publishPending = true;
    // Two, because each publish writes one slot and the cleared walls must reach both.
    wallPublishCount = 2;
}

std::uint32_t WaterSurface::nextRandom() noexcept
{
    // A xorshift generator: a zero state would stay zero for good, but a nonzero seed never
    // reaches it.
    auto v = randomState;
    v ^= v << 13;
    v ^= v >> 17;
    v ^= v << 5;
    randomState = v;
    return v;
}

// Edge gain: 0 on the outermost cells, 0.5 at cell 5, 1 from 10 to 117, and 0.9 at 118. Applied at
// each step, it fades waves out before they can bounce off the border.
float WaterSurface::ramp (int k) noexcept
{
    if (k < 10)
        return (float)k / 10.0f;
    if (k > 117)
        return (float)(127 - k) / 10.0f;
    return 1.0f;
}

// Computes the wave into next, then writes a lightly smoothed copy to current, fades the edges,
// adds a little noise and flattens walls. Previous keeps the heights from before the step.
void WaterSurface::stepSimulation (const Settings& s) noexcept
{
    const float d = s.damping;
    std::fill (next.begin(), next.begin() + N, 0.0f);
    std::fill (next.end() - N, next.end(), 0.0f);
    for (int y = 1; y < N - 1; ++y)
    {
        next[idx (0, y)] = 0.0f;
        next[idx (N - 1, y)] = 0.0f;
        for (int x = 1; x < N - 1; ++x)
        {
            const float o = current[idx (x - 1, y)] + current[idx (x + 1, y)] + current[idx (x, y - 1)] + current[idx (x, y + 1)];
            const float g = current[idx (x - 1, y - 1)] + current[idx (x + 1, y - 1)] + current[idx (x - 1, y + 1)]
                            + current[idx (x + 1, y + 1)];
            // The weights add up to 1 (4/6 + 4/12), so level water at height 1, with damping
            // 0.993, becomes (2 - 1) * 0.993. The clamp bounds a step that would otherwise grow.
            const float v = (2.0f * (o / 6.0f + g / 12.0f) - previous[idx (x, y)]) * d;
            next[idx (x, y)] = std::clamp (v, -10.0f, 10.0f);
        }
    }
    // Must come before current is overwritten, since the next step subtracts these heights.
    std::copy (current.begin(), current.end(), previous.begin());

    const float beta = s.fast ? 0.012f : 0.05f;
    std::fill (current.begin(), current.end(), 0.0f);
    for (int y = 1; y < N - 1; ++y)
        for (int x = 1; x < N - 1; ++x)
        {
            // Mixes a small share of the four neighbours' mean into each cell, which wears down
            // cell-to-cell ripple faster than long waves.
            const float sum = next[idx (x - 1, y)] + next[idx (x + 1, y)] + next[idx (x, y - 1)] + next[idx (x, y + 1)];
            current[idx (x, y)] = sum * beta / 4.0f + (1.0f - beta) * next[idx (x, y)];
        }

    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
        {
            const float f = ramp (x) * ramp (y);
            if (f < 1.0f)
                current[idx (x, y)] *= f;
        }

    const float nu = s.fast ? 0.01f : 0.02f;
    for (int k = 0; k < 3; ++k)
    {
        const float s1 = toSigned (nextRandom());
        const float s2 = toSigned (nextRandom());
        const float s3 = toSigned (nextRandom());
        // Gives 15 to 112, inside the unfaded area. The remainder matters when s1 rounds to
        // exactly 1: 98 wraps to 0 instead of giving 113.
        const int x = 15 + ((int)std::floor ((s1 * 0.5f + 0.5f) * 98.0f) % 98);
        const int y = 15 + ((int)std::floor ((s2 * 0.5f + 0.5f) * 98.0f) % 98);
        current[idx (x, y)] += s3 * nu;
    }

    // Last, so that neither the smoothing nor the noise leaves any height in a wall cell.
    if (wallsPresent)
        for (size_t i = 0; i < (size_t)cells; ++i)
            if (walls[i] != 0)
                current[i] = 0.0f;
}

void WaterSurface::addDrop (int x, int y, int radius, float amplitude) noexcept
{
    if (radius < 1 || x < radius + 1 || x >= 127 - radius || y < radius + 1 || y >= 127 - radius)
        return; // never clipped: a drop too close to the edge is ignored whole
    const float r2 = (float)(radius * radius);
    // A bell shape added to the existing water: full amplitude at the centre, about 0.135 of it at
    // distance radius. The check above keeps it within cells 1 to 126.
    for (int i = -radius; i <= radius; ++i)
        for (int j = -radius; j <= radius; ++j)
            current[idx (x + j, y + i)] += amplitude * std::exp (-(float)(i * i + j * j) * 2.0f / r2);
}

namespace
{
int dropRadius (int dropSize) noexcept { return dropSize >= 4 ? dropSize : 3; }
} // namespace

void WaterSurface::noteDrop (int note, int velocity, const Settings& s) noexcept
{
    // Pitch sets the column along the middle row: note 24 lands on 15, note 60 on 57 and note 108
    // on 112. Velocity moves the amplitude between 8 and 18.
    const int n = std::clamp (note, 24, 108);
    const int x = (int)std::floor (((float)(n - 24) / 84.0f * 0.76f + 0.12f) * 128.0f);
    addDrop (x, 64, dropRadius (s.dropSize), (float)velocity / 127.0f * 10.0f + 8.0f);
}

void WaterSurface::stampWall (int x, int y) noexcept
{
    for (int yy = y - 2; yy <= y + 2; ++yy)
        for (int xx = x - 2; xx <= x + 2; ++xx)
            walls[idx (xx, yy)] = 1;
    wallsPresent = true;
    wallPublishCount = 2;
}

void WaterSurface::zeroWalls() noexcept
{
    std::fill (walls.begin(), walls.end(), (std::uint8_t)0);
    wallsPresent = false;
    wallPublishCount = 2;
}

bool WaterSurface::consumeRequestsAndQueues (const Settings& s) noexcept
{
    // Clearing comes first, so wall points drained in this same call remain.
    if (clearWallsRequest.exchange (0) != 0)
        zeroWalls();

    const auto wallEnd = wallWrite.load (std::memory_order_acquire);
    auto wallAt = wallRead.load (std::memory_order_relaxed);
    // Indices run freely and wrap at 32 bits; only the array access takes the remainder, which
    // stays continuous because the queue lengths are powers of two.
    for (; wallAt != wallEnd; ++wallAt)
    {
        const auto& p = wallPoints[wallAt % wallQueueLength];
        const int x = (int)std::floor (p.x * 128.0f), y = (int)std::floor (p.y * 128.0f);
        // A stamp reaches two cells each way, so centres from 2 to 125 keep it on the grid.
        if (x >= 2 && x <= 125 && y >= 2 && y <= 125)
            stampWall (x, y);
    }
    // Released only after the entries have been read, as this lets the producer reuse them.
    wallRead.store (wallAt, std::memory_order_release);

    const auto dropEnd = dropWrite.load (std::memory_order_acquire);
    auto dropAt = dropRead.load (std::memory_order_relaxed);
    const bool delivered = dropAt != dropEnd;
    for (; dropAt != dropEnd; ++dropAt)
    {
        const auto& d = drops[dropAt % dropQueueLength];
        addDrop ((int)std::floor (d.x * 128.0f), (int)std::floor (d.y * 128.0f), dropRadius (s.dropSize), d.amplitude);
    }
    dropRead.store (dropAt, std::memory_order_release);
    return delivered;
}

bool WaterSurface::updateActivity (bool anyVoiceSounding, bool panelDropsArrived, int blockLength, double sampleRate) noexcept
{
    if (anyVoiceSounding || panelDropsArrived)
    {
        idleCounter = 0.0;
        active = true;
    }
    else
    {
        // Counts samples, so the surface keeps moving for 17.4 seconds after the last voice or
        // queued drop.
        idleCounter += blockLength;
        if (idleCounter > sampleRate * 17.4)
            active = false;
    }
    return active;
}

void WaterSurface::randomDrops (int blockLength, double sampleRate, const Settings& s, bool anyVoiceSounding) noexcept
{
    if (!anyVoiceSounding || s.dropMode < 2)
    {
        // Starting from zero, the first random drop comes a full period after a voice begins
        // sounding.
        randomAccumulator = 0.0;
        return;
    }
    randomAccumulator += blockLength;
    const double period = sampleRate / std::clamp ((double)s.randomRate, 0.1, 10.0);
    // A long block can hold several periods; the remainder carries over, so the rate doesn't
    // depend on block size.
    while (randomAccumulator >= period)
    {
        randomAccumulator -= period;
        float x = 0.0f, y = 0.0f, amplitude = 0.0f;
        if (s.dropMode == 2)
        {
            const float s1 = toSigned (nextRandom()), s2 = toSigned (nextRandom()), s3 = toSigned (nextRandom());
            x = (s1 * 0.5f + 0.5f) * 0.7f + 0.15f;
            y = (s2 * 0.5f + 0.5f) * 0.7f + 0.15f;
            amplitude = (s3 * 0.5f + 0.5f) * 10.0f + 8.0f;
        }
        else
        {
            const float s1 = toSigned (nextRandom()), s2 = toSigned (nextRandom());
            const float s3 = toSigned (nextRandom()), s4 = toSigned (nextRandom());
            // The sign of s1 picks a side band, 0.1 to 0.28 or 0.72 to 0.9 of the width, leaving
            // the middle free.
            x = (s2 * 0.5f + 0.5f) * 0.18f + (s1 < 0.0f ? 0.1f : 0.72f);
            y = (s3 * 0.5f + 0.5f) * 0.7f + 0.15f;
            amplitude = (s4 * 0.5f + 0.5f) * 10.0f + 8.0f;
        }
        addDrop ((int)std::floor (x * 128.0f), (int)std::floor (y * 128.0f), dropRadius (s.dropSize), amplitude);
    }
}

void WaterSurface::runSteps (int blockLength, double sampleRate, const Settings& s) noexcept
{
    // Samples per step, scaled so the wave speed in real time is the same at any sample rate: 1024
    // at 44100 Hz, about 1114.6 at 48000 Hz.
    const double period = sampleRate / 44100.0 * (s.fast ? 512.0 : 1024.0);
    stepAccumulator += blockLength;
    int steps = 0;
    while (stepAccumulator >= period && steps < 64)
    {
        stepAccumulator -= period;
        stepSimulation (s);
        ++steps;
    }
    if (steps == 64 && stepAccumulator >= period)
        stepAccumulator = 0.0; // no catching up beyond 64 steps a block
}

int WaterSurface::pickupColumn (float stereo, bool right) noexcept
{
    // Stereo 0.3 gives an offset of 14, so columns 50 and 78. The limits 16 and 111 keep a ring of
    // half-width 16 on the grid; full stereo on the right would otherwise reach 112.
    const int c = (int)std::lround (std::clamp (stereo, 0.0f, 1.0f) * 48.0f);
    return std::clamp (right ? 64 + c : 64 - c, 16, 111);
}

// Walks once round a 33-cell square without repeating a corner: 33 + 32 + 32 + 31 = 128 samples.
// The last cell adjoins the first, so the table loops. Both a and b must lie within 16 to 111.
void WaterSurface::extractRingSamples (int a, int b, float* out) const noexcept
{
    int k = 0;
    for (int x = a - 16; x <= a + 16; ++x)
        out[k++] = current[idx (x, b - 16)];
    for (int y = b - 15; y <= b + 16; ++y)
        out[k++] = current[idx (a + 16, y)];
    for (int x = a + 15; x >= a - 16; --x)
        out[k++] = current[idx (x, b + 16)];
    for (int y = b + 15; y >= b - 15; --y)
        out[k++] = current[idx (a - 16, y)];
}

void WaterSurface::smoothRingTable (const float* raw, float* out) noexcept
{
    // The weights sum to 81, hence the division below, so a constant level passes unchanged.
    // Indices wrap round the ring, and out must not overlap raw.
    static constexpr float weights[9] = {1, 4, 10, 16, 19, 16, 10, 4, 1};
    for (int i = 0; i < ringLength; ++i)
    {
        float sum = 0.0f;
        for (int k = -4; k <= 4; ++k)
            sum += weights[k + 4] * raw[(i + k + ringLength) % ringLength];
        out[i] = sum / 81.0f;
    }
}

void WaterSurface::buildTables (const Settings& s) noexcept
{
    const int xl = pickupColumn (s.stereo, false), xr = pickupColumn (s.stereo, true);
    std::array<float, ringLength> rawLeft {}, rawRight {};
    extractRingSamples (xl, 64, rawLeft.data());
    if (xl == xr)
        rawRight = rawLeft;
    else
        extractRingSamples (xr, 64, rawRight.data());

    // Keep the last tables before they are overwritten; old and new are the two ends of the
    // block's cross-fade.
    oldLeft = newLeft;
    oldRight = newRight;
    smoothRingTable (rawLeft.data(), newLeft.data());
    if (xl == xr)
        newRight = newLeft;
    else
        smoothRingTable (rawRight.data(), newRight.data());

    const float t = s.tone;
    // Tone 1 gives the raw ring, 0 the smoothed one.
    if (t > 0.001f)
        for (int i = 0; i < ringLength; ++i)
        {
            newLeft[(size_t)i] = t * rawLeft[(size_t)i] + (1.0f - t) * newLeft[(size_t)i];
            newRight[(size_t)i] = t * rawRight[(size_t)i] + (1.0f - t) * newRight[(size_t)i];
        }

    // Primed after the tone blend, so the first block after a reset really has no cross-fade.
    if (!tablesPrimed)
    {
        oldLeft = newLeft;
        oldRight = newRight;
        tablesPrimed = true;
    }
}

void WaterSurface::feedbackDrops (double rmsLeft, double rmsRight, float feedback, int blockLength, double sampleRate,
                                  float stereo) noexcept
{
    if (feedback <= 0.001f || blockLength <= 0)
        return;
    const double denominator = sampleRate / 44100.0 * 512.0;
    // Scales by block length so that feedback per second stays steady: 512 samples at 44100 Hz
    // count as 1, 256 as 0.5.
    const double b = denominator > 0.0 ? blockLength / denominator : 1.0;
    const int xl = pickupColumn (stereo, false), xr = pickupColumn (stereo, true);
    const auto aL = (float)(rmsLeft * feedback * 45.0 * b);
    if (aL >= 0.001f)
        addDrop (xl, 64, 3, aL);
    const auto aR = (float)(rmsRight * feedback * 45.0 * b);
    // With stereo at 0 both pickups share a column, and only the left drop is added.
    if (xr != xl && aR >= 0.001f)
        addDrop (xr, 64, 3, aR);
}

void WaterSurface::advancePublishClock (int blockLength, double sampleRate) noexcept
{
    publishCounter += blockLength;
    publishPeriod = sampleRate / 30.0;
}

void WaterSurface::publishIfDue() noexcept
{
    if (publishPending || publishCounter >= publishPeriod)
        publishSnapshot();
}

void WaterSurface::publishSnapshot() noexcept
{
    publishPending = false;
    publishCounter = 0.0;
    const int w = writeIndex.load (std::memory_order_relaxed);
    auto& slot = *slots[w == 0 ? 1 : 0];
    // The count turns odd before any data changes and even again after the last copy, so a reader
    // can tell a torn copy. The fence below stops the data writes from becoming visible ahead of
    // the odd count.
    slot.sequence.fetch_add (1, std::memory_order_acq_rel);
    std::atomic_thread_fence (std::memory_order_release);
    std::copy (current.begin(), current.end(), slot.surface.begin());
    // Walls change rarely, so they are copied only until both slots have the latest ones.
    if (wallPublishCount > 0)
    {
        std::copy (walls.begin(), walls.end(), slot.walls.begin());
        --wallPublishCount;
    }
    extractRingSamples (64, 64, slot.ring.data());
    slot.sequence.fetch_add (1, std::memory_order_release);
    // Flipped last, so it points at a finished slot.
    writeIndex.store (w == 0 ? 1 : 0, std::memory_order_release);
}

bool WaterSurface::queueDrop (float x, float y, float amplitude) noexcept
{
    const auto w = dropWrite.load (std::memory_order_relaxed);
    // Unsigned subtraction gives the fill level even after the write index has wrapped past zero.
    if (w - dropRead.load (std::memory_order_acquire) >= (std::uint32_t)dropQueueLength)
        return false; // full: the new drop is lost
    drops[w % dropQueueLength] = {x, y, amplitude};
    dropWrite.store (w + 1, std::memory_order_release);
    return true;
}

bool WaterSurface::queueWallPoint (float x, float y) noexcept
{
    const auto w = wallWrite.load (std::memory_order_relaxed);
    if (w - wallRead.load (std::memory_order_acquire) >= (std::uint32_t)wallQueueLength)
        return false;
    wallPoints[w % wallQueueLength] = {x, y};
    wallWrite.store (w + 1, std::memory_order_release);
    return true;
}
