#pragma once

#include "realtime/NoteActivityQueue.h"
#include "instruments/AdsrEnvelope.h"
#include "instruments/DeferredMidiQueue.h"
#include "instruments/InternalInstrumentProcessor.h"
#include "instruments/PendingNoteMask.h"
#include "instruments/sampler/SamplerLayer.h"
#include "instruments/sampler/SamplerParameters.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The velocity-layered sample player ("sampler"): 32 voices over the
// processed audio of its layers, four loop modes, drive, a state-variable
// filter and amplitude, filter and pitch envelopes.
//
// Threads: the message thread decodes and processes files outside the layer
// lock and takes the lock (a 32-bit spin lock, spinning) only to change the
// list or install audio; replaced buffers are freed there. The audio thread
// only tries the lock once per block: when it is busy the block is skipped
// and its MIDI kept in a DeferredMidiQueue, replayed at the next block.
// Settings are plain 32-bit values read at the next block; previews cross
// through a PendingNoteMask; played notes go out through a NoteActivityQueue.
class SamplerEngine : public InternalInstrumentProcessor
{
public:
    static constexpr int voiceCount = 32;
    static constexpr int maximumLayers = 128;
    // Decoded audio above this is refused: a damaged header can claim 2^31 frames.
    static constexpr juce::int64 maximumDecodedBytes = (juce::int64)1 << 30;
    static inline const juce::String defaultSamplePath = "<default>";

    SamplerEngine();
    ~SamplerEngine() override;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override;
    void reset() override;
    void setState (const juce::var& state) override;
    juce::var getState() override;
    void startPreviewNote() override;
    void previewNoteOn (int note) override;
    void previewNoteOff (int note) override;
    juce::String getName() override { return "Sampler"; }

    // Message thread.
    bool loadSampleFile (const juce::File& file, int layerIndex);
    void loadDefaultSample (int layerIndex);
    void reprocessLayer (int layerIndex);
    void resetVoices() noexcept;
    const SamplerLayer& getActiveLayer() const;
    int getNumLayers() const noexcept { return (int)layers.size(); }
    const SamplerLayer& getLayer (int index) const { return *layers[(size_t)index]; }
    std::function<void (const juce::String&)> onSampleLoaded;

    SamplerModulatedValues stored;
    SamplerFixedSettings fixed;
    int activeLayerIndex = 0;

    // What the panel shows of the active layer. Refreshing takes the layer
    // lock with a single try and copies the four values; while the lock is
    // busy the last copy stands. The engine itself never reads it. Message thread.
    struct LayerDisplay
    {
        juce::String path;
        bool loaded = false;
        int channels = 0;
        double fileSampleRate = 0.0;
    };
    const LayerDisplay& refreshLayerDisplay();
    // The active layer's overview, copied with a single try at the layer lock;
    // false (nothing copied) while the lock is busy or the layer holds no sample.
    bool copyActiveOverview (std::vector<float>& minimum, std::vector<float>& maximum);

    // Read-outs for the panel.
    float getPlayedPosition() const noexcept { return playedPosition.load (std::memory_order_relaxed); }
    NoteActivityQueue& getNoteActivity() noexcept { return noteActivity; }

    struct SamplerVoice
    {
        double position = 0.0;
        double increment = 1.0;
        float velocity = 0.0f;
        int note = -1;
        int layer = 0;
        bool gate = false;
        AdsrEnvelope ampEnv;
        std::uint32_t startOrder = 0;
        int direction = 1;
        bool loopEntered = false;
        AdsrEnvelope filterEnv, pitchEnv;
        float pressure = 0.0f;
        double filterState[4] {};
    };
    const SamplerVoice& getVoice (int index) const noexcept { return voices[(size_t)index]; }

    // Holds the layer lock as an install does, for tests of a busy lock.
    class LayerLockForTests
    {
    public:
        explicit LayerLockForTests (SamplerEngine& e) noexcept : engine (e) { engine.layerLock.store (1); }
        ~LayerLockForTests() { engine.layerLock.store (0); }

    private:
        SamplerEngine& engine;
    };

private:
    struct BlockValues;
    class LayerLock;
    void registerTargets();
    float clampToTarget (const juce::String& id, float value) const;
    bool installLayerSample (int layerIndex, juce::AudioBuffer<float>&& decoded, double rate, const juce::String& path);
    bool decodeInto (juce::AudioFormatReader& reader, int layerIndex, const juce::String& path);
    void growLayers (int count);
    void clearMidiState() noexcept;

    void handleMidiEvent (const juce::MidiMessage& message, const BlockValues* block);
    void startVoice (SamplerVoice& voice, int note, float velocity);
    void releaseNote (int note) noexcept;
    void releaseSustainedNotes() noexcept;
    void renderVoices (juce::AudioBuffer<float>& output, int from, int to, const BlockValues& block);

    SamplerModulatedValues live;
    std::vector<std::unique_ptr<SamplerLayer>> layers;
    std::atomic<int> layerLock {0};
    LayerDisplay layerDisplay;
    juce::AudioFormatManager formats;
    double sampleRate = 44100.0;

    std::vector<SamplerVoice> voices;
    std::uint32_t startCounter = 0;
    bool sustainPedal = false;
    bool sustainedKeys[128] {};
    double bendRatio = 1.0;
    float modWheel = 0.0f, channelPressure = 0.0f;
    PendingNoteMask previews;
    DeferredMidiQueue deferred;
    juce::MidiBuffer blockMidi; // the block's MIDI with previews, sized in prepare
    std::atomic<float> playedPosition {-1.0f};
    NoteActivityQueue noteActivity;
};
