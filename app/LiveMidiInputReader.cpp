/*
 * Drains a track's ring of captured MIDI events and passes each to the recorder at a beat
 * corrected for its arrival time. readTrackMidiInputRing copies an event and its block anchor out
 * of a slot that a writer may be replacing, and handleCapturedMidiEvent filters mapped controllers
 * and works out the beat. The caller owns the cursor and must keep it between calls, as it marks
 * the next event to read.
 */
#include "app/LiveMidiInputReader.h"

#include "engine/HostAudioProcessor.h"
#include "engine/transport/BlockSegmentPlan.h"

#include <cmath>

namespace Virodad
{
double compensatedSamplePosition (const std::optional<MidiBlockSnapshot>& snapshot, double arrival,
                                  double fallbackSamples, double offsetSamples, bool& usedFallback)
{
    std::optional<TransportSnapshotFields> block;
    // Without a snapshot a null block is passed on, together with the fallback position.
    if (snapshot.has_value())
        block = TransportSnapshotFields{snapshot->wallTimeSeconds, snapshot->positionSamples, snapshot->sampleRate,
                                        snapshot->numSamples, true};
    return HostAudioProcessor::liveEventSampleOffset (block.has_value() ? &*block : nullptr, arrival, fallbackSamples,
                                                      offsetSamples, usedFallback);
}

void handleCapturedMidiEvent (const MidiReadContext& context, const juce::MidiMessage& message, double beat,
                              double arrival, const MidiBlockSnapshot& own)
{
    // A controller message that a mapped control takes is dropped here, before the statistics and
    // the recording.
    if (message.isController() && context.consumedByMappedControl)
    {
        const int cc = juce::jlimit (0, 127, message.getControllerNumber());
        const int ch = juce::jlimit (1, 16, message.getChannel());
        if (context.consumedByMappedControl (cc, ch))
            return;
    }

    // Without an arrival time or a tempo map, the captured beat is recorded as it is.
    if (arrival > 0.0 && context.tempoMap != nullptr)
    {
        // The event's own block comes first, as it was stored with the event; the drain's snapshot
        // serves events without one. With neither, just the engine's rate is known.
        std::optional<MidiBlockSnapshot> snapshot;
        if (own.sampleRate > 0.0)
            snapshot = own;
        else if (context.drainSnapshot.has_value())
            snapshot = context.drainSnapshot;

        double rate = context.engineSampleRate;
        if (snapshot.has_value())
        {
            const double age = (snapshot->wallTimeSeconds - arrival) * 1000.0;
            if (auto* s = context.stats)
            {
                // The first event sets both limits, so their initial values do not matter;
                // agedEvents must therefore be raised after these lines. A block at 10.005 s and
                // an arrival at 10.000 s give 5 ms.
                s->minDriverToBlockAgeMs = s->agedEvents == 0 ? age : std::min (s->minDriverToBlockAgeMs, age);
                s->maxDriverToBlockAgeMs = s->agedEvents == 0 ? age : std::max (s->maxDriverToBlockAgeMs, age);
                ++s->agedEvents;
            }
            rate = snapshot->sampleRate;
        }
        if (rate > 0.0)
        {
            // The same rate converts seconds to samples here and back below; mixing two rates
            // would shift the beat.
            const double fallback = context.tempoMap->beatToSeconds (beat) * rate;
            bool usedFallback = false;
            const double samples =
                compensatedSamplePosition (snapshot, arrival, fallback, context.offsetSamples, usedFallback);
            beat = context.tempoMap->secondsToBeat (samples / rate);
            if (auto* s = context.stats)
                ++(usedFallback ? s->fallbackEvents : s->timestampEvents);
        }
    }
    if (context.record)
        context.record (context.trackSlot, message, beat);
}

void readTrackMidiInputRing (const Track& track, uint32_t& cursor, const MidiReadContext& context)
{
    constexpr auto size = (uint32_t)Track::midiRecordRingSize;
    const auto n = (uint32_t)track.midiRecordWriteCount.load (std::memory_order_acquire);
    // A reader more than a full ring behind skips to the oldest event still held. The signed test
    // leaves out a cursor that is ahead: 2 - 5 is huge as unsigned but -3 as signed.
    if (n - cursor > size && (int32_t)(n - cursor) > 0)
        cursor = n - size;
    // Only while behind the counter: a cursor ahead of it (a new track in the slot) reads nothing.
    for (; (int32_t)(n - cursor) > 0; ++cursor)
    {
        const auto& slot = track.midiRecordRing[cursor % size];
        // A slot belongs to this event only if its sequence equals the cursor. The cursor moves on
        // regardless, so a skipped event is not retried.
        if ((uint32_t)slot.sequence.load (std::memory_order_acquire) != cursor)
            continue;
        // The acquire loads keep the second sequence check from being done before the fields are
        // copied.
        const uint32_t packed = slot.packedMessage.load (std::memory_order_acquire);
        const double beat = slot.beat.load (std::memory_order_acquire);
        const double arrival = slot.deviceTimestampSeconds.load (std::memory_order_acquire);
        MidiBlockSnapshot block;
        block.wallTimeSeconds = slot.anchorWallTimeSeconds.load (std::memory_order_acquire);
        block.positionSamples = slot.anchorPositionSamples.load (std::memory_order_acquire);
        block.sampleRate = slot.anchorSampleRate.load (std::memory_order_acquire);
        block.numSamples = slot.anchorNumSamples.load (std::memory_order_acquire);
        if ((uint32_t)slot.sequence.load (std::memory_order_relaxed) != cursor)
            continue; // overwritten while it was copied
        // Status is the lowest byte, then the two data bytes, then the length in bits 24 and 25:
        // 0x03643C90 is status 0x90 with data 60 and 100. Length 2 leaves out the second data
        // byte.
        const auto status = (juce::uint8) (packed & 0xff);
        const auto d1 = (juce::uint8) ((packed >> 8) & 0xff);
        const auto d2 = (juce::uint8) ((packed >> 16) & 0xff);
        const auto message =
            ((packed >> 24) & 3u) == 2u ? juce::MidiMessage (status, d1) : juce::MidiMessage (status, d1, d2);
        handleCapturedMidiEvent (context, message, beat, arrival, block);
    }
}
} // namespace Virodad
