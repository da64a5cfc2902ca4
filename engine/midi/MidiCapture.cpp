/*
 * Writes a block's live and device MIDI into the record ring of each record-armed track. Messages
 * are first reduced to recordable channel messages. Live ones are placed by their sample within
 * the block, while device ones carry the block's start beat, their own time stamp and, if
 * available, an anchor that ties wall time to a transport position.
 */
#include "engine/HostAudioProcessor.h"
#include "engine/midi/TrackMidi.h"

#include <algorithm>

namespace Virodad
{
bool isRecordableChannelMessage (const juce::MidiMessage& message) noexcept
{
    const int size = message.getRawDataSize();
    if (size != 2 && size != 3)
        return false;
    const auto status = message.getRawData()[0];
    // Lets only channel messages through and leaves out program changes (0xC0). Channel pressure
    // has two bytes and passes.
    if (status < 0x80 || status >= 0xF0 || (status & 0xF0) == 0xC0)
        return false;
    // Controllers 120 to 127 are MIDI's channel mode messages, such as all notes off, and not
    // performance data.
    return !((status & 0xF0) == 0xB0 && message.getRawData()[1] >= 120);
}

double recordRingBeat (const BlockTransport& transport, int sample) noexcept
{
    const int n = transport.numSamples;
    const double start = transport.startBeat;
    // Interpolates evenly across the block: from beat 4 to 4.5 in 512 samples, sample 256 is beat
    // 4.25. The sample is held inside the block, and an empty block gives its start beat.
    return start + (transport.endBeat() - start) / (double)std::max (n, 1) *
                       (double)std::clamp (sample, 0, std::max (n - 1, 0));
}
} // namespace Virodad

void HostAudioProcessor::captureRecordedMidi (const BlockTransport& transport,
                                              const std::array<TrackRenderPlanEntry, 128>& plan,
                                              const Virodad::DeviceMidiEntry* deviceMessages, int deviceMessageCount,
                                              const juce::MidiBuffer* liveMidi) noexcept
{
    if (transport.offline || !isMidiCaptureEnabled())
        return;
    const bool hasLive = liveMidi != nullptr && !liveMidi->isEmpty();
    const bool hasDevice = deviceMessages != nullptr && deviceMessageCount > 0;
    if (!hasLive && !hasDevice)
        return;

    // The block the messages arrived in, so the reader can place each inside it.
    Virodad::TransportSnapshotFields block;
    // When no snapshot can be read, device messages are still recorded, only without an anchor.
    const bool anchored = transportSnapshot.read (block);
    const Track::MidiInputAnchor anchor{block.wallTimeSeconds, block.positionSamples, block.sampleRate,
                                        block.numSamples};

    for (const auto& entry : plan)
    {
        if (entry.track == nullptr || entry.trackIndex < 0 || entry.trackIndex >= maxTracks || !entry.recordArmed)
            continue;
        auto& track = *entry.track;
        if (hasLive)
            for (const auto metadata : *liveMidi)
            {
                // The sample position already fixes the beat, so no device time or anchor goes
                // with a live message.
                const auto message = metadata.getMessage();
                if (Virodad::isRecordableChannelMessage (message))
                    writeTimestampedMidiRecord (track, message.getRawData(), message.getRawDataSize(),
                                                Virodad::recordRingBeat (transport, metadata.samplePosition), 0.0,
                                                nullptr);
            }
        for (int i = 0; hasDevice && i < deviceMessageCount; ++i)
        {
            const auto& device = deviceMessages[i];
            // Checked per track, so one device message can be recorded on several armed tracks, or
            // on none.
            if (!Virodad::isRecordableChannelMessage (device.message) ||
                !Virodad::acceptsDeviceMidi (track, true, device.deviceName, device.message))
                continue;
            writeTimestampedMidiRecord (track, device.message.getRawData(), device.message.getRawDataSize(),
                                        transport.startBeat, device.timestampSeconds, anchored ? &anchor : nullptr);
        }
    }
}
