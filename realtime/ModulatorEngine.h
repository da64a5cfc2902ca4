#pragma once

#include "realtime/PublishedPayload.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

// The modulated value of a parameter at each control point of the current
// block, for processors that follow modulation within a block. Owned by the
// target's processor, which may read it while it renders.
struct ModulationRamp
{
    bool active = false;
    int32_t count = 0;
    std::array<float, 33> values{};
};

// Where one modulator goes: `depth` is added in normalised units of the
// target's range per unit of modulator value.
struct ModulationRoute
{
    float* target = nullptr; // a processor's live float, or a bridge value slot
    float depth = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
    bool active = false;
    ModulationRamp* ramp = nullptr;
    int32_t scale = 0; // 1 logarithmic, anything else linear
};

// One modulator's configuration, written by the message thread at any time
// and read once per block, and its published output.
struct ModulatorConfig
{
    enum Type : int32_t
    {
        noType = 0,
        oscillatorType = 1,
        envelopeType = 2,
        midiControllerType = 3,
        stepSequencerType = 4
    };

    static constexpr int maxSteps = 32;

    int32_t type = noType;
    bool disabled = false;
    int32_t waveformId = 9; // oscillator shape; 9 sine, as a fresh modulator record
    float rateHz = 1.0f;
    bool tempoSync = false;
    int32_t syncDivision = 16; // one beat per cycle
    bool retrigger = false;
    int32_t polarity = 0; // 0 natural, 1 unipolar, 2 bipolar
    float attackMs = 10.0f;
    float decayMs = 100.0f;
    float sustain = 0.7f;
    float releaseMs = 200.0f;
    int32_t midiSource = 0; // kinds 0..7, see ModulatorEngine::scanMidi
    int32_t midiCc = 1;
    int32_t midiChannel = 0; // 0 any, 1..16 one channel
    float midiSmoothMs = 20.0f;
    std::atomic<int32_t> midiSourceRevision{0}; // incremented after midiSource, midiCc or midiChannel change
    float injectedValue = 0.0f;
    std::atomic<int32_t> injectedValueRevision{0}; // incremented after injectedValue is written
    std::array<float, maxSteps> steps{};
    int32_t stepCount = 16;
    float stepGlideMs = 0.0f;

    // Written by the render, read by the modulator panel for display.
    int32_t currentStep = -1;
    float output = 0.0f;
};

// The bank of 8 modulators of one device (a track's instrument, an effect or
// a MIDI effect). The device's render thread advances it once per block:
// the owner stores tempo, beat and playing, then calls scanMidi and
// processBlock; applyToTargets runs just before the device renders and
// endBlock just after, so modulation never accumulates across blocks.
// All storage is inline: no block allocates or locks.
class ModulatorEngine
{
public:
    static constexpr int modulatorCount = 8;
    static constexpr int maxPoints = 33;
    static constexpr int routesPerModulator = 8;
    static constexpr int maxModulatedTargets = 64;
    static constexpr int samplesPerPoint = 64;

    // A new engine runs at 44.1 kHz until prepared; its sub-engines start as a
    // fresh modulator record sets them (sine at 1 Hz, the default envelope, 16
    // steps at 8 Hz).
    struct OscillatorState
    {
        double sampleRate = 44100.0;
        double phase = 0.0; // 0..1
        float rate = 1.0f;  // Hz
        int32_t shape = 9;
    };

    struct EnvelopeState
    {
        enum Stage : int32_t
        {
            idle = 0,
            attack = 1,
            decay = 2,
            sustainStage = 3,
            release = 4
        };

        double sampleRate = 44100.0;
        int32_t stage = idle;
        float level = 0.0f;
        float attackMs = 10.0f;
        float decayMs = 100.0f;
        float sustain = 0.7f;
        float releaseMs = 200.0f;
    };

    struct StepSequencerState
    {
        double sampleRate = 44100.0;
        double phase = 0.0; // 0..1 over the whole pattern
        float rate = 8.0f;  // Hz
        int32_t stepCount = 16;
        float glideMs = 0.0f;
        float value = 0.0f;
        int32_t index = -1;
    };

    // Immutable once published: the routes of each modulator.
    struct TargetTable
    {
        struct Routes
        {
            std::array<ModulationRoute, routesPerModulator> routes{};
            int32_t routeCount = 0; // one more than the highest route index in use
        };

        std::array<Routes, modulatorCount> modulators{};

        // Writes one route while the table is being built (before it is
        // published). Indices out of range are ignored; non-finite range
        // values become 0, 0 and 1.
        void setModulationRoute (int modulatorIndex, int routeIndex, float* target, float depth, float minimum,
                                 float maximum, ModulationRamp* ramp, int32_t scale) noexcept;
    };

    // One distinct parameter modulated in the current block. The first route
    // naming it fixes its range, ramp and scale.
    struct ModulatedTarget
    {
        float* target = nullptr;
        float baseValue = 0.0f;
        float minimum = 0.0f;
        float maximum = 0.0f;
        float total = 0.0f;
        float writtenValue = 0.0f;
        ModulationRamp* ramp = nullptr;
        std::array<float, maxPoints> pointSums{};
        int32_t scale = 0;
    };

    ModulatorEngine() = default;
    ~ModulatorEngine() { aliveToken->store (false); }
    ModulatorEngine (const ModulatorEngine&) = delete;
    ModulatorEngine& operator= (const ModulatorEngine&) = delete;

    // Message thread: a table is built without a panel as `beginTargetEdit`
    // (a private copy of the published table), `setTargetEntry` for each route
    // and `publishTargetEdit`. Entries out of range, or with no edit open, are
    // ignored; an entry is active exactly when its target is not null.
    void beginTargetEdit();
    void setTargetEntry (int modulatorIndex, int routeIndex, float* target, float depth, float minimum, float maximum,
                         ModulationRamp* ramp, int32_t scale) noexcept;
    TargetTable* pendingTargetTable() noexcept { return pendingTargets.get(); }
    void publishTargetEdit();

    // When the device is prepared.
    void setSampleRate (double newSampleRate) noexcept;

    // Message thread: the count that dates replaced target tables.
    void setBlocksCompletedProvider (std::function<uint64_t()> provider);

    // Render thread, once per block, in this order.
    void scanMidi (const juce::MidiBuffer& midi) noexcept;
    void processBlock (int numSamples) noexcept;
    void applyToTargets() noexcept;
    void endBlock() noexcept;

    // Takes over changes of type, MIDI source and injected value.
    void syncConfigChanges() noexcept;

    // What a MIDI controller outputs before it has heard its source: the
    // value the bipolar conversion maps to 0.
    float restValue (int modulator) const noexcept;

    // Natural to unipolar or bipolar output, for oscillators, MIDI
    // controllers and step sequencers.
    float convertPolarity (int modulator, float value) const noexcept;

    // Clears the key pressure maxima and the pressure sources' values.
    void releasePressure() noexcept;

    double sampleRate = 44100.0;
    std::array<std::array<float, maxPoints>, modulatorCount> points{};
    int32_t pointCount = 0;
    float tempo = 120.0f; // stored by the owner before each block
    double beat = 0.0;    // song beat at the block start
    bool playing = false;
    std::atomic<int32_t> heldNoteCount{0};
    std::array<OscillatorState, modulatorCount> oscillators{};
    std::array<EnvelopeState, modulatorCount> envelopes{};
    std::array<StepSequencerState, modulatorCount> stepStates{};
    std::array<ModulatorConfig, modulatorCount> configs{};
    std::array<uint32_t, modulatorCount> gateCounts{};
    std::array<int32_t, modulatorCount> seenTypes{};
    std::array<float, modulatorCount> midiValues{};
    std::array<float, modulatorCount> pressureMax{};
    std::array<float, modulatorCount> smoothedValues{};
    std::array<bool, modulatorCount> midiValuePresent{};
    std::array<int32_t, modulatorCount> seenMidiSourceRevisions{};
    std::array<int32_t, modulatorCount> seenInjectedRevisions{};

    // The last MIDI event a MIDI-controller modulator could learn, polled by
    // the modulator panel: bits 0-7 controller (0 for other events), 8-15
    // channel 1..16, 16-23 the source kind it selects, 32-63 the sequence.
    // One 64-bit store, after midiLearnValue.
    std::atomic<uint64_t> midiLearnEvent{0};
    float midiLearnValue = 0.0f;
    int32_t midiLearnSequence = 0;

    // Hand-off: the modulator panel publishes a new table; the render reads
    // the audio view once per applyToTargets. Retire rule: a replaced table is
    // freed on the message thread 2 completed blocks later (PublishedPayload).
    PublishedPayload<TargetTable> targets;
    std::function<uint64_t()> blocksCompletedProvider;

    // False from the start of destruction: holders of a plain pointer (the
    // modulator strip, deferred callbacks) keep a copy and test it before use.
    std::shared_ptr<std::atomic<bool>> aliveToken = std::make_shared<std::atomic<bool>> (true);

    std::array<ModulatedTarget, maxModulatedTargets> modulated{};
    int32_t modulatedCount = 0;

private:
    std::shared_ptr<TargetTable> pendingTargets; // message thread only, between begin and publish

    float renderOscillator (int j, int numSamples) noexcept;
    float renderEnvelope (int j, int numSamples) noexcept;
    float renderMidiController (int j) noexcept;
    float renderStepSequencer (int j, int numSamples) noexcept;
    void resetMidiSource (int j) noexcept;
    void writeLearnEvent (int controller, int channel, int kind, float value) noexcept;
    void scanSourceEvents (const juce::MidiBuffer& midi) noexcept;
    void scanGateEvents (int j, const juce::MidiBuffer& midi) noexcept;
};

// Control points of a block of n samples: one per 64 samples plus the end,
// 2 at least and 33 at most; 0 for an empty block.
int modulatorPointCount (int numSamples) noexcept;

// The value of oscillator shape `shape` at phase x (0..1).
float oscillatorShape (int32_t shape, double phase) noexcept;

// One envelope step over n samples; returns the new level (0 when idle).
float stepEnvelope (ModulatorEngine::EnvelopeState& envelope, int numSamples) noexcept;

// The position of time t within period p, 0..1; false for a period that is
// not positive or a time that is not finite.
bool loopPhase (double time, double period, double& result) noexcept;

// One-pole coefficient per 64-sample control step for a smoothing time;
// 1 (no smoothing) for a time of 0 or less.
float controlSmoothingCoefficient (float smoothMs, double sampleRate) noexcept;
