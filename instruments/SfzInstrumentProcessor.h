#pragma once

#include "effects/dsp/ExciterKernel.h"
#include "effects/dsp/MaximizeKernel.h"
#include "realtime/PublishedPayload.h"
#include "instruments/DeferredMidiQueue.h"
#include "instruments/InternalInstrumentProcessor.h"
#include "instruments/PendingNoteMask.h"
#include "instruments/SfzEffectStages.h"
#include "instruments/SfzInstrumentConfig.h"
#include "instruments/SfzInstrumentSound.h"
#include "instruments/SfzInstrumentState.h"
#include "instruments/SfzSynth.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// The built-in instrument that plays an SFZ sample instrument: synthesiser and
// voices, the loaded sound, a master chain (exciter, maximizer, EQ, reverb,
// level) and, when the configuration asks, up to 16 output groups with their
// own buffers, levels, pans, EQs and output targets.
//
// Threads: the message thread constructs, loads, sets state and changes the
// voice count; the audio thread renders. The sound lock guards the current
// sound, the voice list and the note bookkeeping; the live render only
// try-locks it and renders silence for a block in which the message thread
// holds it, keeping that block's MIDI for the next one; an offline render waits.
class SfzInstrumentProcessor : public InternalInstrumentProcessor
{
public:
    static constexpr int numMasterParams = 17;
    static constexpr int numElementParams = 15;
    static constexpr int maxGroups = 16;
    static constexpr int numModulationIndices = numMasterParams + maxGroups * numElementParams; // 257

    // Completed renders and whether one is running: dates retired sounds.
    struct RenderProgress
    {
        std::atomic<std::uint64_t> completed {0};
        std::atomic<bool> inRender {false};
    };

    // Immutable once published; one target list per group, {-1} by default.
    struct GroupOutputTargetsSnapshot
    {
        std::vector<juce::int64> lists[maxGroups];
        GroupOutputTargetsSnapshot()
        {
            for (auto& l : lists)
                l = {-1};
        }
    };

    explicit SfzInstrumentProcessor (const SfzInstrumentConfig& config);
    ~SfzInstrumentProcessor() override;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override;
    void reset() override;
    void setNonRealtime (bool offline) override;
    void setState (const juce::var& state) override;
    juce::var getState() override;
    juce::var getVisualState (const juce::var& current) override;
    void syncParameters() override;
    void startPreviewNote() override;
    void previewNoteOn (int note) override;
    void previewNoteOff (int note) override;
    bool consumeStateChanged() override { return stateChanged.exchange (false); }
    void beginModulationBlock() override;
    int setModulationValue (const juce::String& id, float value) override;
    void endModulationBlock() override;
    void clearModulation() override;
    float getModulationValue (const juce::String& id) override;
    int getNumOutputGroups() override;
    juce::AudioBuffer<float>* getOutputGroup (int group) override;
    const std::vector<juce::int64>& getOutputTargets (int group) override;
    int copyOutputTargets (int group, juce::int64* destination, int maximum) override;
    bool isDefaultOutputTarget (juce::int64 id) override { return id == -1; }
    bool hasOutputGroups() override { return true; }
    bool getMasterEq (InstrumentEqSettings& out) override;
    bool setMasterEq (const InstrumentEqSettings& settings) override;
    bool getGroupEq (int group, InstrumentEqSettings& out) override;
    bool setGroupEq (int group, const InstrumentEqSettings& settings) override;
    juce::String getName() override { return config.displayName; }

    // Loading (message thread).
    bool loadSfzByName (const juce::String& name);
    bool loadSfzFromFile (const juce::File& sfzFile, const juce::String& name, juce::String& error);
    void stopPreload();

    // Panel and rack queries (message thread).
    float getLoadProgress() const;
    int getCurrentVariantIndex() const;
    InstrumentChannelStrip getElementSettings (int group) const;
    void getAttackKeyMap (bool keys[128]);
    void previewElement (int group);
    bool isStateDefault() const noexcept { return stateIsDefault; }
    void clearStateIsDefault() noexcept { stateIsDefault = false; }
    // For owners that start a player drier than the table default (the next block takes it).
    void setBaseReverb (float amount);
    bool isSoundInstalled() const noexcept { return soundInstalled.load(); }
    int getActiveVoiceCount() const noexcept { return activeVoices.load (std::memory_order_relaxed); }
    float getGroupPeak (int group) const noexcept;
    int getGroupHits (int group) const noexcept;
    const SfzInstrumentConfig& getConfig() const noexcept { return config; }
    int getNumVoices();
    void setVoiceCount (int n);
    juce::String getCurrentSfzName() const;
    juce::String getFailedSfzName() const;
    juce::String getMissingSampleSet() override { return getFailedSfzName(); }
    // True when the installed sound has no stream request waiting or being filled.
    bool isStreamingIdle();
    // Samples that could not be loaded from the installed sound, with the reason.
    juce::StringArray getLoadProblems();

    // The lock the message thread holds while it swaps sounds or voices; the
    // render never waits on it.
    juce::CriticalSection& getSoundLock() noexcept { return soundLock; }

    // Note handling ahead of the synthesiser (audio thread, sound lock held).
    void preprocessMidi (juce::MidiBuffer& midi);
    void triggerReleaseRegions (int note, int sampleOffset);

private:
    void copyBaseToLive();
    SfzEqStage::Values masterEqValues (const float* params) const;
    SfzEqStage::Values elementEqValues (const float* element) const;
    int modulationIndexOf (const juce::String& id) const;
    void releaseSustainedNotes (int channel, int position);
    void retireSoundToMessageThread (SfzInstrumentSound::Ptr sound);
    static void releaseRetiredSoundWhenSafe (SfzInstrumentSound::Ptr sound, std::shared_ptr<RenderProgress> progress,
                                             std::uint64_t stamp);
    int groupCount() const noexcept { return std::min (maxGroups, (int)config.groups.size()); }
    void publishTargets (std::shared_ptr<const GroupOutputTargetsSnapshot> snapshot);
    void renderLocked (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, int n);

    const SfzInstrumentConfig config;
    std::shared_ptr<RenderProgress> progress = std::make_shared<RenderProgress>();

    // Values: base (state), live (render; modulation writes them).
    float baseMaster[numMasterParams];
    float liveMaster[numMasterParams];
    float baseElement[maxGroups][numElementParams];
    float liveElement[maxGroups][numElementParams];
    float groupLevels[maxGroups];
    std::atomic<bool> synced {false};

    float modDisplay[numModulationIndices];
    // Which indices were set this block and the block before, a bit each.
    static constexpr int modFlagWords = (numModulationIndices + 63) / 64; // 5
    std::uint64_t modCurrent[modFlagWords] {};
    std::uint64_t modPrevious[modFlagWords] {};

    // Output groups.
    std::vector<juce::AudioBuffer<float>> groupBuffers;
    std::vector<SfzEqStage> groupEqs;
    float groupPeaks[maxGroups] {};
    std::atomic<int> groupHits[maxGroups];
    int keyToGroup[128];
    int groupPreviewNote[maxGroups];
    PublishedPayload<GroupOutputTargetsSnapshot> targets;

    // Sound and loading. Lock order: load lock, sound lock, text lock.
    juce::CriticalSection loadLock;
    juce::CriticalSection soundLock;
    juce::CriticalSection textLock;
    SfzSynth synth;
    SfzInstrumentSound::Ptr currentSound;
    juce::String currentName, failedName, presetName, defaultStateJson;
    bool stateIsDefault = true;
    std::atomic<bool> soundInstalled {false};
    std::atomic<int> totalSamples {0};
    std::shared_ptr<std::atomic<int>> loadedCount = std::make_shared<std::atomic<int>> (0);
    std::thread preloadThread;
    std::shared_ptr<std::atomic<bool>> preloadCancel;

    double sampleRate = 44100.0;
    int maxBlockSize = 512;
    std::atomic<bool> nonRealtime {false};

    PendingNoteMask previews;
    std::atomic<bool> stateChanged {false};
    DeferredMidiQueue deferredMidi;

    // Note bookkeeping of the pre-pass.
    bool sustainDown = false;
    int lastSustainValue = 0;
    std::uint64_t sustainedNotes[2] {};
    int noteOnVelocity[128];
    std::uint64_t noteOnTime[128] {};
    std::uint64_t sampleCounter = 0;
    juce::Random random;
    float modWheel = 0.0f;
    std::vector<const SfzRegion*> regionScratch;
    juce::MidiBuffer blockMidi, prepassMidi;

    // Master chain.
    ExciterKernel exciter {ExciterKernel::direct};
    MaximizeKernel maximizer;
    SfzEqStage masterEq;
    juce::Reverb reverb;
    std::atomic<int> activeVoices {0};
    // The synthesiser's voice count, written under the sound lock, so that the
    // state and the panel read it without taking that lock from the render.
    std::atomic<int> voiceCount {0};

    JUCE_DECLARE_WEAK_REFERENCEABLE (SfzInstrumentProcessor)
};
