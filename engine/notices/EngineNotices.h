#pragma once

#include "engine/EngineStateSnapshot.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class HostAudioProcessor;

// Turns the render's non-finite counters into user notices, and words the
// notice shown when no audio device is open. Message thread only.
namespace Virodad
{
// The engine's status as the UI clock tasks read it; at namespace level so
// that a reader can declare it without this header.
struct EngineStatus
{
    static constexpr int maxRows = 128;
    using LevelPair = std::pair<float, float>; // left, right

    EngineStateSnapshot snapshot;
    double positionSeconds = 0.0;
    bool playing = false, recording = false;
    double loopEndSeconds = -1.0; // -1: none
    LevelPair masterPeak{}, masterRmsSlow{}, masterRmsFast{};
    double cpuLoad = 0.0;
    int32_t rowCount = 0;
    std::array<LevelPair, maxRows> trackPeak{}, trackRmsSlow{}, trackRmsFast{};
    std::array<float, maxRows> automatedVolume{};
    std::array<float, maxRows> automatedPan{};
    std::array<int32_t, maxRows> nonFiniteCounts{};
    int32_t masterNonFiniteCount = 0;
};

// A cached copy of the engine's status for the UI clock tasks.
class EngineStatusView
{
public:
    static constexpr int maxRows = EngineStatus::maxRows;

    using LevelPair = EngineStatus::LevelPair;
    using Status = EngineStatus;

    explicit EngineStatusView (HostAudioProcessor* engineToWatch) : engine (engineToWatch) {}

    // Where the CPU load comes from (the audio device's figure); none leaves it 0.
    void setCpuLoadSource (std::function<double()> source) { cpuLoadSource = std::move (source); }

    // Copies the engine's status; `trackCount` rows (at most 128) are filled,
    // the rest reset to their defaults.
    const Status& refresh (int trackCount = maxRows);
    const Status& current() const noexcept { return status; }

    void markDirty() noexcept { dirty = true; }
    bool isDirty() const noexcept { return dirty; }

private:
    HostAudioProcessor* engine;
    std::function<double()> cpuLoadSource;
    Status status;
    bool dirty = true;
};

// Reports a row when its counter grows, then not again until the counter has
// stayed put for 5 seconds. The master is row -1, reported after the tracks.
class NonFiniteNoticeLimiter
{
public:
    static constexpr double quietSeconds = 5.0;

    std::vector<int> update (const int32_t* counts, int rowCount, int32_t masterCount, double nowSeconds);

private:
    struct Row
    {
        int32_t count = 0;
        bool armed = true;
        double lastChangeSeconds = 0.0;
    };
    static bool step (Row& row, int32_t count, double now);

    std::vector<Row> rows;
    Row master;
};

// kind 0: bad at the slot's input; 1: a slot produced it; else neither.
juce::String nonFiniteNoticeText (const juce::String& rowName, int kind, const juce::String& slotName);

struct AudioDeviceStartupStatus
{
    bool deviceOpened = false;
    bool safeMode = false; // the last run hung while opening the device, so none was opened
    juce::String errorText;
};

bool shouldNotifyNoAudioDevice (const AudioDeviceStartupStatus& status);
juce::String noAudioDeviceTitle (const AudioDeviceStartupStatus& status);
juce::String noAudioDeviceText (const AudioDeviceStartupStatus& status);

// Play pressed with no output to play through: the output asked for (empty
// when none is chosen), the device type, and why it did not open.
struct MissingOutputStatus
{
    juce::String outputName, typeName, errorText;
};
juce::String noPlaybackOutputTitle();
juce::String noPlaybackOutputText (const MissingOutputStatus& status);
} // namespace Virodad
