/*
 * Sends live MIDI commands through a host that writes down where they end up, then compares the
 * logs as text. One log, sent, takes MIDI messages, drum notes and typing releases in order of
 * arrival; the other, keys, takes the piano roll's key display. Sharing one log for the three
 * routes shows both the route a note took and that it took no second one. The last test needs no
 * host: it checks the value built from an incoming device message.
 */
#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/LiveMidiCommands.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

struct MidiHost : TestHost
{
    MidiHost() { addLiveMidiCommands (executor); }
    // The description holds note, velocity and channel, so comparing strings compares the message.
    // Track -1 marks the live queue.
    void sendLiveMidi (const juce::MidiMessage& message, int track) override
    {
        sent.add (juce::String (track) + ":" + message.getDescription());
    }
    bool hasDrumEngine (int track) override { return track == 2 || track == rowlessKit; }
    // Gives three different answers: no value without a drum engine, one row for track 2, and an
    // empty list for the track set as rowlessKit.
    std::optional<DrumRowListing> describeDrumRows (int track) override
    {
        if (! hasDrumEngine (track))
            return std::nullopt;
        DrumRowListing listing;
        if (track == 2)
            listing.rows.resize (1);
        return listing;
    }
    // A test sets this to a track index to give that track a drum engine without rows.
    int rowlessKit = -1;
    void playDrumNote (int track, int note, int velocity) override
    {
        sent.add ("drum " + juce::String (track) + " " + juce::String (note) + " " + juce::String (velocity));
    }
    // Logs "60+" for a key going down and "60-" for one going up.
    void setPianoRollKeyActive (int note, bool active) override { keys.add (juce::String (note) + (active ? "+" : "-")); }
    void releasePianoRollKeys() override { keys.add ("all-"); }
    void releaseTypingNote (int note) override { sent.add ("typing off " + juce::String (note)); }
    juce::var run (const juce::String& method, const juce::String& params) { return executor.execute (method, parse (params)); }

    juce::StringArray sent, keys;
};

TEST (LiveMidiCommands, NotesAreCheckedLimitedAndRouted)
{
    MidiHost host;
    EXPECT_EQ (messageOf (host.run ("midi.noteOn", R"({"note": 128})")), "note must be 0-127");
    EXPECT_EQ (messageOf (host.run ("midi.noteOn", "{}")), "note must be 0-127");
    // Velocity 0 is raised to 1, because a MIDI note-on with velocity 0 means note-off. The 300 in
    // the next call is cut to 127.
    host.run ("midi.noteOn", R"({"note": 60, "velocity": 0, "trackIndex": 1})");
    host.run ("midi.noteOn", R"({"note": 61, "velocity": 300, "trackIndex": 3})"); // the track count: live queue
    host.run ("midi.noteOn", R"({"note": 36, "velocity": 90, "trackIndex": 2})");  // a beats track
    // Leaves nothing in sent, since the drum route has no note-off, yet the key on the piano roll
    // must still go up.
    host.run ("midi.noteOff", R"({"note": 36, "trackIndex": 2})");
    // Track 7 does not exist; the release still goes through as a typing release, so the note
    // cannot hang.
    host.run ("midi.noteOff", R"({"note": 61, "trackIndex": 7})");
    // The uint8 cast picks the noteOn overload with velocities from 0 to 127; the other one takes
    // a float from 0 to 1.
    const juce::StringArray expected {"1:" + juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1).getDescription(),
                                      "-1:" + juce::MidiMessage::noteOn (1, 61, (juce::uint8) 127).getDescription(),
                                      juce::String ("drum 2 36 90"), juce::String ("typing off 61")};
    EXPECT_EQ (host.sent, expected);
    EXPECT_EQ (host.keys.joinIntoString ("|"), "60+|61+|36-|61-");
}

// A drum engine without a single row plays nothing itself: the note goes to
// the track as MIDI; its note-off still goes nowhere.
TEST (LiveMidiCommands, ABeatsTrackWithoutDrumRowsTakesTheNoteAsMidi)
{
    MidiHost host;
    host.rowlessKit = 1;
    host.run ("midi.noteOn", R"({"note": 36, "velocity": 90, "trackIndex": 1})");
    host.run ("midi.noteOff", R"({"note": 36, "trackIndex": 1})");
    const juce::StringArray expected {"1:" + juce::MidiMessage::noteOn (1, 36, (juce::uint8) 90).getDescription()};
    EXPECT_EQ (host.sent, expected);
    EXPECT_EQ (host.keys.joinIntoString ("|"), "36+|36-");
}

TEST (LiveMidiCommands, ControllersAndBend)
{
    MidiHost host;
    EXPECT_EQ (messageOf (host.run ("midi.cc", R"({"controller": 130, "value": 1})")), "controller must be 0-127");
    // A missing value is refused like one out of range; it does not become 0.
    EXPECT_EQ (messageOf (host.run ("midi.cc", R"({"controller": 7})")), "value must be 0-127");
    // Controller 123 is All Notes Off in MIDI, so besides being sent to track 0 it must release
    // the piano roll's keys.
    host.run ("midi.cc", R"({"controller": 123, "value": 0, "trackIndex": 0})");
    // Bend is a 14-bit value: 20000 is cut to 16383, and the call below without a value means the
    // centre, 8192. Neither names a track, so both go to -1.
    host.run ("midi.pitchBend", R"({"value": 20000})");
    host.run ("midi.pitchBend", "{}");
    EXPECT_EQ (host.keys.joinIntoString ("|"), "all-");
    const juce::StringArray expected {"0:" + juce::MidiMessage::controllerEvent (1, 123, 0).getDescription(),
                                      "-1:" + juce::MidiMessage::pitchWheel (1, 16383).getDescription(),
                                      "-1:" + juce::MidiMessage::pitchWheel (1, 8192).getDescription()};
    EXPECT_EQ (host.sent, expected);
}
} // namespace
} // namespace Virodad

#include "remote/ControlStateTopics.h"

// What a "midi.input" subscriber receives for a message from a device.
TEST (MidiInputTopic, SysExIsOneRunOfLowerCaseHexAndOtherMessagesTheirBytes)
{
    // The hex text keeps the framing bytes f0 and f7, and a subscriber tells SysEx from other
    // messages by which properties are present.
    const juce::uint8 sysex[] = {0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7};
    const auto s = Virodad::midiInputTopicValue (juce::MidiMessage (sysex, (int) sizeof (sysex)), "Keys", 2);
    EXPECT_EQ (s["sysex"].toString(), "f07e7f0601f7");
    EXPECT_FALSE (s.hasProperty ("status"));
    EXPECT_EQ (s["source"].toString(), "Keys");
    EXPECT_EQ ((int) s["port"], 2);

    const auto note = Virodad::midiInputTopicValue (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), "Keys", 2);
    EXPECT_EQ ((int) note["status"], 0x90);
    EXPECT_EQ ((int) note["data1"], 61);
    EXPECT_EQ ((int) note["data2"], 100);
    EXPECT_FALSE (note.hasProperty ("sysex"));
    // A program change has just two bytes, the status and the program number, so there is no third
    // byte to read.
    const auto program = Virodad::midiInputTopicValue (juce::MidiMessage::programChange (1, 5), {}, 0);
    EXPECT_EQ ((int) program["data1"], 5);
    EXPECT_EQ ((int) program["data2"], 0) << "a missing byte is 0";
}
