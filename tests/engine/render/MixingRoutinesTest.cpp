/*
 * Calls the mixing helpers directly, with no engine running: pan gains, buffer additions, ramp
 * speed, clearing of bad buffers, MIDI text, channel-mode messages and the result built for a
 * rendered track. The audio tests use short buffers of one constant value, so an expected sample
 * is simply the old value plus source times gain. The last test links the pan gains to the render
 * job, whose plan entry supplies the volume and pan.
 */
#include "engine/mixing/MixingRoutines.h"
#include "engine/Track.h"
#include "engine/render/InstrumentStage.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
juce::AudioBuffer<float> constant (int channels, int samples, float value)
{
    // JUCE leaves the samples of a new buffer uninitialised, so every channel has to be filled,
    // even for a value of 0.
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, samples);
    return b;
}
} // namespace

TEST (MixingRoutines, EqualPowerPanIsExactAtBothEndsAndCentre)
{
    struct Case
    {
        float pan, gain, left, right;
    } cases[] = {{-1.0f, 1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.70710678f, 0.70710678f}, {1.0f, 1.0f, 0.0f, 1.0f},
                 {-3.0f, 0.5f, 0.5f, 0.0f}, {0.0f, 2.0f, 1.41421356f, 1.41421356f}};

    for (const auto& c : cases)
    {
        // Pan is limited to -1..1 first, so -3 at gain 0.5 gives 0.5 and 0. The gain then scales
        // both sides without a ceiling: at centre, 2 x 0.7071 = 1.4142.
        const auto [l, r] = equalPowerPanGains (c.pan, c.gain);
        EXPECT_NEAR (l, c.left, 1e-6f) << c.pan;
        EXPECT_NEAR (r, c.right, 1e-6f) << c.pan;
    }
}

TEST (MixingRoutines, MonoSourceIntoStereoUsesTheMonoGainOnBothSides)
{
    auto dest = constant (2, 8, 0.0f);
    // Filling with 0 does not set JUCE's cleared flag, but clear() does, so this addition starts
    // from a buffer marked as silent.
    dest.clear();
    const auto source = constant (1, 8, 1.0f);

    // The gains are left 0.5, right 0.7 and mono 0.6. All three differ, so 0.6 on both sides can
    // only come from the mono gain.
    EXPECT_TRUE (addBufferWithGains (dest, source, 8, 0.5f, 0.7f, 0.6f, 0));
    EXPECT_FLOAT_EQ (dest.getSample (0, 3), 0.6f);
    EXPECT_FLOAT_EQ (dest.getSample (1, 3), 0.6f);
}

TEST (MixingRoutines, AdditionsRespectOffsetsAndRefuseEmptyRanges)
{
    auto dest = constant (2, 8, 1.0f);
    const auto source = constant (2, 8, 1.0f);

    // Offset 6 leaves room for two of the 8 samples asked for, so the addition is cut to samples 6
    // and 7: 1 + 0.5 on the left, 1 + 0.25 on the right. Sample 5 keeps its 1.0.
    EXPECT_TRUE (addBufferWithGains (dest, source, 8, 0.5f, 0.25f, 1.0f, 6));
    EXPECT_FLOAT_EQ (dest.getSample (0, 5), 1.0f);
    EXPECT_FLOAT_EQ (dest.getSample (0, 6), 1.5f);
    EXPECT_FLOAT_EQ (dest.getSample (1, 7), 1.25f);
    EXPECT_FALSE (addBufferWithGains (dest, source, 8, 1.0f, 1.0f, 1.0f, -1));
    // Offset 8 is the first index past the end, so nothing would be left to add and the call
    // returns false, as it does for a negative offset.
    EXPECT_FALSE (addBufferWithGains (dest, source, 8, 1.0f, 1.0f, 1.0f, 8));

    // A stereo source into the last device channel: both halves at half gain.
    auto device = constant (3, 4, 0.0f);
    // Channel 2 has no partner here, so both source sides land on it: 1.0 x 0.5 + 1.0 x 0.5 = 1.0.
    // Channel 1 must stay at 0.
    EXPECT_TRUE (addBufferToChannelPair (device, 2, {}, source, 4, 1.0f, 1.0f, 1.0f, 0.5f, 0));
    EXPECT_FLOAT_EQ (device.getSample (2, 0), 1.0f);
    EXPECT_FLOAT_EQ (device.getSample (1, 0), 0.0f);
}

TEST (MixingRoutines, GainMovesAtMostOnePerFiveMilliseconds)
{
    // 1.0 -> 0.0 at 48 kHz in 128-sample segments: 128 / 240 of the way.
    EXPECT_NEAR (gainRampFraction (0.7071f, 0.7071f, 1.0f, 0.0f, 0.0f, 0.0f, 128, 48000.0), 128.0 / 240.0, 1e-6);
    // A small move completes at once; a whole 5 ms segment always completes.
    EXPECT_FLOAT_EQ (gainRampFraction (1.0f, 1.0f, 1.0f, 0.9f, 0.9f, 0.9f, 128, 48000.0), 1.0f);
    // The largest of the three gain changes sets the pace. A change of 1.0 needs 240 samples, so
    // the fraction is 240 / 240; the change of 0.1 above needs only 24 of its 128 samples.
    EXPECT_FLOAT_EQ (gainRampFraction (1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 240, 48000.0), 1.0f);
}

TEST (MixingRoutines, NonFiniteAndRunawayBuffersAreCleared)
{
    struct Case
    {
        float bad;
        bool cleared;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), true},
                 {std::numeric_limits<float>::infinity(), true},
                 {100001.0f, true},
                 {99999.0f, false}};

    for (const auto& c : cases)
    {
        auto b = constant (2, 16, 0.25f);
        // One bad sample on the right must silence the whole buffer, which is why the first sample
        // on the left is read back below. The limit for finite values lies between 99999 and
        // 100001.
        b.setSample (1, 9, c.bad);
        EXPECT_EQ (clearIfNonFinite (b, 16), c.cleared) << c.bad;
        EXPECT_EQ (b.hasBeenCleared(), c.cleared);
        EXPECT_EQ (b.getSample (0, 0), c.cleared ? 0.0f : 0.25f);
    }
}

// The first matching form wins: channel-mode messages are controllers first.
TEST (MixingRoutines, MidiMessagesReadAsText)
{
    const juce::uint8 sysex[] = {1, 2, 3};
    const struct
    {
        juce::MidiMessage message;
        const char* text;
    } cases[] = {
        {juce::MidiMessage::noteOn (2, 60, (juce::uint8)100), "NoteOn ch=2 note=60 vel=100"},
        {juce::MidiMessage::noteOn (2, 60, (juce::uint8)0), "NoteOff ch=2 note=60"},
        {juce::MidiMessage::noteOff (1, 61), "NoteOff ch=1 note=61"},
        {juce::MidiMessage::pitchWheel (4, 16383), "PitchWheel ch=4 value=16383"},
        {juce::MidiMessage::controllerEvent (5, 7, 99), "CC ch=5 cc=7 value=99"},
        {juce::MidiMessage::allNotesOff (3), "CC ch=3 cc=123 value=0"},
        {juce::MidiMessage::allSoundOff (16), "CC ch=16 cc=120 value=0"},
        {juce::MidiMessage::aftertouchChange (6, 64, 33), "Aftertouch ch=6 note=64 value=33"},
        {juce::MidiMessage::channelPressureChange (7, 12), "ChannelPressure ch=7 value=12"},
        {juce::MidiMessage::programChange (1, 5), "Other status=0xc0"},
        {juce::MidiMessage::createSysExMessage (sysex, 3), "Other status=0xf0"},
    };
    // A note-on with velocity 0 counts as a note-off, as MIDI defines it. Messages without a form
    // of their own show just the status byte, whose low four bits are the channel less one, hence
    // 0xc0 for channel 1.
    for (const auto& c : cases)
        EXPECT_EQ (describeMidiMessage (c.message), c.text);
}

TEST (MixingRoutines, ChannelModeMessagesSkipKeptChannels)
{
    juce::MidiBuffer midi;
    // A set bit n keeps channel n + 1. 0xFFFE has only bit 0 clear, so channels 2 to 16 are
    // skipped and the three messages counted below all belong to channel 1.
    addChannelModeMessages (midi, 5, true, (uint16_t)0xFFFE); // only channel 1
    int count = 0;
    for (const auto m : midi)
    {
        EXPECT_EQ (m.getMessage().getChannel(), 1);
        EXPECT_EQ (m.samplePosition, 5);
        ++count;
    }
    EXPECT_EQ (count, 3);
}

TEST (TrackRenderResult, CarriesThePlanEntrysGainsFlagsAndCompensationDelay)
{
    Track track;
    TrackRenderScratch scratch;
    BlockTransport transport;
    transport.numSamples = 64;
    transport.inputOffset = 3;
    TrackRenderPlanEntry entry;
    entry.volume = 0.5f;
    entry.pan = -1.0f;
    entry.graphTrackValue = 240;
    // The job holds the entry's address, not a copy, so the change to the entry further down
    // reaches the second call through this same job.
    const TrackRenderJob job{2, &track, &entry, &transport, &scratch};

    const auto result = buildTrackRenderResult (job, true);
    EXPECT_EQ (result.trackIndex, 2);
    EXPECT_EQ (result.graphTrackValue, 240);
    EXPECT_EQ (result.inputOffset, 3);
    EXPECT_TRUE (result.meteringSuspended);
    EXPECT_NEAR (result.panGainLeft, 0.5f, 1e-6f);
    EXPECT_NEAR (result.panGainRight, 0.0f, 1e-6f);
    // With no automation set up, the result holds -1 for volume and -2 for pan. The pan value lies
    // outside -1..1 and so cannot be mistaken for a real position.
    EXPECT_EQ (result.volumeAutomationValue, -1.0f);
    EXPECT_EQ (result.panAutomationValue, -2.0f);

    // A solo feeder is silenced in the mix by a ramp to zero, yet its graphTrackValue still comes
    // through unchanged.
    entry.soloFeeder = true;
    const auto feeder = buildTrackRenderResult (job, false);
    EXPECT_EQ (feeder.volumeGain, 0.0f);
    EXPECT_TRUE (feeder.muteRampToZero);
    EXPECT_EQ (feeder.graphTrackValue, 240);
}
