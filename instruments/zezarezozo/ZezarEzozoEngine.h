#pragma once

#include "instruments/InternalInstrumentProcessor.h"
#include "instruments/PendingNoteMask.h"
#include "instruments/zezarezozo/Profile.h"
#include "instruments/zezarezozo/ToneImport.h"
#include "instruments/zezarezozo/ToneSysEx.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Virodad::ZezarEzozo
{
constexpr int waveTableSize = 2048;

double equalTemperedHz (int note) noexcept;

// The "zezar-ezozo" instrument: six voices of an Alpha Juno / MKS-50 whose
// sound comes from the measured profile and one tone.
//
// Hand-over: the building thread makes an immutable Snapshot and stores it in
// `published`; the audio thread announces the one it is about to adopt in
// `audioCandidate`, re-checks `published`, then plays it and keeps it in
// `audioCurrent` (sequentially consistent, a hazard pointer). Retire rule: a
// build frees every owned snapshot that is none of published, the audio
// thread's two, and the one the build just replaced (that one goes at a later
// build at the earliest). Builds are serialised by `buildLock`, which the audio
// thread never takes.
class Engine final : public InternalInstrumentProcessor
{
public:
    static constexpr int numVoices = 6;
    using Table128 = std::array<float, 128>;

    // Band-limited single cycles of one oscillator setting, one per measured note
    // and interpolated ones every 3 semitones between; a voice plays the nearest.
    struct WaveSet
    {
        bool valid = false;
        double gain = 1.0;
        std::vector<int> notes;
        std::vector<std::vector<float>> tables;
        std::vector<double> ratios;

        struct Choice
        {
            const std::vector<float>* table = nullptr;
            double ratio = 1.0;
        };
        Choice tableForNote (int note) const noexcept;
    };

    // Tables captured at several pulse widths, per measured note.
    struct PwmWaveSet
    {
        struct Entry
        {
            int note = 60;
            double ratio = 1.0;
            std::vector<double> positions;
            std::vector<std::vector<float>> tables;
        };
        bool valid = false;
        std::vector<Entry> entries;

        const Entry* entryForNote (int note) const noexcept;
    };

    struct Snapshot
    {
        Tone tone;
        std::shared_ptr<const Profile> profile;
        double outputTrimDb = 0.0;
        int poles = 3;
        Table128 envT1 {}, envT2 {}, envT3 {}, envT4 {}, envL1 {}, envL2 {}, envL3 {}, envKeyFollow {};
        std::array<float, 257> envCvFromLevel {};
        Table128 cvFallT2 {}, cvFallT3 {}, cvFallT4 {};
        bool hasCvFall = false;
        double pitchTimeScale = 1.0;
        double kT2Factor = 1.0, kT3Factor = 1.0, kT4Factor = 1.0;
        bool lfoTriangle = false;
        std::vector<float> resCutoffs;
        std::vector<Table128> resBiquadDb, resTrimDb, resQ, resFreqRatio;
        double modSensitivityCents = 0.0;
        double noiseGain = 0.0;
        std::vector<float> noiseFir;
        bool hpfActive = false;
        BiquadCoefficients hpf;
        bool twoSawPwm = false;
        std::vector<double> pwPositions, pwWidths;
        WaveSet pwmSaw;
        PwmWaveSet sawPwm, pulsePwm;
        double chorusBaseDelay = 0.0035;
        WaveSet saw, pulse, sub;
        double sampleRate = 0.0;
        bool pwmActive = false;
        std::int64_t serial = 0;
    };

    struct EnvelopeShape
    {
        double t1 = 0, t2 = 0, t3 = 0, t4 = 0, l1 = 0, l2 = 0, l3 = 0;
        bool valid = false;
    };

    // The float parameters by name; `Value` is float for the live values the
    // render reads and std::atomic<float> for the base values the message
    // thread writes while a block runs (each read and written whole, relaxed).
    template <typename Value> struct ParameterFields
    {
        Value masterLevelDb {0}, cutoff {127}, resonance {0}, vcfEnvMod {0}, vcfLfoMod {0}, vcfKeyFollow {0},
            vcfAfterMod {0}, dcoLfoMod {0}, dcoEnvMod {0}, dcoAfterMod {0}, pwmDepth {0}, pwmRate {0}, chorusRate {0},
            lfoRate {0}, lfoDelay {0}, vcaLevel {127}, vcaAfterMod {0}, envT1 {0}, envL1 {0}, envT2 {0}, envL2 {0},
            envT3 {0}, envL3 {0}, envT4 {0}, envKeyFollow {0}, vcaEnvMode {0}, benderRange {2}, portamento {0},
            portamentoOn {0}, chorusOn {0}, dcoEnvMode {0}, vcfEnvMode {0}, dcoRange {0};
    };
    using Parameters = ParameterFields<float>;
    using BaseParameters = ParameterFields<std::atomic<float>>;

    Engine();
    ~Engine() override;

    // InternalInstrumentProcessor.
    void prepare (double sampleRate, int maximumBlockSize) override;
    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;
    void setState (const juce::var& state) override;
    juce::var getState() override;
    void startPreviewNote() override;
    void previewNoteOn (int note) override;
    void previewNoteOff (int note) override;
    bool consumeStateChanged() override { return noteStarted.exchange (false); }
    juce::String getName() override { return "Verezureviv"; }

    // Panel operations, message thread.
    int getSawWave() const, getPulseWave() const, getSubWave() const, getDcoRange() const, getDcoEnvMode() const,
        getVcfEnvMode() const, getHpfCutoff() const, getDcoSubLevel() const, getDcoNoiseLevel() const;
    void setSawWave (int), setPulseWave (int), setSubWave (int), setDcoRange (int), setDcoEnvMode (int),
        setVcfEnvMode (int), setHpfCutoff (int), setDcoSubLevel (int), setDcoNoiseLevel (int);
    bool hasTone() const;
    juce::String getPresetName() const;
    void setPresetName (const juce::String& name);
    // A float parameter by its state key, clamped; unknown keys are ignored.
    void setParameter (const juce::String& key, float value);
    float getParameter (const juce::String& key) const;
    float getChannelPressure() const noexcept { return channelPressureCopy.load (std::memory_order_relaxed); }
    EnvelopeShape getEnvelopeShape (float t1, float l1, float t2, float l2, float t3, float l3, float t4) const;
    double getCutoffHz (double cutoff) const;
    std::vector<std::pair<float, float>> getHpfResponse (int position) const;
    void applyTone (const Tone& tone, const juce::String& source);
    // One preset file per tone of an Alpha Juno SysEx file; the first tone becomes the current one.
    ImportResult importSysExAsPresets (const juce::File& file);
    bool loadProfileFile (const juce::String& path, juce::String& error);
    Tone getTone() const;

    void buildSnapshot();
    void syncParameters() override;

    // Tests.
    std::size_t getOwnedSnapshotCount() const;
    const Snapshot* getPublishedSnapshot() const noexcept { return published.load(); }
    struct VoiceView
    {
        bool active = false, keyHeld = false;
        int note = -1;
        std::uint64_t serial = 0;
    };
    VoiceView getVoice (int i) const noexcept;

    static float tableLookup (const Table128& table, double x) noexcept;

private:
    struct CvFollower
    {
        int stage = 5;
        double value = 0, target = 0, slope = 0;

        // One sample at the engine's envelope values, sample rate and time scale.
        void advance (const Engine& e, double fs, double timeScale) noexcept;
    };
    struct Voice
    {
        bool active = false, keyHeld = false;
        int note = -1;
        std::uint64_t serial = 0;
        double velocityDynamics = 1, vcaVelocityDynamics = 1, mode3Static = 0;
        double phaseSaw = 0, phasePulse = 0, phaseSub = 0;
        const std::vector<float>*sawTable = nullptr, *pulseTable = nullptr, *subTable = nullptr, *pwmSawTable = nullptr;
        double sawRatio = 1, pulseRatio = 1, subRatio = 1, pwmSawRatio = 1;
        double dcIn = 0, dcOut = 0;
        const PwmWaveSet::Entry *sawPwmEntry = nullptr, *pulsePwmEntry = nullptr;
        int sawSegment = 1, pulseSegment = 1;
        double subGain = 1, baseHz = 440, glideOffset = 0, glideFactor = 1;
        std::uint32_t noiseSeed = 305419896u;
        float noiseRing[63] {};
        int noiseIndex = 0;
        double hx1 = 0, hx2 = 0, hy1 = 0, hy2 = 0;
        int envStage = 5;
        double envValue = 0, envTarget = 0, envCoef = 0, attackStep = 0;
        int breakSamples = 0;
        bool releasing = false;
        double gateLevel = 0, gateStep = 0;
        double stages[4] {};
        double z1 = 0, z2 = 0;
        double cutoffKeyFactor = 1, filterCoef = 0.5;
        int controlCountdown = 0;
        double pitchEnvFactor = 1;
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double envTimeScale = 1;
        CvFollower filterCv, pitchCv;
        double pitchTimeScale = 1;

        // Begins the release with the engine's envelope values.
        void release (const Engine& e, double fs) noexcept;
    };
    struct FilterBlockParams
    {
        double cutoffHz = 20000, coef = 1, envOctaves = 0, lfoOctaves = 0, keyFollow = 0, afterOctaves = 0;
        bool resonanceOn = false;
        double peakGain = 1, peakQ = 0.8, trimGain = 1, peakFreqRatio = 1;
    };
    struct BlockValues
    {
        double lfoCents = 0, envCents = 0, afterCents = 0, portamentoRate = 0, benderRange = 2;
        bool portamentoOn = false;
        double vcaGain = 1, afterDepth = 0;
        bool gate = false, vcaVelocity = false;
        double lfoIncrement = 0, fadeStep = 1;
        bool dcoVelocity = false, dcoInverted = false, vcfVelocity = false, vcfInverted = false, vcfVelocityOnly = false;
        FilterBlockParams filter;
    };

    // Snapshot hand-over.
    void adoptPublishedSnapshot() noexcept;
    void requestRebuild();
    void setSelection (int& field, int value, int maximum, std::atomic<float>* copy, bool rebuild);
    void loadToneParameters (const Tone& tone);
    bool readToneFromState (const juce::var& state, Tone& tone) const;

    // Voices and block.
    void resetVoices() noexcept;
    void updateEnvelopeParameters (const Snapshot& s) noexcept;
    FilterBlockParams computeFilterBlockParameters (const Snapshot& s) const noexcept;
    void startVoice (Voice& v, int note, int velocity) noexcept;
    double renderVoiceSample (Voice& v, double pitchFactor, double lfo, const BlockValues& b) noexcept;
    Voice& chooseVoice() noexcept;
    void restartLfoDelayIfIdle() noexcept;
    void renderVoices (juce::AudioBuffer<float>& buffer, int from, int to, const BlockValues& b) noexcept;
    void processChorus (juce::AudioBuffer<float>& buffer) noexcept;
    double readChorusDelay (double delaySamples) const noexcept;
    void applyMasterLevel (juce::AudioBuffer<float>& buffer) noexcept;
    void noteOn (int note, int velocity) noexcept;
    void noteOff (int note) noexcept;

    Voice voices[numVoices];
    std::uint64_t voiceStartCounter = 0;
    double glideSourceNote = -1;
    std::uint64_t newestVoice = 0;
    BaseParameters base; // message thread writes, block start reads
    Parameters live;     // audio thread only
    double T1 = 0.01, T2 = 0.01, T3 = 0.01, T4 = 0.1, L1 = 1, L2 = 1, L3 = 1, F2 = 0.01, F3 = 0.01, F4 = 0.1, C1 = 1,
           C2 = 1, C3 = 1, K2 = 1, K3 = 1, K4 = 1;
    int dcoEnvModeBlock = 0, vcfEnvModeBlock = 0;
    double rangeFactor = 1.0;
    int rangeSemitones = 0;
    float lastMasterGain = 1.0f;
    const ModulationRamp* masterLevelRamp = nullptr; // the modulated master level's points within a block
    std::vector<float> chorusLine;
    int chorusWrite = 0;
    double chorusPhase = 0, chorusWet = 0;
    double pwmLfoPhase = 0, pwmValue = 0, pwmValueTarget = 0, pwmValueStep = 0, pwmWidth = 0.5, pwmWidthTarget = 0.5,
           pwmWidthStep = 0;
    int pwmCountdown = 0;
    bool pwmPrimed = false;
    bool sustain = false;
    double bend = 0, modWheel = 0, channelPressure = 0;
    std::atomic<float> channelPressureCopy {0.0f};
    double lfoPhase = 0, lfoFade = 1;
    std::atomic<bool> noteStarted {false};
    PendingNoteMask previews;
    struct PendingNote
    {
        int note = 0, velocity = 0;
    };
    PendingNote pending[12];
    int pendingCount = 0;
    double sampleRate = 48000.0;
    bool everPrepared = false;

    // Snapshots (see the class comment).
    mutable std::mutex buildLock;
    std::vector<std::unique_ptr<Snapshot>> owned;     // building thread only, under buildLock
    std::atomic<Snapshot*> published {nullptr};
    std::atomic<Snapshot*> audioCandidate {nullptr}, audioCurrent {nullptr};
    const Snapshot* current = nullptr; // audio thread
    std::int64_t snapshotCounter = 0;
    int batchDepth = 0;
    bool rebuildPending = false;

    // Lock-guarded tone and profile.
    mutable std::recursive_mutex lock;
    std::shared_ptr<const Profile> profile;
    juce::String profilePath;
    Tone tone;
    bool toneApplied = false;
    juce::String toneSource, presetName;
    int sawWave = -1, pulseWave = -1, subWave = -1, dcoRange = -1, dcoEnvMode = -1, vcfEnvMode = -1, hpfCutoff = -1,
        dcoSubLevel = -1, dcoNoiseLevel = -1;

    friend struct RebuildBatch;
};
} // namespace Virodad::ZezarEzozo
