#include "engine/midi/OrderedMidiAppend.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Event = std::pair<int, juce::MidiMessage>;

juce::MidiBuffer insertedOneByOne (const std::vector<Event>& base, const std::vector<Event>& added)
{
    juce::MidiBuffer buffer;
    for (const auto* list : {&base, &added})
        for (const auto& [sample, message] : *list)
            buffer.addEvent (message, sample);
    return buffer;
}

bool sameBytes (const juce::MidiBuffer& a, const juce::MidiBuffer& b)
{
    // Empty buffers hold no storage: memcmp is not given their null pointers.
    return a.data.size() == b.data.size()
           && (a.data.isEmpty() || std::memcmp (a.data.begin(), b.data.begin(), (size_t)a.data.size()) == 0);
}

// The merge gives what adding the second buffer's events one by one gives:
// time order, and at one sample the first buffer's events before the second's.
TEST (OrderedMidiAppend, MergingEqualsInsertingEachEvent)
{
    const auto on = [] (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8)90); };
    const auto off = [] (int note) { return juce::MidiMessage::noteOff (2, note); };
    const juce::uint8 sysex[] = {1, 2, 3, 4};
    const struct
    {
        const char* what;
        std::vector<Event> base, added;
    } cases[] = {
        {"both empty", {}, {}},
        {"only added", {}, {{0, on (1)}, {0, off (1)}, {7, on (2)}}},
        {"only base", {{3, on (1)}, {3, on (2)}}, {}},
        {"ties keep the base first", {{0, on (1)}, {5, on (2)}, {5, on (3)}},
         {{0, off (1)}, {5, off (2)}, {5, off (3)}, {9, on (4)}}},
        {"interleaved", {{2, on (10)}, {4, on (11)}, {100, on (12)}}, {{1, off (10)}, {3, off (11)}, {99, off (12)}, {101, on (13)}}},
        {"system exclusive", {{1, juce::MidiMessage::createSysExMessage (sysex, 4)}}, {{1, on (5)}, {0, off (5)}}},
    };
    for (const auto& c : cases)
    {
        juce::MidiBuffer base, added, merged;
        for (const auto& [sample, message] : c.base)
            base.addEvent (message, sample);
        // The added events arrive in time order, as a clip's do.
        auto inOrder = c.added;
        std::stable_sort (inOrder.begin(), inOrder.end(), [] (const Event& a, const Event& b) { return a.first < b.first; });
        for (const auto& [sample, message] : inOrder)
            Virodad::appendMidiInOrder (added, message, sample);
        EXPECT_TRUE (sameBytes (added, insertedOneByOne ({}, inOrder))) << c.what;
        Virodad::mergeMidiInOrder (base, added, merged);
        EXPECT_TRUE (sameBytes (merged, insertedOneByOne (c.base, inOrder))) << c.what;

        juce::MidiBuffer copy;
        copy.addEvent (on (99), 0);
        Virodad::appendAllMidiInOrder (copy, merged);
        juce::MidiBuffer expected;
        expected.addEvent (on (99), 0);
        expected.addEvents (merged, 0, -1, 0);
        EXPECT_TRUE (sameBytes (copy, expected)) << c.what;
    }
}

// A dense clip played through a track in long blocks: offs and ons of one
// pitch share samples, so their order shows in the sound. The instrument
// hears, and the track renders, what it did when each clip event was inserted
// on its own (the figures were taken from that build, with libstdc++'s
// string hash).
TEST (OrderedMidiAppend, ADenseClipRendersAsBeforeTheEventsWereMerged)
{
    constexpr double rate = 48000.0;
    constexpr int block = 4096;
    HostAudioProcessor engine;
    VirodadTest::EngineBuilder build (engine, rate, block);
    auto& instrument = build.instrument (0, std::make_unique<VirodadTest::MessageKeepingInstrument>());
    build.instrument (1, std::make_unique<VirodadTest::SineInstrument>());
    std::vector<VirodadTest::EngineBuilder::Note> notes;
    // Notes a thousandth of a beat apart, as long as four of them: one pitch
    // ends where its next note starts.
    for (int i = 0; i < 3000; ++i)
        notes.push_back ({36 + i % 4, 1 + i % 127, i * 0.001, 0.004});
    build.notes (0, notes);
    build.notes (1, notes);
    build.graph();
    build.play();
    const auto audio = VirodadTest::renderBlocks (engine, 12, block);
    build.stop();

    juce::MemoryBlock heard;
    int events = 0;
    for (const auto& blockMessages : *instrument.received)
        for (const auto& m : blockMessages)
        {
            const auto at = (juce::int32)m.getTimeStamp();
            heard.append (&at, sizeof (at));
            heard.append (m.getRawData(), (size_t)m.getRawDataSize());
            ++events;
        }
    juce::MemoryBlock samples (audio.getReadPointer (0), (size_t)audio.getNumSamples() * sizeof (float));
    samples.append (audio.getReadPointer (1), (size_t)audio.getNumSamples() * sizeof (float));
    const auto heardHash = juce::String::toHexString ((juce::int64)std::hash<std::string> {} (
        std::string (static_cast<const char*> (heard.getData()), heard.getSize())));
    const auto sampleHash = juce::String::toHexString ((juce::int64)std::hash<std::string> {} (
        std::string (static_cast<const char*> (samples.getData()), samples.getSize())));
    EXPECT_EQ (events, 4178);
    EXPECT_EQ (heardHash, "e73cbb78746556dc");
    EXPECT_EQ (sampleHash, "ac0c34c8609c80b9");
}
} // namespace
