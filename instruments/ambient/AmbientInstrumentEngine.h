#pragma once

#include "effects/hrtf/HrirRenderer.h"
#include "instruments/InternalInstrumentProcessor.h"
#include "instruments/SfzInstrumentConfig.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <bitset>
#include <memory>
#include <thread>
#include <vector>

// The "ambient" instrument: up to 24 sound objects orbit and drift around the
// listener, each playing random recordings of a theme, placed binaurally (or
// by equal-power panning without HRTF data), muffled and reverberated.
//
// Sample sets: one loader thread per request builds a SampleSet and hands it
// over through LoaderState::pending (an atomic exchange; a newer request's
// generation makes older threads end silently). A loader touches only the
// LoaderState it shares and the search roots it was given; it checks for
// cancellation between decoded chunks, so the destructor (message thread)
// joins every loader within a chunk's time and none outlives the engine. The audio thread
// takes a pending set only while `retired` is empty, and moves the set it stops
// playing there; the message thread frees it in collectRetiredSampleSets. So a
// set is never freed on the audio thread.
class AmbientInstrumentEngine final : public InternalInstrumentProcessor
{
public:
    static constexpr int maxObjects = 24;
    static const char* const themeDisplayNames[5];
    static const char* const themeFolderNames[5];

    struct Sample
    {
        juce::String name;
        juce::AudioBuffer<float> audio; // one channel
        int sampleRate = 0;
    };
    struct SampleSet
    {
        int theme = -1;
        int sampleRate = 0;
        std::vector<Sample> samples;
    };
    struct LoaderState
    {
        std::atomic<int> generation {0};
        std::atomic<bool> cancelled {false}, loading {false}, failed {false}, ready {false};
        int requestedTheme = -1, requestedRate = 0;
        juce::CriticalSection lock;
        juce::String message; // under lock
        std::atomic<SampleSet*> pending {nullptr}; // owned; exchanged
        std::atomic<SampleSet*> retired {nullptr}; // owned; freed on the message thread
        ~LoaderState()
        {
            delete pending.exchange (nullptr);
            delete retired.exchange (nullptr);
        }
        juce::String getMessage() const
        {
            const juce::ScopedLock guard (lock);
            return message;
        }
    };
    struct DotState
    {
        float x = 0, y = 0, z = 0, gain = 0, glow = 0;
    };
    struct SoundObject
    {
        float angle = 0, radiusFactor = 0, heightOffset = 0, speedFactor = 0, amplitude = 0, wobblePhase = 0,
              heightPhase = 0, fadePhase = 0, fade = 0, x = 0, y = 0, z = 0;
    };
    struct Scene
    {
        juce::SpinLock lock;
        juce::Random random;
        std::vector<SoundObject> objects;
        std::vector<DotState> dots;
        std::array<DotState, maxObjects> display {};
        int displayCount = 0;
        double sampleRate = 44100.0;
        float wobbleClock = 0, heightClock = 0, fadeClock = 0;
        int theme = 0, objectCount = 10;
        float motionSpeed = 0.65f, radius = 8, heightRange = 4, heightSpeed = 1.0f, fadeSpeed = 0.5f,
              occlusion = 0.25f, reverb = 0.45f;

        Scene();
        SoundObject newObject();
        void resizeObjects(); // lock held
        void regenerate();    // lock held
        void advance (int length, std::vector<DotState>& list); // takes the lock
        void buildDotStates (std::vector<DotState>& list) const;
        void publishDotStates (const std::vector<DotState>& list);
        int copyDisplay (DotState* out); // message thread
    };
    struct VoiceState
    {
        int sampleIndex = -1, readPosition = 0, silence = 0, played = 0;
    };

    AmbientInstrumentEngine();
    ~AmbientInstrumentEngine() override;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;
    bool playsWithoutNotes() override { return alwaysPlay.load (std::memory_order_relaxed); }
    // An offline render waits for a theme that is still loading, so a bounce has the bed from its start.
    void setNonRealtime (bool offline) override { nonRealtime.store (offline); }
    void setState (const juce::var& state) override;
    juce::var getState() override;
    juce::String getName() override { return "Ambient"; }

    // Message thread.
    void setTheme (int theme);
    int getTheme() const noexcept { return theme.load(); }
    void ensureThemeLoaded();
    void collectRetiredSampleSets();
    const LoaderState& getLoader() const noexcept { return *loader; }
    LoaderState& getLoaderState() noexcept { return *loader; } // the panel's flags; tests publish through it
    bool isBinaural() const noexcept { return hrtfLoaded; }
    int getLoadedTheme() const noexcept { return loadedTheme; }
    int getLoadedSampleCount() const noexcept { return current != nullptr ? (int)current->samples.size() : 0; }
    Scene& getScene() noexcept { return *scene; }

    // "Resources/ambient/<theme>" beside the executable or in one of its nine parent folders
    // (the executable's file is the application's here). Never the working folder: whoever
    // starts the program would choose which files get decoded.
    static juce::File findThemeFolder (int theme, const SfzSearchRoots& roots);
    static constexpr int themeFolderParentLevels = 9;
    // Message thread, before the next load; tests point the engine at their own folders.
    void setThemeSearchRoots (const SfzSearchRoots& roots) { searchRoots = roots; }
    // The loader thread's work, public for tests: fills and publishes a set or reports an error.
    static void loadThemeSamples (std::shared_ptr<LoaderState> loader, int generation, int theme, int rate,
                                  const SfzSearchRoots& roots);
    int getRunningLoaderCount(); // message thread; joins the finished ones first
    // Only tests watch it (it expires once no loader holds the state); nothing in the program waits on it.
    std::weak_ptr<const LoaderState> watchLoaderState() const { return loader; }
    static juce::AudioBuffer<float> resampleLinear (const juce::AudioBuffer<float>& mono, double ratio);

    struct Parameters
    {
        float motionSpeed = 0.15f, motionRadius = 8.0f, heightRange = 4.0f, heightSpeed = 0.15f, fadeSpeed = 1.0f,
              silenceBetween = 2.0f, reverb = 0.45f, occlusion = 0.25f, masterGainDb = -3.0982f;
    };
    // The stored values: the panel and setState write them on the message thread while the
    // render copies them into its live set, so each is a relaxed atomic.
    struct SharedParameters
    {
        std::atomic<float> motionSpeed {0.15f}, motionRadius {8.0f}, heightRange {4.0f}, heightSpeed {0.15f},
            fadeSpeed {1.0f}, silenceBetween {2.0f}, reverb {0.45f}, occlusion {0.25f}, masterGainDb {-3.0982f};
    };
    SharedParameters base;
    std::atomic<int> objectCount {10};
    std::atomic<bool> alwaysPlay {false};
    std::atomic<bool> nonRealtime {false};

private:
    void startThemeLoad (int theme, int rate);
    void adoptLoadedSampleSet() noexcept;
    void assignRandomSample (int voice) noexcept;
    void applyParametersToScene (float blockOcclusion) noexcept;
    void releaseSustained() noexcept;
    void joinFinishedLoaders();

    std::unique_ptr<Scene> scene;
    VoiceState voices[maxObjects];
    int activeVoices = 0;
    std::vector<DotState> dotList;
    juce::Random random;
    int loadedTheme = -1, loadedRate = 0;
    SampleSet* current = nullptr; // owned; audio thread while rendering
    std::shared_ptr<LoaderState> loader;
    SfzSearchRoots searchRoots = SfzSearchRoots::current();
    struct LoaderThread
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished; // set by the thread as its last act
    };
    std::vector<LoaderThread> loaderThreads; // message thread; finished ones joined on the next request
    std::atomic<int> theme {0};
    Parameters live;
    int appliedTheme = -1, appliedCount = -1;
    float appliedSpeed = -1, appliedRadius = -1, appliedHeight = -1, appliedHeightSpeed = -1, appliedFade = -1,
          appliedReverb = -1, appliedOcclusion = -1;
    double sampleRate = 44100.0;
    int maximumBlock = 512;
    bool prepared = false;
    float brightness = 0, lowpass[2] {}, velocities[128] {}, targetLevel = 0, level = 0, blockOcclusion = 0.25f;
    bool sustainDown = false;
    std::bitset<128> sustained;
    float polyPressure[128] {};
    float channelPressure = 0, modWheel = 0;
    juce::Reverb reverbUnit;
    HrtfDataSet hrtf;
    bool hrtfLoaded = false;
    std::array<std::unique_ptr<BinauralSource>, maxObjects> panners;
    juce::AudioBuffer<float> scratch; // sized in prepare; longer blocks go in pieces of its length
};
