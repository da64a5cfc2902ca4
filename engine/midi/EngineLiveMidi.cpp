/*
 * Brings live MIDI from the message and device callers to the audio thread, with the forced
 * channel applied on the way in. The queueing methods append under a lock, and
 * takeLiveMidiForBlock collects once per block without waiting, so a busy lock delays messages
 * instead of stalling audio. Notes sent to a track also update the held-note list.
 * writeTimestampedMidiRecord is the writing side of a track's record ring, where a sequence number
 * tells the reader whether an entry is complete.
 */
#include "engine/HostAudioProcessor.h"

#include "Common/RenderPathGuard.h"

juce::MidiMessage HostAudioProcessor::withForcedChannel (const juce::MidiMessage& message) const
{
    const int channel = forcedMidiChannel.load (std::memory_order_relaxed);
    if (channel < 1 || channel > 16 || message.getChannel() == 0)
        return message; // off, or a system message without a channel

    auto forced = message;
    forced.setChannel (channel);
    return forced;
}

void HostAudioProcessor::queueLiveMidi (const juce::MidiMessage& message)
{
    const auto forced = withForcedChannel (message);
    const juce::ScopedLock sl (liveMidiLock);
    // Everything is queued at sample 0, so it takes effect at the start of the block that collects
    // it, in the order of arrival.
    liveMidiBuffer.addEvent (forced, 0);
}

void HostAudioProcessor::queueDeviceMidi (const juce::MidiMessage& message, const juce::String& deviceName)
{
    // JUCE stamps device input in seconds of this same counter, so the two times can be compared.
    const double now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    const auto forced = withForcedChannel (message);
    deviceMidiQueue.append ({deviceName, forced, Virodad::deviceMidiTimestamp (forced, now)});
}

void HostAudioProcessor::sendTrackNote (int trackIndex, int source, const juce::MidiMessage& original)
{
    // Forced before the held-note list, so a note-off still finds its note-on.
    const auto message = withForcedChannel (original);
    heldNotes.update (trackIndex, source, message);

    // Held from the search to the push, so the audio thread cannot take the note-on between the
    // two.
    const juce::ScopedLock sl (trackNoteQueue.lock);
    auto& pending = trackNoteQueue.pendingLocked();
    if (message.isNoteOff (true))
    {
        // A note that never reached the track is neither started nor stopped.
        for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        {
            // A note-on with velocity 0 counts as a note-off here and above, so it is never taken
            // for the start of a note. The search runs backwards and finds the newest match.
            const auto& m = it->message;
            if (it->trackIndex == trackIndex && it->source == source && m.isNoteOn (false) &&
                m.getChannel() == message.getChannel() && m.getNoteNumber() == message.getNoteNumber())
            {
                // Turns the reverse iterator into a forward one at the same element. The note-on
                // is removed and the note-off is dropped with it.
                pending.erase (std::next (it).base());
                return;
            }
        }
    }
    pending.push_back ({trackIndex, source, message});
}

void HostAudioProcessor::getHeldNotes (int trackIndex, int highestSource, float* velocities, int32_t* channels,
                                       float* velocitiesAll) const
{
    heldNotes.read (trackIndex, highestSource, velocities, channels, velocitiesAll);
}

void HostAudioProcessor::stopTrackNotes (int trackIndex)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::stopTrackNotes");
    auto* track = getTrack (trackIndex);
    if (track == nullptr)
        return;

    juce::Logger::writeToLog ("[Notes] stopTrackNotes track=" + juce::String (trackIndex) +
                              " (isPlaying=" + juce::String (playing.load() ? 1 : 0) + ")");
    track->flushRequested.store (true, std::memory_order_release);
}

void HostAudioProcessor::writeTimestampedMidiRecord (Track& track, const uint8_t* bytes, int count, double beat,
                                                     double deviceTimestampSeconds,
                                                     const Track::MidiInputAnchor* anchor) noexcept
{
    const int32_t c = track.midiRecordWriteCount.load (std::memory_order_relaxed);
    // The running count picks the slot by its remainder, so a full ring overwrites its oldest
    // entry.
    auto& entry = track.midiRecordRing[(size_t)((uint32_t)c % (uint32_t)Track::midiRecordRingSize)];

    // Release stores keep every field after the -1 for a reader that sees it,
    // without the fences ThreadSanitizer cannot follow.
    entry.sequence.store (-1, std::memory_order_release);
    entry.packedMessage.store (Virodad::packMidiRecordMessage (bytes, count), std::memory_order_release);
    entry.beat.store (beat, std::memory_order_release);
    entry.deviceTimestampSeconds.store (deviceTimestampSeconds, std::memory_order_release);
    if (anchor != nullptr)
    {
        entry.anchorWallTimeSeconds.store (anchor->wallTimeSeconds, std::memory_order_release);
        entry.anchorPositionSamples.store (anchor->positionSamples, std::memory_order_release);
        entry.anchorSampleRate.store (anchor->sampleRate, std::memory_order_release);
        entry.anchorNumSamples.store (anchor->numSamples, std::memory_order_release);
    }
    else
    {
        // A rate of 0 marks an entry without an anchor. The other anchor fields keep what the slot
        // held before, so a reader must check the rate first.
        entry.anchorSampleRate.store (0.0, std::memory_order_release);
    }
    // Written after the fields, so a reader that finds c here knows which message they belong to;
    // a later message in the same slot has a different number. The count is raised last and
    // announces a finished entry.
    entry.sequence.store (c, std::memory_order_release);
    track.midiRecordWriteCount.store (c + 1, std::memory_order_release);
}

void HostAudioProcessor::takeLiveMidiForBlock (juce::MidiBuffer& blockMidi) noexcept
{
    {
        // The audio thread must not wait for a writer; when the lock is busy, the messages stay
        // queued for a later block.
        const juce::ScopedTryLock sl (liveMidiLock);
        if (sl.isLocked() && !liveMidiBuffer.isEmpty())
        {
            // The length of -1 takes every event from sample 0 on, whatever its position.
            blockMidi.addEvents (liveMidiBuffer, 0, -1, 0);
            liveMidiBuffer.clear();
        }
    }
    // Needed in each block even when nothing is queued, because a take also ends the previous one;
    // without it the old entries would be delivered again.
    deviceMidiQueue.takeForAudio();
    trackNoteQueue.takeForAudio();
}
