#pragma once

#include "instruments/AdsrEnvelope.h"
#include "instruments/GuardedString.h"
#include "instruments/InternalInstrumentProcessor.h"
#include "realtime/RelaxedValue.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The wave-terrain instrument ("terrain"): a height field read along a moving
// orbit becomes a single-cycle wavetable per channel with sixteen
// band-limited levels; eight voices with unison, drive and a low-pass filter
// play it, optionally at twice the rate.
//
// Threads: the message thread writes parameters as single 32-bit values and
// sets the terrain dirty flag. The worker thread "TerrainWavetable" builds the
// worker sets when asked; it publishes them by setting tableReady (release)
// and never writes them while it is set. The audio thread asks for builds,
// copies the worker sets into its current sets when tableReady is set
// (acquire) and clears it; it never waits. All buffers are allocated by the
// constructor; nothing is allocated while rendering.
class TerrainInstrumentEngine : public InternalInstrumentProcessor
{
public:
    static constexpr int cycleLength = 2048;
    static constexpr int levelCount = 16;
    static constexpr int voiceCount = 8;
    static constexpr std::array<int, levelCount> harmonicLimits {512, 362, 256, 181, 128, 90, 64, 45,
                                                                  32,  23,  16,  11,  8,   5,  3,  2};

    TerrainInstrumentEngine();
    ~TerrainInstrumentEngine() override;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override;
    void reset() override;
    void setState (const juce::var& state) override;
    juce::var getState() override;
    juce::String getName() override { return "Terrain"; }

    static float terrainHeight (float a, float b, int algorithm) noexcept;
    static float readCycleCubic (const float* cycle, float phase) noexcept;
    static void buildOrbitCycle (float centreX, float centreY, float radius, float heightGain, int algorithmA,
                                 int algorithmB, float morph, float* cycle, float* levels);
    static void buildBandLimitedLevels (const float* cycle, float* levels);
    // The five factory presets, "Init", "Pad", "Bass", "Lead", "Keys", as state objects.
    static juce::Array<std::pair<juce::String, juce::var>> factoryPresets();

    void setAmpEnvelope (float attackMs, float decayMs, float sustain, float releaseMs) noexcept;
    void setFilterEnvelope (float attackMs, float decayMs, float sustain, float releaseMs, float amount) noexcept;
    void setFilter (float cutoff, float resonance, float keyTrack, float drive) noexcept;
    void setCamera (float distance, float azimuth, float elevation) noexcept;
    void markTerrainDirty() noexcept { terrainDirty.store (true); }
    // After the panel wrote base values: the worker's copies follow and the
    // terrain is rebuilt (message thread).
    void publishWorkerValues() noexcept;
    // The copies the worker builds from (the panel's view draws what plays).
    float getWorkerMorph() const noexcept { return workerMorph.load (std::memory_order_relaxed); }
    float getWorkerHeight() const noexcept { return workerHeight.load (std::memory_order_relaxed); }
    float getWorkerRadius() const noexcept { return workerRadius.load (std::memory_order_relaxed); }
    float getWorkerStereo() const noexcept { return workerStereo.load (std::memory_order_relaxed); }
    std::vector<float> getWaveformSnapshot (int pointCount) const;

    // A base value the message thread writes while a block renders: each
    // access is whole and relaxed, and nothing else is published with it.
    struct BaseFloat : std::atomic<float>
    {
        BaseFloat (float v) noexcept : std::atomic<float> (v) {}
        BaseFloat& operator= (float v) noexcept
        {
            store (v, std::memory_order_relaxed);
            return *this;
        }
        operator float() const noexcept { return load (std::memory_order_relaxed); }
    };

    // Float for the live copies the render reads, BaseFloat for the base values.
    template <typename Value> struct ValueFields
    {
        Value morph {0.0f}, radius {20.0f}, height {2.5f}, speed {1.05f};
        Value cutoff {20000.0f}, resonance {0.0f}, volumeDb {-3.0982f};
        Value ampAttack {10.0f}, ampDecay {80.0f}, ampSustain {0.7f}, ampRelease {200.0f};
        Value filtEnvAttack {10.0f}, filtEnvDecay {300.0f}, filtEnvSustain {0.0f}, filtEnvRelease {300.0f};
        Value filtEnvAmount {0.0f}, unisonDetune {8.0f}, keyTrack {0.0f}, drive {0.0f}, stereo {0.1f};
    };
    using Values = ValueFields<float>;
    using BaseValues = ValueFields<BaseFloat>;
    BaseValues base;
    // Read by the audio thread and the worker while the panel writes them.
    Virodad::RelaxedValue<int> algorithmA = 9, algorithmB = 5, motionMode = 2, unisonVoices = 1;
    Virodad::RelaxedValue<bool> autoMotion = true, highQuality = false;
    Virodad::RelaxedValue<int> filterBypass = 0, filterEnvBypass = 0, ampEnvBypass = 0, pitchEnvBypass = 0;
    float cameraDistance = 18.0f, cameraAzimuth = 0.0f, cameraElevation = 0.45f;
    GuardedString presetName;

    // Read-outs for the panel and tests.
    float getOrbitX() const noexcept { return orbitX.load (std::memory_order_relaxed); }
    float getOrbitY() const noexcept { return orbitY.load (std::memory_order_relaxed); }
    // Kept for tests: they check the right channel gets tables of its own.
    bool rightTablesDiffer() const noexcept { return rightDiffers.load (std::memory_order_relaxed); }
    const float* currentLevel (int channel, int level) const noexcept
    {
        return current[(size_t)channel].levels.data() + (size_t)level * cycleLength;
    }
    int getBuildCount() const noexcept { return buildCount.load(); }
    // Kept for tests: a seed makes the unison start phases repeat.
    void seedUnisonPhases (juce::int64 seed) noexcept { phaseRandom.setSeed (seed); }
    bool isTableReady() const noexcept { return tableReady.load (std::memory_order_acquire); }
    void updateOrbitMotion (double elapsedSamples) noexcept;

    struct Voice
    {
        bool active = false, releasing = false;
        int note = -1;
        float frequency = 440.0f, velocity = 0.0f;
        std::uint64_t age = 0;
        AdsrEnvelope ampEnv, filterEnv;
        struct Filter
        {
            double s1 = 0.0, s2 = 0.0;
        } left, right;
        float phases[8] {};
        float polyAftertouch = 0.0f;
    };
    const Voice& getVoice (int i) const noexcept { return voices[(size_t)i]; }

    // Tests only: the worker calls it between its look at the wake word and
    // its wait, where a stop must not be missed. Null in the program.
    static std::atomic<void (*)()> workerPauseHook;

private:
    class WavetableWorker;
    struct TableSet
    {
        std::vector<float> cycle, levels;
        TableSet() : cycle ((size_t)cycleLength), levels ((size_t)(cycleLength * levelCount)) {}
    };

    void registerTargets();
    void handleMidi (const juce::MidiMessage& m);
    void releaseNote (Voice& v) noexcept;
    void resetVoices (double rate);
    void renderVoices (float* left, float* right, int numSamples, double rate);
    void handOver() noexcept;
    void requestBuild() noexcept;
    void buildWorkerSets();
    double internalRate() const noexcept { return sampleRate * (preparedHighQuality ? 2.0 : 1.0); }

    Values live;
    std::atomic<float> workerMorph {0.0f}, workerHeight {2.5f}, workerRadius {20.0f}, workerStereo {0.1f};
    std::atomic<int> workerAlgorithmA {9}, workerAlgorithmB {5};
    std::atomic<float> orbitX {50.0f}, orbitY {50.0f};
    float bounceX = 0.5f, bounceY = 0.3f;
    double motionPhase = 0.0;

    std::array<TableSet, 2> worker, current, previous; // [0] left, [1] right
    std::atomic<bool> terrainDirty {true}, requestPending {false}, tableReady {false}, rightDiffers {false};
    std::atomic<int> buildCount {0};
    bool tablesValid = true;
    float lastMorph = -1.0f, lastHeight = -1.0f, lastRadius = -1.0f, lastStereo = -1.0f;
    int crossfadeRemaining = 0, crossfadeLength = 352;
    double refreshAccumulator = 0.0, refreshInterval = 1102.5;

    double sampleRate = 44100.0;
    int maximumBlock = 512;
    bool preparedHighQuality = false;
    std::array<Voice, voiceCount> voices;
    std::uint64_t noteCounter = 0;
    bool sustainPedal = false, sustained[128] {};
    float bend = 0.0f, modWheel = 0.0f, channelPressure = 0.0f;
    juce::Random phaseRandom; // seeded randomly when the engine is built; prepare keeps it running
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;

    // Bumped to wake the worker: an atomic notify is a futex wake, which takes no lock on the audio thread.
    // Its lowest bit is the destructor's stop mark, so the worker reads the stop and the wake as one
    // value and cannot miss a stop that comes between the two.
    static constexpr int stopMark = 1;
    std::atomic<int> wakeWord {0};
    void wakeWorker() noexcept
    {
        wakeWord.fetch_add (2, std::memory_order_release);
        wakeWord.notify_one();
    }
    std::unique_ptr<WavetableWorker> workerThread;
};
