/*
 * Switches the count-in and test tone, requests playback resets, answers automation lookups and
 * forwards stereo widths. The first three work through atomics alone, without a lock. A reset
 * travels in two steps: requestPlaybackReset raises one engine-wide flag, and takeVoiceReset turns
 * it into a flush flag on each existing track.
 */
#include "engine/publication/EngineControls.h"
#include "Common/RenderPathGuard.h"
#include "engine/HostAudioProcessor.h"

void HostAudioProcessor::startCountIn() noexcept
{
    // Reset before the flag goes up, so a thread that sees the count-in active cannot still read
    // old positions. stopCountIn lowers the flag first for the same reason.
    countInElapsedSamples.store (0);
    countInLastClickSamples.store (-1000000);
    countInActive.store (true);
}

void HostAudioProcessor::stopCountIn() noexcept
{
    countInActive.store (false);
    countInElapsedSamples.store (0);
    countInLastClickSamples.store (-1000000);
}

void HostAudioProcessor::startTestTone() noexcept
{
    testTonePhase.store (0.0);
    testToneEnabled.store (true);
}

void HostAudioProcessor::stopTestTone() noexcept
{
    testToneEnabled.store (false);
}

bool HostAudioProcessor::requestPlaybackReset() noexcept
{
    // The return value tells whether a reset was already waiting: two calls before the next
    // takeVoiceReset give false, then true, and lead to one flush.
    const bool previous = voiceResetRequested.exchange (true);
    positionJumpRequested.store (true);
    return previous;
}

void HostAudioProcessor::takeVoiceReset() noexcept
{
    // Hand-off: raised by the message thread, exchanged here on the audio
    // thread; each track's flush flag is then taken by its own render.
    if (!voiceResetRequested.exchange (false, std::memory_order_acq_rel))
        return;
    for (int t = 0; t < maxTracks; ++t)
        if (auto* track = getTrack (t))
            track->flushRequested.store (true, std::memory_order_release);
}

bool HostAudioProcessor::hasMasterAutomation (const juce::String& parameterId) const
{
    // Reads the published lanes, not masterAutomationLanes, so an edit counts only after
    // publishMasterAutomationLanes.
    const auto lanes = masterAutomation.readForMessageThread();
    if (lanes == nullptr)
        return false;
    for (const auto& lane : *lanes)
        if (lane.parameterId == parameterId && !lane.points.empty())
            return true;
    return false;
}

// The result points into masterAutomationLanes; adding or removing lanes can invalidate it.
AutomationLane* HostAudioProcessor::findMasterAutomationLane (const juce::String& parameterId)
{
    for (auto& lane : masterAutomationLanes)
        if (lane.parameterId == parameterId)
            return &lane;
    return nullptr;
}

bool HostAudioProcessor::hasAutomation (int trackIndex, const juce::String& parameterId) const
{
    if (parameterId.isEmpty())
        return false;
    // Tested before the range check, which would reject -1 like other negative indices.
    if (trackIndex == -1)
        return hasMasterAutomation (parameterId);
    if (trackIndex < 0 || trackIndex >= maxTracks)
        return false;
    const auto* track = getTrack (trackIndex);
    return track != nullptr && track->hasAutomation (parameterId);
}

void snapshotPluginParameters (std::vector<float>& values, juce::AudioProcessor& plugin,
                               const std::vector<uint8_t>& mask) noexcept
{
    const auto& parameters = plugin.getParameters();
    // With 10 values, 8 parameters and 12 mask entries, only indices 0 to 7 are visited; unmasked
    // values stay as they were.
    const size_t count = std::min ({values.size(), (size_t)parameters.size(), mask.size()});
    for (size_t i = 0; i < count; ++i)
        if (mask[i] != 0)
            values[i] = parameters[(int)i]->getValue();
}

void HostAudioProcessor::setTrackStereoWidth (int trackIndex, float width) noexcept
{
    stereoWidths.setWidth (trackIndex, width);
}

float HostAudioProcessor::getTrackStereoWidth (int trackIndex) const noexcept
{
    return stereoWidths.width (trackIndex);
}
