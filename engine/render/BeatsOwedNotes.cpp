#include "engine/HostAudioProcessor.h"

#include "engine/midi/MidiEffectChainRender.h"
#include "engine/render/RenderState.h"

void HostAudioProcessor::releaseBeatsDeviceNotes (BeatsEngine* beats) noexcept
{
    if (beats == nullptr || beats->pendingCount == 0)
        return;
    beats->releasePendingDeviceNotes (0, *this);
}

void HostAudioProcessor::queueRoutedMessageToTrack (const char* trackUid, const juce::MidiMessage& message,
                                                    int sampleOffset) noexcept
{
    // The next block's input, since the engine lock keeps this block from
    // rendering: the target hears it at the start of that block.
    if (render == nullptr || trackUid == nullptr || trackUid[0] == 0)
        return;
    for (int t = 0; t < maxTracks; ++t)
        if (const auto* track = getTrack (t); track != nullptr && track->uid == trackUid)
        {
            Virodad::addRoutedMessage (render->routedMidiNext[(size_t)t], message, sampleOffset);
            return;
        }
}
