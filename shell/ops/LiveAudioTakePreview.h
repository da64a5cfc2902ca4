#pragma once

// The running audio take shown as it grows: each audio target's clip plays
// and draws the samples captured so far. Only what arrived since the last
// update is copied, into a per-target buffer that grows geometrically, so an
// update costs the new audio, not the whole take. Message thread.

#include "engine/HostAudioProcessor.h"
#include "shell/ops/TakeRecorder.h"

#include <functional>
#include <memory>
#include <vector>

namespace Virodad
{
class LiveAudioTakePreview
{
public:
    struct Services
    {
        HostAudioProcessor& engine;
        std::function<TrackContent* (juce::int64)> findEngineClip;
        // Wall clock in milliseconds; empty: the system's.
        std::function<double()> nowMs;
        // A clip took longer audio (the sample editor follows when it shows it).
        std::function<void (juce::int64)> clipGrew;
        std::function<void()> repaintArrangement;
    };

    static constexpr double minIntervalMs = 125.0;

    explicit LiveAudioTakePreview (Services services);

    // One clock run while a take records: true when the clips took new audio.
    bool update (const std::vector<TakeRecorder::AudioRecordingTarget>& targets);
    // The take ended: the buffers go (clips and published snapshots keep
    // what they still hold until they let go of it themselves).
    void reset();

    size_t getReservedSamples (juce::int64 contentId) const;
    int getLastCount() const noexcept { return lastCount; }

private:
    // Written only past `filled`: the samples a view shows never change.
    struct Storage
    {
        juce::AudioBuffer<float> audio;
    };
    struct TargetBuffer
    {
        juce::int64 contentId = 0;
        std::shared_ptr<Storage> storage;
        int filled = 0;
    };

    TargetBuffer& bufferFor (juce::int64 contentId);
    std::shared_ptr<const juce::AudioBuffer<float>> appendFromLane (TargetBuffer& target, int lane, int channels, int n);
    double now() const;

    Services s;
    std::vector<TargetBuffer> buffers;
    int lastCount = 0;
    double lastUpdateMs = -1.0e18;
};
} // namespace Virodad
