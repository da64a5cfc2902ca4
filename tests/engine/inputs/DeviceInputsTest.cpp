/*
 * Checks the functions that turn a device's active inputs into channel rows, ordinals and a map
 * from channels to listening tracks, and those that apply controller values and notes to a track.
 * The first group works on plain values; the second needs an engine and reads the track's fields
 * or a callback's arguments back. A channel index counts all inputs of the device from zero, while
 * an ordinal counts only the active ones, so the two differ as soon as a lower channel is
 * inactive.
 */
#include "engine/inputs/DeviceInputs.h"
#include "engine/HostAudioProcessor.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
juce::BigInteger bits (std::initializer_list<int> set)
{
    juce::BigInteger b;
    for (int i : set)
        b.setBit (i);
    return b;
}

// A channel of -1 stands for no fixed input; the routing map then picks from the active inputs and
// marks the entry as automatic.
InputTrackView audioTrack (int index, int channel, bool stereo, bool armed = true)
{
    InputTrackView t;
    t.trackIndex = index;
    t.isAudioTrack = true;
    t.inputChannel = channel;
    t.stereo = stereo;
    t.armed = armed;
    return t;
}
} // namespace

TEST (DeviceInputs, ChannelTableListsActiveChannelsWithFallbackNames)
{
    const auto rows = buildInputChannelTable ({"", "Mic 2"}, bits ({0, 1}));
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].channelIndex, 0);
    EXPECT_EQ (rows[0].ordinal, 0);
    EXPECT_EQ (rows[0].displayName, "In 1");
    EXPECT_EQ (rows[1].ordinal, 1);
    EXPECT_EQ (rows[1].displayName, "Mic 2");

    // Channel 3 gets ordinal 1 because channel 1 is the only active one below it.
    const auto some = buildInputChannelTable ({"A", "B", "C", "D"}, bits ({1, 3}));
    ASSERT_EQ (some.size(), 2u);
    EXPECT_EQ (some[1].channelIndex, 3);
    EXPECT_EQ (some[1].ordinal, 1);
    EXPECT_EQ (buildInputChannelTable ({"A", "B"}, {}).size(), 2u) << "no bit set lists every channel";
}

TEST (DeviceInputs, OrdinalCountsActiveChannelsBelow)
{
    const auto active = bits ({1, 3});
    EXPECT_EQ (activeInputOrdinal (active, 3), 1);
    EXPECT_EQ (activeInputOrdinal (active, 1), 0);
    EXPECT_EQ (activeInputOrdinal (active, 2), -1);
    EXPECT_EQ (activeInputOrdinal (active, -1), -1);
    // An empty mask counts every channel as active, as in the channel table, so ordinal and index
    // are equal.
    EXPECT_EQ (activeInputOrdinal ({}, 5), 5);
}

TEST (DeviceInputs, RoutingMapPlacesPairsMonoAndSkipsInactiveChannels)
{
    auto unnamed = audioTrack (0, -1, true);
    auto fixedPair = audioTrack (1, 2, true);
    fixedPair.name = "Guitar";
    auto lonelyStereo = audioTrack (2, 4, true); // 5 is not active: mono on 4
    auto inactive = audioTrack (3, 5, false);
    auto instrument = audioTrack (4, 2, false);
    instrument.isAudioTrack = false;
    auto idle = audioTrack (5, -1, false, false);

    // With 2, 3 and 4 active, the unnamed track and the guitar both take the pair 2 and 3, and the
    // lonely one gets 4. The other three leave no entry: channel 5 is inactive, one is no audio
    // track, and one is unarmed. Entries for a channel keep the order in which the tracks were
    // passed.
    const auto map = buildInputRoutingMap ({unnamed, fixedPair, lonelyStereo, inactive, instrument, idle}, {2, 3, 4});
    ASSERT_EQ (map.size(), 3u);

    ASSERT_EQ (map.at (2).size(), 2u);
    EXPECT_EQ (map.at (2)[0].trackName, "Track 1");
    EXPECT_TRUE (map.at (2)[0].automaticInput);
    EXPECT_EQ (map.at (2)[0].role, InputListenerEntry::left);
    EXPECT_EQ (map.at (2)[1].trackName, "Guitar");
    ASSERT_EQ (map.at (3).size(), 2u);
    EXPECT_EQ (map.at (3)[1].role, InputListenerEntry::right);
    ASSERT_EQ (map.at (4).size(), 1u);
    EXPECT_EQ (map.at (4)[0].trackIndex, 2);
    EXPECT_EQ (map.at (4)[0].role, InputListenerEntry::mono);
}

TEST (DeviceInputs, AutomaticStereoWithOneActiveInputIsMono)
{
    // There is no second active input for the right side, so channel 1 gets a single mono entry
    // instead of a left one without a partner.
    const auto map = buildInputRoutingMap ({audioTrack (0, -1, true)}, {1});
    ASSERT_EQ (map.size(), 1u);
    ASSERT_EQ (map.at (1).size(), 1u);
    EXPECT_EQ (map.at (1)[0].role, InputListenerEntry::mono);
}

TEST (ControllerTargets, ValuesMapOntoVolumePanAndOutputGain)
{
    HostAudioProcessor engine;
    auto& track = *engine.getTrack (2);

    struct Case
    {
        int value;
        float volume, pan, gain;
    };
    // Gain is value / 127 and volume its square: 64 / 127 = 0.503937, squared 0.253952. Pan must
    // be 0 at 64, where a straight line from 0 to 127 would give about 0.0079, so the halves on
    // either side of the centre scale differently.
    const Case cases[] = {{0, 0.0f, -1.0f, 0.0f}, {64, 0.25395250f, 0.0f, 0.50393701f}, {127, 1.0f, 1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE (setTrackVolumeFromController (engine, 2, c.value));
        ASSERT_TRUE (setTrackPanFromController (engine, 2, c.value));
        ASSERT_TRUE (setTrackOutputGainFromController (engine, 2, c.value));
        EXPECT_NEAR (track.volume, c.volume, 1e-6f) << c.value;
        EXPECT_NEAR (track.pan, c.pan, 1e-6f) << c.value;
        EXPECT_NEAR (track.outputGain, c.gain, 1e-6f) << c.value;
    }
    // Indices outside the tracks are refused with false.
    EXPECT_FALSE (setTrackVolumeFromController (engine, 128, 100));
    EXPECT_FALSE (setTrackPanFromController (engine, -1, 100));
}

TEST (ControllerTargets, NotesGoToBuiltInInstrumentsByChannel)
{
    HostAudioProcessor engine;
    engine.getTrack (2)->builtInInstrument = new VirodadTest::DcInstrument(); // the track frees it

    int note = -1, trackIndex = -1;
    auto callback = [&] (int n, int t)
    {
        note = n;
        trackIndex = t;
    };
    // MIDI channels count from 1 and tracks from 0, so channel 3 reaches track 2. Channel 4 means
    // track 3, which has no built-in instrument, so the note is turned down.
    EXPECT_TRUE (playTrackNoteFromController (engine, juce::MidiMessage::noteOn (3, 61, (juce::uint8)100), callback));
    EXPECT_EQ (note, 61);
    EXPECT_EQ (trackIndex, 2);
    EXPECT_FALSE (playTrackNoteFromController (engine, juce::MidiMessage::noteOn (4, 61, (juce::uint8)100), callback));
}
