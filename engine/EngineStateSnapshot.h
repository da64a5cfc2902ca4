#pragma once

#include "engine/SeqlockCell.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace Virodad
{
// What the user interface sees of the engine after each block.
struct EngineStateSnapshot
{
    struct TrackEntry
    {
        int32_t kind = 0;
        float volume = 1.0f;
        float pan = 0.0f;
        bool muted = false;
        bool soloed = false;
        bool armed = false;
        bool monitored = false;
        bool hasInstrument = false;
        int32_t ignoredLiveNotes = 0;
    };

    static constexpr int trackCount = 128;

    bool playing = false;
    bool recording = false;
    bool midiFilePreviewPlaying = false;
    int32_t selectedTrackIndex = 0;
    double tempo = 120.0;
    int32_t beatsPerBar = 4;
    double previewStartSeconds = 0.0;
    double previewEndSeconds = -1.0;
    double tuningReference = 440.0;
    std::array<TrackEntry, trackCount> tracks{};
};

// Hand-off: one writer, the audio thread inside the engine lock, copies each
// record into slot (count mod 4) under an odd slot version and then releases
// count + 1; readers on any thread copy the newest slot without a lock and
// accept the copy when the slot's version was even and unchanged across it.
// Retire rule: nothing is freed; the four slots live as long as the engine.
class EngineStateSnapshotRing
{
public:
    static constexpr uint64_t slotCount = 4;

    struct Slot
    {
        std::atomic<uint64_t> version{0}; // odd while the writer copies into record
        SeqlockCell<EngineStateSnapshot> record;
    };

    EngineStateSnapshotRing();

    void publish (const EngineStateSnapshot& snapshot) noexcept;

    std::unique_ptr<Slot[]> slots;
    std::atomic<uint64_t> sequence{0};
};

// The newest record; the defaults before the first block.
EngineStateSnapshot readEngineStateSnapshot (const EngineStateSnapshotRing& ring) noexcept;
} // namespace Virodad
