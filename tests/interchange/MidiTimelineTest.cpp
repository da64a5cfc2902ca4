#include "interchange/midi/MidiTimeline.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
juce::MidiMessage at (juce::MidiMessage m, double tick)
{
    m.setTimeStamp (tick);
    return m;
}

juce::MidiFile fileWith (std::initializer_list<std::initializer_list<juce::MidiMessage>> tracks, int ppq = 480)
{
    juce::MidiFile f;
    f.setTicksPerQuarterNote (ppq);
    for (const auto& t : tracks)
    {
        juce::MidiMessageSequence s;
        for (const auto& m : t)
            s.addEvent (m);
        f.addTrack (s);
    }
    // Through bytes, as a file from disk.
    juce::MemoryOutputStream out;
    f.writeTo (out, 1);
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    juce::MidiFile back;
    EXPECT_TRUE (back.readFrom (in));
    return back;
}
} // namespace

TEST (MidiTimeline, TempoPoints)
{
    const auto file = fileWith ({ { at (juce::MidiMessage::tempoMetaEvent (500000), 0),
                                    at (juce::MidiMessage::tempoMetaEvent (0), 480) },
                                  { at (juce::MidiMessage::tempoMetaEvent (1000000), 960) } });
    const auto points = extractMidiTempoPoints (file);
    ASSERT_EQ (points.size(), 2u) << "a zero tempo is ignored";
    EXPECT_EQ (points[0].beat, 0.0);
    EXPECT_NEAR (points[0].bpm, 120.0, 1.0e-9);
    EXPECT_EQ (points[1].beat, 2.0);
    EXPECT_NEAR (points[1].bpm, 60.0, 1.0e-9);
    EXPECT_FALSE (points[1].ramp);
}

TEST (MidiTimeline, MeterPointsTable)
{
    struct Case
    {
        const char* name;
        std::vector<std::tuple<double, int, int>> signatures; // tick, numerator, denominator
        std::vector<std::tuple<int, int, int>> expected;      // bar, numerator, denominator
    };
    const Case cases[] = {
        { "3/4 then 6/8 three bars later", { { 0, 3, 4 }, { 4320, 6, 8 } }, { { 0, 3, 4 }, { 3, 6, 8 } } },
        { "first at beat 8", { { 3840, 3, 4 } }, { { 0, 4, 4 }, { 2, 3, 4 } } },
        { "first at beat 1 rounds to bar 0", { { 480, 7, 8 } }, { { 0, 7, 8 } } },
        { "two at one tick", { { 0, 4, 4 }, { 0, 5, 4 } }, { { 0, 4, 4 }, { 0, 5, 4 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MidiMessageSequence s;
        juce::MidiFile f;
        f.setTicksPerQuarterNote (480);
        for (const auto& [tick, n, d] : c.signatures)
            s.addEvent (at (juce::MidiMessage::timeSignatureMetaEvent (n, d), tick));
        f.addTrack (s);
        const auto points = extractMidiMeterPoints (f);
        ASSERT_EQ (points.size(), c.expected.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            EXPECT_EQ (points[i].bar, std::get<0> (c.expected[i]));
            EXPECT_EQ (points[i].numerator, std::get<1> (c.expected[i]));
            EXPECT_EQ (points[i].denominator, std::get<2> (c.expected[i]));
        }
    }
}

TEST (MidiTimeline, KeySignatures)
{
    const auto file = fileWith ({ { at (juce::MidiMessage::keySignatureMetaEvent (2, false), 0),
                                    at (juce::MidiMessage::keySignatureMetaEvent (2, false), 16 * 480),
                                    at (juce::MidiMessage::keySignatureMetaEvent (0, false), 20 * 480),
                                    at (juce::MidiMessage::keySignatureMetaEvent (0, true), 20 * 480),
                                    at (juce::MidiMessage::keySignatureMetaEvent (-7, false), 24 * 480),
                                    at (juce::MidiMessage::keySignatureMetaEvent (-1, false), 28 * 480) } });
    const auto events = extractMidiKeySignatures (file);
    const std::vector<HarmonyScaleEvent> expected { { 0.0, 2, "major" }, { 20.0, 9, "minor" }, { 24.0, 11, "major" },
                                                    { 28.0, 5, "major" } };
    EXPECT_EQ (events, expected);
}

TEST (MidiTimeline, SmpteFilesGiveNothing)
{
    juce::MidiFile f;
    f.setSmpteTimeFormat (25, 40);
    juce::MidiMessageSequence s;
    s.addEvent (at (juce::MidiMessage::tempoMetaEvent (500000), 0));
    s.addEvent (at (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 0));
    s.addEvent (at (juce::MidiMessage::keySignatureMetaEvent (1, false), 0));
    f.addTrack (s);
    EXPECT_TRUE (extractMidiTempoPoints (f).empty());
    EXPECT_TRUE (extractMidiMeterPoints (f).empty());
    EXPECT_TRUE (extractMidiKeySignatures (f).empty());
}

TEST (MidiTimeline, DamagedMetaEventsAreSkipped)
{
    // Raw meta events as a damaged file gives them: a denominator power of 161, fields cut short.
    const auto meta = [] (std::initializer_list<juce::uint8> bytes, double tick)
    { return at (juce::MidiMessage (std::data (bytes), (int) bytes.size()), tick); };
    const auto file = fileWith ({ { meta ({ 0xff, 0x58, 0x04, 3, 2, 24, 8 }, 0),
                                    meta ({ 0xff, 0x58, 0x04, 5, 161, 24, 8 }, 480),
                                    meta ({ 0xff, 0x58, 0x01, 7 }, 960),
                                    meta ({ 0xff, 0x51, 0x02, 0x07, 0xa1 }, 0),
                                    meta ({ 0xff, 0x59, 0x01, 0x02 }, 0) } });
    const auto meters = extractMidiMeterPoints (file);
    ASSERT_EQ (meters.size(), 1u);
    EXPECT_EQ (meters[0].numerator, 3);
    EXPECT_EQ (meters[0].denominator, 4);
    EXPECT_TRUE (extractMidiTempoPoints (file).empty());
    EXPECT_TRUE (extractMidiKeySignatures (file).empty());
}
