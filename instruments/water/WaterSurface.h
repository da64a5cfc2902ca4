#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The simulated water surface the water instrument plays: a 128 x 128 wave
// grid stepped against audio time, disturbed by drops, bounded by an absorbing
// border and by walls the user draws, read off as two single-cycle tables per
// block. Everything here runs on the audio thread except the queue writers,
// the requests and the snapshot readers, which the panel uses.
class WaterSurface
{
public:
    static constexpr int size = 128;
    static constexpr int cells = size * size;
    static constexpr int ringLength = 128;
    static constexpr int dropQueueLength = 32;
    static constexpr int wallQueueLength = 128;

    // The parameters a block of the surface reads (effective values where modulated).
    struct Settings
    {
        float damping = 0.993f;
        bool fast = false;
        int dropSize = 2;
        int dropMode = 3;
        float randomRate = 1.0f;
        float stereo = 0.3f;
        float tone = 0.55f;
    };

    // One half of the panel's double buffer; readers check the sequence
    // counter before and after copying (odd while the audio thread writes).
    struct SnapshotSlot
    {
        std::array<float, cells> surface {};
        std::array<float, ringLength> ring {};
        std::array<std::uint8_t, cells> walls {};
        std::atomic<std::uint32_t> sequence {0};
    };

    WaterSurface();

    // Audio thread.
    void reset() noexcept; // keeps the random state
    void stepSimulation (const Settings& s) noexcept;
    void addDrop (int x, int y, int radius, float amplitude) noexcept;
    void noteDrop (int note, int velocity, const Settings& s) noexcept;
    // Reset request already handled by the caller; returns whether the drop queue delivered drops.
    bool consumeRequestsAndQueues (const Settings& s) noexcept;
    void randomDrops (int blockLength, double sampleRate, const Settings& s, bool anyVoiceSounding) noexcept;
    void runSteps (int blockLength, double sampleRate, const Settings& s) noexcept;
    void buildTables (const Settings& s) noexcept;
    void feedbackDrops (double rmsLeft, double rmsRight, float feedback, int blockLength, double sampleRate,
                        float stereo) noexcept;
    void advancePublishClock (int blockLength, double sampleRate) noexcept;
    void publishIfDue() noexcept;
    bool idlePublishDue() const noexcept { return publishPending || wallPublishCount > 0; }
    void publishSnapshot() noexcept;
    // Activity after the queues: returns whether the simulation runs this block.
    bool updateActivity (bool anyVoiceSounding, bool panelDropsArrived, int blockLength, double sampleRate) noexcept;
    void extractRingSamples (int a, int b, float* out) const noexcept;
    static void smoothRingTable (const float* raw, float* out) noexcept;
    static int pickupColumn (float stereo, bool right) noexcept;
    std::uint32_t nextRandom() noexcept;
    static float toSigned (std::uint32_t v) noexcept { return (float)((double)(std::int32_t)v * (1.0 / 2147483648.0)); }

    // Message thread (panel): single producer each.
    bool queueDrop (float x, float y, float amplitude) noexcept;
    bool queueWallPoint (float x, float y) noexcept;
    void requestClearWalls() noexcept { clearWallsRequest.store (1); }

    // The double buffer as the snapshot readers (readWaterSnapshotFloats/Bytes) see it.
    const SnapshotSlot& snapshotSlotA() const noexcept { return *slots[0]; }
    const SnapshotSlot& snapshotSlotB() const noexcept { return *slots[1]; }
    int snapshotWriteIndex() const noexcept { return writeIndex.load (std::memory_order_acquire); }

    // Audio-thread views for tests and the voices.
    float at (int x, int y) const noexcept { return current[(size_t)(y * size + x)]; }
    // Kept for tests: they place a height by hand; the program only adds drops and steps the simulation.
    void setAt (int x, int y, float v) noexcept { current[(size_t)(y * size + x)] = v; }
    bool isWall (int x, int y) const noexcept { return walls[(size_t)(y * size + x)] != 0; }
    bool isActive() const noexcept { return active; }
    std::uint32_t getRandomState() const noexcept { return randomState; }
    const float* newTable (bool right) const noexcept { return right ? newRight.data() : newLeft.data(); }
    const float* oldTable (bool right) const noexcept { return right ? oldRight.data() : oldLeft.data(); }

private:
    void stampWall (int x, int y) noexcept;
    void zeroWalls() noexcept;
    static float ramp (int k) noexcept;

    std::vector<float> current, previous, next;
    std::vector<std::uint8_t> walls;
    bool wallsPresent = false;
    int wallPublishCount = 2;

    struct Drop
    {
        float x = 0, y = 0, amplitude = 0;
    };
    struct WallPoint
    {
        float x = 0, y = 0;
    };
    // Each queue: the producer writes the entry, then the write index (release);
    // the consumer reads the write index (acquire), then the entries.
    std::array<Drop, dropQueueLength> drops {};
    std::atomic<std::uint32_t> dropWrite {0}, dropRead {0};
    std::array<WallPoint, wallQueueLength> wallPoints {};
    std::atomic<std::uint32_t> wallWrite {0}, wallRead {0};

    std::atomic<std::uint8_t> clearWallsRequest {0};

    std::uint32_t randomState = 123456789u;
    double stepAccumulator = 0.0, randomAccumulator = 0.0, idleCounter = 0.0;
    bool active = true;

    std::array<float, ringLength> newLeft {}, newRight {}, oldLeft {}, oldRight {};
    bool tablesPrimed = false;

    // Slot A is index 0, slot B index 1. The write index says which was written
    // last (1: B, 0: A); the audio thread writes the other one. Slots live as long
    // as the engine, so readers never hold anything that could be freed.
    // One block per slot: both in one (160 KB) are mapped afresh for every
    // surface by the sanitizer builds' allocator, most of what a new engine costs there.
    std::array<std::unique_ptr<SnapshotSlot>, 2> slots;
    std::atomic<int> writeIndex {0};
    bool publishPending = true;
    double publishCounter = 0.0;
    double publishPeriod = 44100.0 / 30.0;
};
