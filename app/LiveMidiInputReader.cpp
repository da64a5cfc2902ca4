#include "app/LiveMidiInputReader.h"

#include <cmath>

namespace Virodad
{
double compensatedSamplePosition (const std::optional<MidiBlockSnapshot>& snapshot, double arrival,
                                  double fallbackSamples, double offsetSamples, bool& usedFallback)
{
    if (snapshot.has_value() && snapshot->sampleRate > 0.0 && std::isfinite (arrival)
        && std::isfinite (snapshot->wallSeconds))
    {
        const double d = arrival - snapshot->wallSeconds;
        if (std::isfinite (d) && std::abs (d) <= 0.25)
        {
            const double start = (double)snapshot->blockStartSample;
            const double position = std::min (start + std::max (snapshot->blockLength, 0), start + snapshot->sampleRate * d);
            usedFallback = false;
            return std::max (0.0, std::max (position, 0.0) - offsetSamples);
        }
    }
    usedFallback = true;
    return std::max (0.0, fallbackSamples - offsetSamples);
}

void handleCapturedMidiEvent (const MidiReadContext& context, const juce::MidiMessage& message, double beat,
                              double arrival, const MidiBlockSnapshot& own)
{
    if (message.isController() && context.consumedByMappedControl)
    {
        const int cc = juce::jlimit (0, 127, message.getControllerNumber());
        const int ch = juce::jlimit (1, 16, message.getChannel());
        if (context.consumedByMappedControl (cc, ch))
            return;
    }

    if (arrival > 0.0 && context.tempoMap != nullptr)
    {
        std::optional<MidiBlockSnapshot> snapshot;
        if (own.sampleRate > 0.0)
            snapshot = own;
        else if (context.drainSnapshot.has_value())
            snapshot = context.drainSnapshot;

        double rate = context.engineSampleRate;
        if (snapshot.has_value())
        {
            const double age = (snapshot->wallSeconds - arrival) * 1000.0;
            if (auto* s = context.stats)
            {
                s->minAgeMs = s->latencySamples == 0 ? age : std::min (s->minAgeMs, age);
                s->maxAgeMs = s->latencySamples == 0 ? age : std::max (s->maxAgeMs, age);
                ++s->latencySamples;
            }
            rate = snapshot->sampleRate;
        }
        if (rate > 0.0)
        {
            const double fallback = context.tempoMap->beatToSeconds (beat) * rate;
            bool usedFallback = false;
            const double samples = compensatedSamplePosition (snapshot, arrival, fallback, context.offsetSamples, usedFallback);
            beat = context.tempoMap->secondsToBeat (samples / rate);
            if (auto* s = context.stats)
                ++(usedFallback ? s->fallbackEvents : s->timestampEvents);
        }
    }
    if (context.record)
        context.record (context.trackSlot, message, beat);
}

void readTrackMidiInputRing (const MidiInputRing& ring, uint32_t& cursor, const MidiReadContext& context)
{
    const uint32_t n = ring.written.load (std::memory_order_acquire);
    if (n - cursor > MidiInputRing::size && (int32_t)(n - cursor) > 0)
        cursor = n - MidiInputRing::size;
    for (; cursor != n; ++cursor)
    {
        const auto& slot = ring.slots[cursor % MidiInputRing::size];
        if (slot.sequence.load (std::memory_order_acquire) != cursor)
            continue;
        const uint32_t packed = slot.packed.load (std::memory_order_relaxed);
        const double beat = slot.beat.load (std::memory_order_relaxed);
        const double arrival = slot.arrivalSeconds.load (std::memory_order_relaxed);
        MidiBlockSnapshot block;
        block.wallSeconds = slot.blockWallSeconds.load (std::memory_order_relaxed);
        block.blockStartSample = slot.blockStartSample.load (std::memory_order_relaxed);
        block.sampleRate = slot.sampleRate.load (std::memory_order_relaxed);
        block.blockLength = slot.blockLength.load (std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_acquire);
        if (slot.sequence.load (std::memory_order_relaxed) != cursor)
            continue; // overwritten while it was copied
        const auto status = (juce::uint8)(packed & 0xff);
        const auto d1 = (juce::uint8)((packed >> 8) & 0xff);
        const auto d2 = (juce::uint8)((packed >> 16) & 0xff);
        const auto message = ((packed >> 24) & 3u) == 2u ? juce::MidiMessage (status, d1) : juce::MidiMessage (status, d1, d2);
        handleCapturedMidiEvent (context, message, beat, arrival, block);
    }
}
} // namespace Virodad
