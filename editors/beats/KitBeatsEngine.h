#pragma once

#include "editors/beats/DrumPatterns.h"
#include "editors/beats/DrumkitLibrary.h"
#include "engine/BeatsEngine.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class Track;

// The values of one drum row that the editor writes and the render reads:
// single values, so relaxed atomics are enough; a torn pair across two rows
// only lasts one block.
struct DrumRowParams
{
    std::atomic<float> volume{0.8f};
    std::atomic<float> pan{0.0f};
    std::atomic<float> pitch{0.0f}; // semitones
    std::atomic<bool> mute{false};
    std::atomic<bool> solo{false};
};

// What the editor shows of a row besides its params; message thread only.
struct DrumRowInfo
{
    juce::String name{"Track"};
    juce::String category;
    int midiNote = -1;
};

// The drum engine of a drums track as the sync and the project files see
// it: the list of installed kits, the active kit and the engine's stored
// settings. It plays nothing yet: the voices, samples and row routing keep
// BeatsEngine's silent defaults, and settings it does not know (rows, gain,
// routes, MIDI out) are kept as they came and written back unchanged, so no
// stored kit state is lost on the way through.
//
// Threads: everything here runs on the message thread. The audio thread
// reaches only BeatsEngine's render entry points, which read none of these
// members; the object itself is handed to the track under the engine lock
// and destroyed only after it has been detached under that lock.
class KitBeatsEngine : public BeatsEngine
{
public:
    KitBeatsEngine() = default;
    ~KitBeatsEngine() override;

    void setKitList (std::vector<DrumKitEntry> kits);
    const std::vector<DrumKitEntry>& getKits() const noexcept { return kits; }
    juce::StringArray getKitNames() const;

    // A positive rate or block size replaces the stored one.
    void prepare (double sampleRate, int32_t blockSize) override;
    double getSampleRate() const noexcept { return sampleRate; }
    int32_t getBlockSize() const noexcept { return blockSize; }

    // An index outside the list changes nothing.
    void loadKit (int index);
    // The name passes through the table of renamed kits; true when a kit of
    // exactly that name is listed (the first one is loaded), false with
    // nothing changed otherwise.
    bool loadKitByName (const juce::String& name);
    bool hasKitNamed (const juce::String& name) const;
    // Null when no kit is active.
    const DrumKitEntry* getActiveKitEntry() const noexcept;

    // The stored settings in their order, with "kitName" the active kit
    // (where the applied state had it, else first; absent when no kit is
    // active). A fresh copy each time.
    juce::var toKitJson() const;
    // Loads the named kit when it is not the active one (an unknown name
    // keeps the current kit) and keeps the other keys as the settings. A
    // value that is not an object is ignored. Calls onChange when the state
    // sets rows ("numTracks" above 0 or a "drumTracks" array), as their
    // routes may differ.
    void applyKitJson (const juce::var& state);

    // The rows the editor shows: from the active kit's drums, or from the
    // applied state's "numTracks" and "drumTracks". At most rowCount.
    int getNumRows() const noexcept { return numRows; }
    const DrumRowInfo& getRowInfo (int row) const noexcept;
    DrumRowParams& getRowParams (int row) noexcept;
    const DrumRowParams& getRowParams (int row) const noexcept;

    // Editor edits of a row (message thread): the value goes to the render at
    // once and into the stored settings, so toKitJson reports it. "volume",
    // "pan", "pitch", "mute", "solo"; other names and rows change nothing.
    void setRowValue (int row, const juce::String& key, float value);
    void setRowName (int row, const juce::String& name);
    void setRowMidiNote (int row, int note);
    // A new kit list (archives unpacked since): a track whose stored kit was
    // not listed before loads it now, with its stored rows. Message thread.
    void rescanKits (std::vector<DrumKitEntry> newKits, const juce::String& wantedKit);
    // The user picked a kit: loads it and stores its rows in the settings.
    void chooseKit (int index);

    float getOutputGainDb() const noexcept { return outputGainDb; }
    void setOutputGainDb (float gainDb);
    // 10^(dB/20), 0 at -100 dB or below; read by the render.
    float getOutputGainLinear() const noexcept { return outputGainLinear.load (std::memory_order_relaxed); }

    // The active kit's patterns ("patterns.json", then "patterns_user.json"),
    // read when the kit loads.
    juce::StringArray getPatternNames() const;
    // Null outside the list.
    const DrumPattern* getPattern (int index) const noexcept;
    // The row names in row order, as patterns are keyed.
    juce::StringArray getRowNames() const;

    // Audition hits from the editor, taken by the next render; a full queue
    // drops the hit. Message thread.
    void queueTrigger (int row, float gain, float pan) noexcept;
    // Hits per row since the engine was made (audio thread writes, editor reads).
    int getHitCounter (int row) const noexcept;
    // Output peaks of the last rendered block, linear (0 while nothing sounds).
    float getOutputPeak (int channel) const noexcept;

    void triggerVoice (int row, float gain, float pan, int32_t startSample) noexcept override;
    void renderRows (juce::AudioBuffer<float>& trackBuffer, int numSamples) noexcept override;

    // False once the engine is destroyed; editors keep a copy beside the pointer.
    std::shared_ptr<bool> getAliveFlag() const noexcept { return alive; }

private:
    void storeRowsInSettings();
    void rowsFromKit();
    void rowsFromState (const juce::var& state);

    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    int numRows = 0;
    std::array<DrumRowInfo, rowCount> rowInfo{};
    std::array<DrumRowParams, rowCount> rowParams{};
    float outputGainDb = 0.0f;
    std::atomic<float> outputGainLinear{1.0f};
    std::array<std::atomic<int>, rowCount> hitCounters{};
    std::array<std::atomic<float>, 2> outputPeaks{};

    // Message thread pushes, render pops: single producer, single consumer.
    // Retire rule: a slot is reused only after the render moved the read index past it.
    struct QueuedTrigger
    {
        int row = 0;
        float gain = 0.0f, pan = 0.0f;
    };
    static constexpr int triggerQueueSize = 32;
    std::array<QueuedTrigger, triggerQueueSize> triggerQueue{};
    juce::AbstractFifo triggerFifo{triggerQueueSize};

    std::vector<DrumKitEntry> kits;
    std::vector<DrumPattern> patterns;
    int activeKit = -1;
    double sampleRate = 44100.0;
    int32_t blockSize = 0;
    juce::var settings; // the last applied state object, or void
};

// The track's drum engine when it is one of ours, else null.
KitBeatsEngine* kitBeatsEngineOf (const Track& track) noexcept;
