#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Peak, mean square and extremes of one block, per side (a mono buffer
// measures its one channel for both), each side scaled by its gain.
struct BlockLevels
{
    std::array<float, 2> peak{};
    std::array<float, 2> meanSquare{};
    std::array<float, 2> minimum{};
    std::array<float, 2> maximum{};
};
BlockLevels measureBlockLevels (const juce::AudioBuffer<float>& buffer, int numSamples, float gainLeft = 1.0f,
                                float gainRight = 1.0f) noexcept;

struct TrackMeterRecord
{
    float peakLeft = 0, peakRight = 0;
    std::array<float, 2> peakPair0{};
    std::array<float, 2> peakPair1{};
    float secondaryLeft = 0, secondaryRight = 0;
    float slowRmsLeft = 0, slowRmsRight = 0;
    float fastRmsLeft = 0, fastRmsRight = 0;
    float instrumentLoad = 0; // smoothed share of the block's real time the instrument takes
};

struct MasterMeterRecord
{
    float peakLeft = 0, peakRight = 0;
    float slowRmsLeft = 0, slowRmsRight = 0;
    float fastRmsLeft = 0, fastRmsRight = 0;
    std::array<float, 12> channelPeaks{};
    int32_t channelCount = 2;
};

struct SlotMeterRecord
{
    float value0 = 0, value1 = 0, value2 = 0;
    uint64_t ownerKey = 0; // the processor that wrote it; 0 none
};

struct MeterSnapshot
{
    static constexpr int maxTracks = 128;
    static constexpr int maxSlots = 16;
    static constexpr int maxInputs = 32;

    std::array<TrackMeterRecord, maxTracks> tracks{};
    MasterMeterRecord master;
    std::array<std::array<SlotMeterRecord, maxSlots>, maxTracks> slots{};
    std::array<SlotMeterRecord, maxSlots> masterSlots{};
    std::array<float, maxInputs> inputPeaks{};
    std::array<float, maxInputs> inputHeldPeaks{};
    std::array<uint8_t, maxInputs> inputClipped{};
    int32_t inputCount = 0;

    // Everything of `other`, but of the tracks only the first `trackCount`
    // (names every field: keep it in step with them).
    void copyFrom (const MeterSnapshot& other, int trackCount) noexcept;
};

// One waveform history entry of a track or the master: the block's extremes per side.
struct LevelHistoryEntry
{
    float minLeft = 0, maxLeft = 0, minRight = 0, maxRight = 0;
};

struct InputHistoryEntry
{
    float minimum = 0, maximum = 0;
};

// The levels the audio thread measures, for the views.
//
// Hand-off: one writer (the audio thread, or the export thread offline)
// starts each block by copying the newest complete snapshot into the next of
// four and ends it by bumping the publication counter; inside the block a
// render worker writes the records of the track it renders (one track, one
// thread; the job's done flag orders them before the publication). Readers on
// any thread read only the newest complete snapshot, which the writer leaves alone for
// the next three blocks. Each read counts itself out when it ends (release)
// and the writer takes that count (acquire) before it begins a block, so a
// snapshot is reused only after the reads that ended before. Readers do not
// re-check the counter: a reader that stalls for blocks may see display
// values of a later block. All storage is
// allocated at construction, so nothing is retired. The copy takes the
// tracks up to the highest index ever written (a track above it holds zeros
// in all four snapshots), so a small song copies little of the 128 tracks.
class EngineMeterBank
{
public:
    static constexpr int maxTracks = MeterSnapshot::maxTracks;
    static constexpr int maxSlots = MeterSnapshot::maxSlots;
    static constexpr int maxInputs = MeterSnapshot::maxInputs;
    static constexpr int historyLength = 256;
    static constexpr int masterSlotsIndex = -1;

    EngineMeterBank();

    //==============================================================================
    // Audio thread.
    void beginMeterBlock (double sampleRate, int blockSize) noexcept;
    // A process that never shows its meters (a headless render) measures
    // none: the render then leaves every level it only takes for a meter.
    // Set before rendering, on the message thread; read by the render.
    void setUnseen (bool noOneLooks) noexcept { unseen.store (noOneLooks, std::memory_order_relaxed); }
    bool isUnseen() const noexcept { return unseen.load (std::memory_order_relaxed); }
    void publishMeterBlock() noexcept;

    void updateTrackPeaks (int track, float left, float right) noexcept;
    void updateTrackRms (int track, float meanSquareLeft, float meanSquareRight) noexcept;
    void pushTrackHistory (int track, float minLeft, float maxLeft, float minRight, float maxRight) noexcept;
    void meterTrackOutput (int track, const juce::AudioBuffer<float>& buffer, int numSamples, float gainLeft,
                           float gainRight, bool silent) noexcept;
    void decayTrackMeters (int track) noexcept;
    void updateTrackSecondaryPeaks (int track, float left, float right) noexcept;
    void clearTrackSecondaryPeaks (int track) noexcept;
    void setTrackPeakPair (int track, int pair, float first, float second) noexcept;
    void meterTrackAuxPeaks (int track, const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void countTrackMidiActivity (int track) noexcept;
    void setTrackInstrumentLoad (int track, float load) noexcept;

    // Mode 0 stores, mode 1 holds peaks with the decay, mode 2 only decays.
    void updateSlotMeter (int track, int slot, uint64_t ownerKey, int mode, float value0, float value1) noexcept;
    void smoothSlotMeter (int track, int slot, uint64_t ownerKey, float value2) noexcept;

    void updateInputMeters (const float* peaks, int count, const float* clipLevels = nullptr) noexcept;
    void pushInputHistory (int input, float minimum, float maximum) noexcept;

    // The master bus after the master chain; `layoutChannels` bounds the per-channel peaks.
    void meterMaster (const juce::AudioBuffer<float>& master, int numSamples, int layoutChannels) noexcept;

    //==============================================================================
    // Any thread: the newest complete snapshot.
    const MeterSnapshot& newest() const noexcept;
    // A reader's hold on the newest snapshot; it counts the read out as it ends.
    struct NewestRead
    {
        explicit NewestRead (const EngineMeterBank& bank) noexcept : owner (bank), snapshot (bank.newest()) {}
        ~NewestRead() { owner.readsDone.fetch_add (1, std::memory_order_release); }
        NewestRead (const NewestRead&) = delete;
        NewestRead& operator= (const NewestRead&) = delete;
        const EngineMeterBank& owner;
        const MeterSnapshot& snapshot;
    };

    std::pair<float, float> getMasterMeterLevels() const noexcept;
    std::pair<float, float> getMasterRmsSlow() const noexcept;
    std::pair<float, float> getMasterRmsFast() const noexcept;
    std::pair<float, float> getTrackMeterLevels (int track) const noexcept;
    std::pair<float, float> getTrackRmsSlow (int track) const noexcept;
    std::pair<float, float> getTrackRmsFast (int track) const noexcept;
    std::pair<float, float> getTrackSecondaryPeaks (int track) const noexcept;
    float getTrackInstrumentLoad (int track) const noexcept;
    std::pair<float, float> getTrackPeakPair (int track, int pair) const noexcept;
    int readMasterChannelPeaks (float* destination, int capacity) const noexcept;
    int readInputMeters (float* decayed, float* held, uint8_t* clipped, int capacity) const noexcept;
    // The last min (count, 256) entries, oldest first; a negative track reads the master.
    void readLevelHistory (int track, int count, std::vector<LevelHistoryEntry>& out) const;
    void readInputHistory (int input, int count, std::vector<InputHistoryEntry>& out) const;
    SlotMeterRecord readSlotMeter (int track, uint64_t ownerKey) const noexcept;
    int32_t getTrackMidiActivity (int track) const noexcept;
    void requestInputClipReset (int input) noexcept;

    // Message thread, under the engine lock (no block renders meanwhile).
    void moveTrackMeters (int from, int to) noexcept;

    float getPeakDecay() const noexcept { return peakDecay; }
    int64_t getHoldLength() const noexcept { return holdLength; }
    int32_t getSlotOverflowCount() const noexcept { return slotOverflows.load(); }

private:
    struct TrackRunning
    {
        float peakLeft = 0, peakRight = 0, secondaryLeft = 0, secondaryRight = 0;
        float slowLeft = 0, slowRight = 0, fastLeft = 0, fastRight = 0; // mean squares
    };

    struct InputRunning
    {
        float decayed = 0, held = 0;
        int64_t holdAge = 0;
        bool clipped = false;
    };

    template <typename Entry> struct HistoryRing
    {
        std::array<Entry, historyLength> entries{};
        uint32_t writeCount = 0;

        void push (const Entry& e) noexcept { entries[(size_t)(writeCount++ % historyLength)] = e; }
        void read (int count, std::vector<Entry>& out) const;
    };

    struct Storage
    {
        std::array<MeterSnapshot, 4> snapshots{};
        std::array<HistoryRing<LevelHistoryEntry>, maxTracks> trackHistory{};
        std::array<HistoryRing<InputHistoryEntry>, maxInputs> inputHistory{};
        HistoryRing<LevelHistoryEntry> masterHistory;
        std::array<TrackRunning, maxTracks> tracks{};
        TrackRunning master;
        std::array<float, 12> masterChannelPeaks{};
        std::array<InputRunning, maxInputs> inputs{};
    };

    MeterSnapshot& writing() noexcept;
    // The writing snapshot's record of a track, which is then copied block to block.
    TrackMeterRecord& writtenTrack (int track) noexcept;
    void noteTrackWritten (int track) noexcept;
    SlotMeterRecord* slotRecord (int track, int slot) noexcept;
    static bool validTrack (int track) noexcept { return track >= 0 && track < maxTracks; }

    std::unique_ptr<Storage> storage;
    std::atomic<uint64_t> counter{0};
    mutable std::atomic<uint64_t> readsDone{0};
    // One past the highest track index any snapshot holds (render workers
    // raise it; the block's writer reads it at its start).
    std::atomic<int> writtenTracks{0};

    float peakDecay = 0.95f;
    float slowFactor = 0.0f;
    float fastFactor = 0.0f;
    int64_t holdLength = 0;
    double coefficientRate = 0.0;
    int32_t coefficientBlock = 0;

    std::atomic<uint64_t> clipResetMask{0};
    std::array<std::atomic<int32_t>, maxTracks> midiActivity{};
    std::atomic<int32_t> slotOverflows{0};
    std::atomic<bool> unseen{false};
};
