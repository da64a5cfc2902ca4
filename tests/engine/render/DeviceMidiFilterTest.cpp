/*
 * Checks which messages from input devices a track takes and what refused ones still change. One
 * test runs a table of cases through acceptsDeviceMidi; the other passes a batch through
 * collectDeviceMidi with a hand-built job, then reads the job's MIDI buffer and the track's
 * held-note counts.
 */
#include "engine/midi/TrackMidi.h"

#include <gtest/gtest.h>

namespace
{
struct DeviceEntry
{
    juce::String deviceName;
    juce::MidiMessage message;
};

// One table row. Channel 0 in a filter matches any channel, so {"Keys", 0} takes Keys on 7, while
// {"Keys", 3} refuses Keys on 4.
struct FilterCase
{
    const char* name;
    int kind;
    bool armed;
    std::vector<std::pair<const char*, int>> filters;
    const char* device;
    int channel;
    bool accepted;
};
} // namespace

TEST (DeviceMidiFilter, TakesWhatTheFiltersName)
{
    const std::vector<FilterCase> cases = {
        {"no filters take every device", 0, true, {}, "Keys", 4, true},
        {"not armed takes nothing", 0, false, {}, "Keys", 4, false},
        {"an audio track takes nothing", 1, true, {}, "Keys", 4, false},
        {"a drums track takes it", 2, true, {}, "Pads", 10, true},
        {"named device, any channel", 0, true, {{"Keys", 0}}, "Keys", 7, true},
        {"named device, its channel", 0, true, {{"Keys", 3}}, "Keys", 3, true},
        {"named device, other channel", 0, true, {{"Keys", 3}}, "Keys", 4, false},
        {"other device", 0, true, {{"Keys", 0}}, "Pads", 3, false},
        {"second filter matches", 0, true, {{"Keys", 3}, {"Pads", 0}}, "Pads", 9, true},
    };

    for (const auto& c : cases)
    {
        Track track;
        track.kind = c.kind;
        for (const auto& [device, channel] : c.filters)
            track.midiInputFilters.add ({device, channel});
        const auto message = juce::MidiMessage::noteOn (c.channel, 60, (juce::uint8)100);
        EXPECT_EQ (Virodad::acceptsDeviceMidi (track, c.armed, c.device, message), c.accepted) << c.name;
    }
}

TEST (DeviceMidiFilter, RefusedNoteOffsStillLowerTheLiveTable)
{
    Track track;
    track.kind = 0;
    track.midiInputFilters.add ({"Keys", 3});
    track.liveHeldNotes[3][60] = 1; // channel 4, started before the filter changed

    TrackRenderPlanEntry entry;
    entry.recordArmed = true;
    BlockTransport transport;
    transport.numSamples = 64;
    TrackRenderScratch scratch;
    scratch.resize (2, 64, 16);
    scratch.clearForJob (2, 64);
    TrackRenderJob job{0, &track, &entry, &transport, &scratch};

    // Only the first message matches the filter. The second has the wrong channel and must not be
    // counted as held, and the fourth has the wrong device. The note-off is refused too, yet must
    // bring the count at [3][60] from 1 to 0, or that note would stay held.
    const std::vector<DeviceEntry> messages = {
        {"Keys", juce::MidiMessage::noteOn (3, 62, (juce::uint8)90)},
        {"Keys", juce::MidiMessage::noteOn (4, 64, (juce::uint8)90)},
        {"Keys", juce::MidiMessage::noteOff (4, 60)},
        {"Pads", juce::MidiMessage::noteOn (3, 65, (juce::uint8)90)},
    };
    Virodad::collectDeviceMidi (job, messages.data(), (int)messages.size());

    ASSERT_EQ (scratch.instrumentMidi.getNumEvents(), 1);
    const auto taken = (*scratch.instrumentMidi.begin()).getMessage();
    EXPECT_EQ (taken.getNoteNumber(), 62);
    EXPECT_EQ ((*scratch.instrumentMidi.begin()).samplePosition, 0);
    EXPECT_EQ (track.liveHeldNotes[2][62], 1);
    EXPECT_EQ (track.liveHeldNotes[3][60], 0);
    EXPECT_EQ (track.liveHeldNotes[3][64], 0);

    // The job points at this transport, so the change reaches it without a rebuild. Offline, even
    // the note-on taken before must leave the buffer empty.
    transport.offline = true;
    scratch.clearForJob (2, 64);
    Virodad::collectDeviceMidi (job, messages.data(), (int)messages.size());
    EXPECT_TRUE (scratch.instrumentMidi.isEmpty());
}
