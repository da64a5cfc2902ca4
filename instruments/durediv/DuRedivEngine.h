#pragma once

#include "instruments/InternalInstrumentProcessor.h"
#include "instruments/durediv/D50Patch.h"
#include "instruments/durediv/PcmLibrary.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Virodad::DURediv
{
// One published patch: never changed after publication.
struct PatchSnapshot
{
    Patch patch;
    std::shared_ptr<const PcmLibrary> pcmLibrary;
    bool isEdit = false;
    std::uint64_t generation = 0;
};

// The DU Rediv instrument: a bank of imported D-50 patches, performance edits
// of the selected one, the PCM library from the user's ROM images, and a plain
// renderer (band-limited synth partials or PCM partials through a resonant
// low-pass and envelope, ring modulation, partial balances).
//
// Hand-over: the message thread builds a PatchSnapshot under `lock` and stores
// it in currentSnapshot; the renderer announces what it reads in renderSnapshot
// and re-checks currentSnapshot (a hazard pointer; both sides use sequentially
// consistent order). Retire rule: publishPatch destroys every snapshot other
// than the current one and the one the renderer holds, on the message thread.
class Engine final : public InternalInstrumentProcessor
{
public:
    static constexpr int maxVoices = 16;

    Engine();
    ~Engine() override;

    // Control surface, message thread.
    juce::StringArray getPatchNames() const;
    int getSelectedPatchIndex() const;
    juce::String getSelectedPatchName() const;
    Patch getSelectedPatch() const;
    bool selectPatch (int index, juce::String& error);
    bool loadSysExFile (const juce::File& file, juce::String& error);
    std::array<int, 3> getBalances() const;
    void setBalances (int tone, int upper, int lower);
    std::array<bool, 4> getPartialsOn() const;
    void setPartialsOn (bool upper1, bool upper2, bool lower1, bool lower2);
    float getDiagnosticGainDb (int index) const noexcept;
    void setDiagnosticGainDb (int index, float db) noexcept;
    std::array<float, 4> getPartialLevels() const noexcept;
    bool hasPcmLibrary() const;
    juce::File getRomDirectory() const;
    void setPcmLibrary (std::shared_ptr<const PcmLibrary> library, const juce::File& directory);
    juce::String getStatusText() const;
    bool isBankLoaded() const;
    int getDeviceId() const;
    juce::File getSysExFile() const;

    // Written by the panel without the lock.
    std::atomic<int> ringModMode {0};      // 0 Clean, 1 LA32, 2 Off, 3 Half
    std::atomic<int> partialGenerator {0}; // 0 Classic, 1 LA32
    std::atomic<float> masterLevelDb {0.0f};
    std::atomic<bool> chorusBypassed {false}, reverbBypassed {false};

    // Tests: what is alive and published.
    std::size_t getSnapshotCount() const;
    const PatchSnapshot* getCurrentSnapshot() const noexcept { return currentSnapshot.load(); }

    // InternalInstrumentProcessor.
    void prepare (double sampleRate, int maximumBlockSize) override;
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override;
    void reset() override;
    void setState (const juce::var& state) override;
    juce::var getState() override;
    juce::String getName() override { return "DU Rediv"; }

    // The patch the engine holds before any import.
    static Patch initialPatch();

private:
    struct Partial
    {
        bool active = false;
        bool pcm = false;
        bool square = false;
        double phase = 0.0;    // synth: 0..1; PCM: sample position within the waveform
        double increment = 0.0;
        float gain = 0.0f;
        float s1 = 0.0f, s2 = 0.0f; // filter state
        int levelIndex = 0;
    };
    struct Voice
    {
        int note = -1;
        bool held = false;
        float velocity = 0.0f;
        int stage = 0; // 0 idle, 1 attack, 2 decay/sustain, 3 release
        float envelope = 0.0f;
        std::uint64_t age = 0;
        bool upperRing = false, lowerRing = false;
        Partial partials[4];
    };

    void publishPatch (const Patch& patch, bool isEdit); // lock held
    const PatchSnapshot* acquireSnapshot() noexcept;
    void startVoice (Voice& v, int note, float velocity, const PatchSnapshot& s) noexcept;
    void noteOn (int note, int velocity) noexcept;
    void noteOff (int note) noexcept;
    void renderVoice (Voice& v, float* left, float* right, int n, const PatchSnapshot& s, float* levels) noexcept;

    mutable std::mutex lock;
    std::vector<Patch> patches;
    bool isBank = false;
    int deviceId = 0;
    std::vector<std::uint8_t> sysExData;
    int selectedPatchIndex = 0;
    juce::File sysExFile, romDirectory;
    std::shared_ptr<const PcmLibrary> pcmLibrary;
    std::vector<std::unique_ptr<PatchSnapshot>> snapshots;
    std::uint64_t snapshotGeneration = 0;
    std::atomic<PatchSnapshot*> currentSnapshot {nullptr};
    std::atomic<PatchSnapshot*> renderSnapshot {nullptr};

    std::array<std::atomic<float>, 4> diagnosticGainDb {}, diagnosticGain {};
    std::array<std::atomic<float>, 4> partialLevels {};

    // Audio thread only.
    Voice voices[maxVoices];
    std::uint64_t renderedGeneration = 0;
    std::uint64_t noteCounter = 0;
    bool sustainDown = false;
    double sampleRate = 44100.0;
    float bend = 1.0f;
};
} // namespace Virodad::DURediv
