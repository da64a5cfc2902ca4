#pragma once

#include "instruments/InternalInstrumentProcessor.h"
#include "instruments/SfzInstrumentProcessor.h"

#include <array>
#include <atomic>
#include <memory>

// Sixteen SFZ slots as one multitimbral instrument: slot k plays MIDI channel
// k + 1 with its own volume and pan; a master level in dB applies to the sum.
//
// The panel and the render meet lock-free: pending panel notes and held notes
// are 64-bit atomic words (the render exchanges pending words with 0, the
// panel's note-off clears a pending note-on by compare-and-swap), activity
// flags are atomic bytes the panel reads and clears. A random preview's
// half-second countdown is the render's own: the panel only posts the note
// (or a cancel) in `previewRequest`, which the render exchanges with "none".
// Volumes, pans, the master level and each slot's active flag are atomics:
// the message thread stores them (setState, the panel), the next block's
// syncParameters loads them relaxed into the live values, which only the
// render touches. The engine owns all of them for its life.
class OrchestraInstrument : public InternalInstrumentProcessor
{
public:
    static constexpr int numSlots = 16;

    OrchestraInstrument();
    ~OrchestraInstrument() override;

    static SfzInstrumentConfig createSlotConfig();

    void prepare (double sampleRate, int maximumBlockSize) override;
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override;
    void reset() override;
    // An export renders faster than real time: every slot reads its samples on the rendering thread meanwhile.
    void setNonRealtime (bool offline) override;
    void setState (const juce::var& state) override;
    juce::var getState() override;
    juce::String getName() override { return "Orchestra"; }

    // What the orchestra panel does (message thread).
    void panelNoteOn (int slot, int note);
    // A note-on not yet taken by the render is cancelled; a sounding one gets its note-off.
    void releasePreviewNote (int slot, int note);
    void previewSlot (int slot);
    void readHeldNotes (int slot, bool held[128]) const;
    bool takeActivity (int slot);
    void setMasterLevelDb (float db) { masterLevelBase.store (db, std::memory_order_relaxed); }
    bool loadSlotSfz (int slot, const juce::String& name);

    SfzInstrumentProcessor* getSlotPlayer (int slot) const
    {
        return slot >= 0 && slot < numSlots ? slots[(size_t)slot].player.get() : nullptr;
    }
    bool isSlotActive (int slot) const
    {
        return slot >= 0 && slot < numSlots && slots[(size_t)slot].active.load (std::memory_order_relaxed);
    }

private:
    struct Slot
    {
        std::unique_ptr<SfzInstrumentProcessor> player;
        juce::String sfzName;
        std::atomic<bool> active {false};
        std::atomic<float> volumeBase {1.0f}, panBase {0.0f};
        float volumeLive = 1.0f, panLive = 0.0f; // render thread only
        juce::MidiBuffer midi;
        std::atomic<std::uint64_t> held[2] {};
        std::atomic<std::uint64_t> pendingOn[2] {};
        std::atomic<std::uint64_t> pendingOff[2] {};
        std::atomic<std::uint8_t> activity {0};
        std::atomic<int> previewRequest {noPreviewRequest};
        int previewNote = -1;          // render thread only
        int previewSamplesLeft = 0;    // render thread only
        int lastPreviewNote = -1;      // message thread only: the note to release on the next preview
    };

    static constexpr int noPreviewRequest = -1, cancelPreview = -2;

    std::array<Slot, numSlots> slots;
    std::atomic<float> masterLevelBase {0.0f};
    float masterLevelLive = 0.0f; // render thread only
    float lastMasterGain = 1.0f;
    juce::AudioBuffer<float> scratch;
    double sampleRate = 44100.0;
    int maxBlockSize = 512;
    juce::Random random;
};
