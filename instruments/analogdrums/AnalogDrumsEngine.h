#pragma once

#include "effects/dsp/JChorusKernels.h"
#include "effects/dsp/MaximizeKernel.h"
#include "effects/eq/ParametricEqChain.h"
#include "realtime/NoteActivityQueue.h"
#include "realtime/PublishedPayload.h"
#include "instruments/InstrumentElementMix.h"
#include "instruments/InternalInstrumentProcessor.h"
#include "instruments/analogdrums/DrumVoice.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The drum machine ("analogdrums"): ten strips, each playing one drum-voice
// model, with mute, solo, choke groups, a performance matrix of four MIDI
// controllers, strip EQs, per-strip output groups with routing, and a master
// chain (volume, low-pass, EQ with crossfade, chorus, maximize).
//
// Threads and hand-overs:
// - stored settings: plain 32-bit values written by the message thread, read at block start;
// - the performance matrix: a sequence counter (odd while writing) around a 24-float slot;
// - output routing: immutable snapshots published through a PublishedPayload; a replaced
//   snapshot is freed on the message thread two completed blocks later;
// - EQ layouts: pending raw pointers with a dirty mask; the audio thread installs them
//   and parks the replaced ones in 22 retire slots that the message thread empties;
//   with every slot full a layout stays pending until a later block (never freed here);
// - previews, trigger counts and the controller levels shown: atomics; played notes: a NoteActivityQueue.
class AnalogDrumsEngine : public InternalInstrumentProcessor
{
public:
    static constexpr int strips = 10;
    static constexpr int retireSlots = 22;

    struct VoiceParameters
    {
        float decay = 0.2f, pitch = 0.5f, gain = 0.8f, pan = 0.5f;
    };
    struct EqSettings
    {
        float eqHpFreq = 20.0f, eqHpQ = 0.707f, eqLpFreq = 20000.0f, eqLpQ = 0.707f;
        float eq1Freq = 200.0f, eq1Gain = 0.0f, eq1Q = 0.707f;
        float eq2Freq = 1000.0f, eq2Gain = 0.0f, eq2Q = 0.707f;
        float eq3Freq = 4000.0f, eq3Gain = 0.0f, eq3Q = 0.707f;
    };
    struct KitSettings
    {
        std::uint16_t muteMask = 0;
        std::array<std::uint8_t, strips> chokeGroups {};
    };
    struct PerformanceSettings
    {
        bool modern = false;
        int channel = 1, bendRange = 2;
        std::uint16_t bendEnabledMask = 1023;
        int wheelTarget = 1, pressureTarget = 2, polyTarget = 2;
        float wheelDepth = 5.0f, pressureDepth = 0.5f, polyDepth = 1.0f;
    };
    using PerformanceMatrix = std::array<float, 24>;
    // A matrix cell of 1 is 24 semitones of pitch, all of decay, damping or level, 5 octaves of cutoff, 5 of Q.
    static constexpr float matrixDestinationScale[6] = {24.0f, 1.0f, 1.0f, 1.0f, 5.0f, 5.0f};
    struct OutputRoutingSnapshot
    {
        std::array<std::vector<juce::int64>, strips> targets;
        OutputRoutingSnapshot()
        {
            for (auto& t : targets)
                t = {-1};
        }
    };

    static constexpr int categoryOf[strips] = {0, 1, 2, 2, 2, 3, 3, 3, 4, 4};
    static constexpr int defaultNote[strips] = {36, 38, 41, 47, 50, 42, 46, 44, 49, 51};

    AnalogDrumsEngine();
    ~AnalogDrumsEngine() override;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override;
    void reset() override;
    void setState (const juce::var& state) override;
    juce::var getState() override;
    void startPreviewNote() override;
    void previewNoteOn (int note) override;
    // The panel's preview of one strip, whatever its note (message thread).
    void previewStrip (int strip) noexcept;
    int getNumOutputGroups() override { return strips; }
    juce::AudioBuffer<float>* getOutputGroup (int group) override;
    int copyOutputTargets (int group, juce::int64* destination, int maximum) override;
    bool isDefaultOutputTarget (juce::int64 id) override { return id == -1; }
    bool hasOutputGroups() override { return true; }
    bool getMasterEq (InstrumentEqSettings& out) override;
    bool setMasterEq (const InstrumentEqSettings& settings) override;
    juce::String getName() override { return "Analog Drums"; }

    // Message thread.
    KitSettings getKitSettings() const noexcept { return unpackKit (kitPacked); }
    void setKitSettings (const KitSettings& kit) noexcept;
    bool isVoiceSoloed (int strip) const noexcept;
    void setVoiceSoloed (int strip, bool on) noexcept;
    PerformanceMatrix getPerformanceMatrix() const noexcept { return matrix; }
    void setPerformanceMatrix (const PerformanceMatrix& cells) noexcept;
    std::vector<juce::int64> getVoiceOutputTargets (int strip) const;
    void setVoiceOutputTargets (int strip, std::vector<juce::int64> ids);
    juce::var outputTargetsToVar() const;
    // The routing a state's "voiceOutputTargets" gives (ten lists, or the older object keyed by
    // strip name); what is missing or malformed stays on the instrument output.
    static std::unique_ptr<OutputRoutingSnapshot> outputTargetsFromVar (const juce::var& value);
    InstrumentElementMix getVoiceEq (int strip) const;
    void setVoiceEq (int index, const InstrumentElementMix& mix);
    static juce::var stateWithoutOutputTargets (const juce::var& state);
    void applyStateKeepingOutputTargets (const juce::var& state);
    static float tuneDisplayHz (int category, int model, float pitch) noexcept;

    // The panel's value helpers. Matrix cells are (source 0..3, destination 0..5);
    // poly pressure has no cutoff or resonance cell.
    // Kept for tests: they read single cells; the panel hands the whole matrix to its view.
    static float readMatrixCell (const PerformanceMatrix& cells, int source, int destination) noexcept;
    static void writeMatrixCell (PerformanceMatrix& cells, int source, int destination, float value) noexcept;
    static juce::String formatMatrixAmount (int destination, float amount);
    // The hi-hats are strips 5, 6 and 7; grouping gives them one choke group
    // that no other strip uses.
    static bool areHatsGrouped (const KitSettings& kit) noexcept;
    static bool canGroupHats (const KitSettings& kit) noexcept;
    static bool setHatsGrouped (KitSettings& kit, bool on) noexcept;

    static std::uint64_t packKit (const KitSettings& kit) noexcept;
    static KitSettings unpackKit (std::uint64_t packed) noexcept;
    static std::uint64_t packPerformance (const PerformanceSettings& p) noexcept;
    static PerformanceSettings unpackPerformance (std::uint64_t packed) noexcept;
    static PerformanceMatrix matrixFromPerformance (const PerformanceSettings& p) noexcept;

    // Stored settings.
    std::array<int, strips> voiceModel {};
    std::array<VoiceParameters, strips> voiceParams {};
    std::array<int, strips> voiceNote {36, 38, 41, 47, 50, 42, 46, 44, 49, 51};
    float masterVolume = 1.0f, masterCutoff = 20000.0f, masterReso = 0.7f, chorusAmount = 0.0f, maxAmount = 0.0f;
    juce::String presetName;

    // Read-outs.
    int getTriggerCount (int strip) const noexcept { return triggerCount[(size_t)strip].load(); }
    std::uint16_t getMainMixMask() const noexcept { return mainMixMask.load(); }
    NoteActivityQueue& getNoteEvents() noexcept { return noteEvents; }
    AnalogDrums::DrumVoice* getVoice (int strip, int model) const noexcept { return voices[(size_t)strip][(size_t)model].get(); }
    int getRetiredLayoutCount() const noexcept;
    // The four performance sources as the last block left them: mod wheel,
    // pitch wheel, channel pressure and the highest poly pressure (0 or more).
    std::array<float, 4> getPerformanceLevels() const noexcept;
    int getPendingLayoutMask() const noexcept { return eqDirty.load(); }

private:
    using Smoothed = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    void registerTargets();
    void loadInitPreset();
    void publishMatrix() noexcept;
    void publishOutputRouting (std::unique_ptr<OutputRoutingSnapshot> next);
    void publishEq (int index);
    void releaseRetiredLayouts();
    void applyPendingEqLayouts (bool forced) noexcept;
    bool retire (EQPrecomputedLayout* layout) noexcept;
    void applyModulationTargets() noexcept;
    void applyChokeGroups (std::uint16_t mask, const KitSettings& kit) noexcept;
    void triggerStrip (int strip, float velocity) noexcept;
    void renderSegment (juce::AudioBuffer<float>& output, int end) noexcept;
    void resetEffects() noexcept;
    void resetModulationState() noexcept;
    void stopAllVoices() noexcept;
    static void setMasterLowPass (juce::dsp::IIR::Filter<float>& f, double rate, float cutoff, float q) noexcept;

    std::array<EqSettings, strips> voiceEq {};
    EqSettings masterEq;
    std::uint64_t kitPacked = 0, performancePacked = 0;
    bool hasKit = false, hasPerformance = false, hasMatrix = false;
    std::atomic<std::uint16_t> soloMask {0};
    PerformanceMatrix matrix {}, audioMatrix {}, matrixSlot {};
    std::atomic<std::uint64_t> matrixSequence {0};

    std::array<std::array<std::unique_ptr<AnalogDrums::DrumVoice>, 10>, strips> voices;

    // Live copies of the modulation targets.
    std::array<VoiceParameters, strips> liveParams {};
    float liveVolume = 1.0f, liveCutoff = 20000.0f, liveReso = 0.7f, liveChorus = 0.0f, liveMaximize = 0.0f;

    // Routing.
    PublishedPayload<OutputRoutingSnapshot> routing;
    std::atomic<std::uint64_t> blocksCompleted {0};
    std::atomic<std::uint16_t> mainMixMask {1023};

    // EQ.
    std::array<ParametricEqChain, 12> chains; // 0..9 strips, 10 and 11 master A and B
    std::array<std::atomic<EQPrecomputedLayout*>, 11> pendingLayout {};
    std::array<EQPrecomputedLayout*, 12> currentLayout {};
    std::atomic<int> eqDirty {0};
    std::array<std::atomic<EQPrecomputedLayout*>, retireSlots> retiredLayouts {};
    int masterActive = 0, masterFadeRemaining = 0, masterFadeLength = 2;
    juce::AudioBuffer<float> masterScratch;

    // Render.
    double sampleRate = 44100.0;
    int maximumBlock = 0;
    std::array<int, strips> activeModel;
    std::array<AnalogDrums::DrumVoice*, strips> activeVoices {};
    std::array<Smoothed, strips> muteSoloGain, chokeGain, pitchMod, decayMod, dampingMod, levelMod;
    Smoothed cutoffMod, resoMod, maximizeFade;
    std::array<bool, strips> pendingKill {};
    std::array<float, strips> dampLevel {}, stripPan {}, polyPressure {};
    float pitchBend = 0.0f, modWheel = 0.0f, channelPressure = 0.0f;
    // Copies of the four levels for the panel, stored at the end of each block.
    std::array<std::atomic<float>, 4> shownLevels {};
    void publishPerformanceLevels() noexcept;
    std::array<std::atomic<int>, strips> triggerCount {};
    std::array<std::atomic<float>, strips> previewVelocity;
    NoteActivityQueue noteEvents;
    juce::AudioBuffer<float> controlBuffer, dryBuffer;
    std::array<juce::AudioBuffer<float>, strips> voiceMono, outputGroups;
    float previousMasterVolume = 1.0f;
    juce::dsp::IIR::Filter<float> lowPassLeft, lowPassRight;
    JChorusClassicKernel chorus;
    MaximizeKernel maximizer;
    int segmentStart = 0, blockLength = 0;
};
