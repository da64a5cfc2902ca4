/*
 * Copies incoming MIDI to a list of destinations through filters and keeps count of the notes each
 * one holds, so that a change of settings leaves none hanging. setState prepares a snapshot and
 * publishes it; processMidi switches to it, queues note-offs for destinations that went away, then
 * routes the block's messages into the same queue. The delivery reads the queue, resolves each
 * event with getDestination and calls finishDelivery. Queued events name their snapshot slot, so a
 * slot must not be rebuilt while events still refer to it.
 */
#include "effects/processors/MidiRouterMidiProcessor.h"

#include <juce_core/juce_core.h>

namespace
{
bool isTrack (const MidiRouterState::Output& o) noexcept
{
    return o.enabled && o.type == MidiRouterState::Output::track && o.targetId.isNotEmpty();
}

// Used to detect routing changes. The lists are compared in order, so swapping two tracks counts
// as a change, while MIDI outputs do not.
juce::StringArray enabledTrackIds (const MidiRouterState& s)
{
    juce::StringArray ids;
    for (const auto& o : s.outputs)
        if (isTrack (o))
            ids.add (o.targetId);
    return ids;
}

bool isRelease (const juce::MidiMessage& m) noexcept
{
    // JUCE also counts a note-on with velocity 0 as a note-off here.
    return m.isNoteOff();
}
} // namespace

void MidiRouterSnapshot::build (const MidiRouterState& s)
{
    consumeInput = s.consumeInput;
    sendNotes = s.sendNotes;
    sendVelocity = s.sendVelocity;
    sendAftertouch = s.sendAftertouch;
    sendChannelPressure = s.sendChannelPressure;
    sendPitchBend = s.sendPitchBend;
    sendModWheel = s.sendModWheel;
    sendOtherCC = s.sendOtherCC;
    sendProgramChange = s.sendProgramChange;
    noteRangeLow = s.noteRangeLow;
    noteRangeHigh = s.noteRangeHigh;
    destinations = s.outputs;
    noteTables.assign (destinations.size(), {});
    for (auto& t : noteTables)
        t.fill (0);
    // By default nothing is carried over or released; setState fills this in after the build.
    carry.assign (destinations.size(), -1);
    dropMask = 0;
    releaseAll = false;
}

MidiRouterMidiProcessor::MidiRouterMidiProcessor() : queue ((size_t)queueSize)
{
    // All three slots get the default state, so each index names a usable slot from the start.
    for (auto& slot : slots)
        slot.build (state);
}

void MidiRouterMidiProcessor::prepareToPlay (double)
{
    for (auto& slot : slots)
        for (auto& t : slot.noteTables)
            t.fill (0);
    const int cur = currentIndex.load();
    // Both indices and the count catch up with the newest slot, so the next block does not switch.
    // With all tables emptied there is nothing to release or carry.
    processedIndex.store (cur);
    acknowledgedIndex.store (cur);
    processedCountAudio = publishedCount.load();
    processedCountShared.store (processedCountAudio);
    queued = 0;
}

void MidiRouterMidiProcessor::reset()
{
    for (auto& t : slots[(size_t)currentIndex.load()].noteTables)
        t.fill (0);
    for (auto& t : slots[(size_t)processedIndex.load()].noteTables)
        t.fill (0);
    queued = 0;
}

int MidiRouterMidiProcessor::pickSlotToWrite() const
{
    const int cur = currentIndex.load(), ack = acknowledgedIndex.load(), used = processedIndex.load();
    // Begins after the slot written last. With the newest slot 2, the one in use 1 and the
    // acknowledged one 0, none is free and the result is -1.
    for (int step = 1; step <= 3; ++step)
    {
        const int i = (lastWritten + step) % 3;
        if (i != cur && i != ack && i != used)
            return i;
    }
    return -1;
}

void MidiRouterMidiProcessor::setState (const juce::var& json)
{
    auto next = MidiRouterState::fromVar (json);
    const bool routingChanged = enabledTrackIds (state) != enabledTrackIds (next);

    // Two publications inside one block can leave no slot free: the audio
    // thread frees one at its next block start (it acknowledges the previous
    // delivery there), so wait for that rather than write a slot in use. A
    // stopped engine reads no slot, so after a while the delivery's is safe.
    int target = pickSlotToWrite();
    // Blocks the calling thread for about 200 ms at worst.
    for (int tries = 0; target < 0 && tries < 200; ++tries)
    {
        juce::Thread::sleep (1);
        target = pickSlotToWrite();
    }
    // The search fails when the three indices differ, and 0 + 1 + 2 = 3, so the subtraction leaves
    // the acknowledged slot: 3 - 2 - 1 = 0.
    if (target < 0)
        target = 3 - currentIndex.load() - processedIndex.load();
    lastWritten = target;

    auto& slot = slots[(size_t)target];
    slot.build (next);
    // Carry and dropMask number the destinations of `state`, which fits only if the audio thread
    // already runs that state. If it is still behind, the numbers would point into a different
    // list, so everything it holds is released instead.
    if (processedCountShared.load() == publishedCount.load())
    {
        for (size_t i = 0; i < state.outputs.size() && i < 64; ++i)
        {
            const auto& old = state.outputs[i];
            // A destination like this gets no notes from route, so it has none to hand over.
            if (!old.enabled || old.targetId.isEmpty())
                continue;
            // With notes no longer routed the held ones would never get their
            // note-offs: release them as for a removed destination.
            bool carried = false;
            for (size_t j = 0; next.sendNotes && j < next.outputs.size(); ++j)
            {
                const auto& o = next.outputs[j];
                // The remap has to match too: tables are kept by input channel, and the note-offs
                // would otherwise go out on a different channel from their note-ons.
                if (o.enabled && o.type == old.type && o.targetId == old.targetId && o.remapChannel == old.remapChannel)
                {
                    slot.carry[j] = (int)i;
                    carried = true;
                    break;
                }
            }
            if (!carried)
                slot.dropMask |= (std::uint64_t)1 << i;
        }
    }
    else
    {
        slot.releaseAll = true;
    }

    state = std::move (next);
    // The index goes before the count: an audio thread that sees the new count then also finds the
    // new slot.
    currentIndex.store (target, std::memory_order_release);
    // setState is the count's one writer: a plain store publishes it.
    publishedCount.store (publishedCount.load (std::memory_order_relaxed) + 1, std::memory_order_release);

    // Called after publishing, so a listener that asks getOutputTargets gets the new list.
    if (routingChanged && onRoutingChanged)
        onRoutingChanged();
}

juce::var MidiRouterMidiProcessor::getState() const
{
    return state.toVar();
}

int MidiRouterMidiProcessor::getOutputTargets (juce::String* targetIds, int maxCount) const
{
    const auto& slot = slots[(size_t)currentIndex.load (std::memory_order_acquire)];
    int total = 0;
    for (const auto& o : slot.destinations)
        if (isTrack (o))
        {
            if (targetIds != nullptr && total < maxCount)
                targetIds[total] = o.targetId;
            ++total;
        }
    // The total may exceed maxCount, so a caller can ask with a null array first to learn the size
    // needed.
    return total;
}

void MidiRouterMidiProcessor::enqueue (int slotIndex, int destination, const juce::MidiMessage& m, int position,
                                       bool consume) noexcept
{
    // With 900 events queued a controller is dropped and counted, while a note-off still finds
    // room up to 1024.
    const int limit = isRelease (m) ? queueSize : placesForOthers;
    if (queued >= limit)
    {
        overflow.fetch_add (1);
        return;
    }
    auto& e = queue[(size_t)queued++];
    e.snapshotIndex = (std::uint8_t)slotIndex;
    e.destinationIndex = (std::uint16_t)destination;
    e.message = m;
    e.samplePosition = position;
    e.consume = consume;
}

void MidiRouterMidiProcessor::releaseDestination (int slotIndex, int i) noexcept
{
    auto& slot = slots[(size_t)slotIndex];
    auto& table = slot.noteTables[(size_t)i];
    const auto& destination = slot.destinations[(size_t)i];
    for (int c = 1; c <= 16; ++c)
        for (int k = 0; k < 128; ++k)
            for (auto& n = table[(size_t)((c - 1) * 128 + k)]; n > 0; --n)
                enqueue (slotIndex, i,
                         juce::MidiMessage::noteOff (destination.resolveChannel (c), k, (juce::uint8)0), 0,
                         slot.consumeInput);
}

void MidiRouterMidiProcessor::switchSnapshots()
{
    const int published = publishedCount.load (std::memory_order_acquire);
    // The count decides, not the index, as setState stores the index first.
    if (processedCountAudio == published)
        return;
    const int cur = currentIndex.load (std::memory_order_acquire);
    const int before = processedIndex.load();
    // The index can already be newer than the count read above, if setState is between its two
    // stores. The next call then finds the same slot and just catches up the count.
    if (cur != before)
    {
        auto& old = slots[(size_t)before];
        auto& now = slots[(size_t)cur];
        const auto count = juce::jmin (old.destinations.size(), old.noteTables.size());
        // Past the mask's 64 bits a destination cannot be carried over, so it is released.
        for (size_t i = 0; i < count; ++i)
            if (now.releaseAll || i > 63 || ((now.dropMask >> i) & 1u) != 0)
                releaseDestination (before, (int)i);
        for (size_t j = 0; j < now.carry.size() && j < now.noteTables.size(); ++j)
        {
            const int m = now.carry[j];
            // Notes held by a kept destination move with it, so their later note-offs still find a
            // count.
            if (m >= 0 && (size_t)m < old.noteTables.size())
                now.noteTables[j] = old.noteTables[(size_t)m];
        }
    }
    processedIndex.store (cur);
    processedCountAudio = published;
    // Stored after the tables have moved: from here setState may number its carry and dropMask by
    // this snapshot.
    processedCountShared.store (published);
}

void MidiRouterMidiProcessor::route (const juce::MidiMessage& m, int position, int s)
{
    auto& slot = slots[(size_t)s];
    // Messages without a channel report 0 and are treated as channel 1. SysEx and others that
    // match no branch below go to each enabled destination unfiltered.
    const int c = juce::jlimit (1, 16, m.getChannel());
    for (size_t d = 0; d < slot.destinations.size(); ++d)
    {
        const auto& dest = slot.destinations[d];
        if (!dest.enabled || dest.targetId.isEmpty())
            continue;
        const int channel = dest.resolveChannel (c);
        auto& table = slot.noteTables[d];
        juce::MidiMessage out = m;
        if (m.isNoteOn())
        {
            const int k = juce::jlimit (0, 127, m.getNoteNumber());
            if (!slot.sendNotes || k < slot.noteRangeLow || k > slot.noteRangeHigh)
                continue;
            auto& n = table[(size_t)((c - 1) * 128 + k)];
            // Stops at 255, since wrapping to 0 would lose track of the held notes.
            if (n < 255)
                ++n;
            out = juce::MidiMessage::noteOn (channel, k, slot.sendVelocity ? m.getVelocity() : (juce::uint8)127);
        }
        else if (m.isNoteOff())
        {
            if (!slot.sendNotes)
                continue;
            const int k = juce::jlimit (0, 127, m.getNoteNumber());
            auto& n = table[(size_t)((c - 1) * 128 + k)];
            // A counted note gets its note-off even outside the present range: with note 40 held
            // and the range then narrowed to 60..127, it still ends. Without a count, the range
            // decides.
            if (n > 0)
                --n;
            else if (k < slot.noteRangeLow || k > slot.noteRangeHigh)
                continue;
            out.setChannel (channel);
        }
        else if (m.isAftertouch())
        {
            const int k = m.getNoteNumber();
            if (!slot.sendAftertouch || k < slot.noteRangeLow || k > slot.noteRangeHigh)
                continue;
            out.setChannel (channel);
        }
        else if (m.isChannelPressure() || m.isPitchWheel() || m.isController() || m.isProgramChange())
        {
            // Controller 1 has its own switch; the rest, sustain pedal included, share
            // sendOtherCC.
            const bool pass = m.isChannelPressure()          ? slot.sendChannelPressure
                              : m.isPitchWheel()             ? slot.sendPitchBend
                              : m.isProgramChange()          ? slot.sendProgramChange
                              : m.getControllerNumber() == 1 ? slot.sendModWheel
                                                             : slot.sendOtherCC;
            if (!pass)
                continue;
            out.setChannel (channel);
        }
        enqueue (s, (int)d, out, position, slot.consumeInput);
    }
}

void MidiRouterMidiProcessor::processMidi (juce::MidiBuffer& midi, double, double, int)
{
    // The previous block's queue has been delivered by now.
    acknowledgedIndex.store (processedIndex.load());
    queued = 0;

    // Has to follow the acknowledgement above, which still names the old slot. That keeps setState
    // off it while its note-offs wait for delivery.
    switchSnapshots();
    const int s = processedIndex.load();
    const auto& slot = slots[(size_t)s];
    if (!slot.destinations.empty())
        for (const auto meta : midi)
            route (meta.getMessage(), meta.samplePosition, s);
    // Applies even with no destinations, so the input can be swallowed without being sent
    // anywhere.
    if (slot.consumeInput)
        midi.clear();
}

void MidiRouterMidiProcessor::releaseSoundingNotes (juce::MidiBuffer&, int samplePosition)
{
    const int s = processedIndex.load();
    const int first = queued;
    for (size_t i = 0; i < slots[(size_t)s].noteTables.size(); ++i)
        releaseDestination (s, (int)i);
    // releaseDestination stamps position 0; the new events get the requested position and those
    // queued earlier keep theirs.
    for (int i = first; i < queued; ++i)
        queue[(size_t)i].samplePosition = samplePosition;
}

const MidiRouterState::Output* MidiRouterMidiProcessor::getDestination (const RoutedMidiEvent& event) const noexcept
{
    if (event.snapshotIndex >= 3)
        return nullptr;
    const auto& slot = slots[(size_t)event.snapshotIndex];
    // Points into the slot, so use it before finishDelivery, after which setState may rebuild an
    // older slot.
    return event.destinationIndex < slot.destinations.size() ? &slot.destinations[event.destinationIndex] : nullptr;
}

void MidiRouterMidiProcessor::finishDelivery() noexcept
{
    // Frees the slot used before the last switch, so call it once the last queued event has been
    // read.
    acknowledgedIndex.store (processedIndex.load());
    queued = 0;
}
