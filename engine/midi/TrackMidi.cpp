/*
 * Builds the MIDI a track's instrument hears in one segment from flush note-offs, live input and
 * clip or preview events, and counts the notes left sounding. The early steps write into the
 * scratch's instrument buffer and leave flush and loop-wrap marks there; finishTrackMidi, which
 * must come last, acts on those marks and then updates the clip table from the finished buffer.
 * The clip and live tables belong to the track and carry over from one segment to the next, which
 * is how a later flush knows what to end.
 */
#include "engine/midi/TrackMidi.h"

#include "engine/midi/OrderedMidiAppend.h"
#include "engine/mixing/MixingRoutines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Virodad
{
namespace
{
// Row 0..15 for channel 1..16. A message without a channel reports 0 and falls in row 0, so the
// index stays in range.
int rowOf (const juce::MidiMessage& message) noexcept
{
    const int channel = message.getChannel();
    return channel >= 1 && channel <= 16 ? channel - 1 : 0;
}

bool holdsAnyNote (const HeldNoteTable& table) noexcept
{
    return heldChannelsMask (table) != 0;
}

// The loop copy serves only playback that is not offline and starts at or after the loop start,
// and only when its bounds agree with the transport's within 1e-7 s. A negative loop end in the
// payload never matches.
bool isLoopedCopyFor (const Track::PlaybackNotesPayload& notes, const BlockTransport& t) noexcept
{
    return t.loopEnabled && !t.offline && t.loopStartSeconds <= t.startSeconds && notes.loopEndSeconds >= 0.0
           && std::abs (notes.loopStartSeconds - t.loopStartSeconds) < 1e-7
           && std::abs (notes.loopEndSeconds - t.loopEndSeconds) < 1e-7;
}

// Appends a clip event in time order, on the override channel when one is set.
void appendAt (juce::MidiBuffer& buffer, const juce::MidiMessage& message, int sample, int channelOverride) noexcept
{
    const int size = message.getRawDataSize();
    // Only channel messages of up to 3 bytes are moved to the override channel. The low four bits
    // of the status byte hold the channel, so 0x93 (note-on, channel 4) with override 1 becomes
    // 0x90; SysEx and the like pass unchanged.
    if (channelOverride >= 1 && channelOverride <= 16 && message.getChannel() > 0 && size <= 3)
    {
        juce::uint8 bytes[3];
        std::memcpy (bytes, message.getRawData(), (size_t)size);
        bytes[0] = (juce::uint8)((bytes[0] & 0xf0) | (channelOverride - 1));
        appendMidiInOrder (buffer, bytes, size, sample);
        return;
    }
    appendMidiInOrder (buffer, message.getRawData(), size, sample);
}

// The segment's clip events, gathered in time order in `events`, join the
// instrument MIDI in one pass: each goes after what the buffer already holds
// at its sample, as an insert would put it.
void mergeClipEvents (TrackRenderScratch& scratch)
{
    auto& events = scratch.spareMidi;
    if (!events.isEmpty())
    {
        if (scratch.instrumentMidi.isEmpty())
            scratch.instrumentMidi.swapWith (events);
        else
        {
            // The merge clears its destination, so it needs a third buffer; the swap then brings
            // the result back without copying the events again.
            mergeMidiInOrder (scratch.instrumentMidi, events, scratch.mergedMidi);
            scratch.instrumentMidi.swapWith (scratch.mergedMidi);
            scratch.mergedMidi.clear();
        }
    }
    events.clear();
}

// Notes sounding at `seconds` (note-ons minus note-offs strictly before it)
// are started at sample 0 when the clip table lacks them; notes the table
// holds that no longer sound get a note-off. One event per count, so stacked
// notes of one pitch start and end as often as they were played; the table
// then takes the counts from these events at the block end.
void chaseHeldNotes (const std::vector<Track::TimedMidiEvent>& events, double seconds, int channelOverride,
                     HeldNoteTable& table, juce::MidiBuffer& destination)
{
    HeldNoteTable held{};
    std::array<std::array<uint8_t, 128>, 16> velocity{};

    for (const auto& event : events)
    {
        // Relies on the events being in time order. An event exactly at `seconds` is left to the
        // caller's own loop, which starts there and would otherwise play it a second time.
        if (event.timeSeconds >= seconds)
            break;

        const auto& m = event.message;
        if (!m.isNoteOnOrOff())
            continue;

        // Counted on the channel the event is sent on, since the table it is compared with is
        // filled from sent messages.
        const int row = channelOverride >= 1 && channelOverride <= 16 ? channelOverride - 1 : rowOf (m);
        auto& count = held[(size_t)row][(size_t)m.getNoteNumber()];
        if (m.isNoteOn())
        {
            count = (uint8_t)std::min (255, count + 1);
            velocity[(size_t)row][(size_t)m.getNoteNumber()] = m.getVelocity();
        }
        else if (count > 0)
        {
            --count;
        }
    }

    for (int row = 0; row < 16; ++row)
        for (int note = 0; note < 128; ++note)
        {
            const auto heldCount = held[(size_t)row][(size_t)note];
            auto& tableCount = table[(size_t)row][(size_t)note];
            // Compared as sounding or silent, not count by count: 2 due against a table count of 0
            // sends two note-ons, 2 due against 1 sends nothing.
            if (heldCount > 0 && tableCount == 0)
            {
                // Uses the velocity of the latest note-on, raised to at least 1 because a note-on
                // with velocity 0 means note-off.
                const auto on = juce::MidiMessage::noteOn (
                    row + 1, note, (juce::uint8) std::max<int> (1, velocity[(size_t)row][(size_t)note]));
                for (int i = 0; i < heldCount; ++i)
                    destination.addEvent (on, 0);
            }
            else if (heldCount == 0 && tableCount > 0)
            {
                const auto off = juce::MidiMessage::noteOff (row + 1, note);
                for (int i = 0; i < tableCount; ++i)
                    destination.addEvent (off, 0);
            }
        }
}
} // namespace

// Bit n stands for channel n + 1: notes held on channels 1 and 3 give binary 101, that is 5.
uint16_t heldChannelsMask (const HeldNoteTable& table) noexcept
{
    uint16_t mask = 0;
    for (int row = 0; row < 16; ++row)
        for (auto count : table[(size_t)row])
            if (count != 0)
            {
                mask = (uint16_t)(mask | (1u << row));
                break;
            }
    return mask;
}

void updateHeldNotesFromMessage (const juce::MidiMessage& m, HeldNoteTable& table) noexcept
{
    const auto row = (size_t)rowOf (m);
    // isNoteOn is false for velocity 0, which isNoteOff (true) below then takes as a note-off.
    // Counts stop at 255 and at 0, as a wrap of the 8-bit value would turn a held note into a
    // silent one or the reverse.
    if (m.isNoteOn())
    {
        auto& count = table[row][(size_t)m.getNoteNumber()];
        count = (uint8_t)std::min (255, count + 1);
    }
    else if (m.isNoteOff (true))
    {
        auto& count = table[row][(size_t)m.getNoteNumber()];
        if (count > 0)
            --count;
    }
    else if (m.isAllNotesOff() || m.isAllSoundOff())
    {
        // These messages end the whole channel, however many times a key was counted; the other
        // rows stay as they are.
        table[row].fill (0);
    }
}

void updateHeldNotesFromBuffer (const juce::MidiBuffer& buffer, HeldNoteTable& table) noexcept
{
    // SysEx never holds a note, and making a message of it would allocate.
    for (const auto metadata : buffer)
        if (metadata.numBytes <= 3)
            updateHeldNotesFromMessage (metadata.getMessage(), table);
}

// Only reads the tables, so a second pass with unchanged tables finds the same keys. The counts go
// down later, when updateHeldNotesFromBuffer meets the note-offs in the finished buffer.
void addHeldNoteOffs (juce::MidiBuffer& buffer, int sample, HeldNoteTable& clipTable, const HeldNoteTable* liveTable,
                      uint16_t keepMask) noexcept
{
    for (int row = 0; row < 16; ++row)
        for (int note = 0; note < 128; ++note)
        {
            const int live = liveTable != nullptr ? (*liveTable)[(size_t)row][(size_t)note] : 0;
            // The clip table also counts live notes, because it is filled from the whole
            // instrument buffer. A key held only by the player stands at 1 and 1 and gets no
            // note-off; one that a clip plays as well stands at 2 against 1 and gets one.
            if (clipTable[(size_t)row][(size_t)note] > live)
                buffer.addEvent (juce::MidiMessage::noteOff (row + 1, note), sample);
        }

    addChannelModeMessages (buffer, sample, true, keepMask);
}

bool holdsNoteOn (const juce::MidiBuffer& buffer) noexcept
{
    // Looks at the raw bytes, so no juce::MidiMessage is made; a 0x90 message with velocity 0 does
    // not count.
    for (const auto metadata : buffer)
        if (metadata.numBytes >= 3 && (metadata.data[0] & 0xf0) == 0x90 && metadata.data[2] > 0)
            return true;
    return false;
}

void beginTrackInputMidi (const TrackRenderJob& job, bool liveTarget) noexcept
{
    auto& track = *job.track;
    auto& scratch = *job.scratch;
    const auto& t = *job.transport;
    const bool armed = job.entry->recordArmed;

    // Without live input the note-offs of these keys would not reach the table, and stale counts
    // would hold back note-offs in addHeldNoteOffs.
    if (!armed && !liveTarget)
        for (auto& row : track.liveHeldNotes)
            row.fill (0);

    // Takes and clears the request in one atomic step, so a request made just afterwards stays set
    // for the next call.
    const bool requested = track.flushRequested.exchange (false);
    if (t.flushNotes || requested)
    {
        // The note-offs go in front of the block's MIDI again once the MIDI
        // effects have run (finishTrackMidi), so they precede every event.
        const bool keep = t.keepHeldNotes && !requested;
        // Live notes survive only a transport flush that asks to keep them; a request made on the
        // track ends them as well.
        if (!keep)
            for (auto& row : track.liveHeldNotes)
                row.fill (0);

        scratch.heldNoteFlushPending = true;
        scratch.keepLiveTableAtWrap = keep;
        // All or nothing: a single live note on one channel sets the mask for all 16.
        scratch.keepLiveMask = keep && holdsAnyNote (track.liveHeldNotes) ? (uint16_t)0xFFFF : (uint16_t)0;
        // The MIDI effects hear the flush too, so they end what they hold;
        // without a chain the second pass alone reaches the instrument.
        if (job.entry->hasMidiEffects)
            addHeldNoteOffs (scratch.instrumentMidi, 0, track.clipHeldNotes,
                             keep ? &track.liveHeldNotes : nullptr, scratch.keepLiveMask);
    }
}

// True only when the track takes live input and the buffer holds a note-on. What is taken is also
// counted in the live table, which later flushes compare with the clip table.
bool addLiveInputMidi (const TrackRenderJob& job, const juce::MidiBuffer* liveMidi, bool liveTarget) noexcept
{
    auto& track = *job.track;
    const auto& t = *job.transport;
    if (t.offline || liveMidi == nullptr || liveMidi->isEmpty())
        return false;

    if (job.entry->recordArmed || liveTarget)
    {
        job.scratch->instrumentMidi.addEvents (*liveMidi, 0, t.numSamples, 0);
        updateHeldNotesFromBuffer (*liveMidi, track.liveHeldNotes);
        return holdsNoteOn (*liveMidi);
    }

    int ignored = 0;
    for (const auto metadata : *liveMidi)
        if (metadata.getMessage().isNoteOn())
            ++ignored;
    // Note-ons the track did not take are only counted. Relaxed order is enough, as the counter
    // publishes no other data.
    if (ignored > 0)
        track.ignoredLiveNotes.fetch_add (ignored, std::memory_order_relaxed);
    return false;
}

void collectPreviewNotes (const TrackRenderJob& job, int channelOverride) noexcept
{
    const auto& t = *job.transport;
    if (t.previewKind != LoopStateManager::midiPreview || t.midiPreview == nullptr || job.trackIndex != t.previewTrack)
        return;

    const auto& events = t.midiPreview->events;
    // The transport's seconds are offsets from the loop start here: with a loop start of 4 s and a
    // segment from 0.5 s to 0.51 s, events from 4.5 s up to but not including 4.51 s are taken.
    const double from = t.loopStartSeconds + t.startSeconds;
    const double to = t.loopStartSeconds + t.endSeconds;
    auto& midi = job.scratch->instrumentMidi;
    auto& track = *job.track;
    if (t.positionJumped)
    {
        // With the table emptied, the chase starts every note that sounds at the new position and
        // sends no note-offs.
        for (auto& row : track.clipHeldNotes)
            row.fill (0);
        chaseHeldNotes (events, from, channelOverride, track.clipHeldNotes, midi);
    }

    // The bound stays at 0 for an empty segment, since std::clamp must not get an upper limit
    // below its lower one.
    const int last = std::max (0, t.numSamples - 1);
    auto& gathered = job.scratch->spareMidi;
    gathered.clear();
    for (size_t i = Track::PlaybackNotesPayload::firstEventAtOrAfter (events, from); i < events.size(); ++i)
    {
        const auto& event = events[i];
        if (event.timeSeconds >= to)
            break;
        const int sample = std::clamp ((int)((event.timeSeconds - from) * t.sampleRate + 1e-6), 0, last);
        appendAt (gathered, event.message, sample, channelOverride);
    }
    mergeClipEvents (*job.scratch);
}

void collectClipNotes (const TrackRenderJob& job, int channelOverride) noexcept
{
    const auto& t = *job.transport;
    if (!t.playing || t.sampleRate <= 0.0)
        return;
    // An active preview takes the place of the clips on every track, and only the previewed track
    // gets events from it.
    if (t.previewActive)
    {
        collectPreviewNotes (job, channelOverride);
        return;
    }

    auto& track = *job.track;
    const auto* notes = track.playbackNotes.readForAudio();
    if (notes == nullptr)
        return;

    const bool looped = isLoopedCopyFor (*notes, t);
    const auto& events = looped ? notes->loopEvents : notes->events;

    double end = t.endSeconds;
    if (t.loopWrapInSegment && t.loopWrapOffset >= 0)
    {
        // Events stop at the loop wrap when it lies inside the segment: a start of 2 s and an
        // offset of 240 at 48000 Hz give 2.005 s. Without the cut, notes past the loop end would
        // be played.
        const double wrapAt = t.startSeconds + t.loopWrapOffset / t.sampleRate;
        if (wrapAt < t.endSeconds)
            end = wrapAt;
    }

    auto& midi = job.scratch->instrumentMidi;
    const int version = track.notesVersion.load (std::memory_order_acquire);
    if (t.positionJumped)
    {
        for (auto& row : track.clipHeldNotes)
            row.fill (0);
        chaseHeldNotes (events, t.startSeconds, channelOverride, track.clipHeldNotes, midi);
    }
    else if (version != track.notesVersionSeen)
    {
        // The notes changed while playing. The table is kept this time, so notes still sounding
        // are not started again and notes the change removed get their note-offs.
        chaseHeldNotes (events, t.startSeconds, channelOverride, track.clipHeldNotes, midi);
    }
    // Stored after a jump too, or the next segment would chase the same change again.
    track.notesVersionSeen = version;

    const int last = std::max (0, t.numSamples - 1);
    auto& gathered = job.scratch->spareMidi;
    gathered.clear();
    // At 48000 Hz, an event 0.001 s after the segment start goes to sample 48. One exactly at
    // `end` is left to the segment that starts there.
    for (size_t i = Track::PlaybackNotesPayload::firstEventAtOrAfter (events, t.startSeconds); i < events.size(); ++i)
    {
        const auto& event = events[i];
        if (event.timeSeconds >= end)
            break;

        // The nudge keeps an event that lies on a sample from landing one
        // early through rounding of the seconds arithmetic.
        const int sample = std::clamp ((int)((event.timeSeconds - t.startSeconds) * t.sampleRate + 1e-6), 0, last);
        appendAt (gathered, event.message, sample, channelOverride);
    }
    mergeClipEvents (*job.scratch);
}

void endClipHeldNotes (const TrackRenderJob& job, int sample) noexcept
{
    auto& scratch = *job.scratch;
    const bool keep = job.transport->keepHeldNotes;
    // Saves the wrap's sample and keep decision for finishTrackMidi, so both passes use the same
    // channel mask even if the live table changes in between.
    scratch.loopWrapNoteOffSample = sample;
    scratch.loopWrapUsesLiveTable = keep;
    scratch.loopWrapChannelMask =
        keep && holdsAnyNote (job.track->liveHeldNotes) ? (uint16_t)0xFFFF : (uint16_t)0;
    // First pass, for the MIDI effects; finishTrackMidi repeats it for the instrument.
    if (job.entry->hasMidiEffects)
        addHeldNoteOffs (scratch.instrumentMidi, sample, job.track->clipHeldNotes,
                         keep ? &job.track->liveHeldNotes : nullptr, scratch.loopWrapChannelMask);
}

// Writes the flush into the work buffer, appends the block's events behind it and swaps the two,
// so they must be different buffers. A note-off placed after a note-on of the same key at sample 0
// would cut the new note.
void endHeldNotesBefore (juce::MidiBuffer& buffer, juce::MidiBuffer& scratchBuffer, HeldNoteTable& clipTable,
                         const HeldNoteTable* liveTable, uint16_t keepChannelsMask) noexcept
{
    scratchBuffer.clear();
    addHeldNoteOffs (scratchBuffer, 0, clipTable, liveTable, keepChannelsMask);
    // Every note-off of the flush sits at sample 0, before any event.
    appendAllMidiInOrder (scratchBuffer, buffer);
    buffer.swapWith (scratchBuffer);
    scratchBuffer.clear();
}

void finishTrackMidi (const TrackRenderJob& job) noexcept
{
    auto& track = *job.track;
    auto& scratch = *job.scratch;

    if (scratch.heldNoteFlushPending)
    {
        endHeldNotesBefore (scratch.instrumentMidi, scratch.spareMidi, track.clipHeldNotes,
                            scratch.keepLiveTableAtWrap ? &track.liveHeldNotes : nullptr, scratch.keepLiveMask);
        scratch.heldNoteFlushPending = false;
    }

    // A negative sample means that no wrap was marked.
    if (scratch.loopWrapNoteOffSample >= 0)
        addHeldNoteOffs (scratch.instrumentMidi, scratch.loopWrapNoteOffSample, track.clipHeldNotes,
                         scratch.loopWrapUsesLiveTable ? &track.liveHeldNotes : nullptr, scratch.loopWrapChannelMask);

    // Must come last: the note-offs above are chosen from the counts as they stood before this
    // buffer, and counting it now takes in both those note-offs and the new notes.
    updateHeldNotesFromBuffer (scratch.instrumentMidi, track.clipHeldNotes);
}
bool acceptsDeviceMidi (const Track& track, bool armed, const juce::String& deviceName,
                        const juce::MidiMessage& message) noexcept
{
    if (!armed || (track.kind != 0 && track.kind != 2))
        return false;
    if (track.midiInputFilters.isEmpty())
        return true;
    // One matching filter is enough. A filter with channel 0 takes everything from its device,
    // also messages without a channel; one with channel 3 takes channel 3 alone.
    for (const auto& filter : track.midiInputFilters)
        if (filter.deviceName == deviceName && (filter.channel == 0 || filter.channel == message.getChannel()))
            return true;
    return false;
}
} // namespace Virodad
