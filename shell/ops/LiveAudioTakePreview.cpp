#include "shell/ops/LiveAudioTakePreview.h"

#include "engine/Track.h"

#include <algorithm>
#include <limits>

namespace Virodad
{
namespace
{
// A clip's view of the first n samples of a storage block; it keeps the
// block alive for as long as anything holds the view.
template <typename Storage>
struct StorageView
{
    StorageView (std::shared_ptr<Storage> block, int channels, int n)
        : keep (std::move (block)), audio (keep->audio.getArrayOfWritePointers(), channels, n)
    {
    }
    std::shared_ptr<Storage> keep;
    juce::AudioBuffer<float> audio;
};

// Reserved ahead: half as much again as needed, and at least four seconds.
int grownCapacity (int needed, int current, double rate)
{
    const auto wanted = std::max ({(juce::int64)needed + needed / 2, (juce::int64)current + current / 2,
                                   (juce::int64)(rate * 4.0)});
    return (int)std::min<juce::int64> (wanted, std::numeric_limits<int>::max());
}
} // namespace

LiveAudioTakePreview::LiveAudioTakePreview (Services services) : s (std::move (services)) {}

double LiveAudioTakePreview::now() const
{
    return s.nowMs ? s.nowMs() : juce::Time::getMillisecondCounterHiRes();
}

void LiveAudioTakePreview::reset()
{
    buffers.clear();
    lastCount = 0;
    lastUpdateMs = -1.0e18;
}

size_t LiveAudioTakePreview::getReservedSamples (juce::int64 contentId) const
{
    for (const auto& b : buffers)
        if (b.contentId == contentId && b.storage != nullptr)
            return (size_t)b.storage->audio.getNumSamples();
    return 0;
}

LiveAudioTakePreview::TargetBuffer& LiveAudioTakePreview::bufferFor (juce::int64 contentId)
{
    for (auto& b : buffers)
        if (b.contentId == contentId)
            return b;
    buffers.push_back ({contentId, nullptr, 0});
    return buffers.back();
}

std::shared_ptr<const juce::AudioBuffer<float>> LiveAudioTakePreview::appendFromLane (TargetBuffer& target, int lane,
                                                                                      int channels, int n)
{
    auto& block = target.storage;
    // Fewer samples than shown (a lane armed anew): views may still show the
    // old ones, so the take starts over in a new block.
    if (n < target.filled || (block != nullptr && block->audio.getNumChannels() != channels))
    {
        block = nullptr;
        target.filled = 0;
    }
    const int capacity = block != nullptr ? block->audio.getNumSamples() : 0;
    if (n > capacity)
    {
        // The old block stays with the views that show it; the new one starts with its samples.
        auto grown = std::make_shared<Storage>();
        grown->audio.setSize (channels, grownCapacity (n, capacity, s.engine.getEngineSampleRate()), false, false, true);
        for (int ch = 0; ch < channels && target.filled > 0; ++ch)
            grown->audio.copyFrom (ch, 0, block->audio, ch, 0, target.filled);
        block = std::move (grown);
    }
    // Only past `filled`: nothing a published view shows is written.
    if (n > target.filled)
        s.engine.copyCaptureLaneRange (block->audio, target.filled, target.filled, n - target.filled, lane);
    target.filled = n;

    auto view = std::make_shared<StorageView<Storage>> (block, channels, n);
    return std::shared_ptr<const juce::AudioBuffer<float>> (view, &view->audio);
}

bool LiveAudioTakePreview::update (const std::vector<TakeRecorder::AudioRecordingTarget>& targets)
{
    if (targets.empty())
        return false;
    const int count = s.engine.getCaptureLaneLength (targets.front().laneIndex);
    if (count <= 0)
    {
        lastCount = 0;
        return false;
    }
    if (count == lastCount)
        return false;
    if (count < lastCount)
        lastCount = 0;
    const double t = now();
    if (t - lastUpdateMs < minIntervalMs)
        return false;
    lastCount = count;
    lastUpdateMs = t;

    const double rate = s.engine.getEngineSampleRate();
    if (rate <= 0.0)
        return false;
    const auto& tempo = s.engine.getTempoMap();
    bool grew = false;
    for (const auto& target : targets)
    {
        auto* clip = s.findEngineClip ? s.findEngineClip (target.contentId) : nullptr;
        const int n = target.laneIndex >= 0 ? s.engine.getCaptureLaneLength (target.laneIndex) : 0;
        if (clip == nullptr || n <= 0)
            continue;
        const int channels = std::max (s.engine.getCaptureLaneNumChannels (target.laneIndex), 1);
        auto audio = appendFromLane (bufferFor (target.contentId), target.laneIndex, channels, n);
        const double seconds = n / rate;

        // Hand-off: the clip takes an immutable view; the snapshot published
        // below hands the same view to the audio thread.
        // Retire rule: a block is freed where its last owner lets go: this
        // preview (at the take's end or when it grows), the clip (message
        // thread) or a retired clip snapshot, which the message thread drains
        // once `hasRetireExpired` holds; the audio thread owns none.
        const Track::ContentsLockedModifier edit (s.engine.getTrack (target.trackIndex));
        clip->sourceAudio = audio;
        clip->sourceSampleRate = rate;
        clip->sourceSampleLengthSeconds = seconds;
        clip->adoptLoadedSample (std::move (audio), rate);
        clip->lengthBeats =
            std::max (tempo.secondsToBeat (seconds + tempo.beatToSeconds (clip->startBeat)) - clip->startBeat, 1.0);
        grew = true;
    }
    if (!grew)
        return false;
    if (s.clipGrew)
        for (const auto& target : targets)
            s.clipGrew (target.contentId);
    if (s.repaintArrangement)
        s.repaintArrangement();
    return true;
}
} // namespace Virodad
