/*
 * Checks how the MIDI router copies incoming events to its destinations, and when it releases
 * notes that are still held there. A test sets a JSON state, runs blocks through Router and
 * compares the queued events as plain Routed values. Router::block covers one full cycle: process
 * the input, read the queue, then finish the delivery. A new state shows its effect in the next
 * block, which is why several tests run an empty block right after a change just to collect the
 * releases.
 */
#include "effects/processors/MidiRouterMidiProcessor.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace
{
// A routed event as the tables write it: destination id, position, kind, channel, note, velocity.
struct Routed
{
    std::string target;
    int pos;
    char kind;
    int channel;
    int note;
    int velocity;
    bool operator== (const Routed& o) const
    {
        return std::tie (target, pos, kind, channel, note, velocity) ==
               std::tie (o.target, o.pos, o.kind, o.channel, o.note, o.velocity);
    }
};

std::ostream& operator<< (std::ostream& os, const Routed& r)
{
    return os << "{" << r.target << " " << r.pos << " " << r.kind << " ch" << r.channel << " n" << r.note << " v"
              << r.velocity << "}";
}

// Both arguments are pasted in as raw JSON. `extra` has to begin with a comma because it follows
// instanceId, and `outputs` is a comma-separated list without its brackets.
juce::var routerJson (const juce::String& outputs, const juce::String& extra = {})
{
    return juce::JSON::parse ("{\"instanceId\":\"abc\"" + extra + ",\"outputs\":[" + outputs + "]}");
}

// Type 0 is a track and type 1 a device; a remap of 0 keeps the incoming channel. The strings are
// not escaped, so ids and names must not contain quotes.
juce::String track (const juce::String& id, int remap = 0, const juce::String& name = "T", int type = 0)
{
    return "{\"type\":" + juce::String (type) + ",\"targetId\":\"" + id + "\",\"targetName\":\"" + name +
           "\",\"remapChannel\":" + juce::String (remap) + "}";
}

struct Router
{
    Router() { p.prepareToPlay (48000.0); }

    // Runs a block and returns what the delivery would send; `heard` gets what the track keeps.
    std::vector<Routed> block (juce::MidiBuffer in, int* heard = nullptr)
    {
        // `in` is the function's own copy, so the caller's buffer stays as it was. The router
        // edits this copy, and what is left in it is what the track goes on to hear.
        p.processMidi (in, 120.0, 0.0, 512);
        if (heard != nullptr)
            *heard = in.getNumEvents();
        std::vector<Routed> out;
        for (int i = 0; i < p.getQueuedEventCount(); ++i)
        {
            const auto& e = p.getQueuedEvent (i);
            const auto* d = p.getDestination (e);
            const auto& m = e.message;
            const char kind = m.isNoteOn() ? '+' : m.isNoteOff() ? '-' : m.isController() ? 'c' : '?';
            // For a controller, the note and velocity fields carry the controller number and its
            // value. An event without a destination shows up as "?" instead of crashing the test.
            out.push_back ({d != nullptr ? d->targetId.toStdString() : "?", e.samplePosition, kind, m.getChannel(),
                            m.isController() ? m.getControllerNumber() : m.getNoteNumber(),
                            m.isController() ? m.getControllerValue() : m.getVelocity()});
        }
        // Called after the last read of the queue; the result holds copies and keeps no pointers
        // into it.
        p.finishDelivery();
        return out;
    }

    MidiRouterMidiProcessor p;
};

// The order is position, on/off, channel, note, velocity, so the channel comes before the note.
juce::MidiBuffer notes (std::initializer_list<std::tuple<int, bool, int, int, int>> list)
{
    juce::MidiBuffer b;
    for (const auto& [pos, on, channel, note, velocity] : list)
        b.addEvent (on ? juce::MidiMessage::noteOn (channel, note, (juce::uint8)velocity)
                       : juce::MidiMessage::noteOff (channel, note, (juce::uint8)velocity),
                    pos);
    return b;
}
} // namespace

TEST (MidiRouter, RemapsChannelsAndKeepsOrConsumesTheInput)
{
    Router r;
    // Only the first output receives anything: the second has an empty target id and the third is
    // disabled. An output without an "enabled" key counts as enabled.
    r.p.setState (
        routerJson (track ("bass", 5) + "," + track ("", 0) + "," + "{\"enabled\":false,\"targetId\":\"off\"}"));
    int heard = 0;
    EXPECT_EQ (r.block (notes ({{3, true, 1, 60, 99}}), &heard), (std::vector<Routed>{{"bass", 3, '+', 5, 60, 99}}));
    EXPECT_EQ (heard, 1);

    r.p.setState (routerJson (track ("bass", 5), ",\"consumeInput\":true"));
    r.block (notes ({{3, true, 1, 62, 99}}), &heard);
    EXPECT_EQ (heard, 0);
}

TEST (MidiRouter, VelocityFilterAndNoteRange)
{
    Router r;
    // Without velocity, note-ons go out at 127, but the note-off keeps its release velocity of 44.
    r.p.setState (routerJson (track ("t"), ",\"sendVelocity\":false"));
    EXPECT_EQ (r.block (notes ({{0, true, 2, 60, 30}, {5, false, 2, 60, 44}})),
               (std::vector<Routed>{{"t", 0, '+', 2, 60, 127}, {"t", 5, '-', 2, 60, 44}}));

    r.p.setState (routerJson (track ("t")));
    r.block (notes ({{0, true, 1, 59, 90}}));
    // Both limits are inclusive, so 72 passes. The first note-off for 59 uses up the held note,
    // which is why the second one, at sample 3, is dropped.
    r.p.setState (routerJson (track ("t"), ",\"noteRangeLow\":60,\"noteRangeHigh\":72"));
    // 59 is outside the range but was routed before: its note-off follows; a new 59 does not.
    EXPECT_EQ (
        r.block (notes ({{1, false, 1, 59, 0}, {2, true, 1, 59, 90}, {3, false, 1, 59, 0}, {4, true, 1, 72, 90}})),
        (std::vector<Routed>{{"t", 1, '-', 1, 59, 0}, {"t", 4, '+', 1, 72, 90}}));
}

TEST (MidiRouter, DestinationChangesReleaseOrKeepHeldNotes)
{
    Router r;
    r.p.setState (routerJson (track ("a", 0, "A") + "," + track ("b", 3)));
    r.block (notes ({{0, true, 1, 60, 90}, {0, true, 1, 64, 90}}));

    // Renaming keeps a's notes; b's remap changes, so b's notes are released.
    r.p.setState (routerJson (track ("a", 0, "Renamed") + "," + track ("b", 4)));
    // The releases go out on the old channel 3, where the notes were started, and not on the new
    // channel 4. They are placed at sample 0.
    EXPECT_EQ (r.block ({}), (std::vector<Routed>{{"b", 0, '-', 3, 60, 0}, {"b", 0, '-', 3, 64, 0}}));
    // b holds nothing any more, yet a note-off within the range is still passed on, now on channel
    // 4.
    EXPECT_EQ (r.block (notes ({{7, false, 1, 60, 0}})),
               (std::vector<Routed>{{"a", 7, '-', 1, 60, 0}, {"b", 7, '-', 4, 60, 0}}));

    // Removing a releases what it still holds at the next block.
    r.p.setState (routerJson (track ("b", 4)));
    // The note-off above already ended 60 on a, so 64 is the one note left to release.
    EXPECT_EQ (r.block ({}), (std::vector<Routed>{{"a", 0, '-', 1, 64, 0}}));
}

TEST (MidiRouter, ADestinationPastTheSixtyFourthIsReleasedAtTheNextChange)
{
    // 65 destinations: the last one's held note has no bit in the mask, so a
    // change of state releases it instead of leaving it hanging.
    juce::StringArray outputs;
    for (int i = 0; i < 65; ++i)
        outputs.add (track ("t" + juce::String (i)));
    Router r;
    r.p.setState (routerJson (outputs.joinIntoString (",")));
    EXPECT_EQ (r.block (notes ({{0, true, 1, 60, 90}})).size(), 65u);

    // The list of destinations stays the same and only a setting changes, so t0 to t63 keep their
    // held note without a note-off.
    r.p.setState (routerJson (outputs.joinIntoString (","), ",\"sendPitchBend\":false"));
    EXPECT_EQ (r.block ({}), (std::vector<Routed>{{"t64", 0, '-', 1, 60, 0}}));
}

TEST (MidiRouter, BypassReleasesEveryDestination)
{
    Router r;
    r.p.setState (routerJson (track ("a") + "," + track ("dev", 2, "Out", 1)));
    r.block (notes ({{0, true, 1, 50, 90}}));
    juce::MidiBuffer own;
    r.p.releaseSoundingNotes (own, 9);
    // The releases are queued for the destinations and not written into the track's own buffer.
    // They carry the sample passed in, 9, and dev's comes on its remapped channel 2.
    EXPECT_TRUE (own.isEmpty());
    std::vector<Routed> released;
    for (int i = 0; i < r.p.getQueuedEventCount(); ++i)
    {
        const auto& e = r.p.getQueuedEvent (i);
        released.push_back ({r.p.getDestination (e)->targetId.toStdString(), e.samplePosition, '-',
                             e.message.getChannel(), e.message.getNoteNumber(), 0});
    }
    EXPECT_EQ (released, (std::vector<Routed>{{"a", 9, '-', 1, 50, 0}, {"dev", 9, '-', 2, 50, 0}}));
}

TEST (MidiRouter, OutputTargetsListEnabledTracksOnly)
{
    Router r;
    int changes = 0;
    r.p.onRoutingChanged = [&] { ++changes; };
    r.p.setState (routerJson (track ("a") + "," + track ("dev", 0, "Out", 1) + "," + track ("") + "," +
                              "{\"enabled\":false,\"targetId\":\"x\"}" + "," + track ("b")));
    EXPECT_EQ (changes, 1);
    juce::String ids[4];
    // The return value is the full number of targets, while at most the given number of ids is
    // written. A caller can thus pass null and 0 to ask for the count first.
    EXPECT_EQ (r.p.getOutputTargets (ids, 1), 2);
    EXPECT_EQ (ids[0], "a");
    EXPECT_EQ (r.p.getOutputTargets (nullptr, 0), 2);
    EXPECT_EQ (r.p.getOutputTargets (ids, 4), 2);
    EXPECT_EQ (ids[1], "b");

    // A device still receives MIDI.
    EXPECT_EQ (r.block (notes ({{1, true, 1, 40, 80}})).size(), 3u);
    // The new name and the missing device leave the list of track ids at a, b, so the callback
    // stays silent.
    r.p.setState (routerJson (track ("a", 0, "Other name") + "," + track ("b")));
    EXPECT_EQ (changes, 1);
    // The ids are the same, but their order counts, so this is reported as a change.
    r.p.setState (routerJson (track ("b") + "," + track ("a")));
    EXPECT_EQ (changes, 2);
}

TEST (MidiRouter, QueueKeepsRoomForNoteOffs)
{
    Router r;
    r.p.setState (routerJson (track ("a")));
    juce::MidiBuffer many;
    for (int i = 0; i < 1000; ++i)
        many.addEvent (juce::MidiMessage::controllerEvent (1, 7, i % 128), i % 512);
    // At position 511 and added last, the note-offs come after all the controllers, when the part
    // of the queue open to other events is already full.
    for (int i = 0; i < 200; ++i)
        many.addEvent (juce::MidiMessage::noteOff (1, i % 128), 511);
    const auto out = r.block (many);
    EXPECT_EQ (out.size(), 1024u);
    // The queue takes 896 of the 1000 controllers and drops 104. The remaining 128 places are kept
    // for note-offs, so 72 of the 200 are dropped. That makes 1024 queued and 176 lost.
    EXPECT_EQ (r.p.getOverflowCount(), 1000 - 896 + 200 - 128);
}

TEST (MidiRouter, ProcessMidiNeitherAllocatesNorLocks)
{
    Router r;
    r.p.setState (routerJson (track ("a", 2) + "," + track ("b")));
    // All 30 buffers, ten for each round, are filled before the checker is armed, since adding
    // events allocates. Each even step starts a note that the next step ends: step 4 starts 44 and
    // step 5 ends 39 + 5 = 44.
    std::vector<juce::MidiBuffer> inputs (30);
    for (auto& b : inputs)
        for (int i = 0; i < 20; ++i)
            b.addEvent (i % 2 == 0 ? juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8)90)
                                   : juce::MidiMessage::noteOff (1, 39 + i),
                        i * 10);
    VirodadTest::RealtimeCounts counts;
    for (int round = 0; round < 3; ++round)
    {
        // The first destination alternates between a and c, so the blocks measured include the
        // first one after a changed list. setState itself runs before the checker is armed and is
        // not measured.
        r.p.setState (routerJson (track (round % 2 == 0 ? "a" : "c", 2) + "," + track ("b")));
        VirodadTest::RealtimeChecker armed;
        for (int i = 0; i < 10; ++i)
        {
            auto& b = inputs[(size_t)(round * 10 + i)];
            r.p.processMidi (b, 120.0, 0.0, 512);
            r.p.finishDelivery();
        }
        const auto c = armed.counts();
        counts.allocations += c.allocations;
        counts.frees += c.frees;
        counts.blockingLocks += c.blockingLocks;
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
}
