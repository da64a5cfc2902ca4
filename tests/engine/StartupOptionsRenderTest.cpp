/*
 * Renders blocks through a HostAudioProcessor to check that the startup options act on its audio
 * and MIDI. EngineBuilder puts probe instruments and effects into tracks, notes go in through
 * queueLiveMidi or sendTrackNote, and the next block carries them to the probes, which record what
 * reaches them. The last test renders nothing and calls withForcedChannel directly.
 */
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

// A built-in effect that keeps the first sample it was handed and passes the audio on.
class InputProbe : public InternalEffectProcessor
{
public:
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>& buffer) override { seen = buffer.getSample (0, 0); }
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }

    // Starts at a level that no case expects, so a probe that was never run fails even the silent
    // case, which expects 0.
    float seen = -1.0f;
};

// Counts the channels its note-ons arrive on.
class ChannelProbe : public DcInstrument
{
public:
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override
    {
        // Counted before the base class gets the buffer, since it takes it by non-const reference
        // and could change it.
        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            if (m.isNoteOn())
                ++noteOnsOnChannel[(size_t)m.getChannel()];
        }
        DcInstrument::render (output, midi);
    }

    // MIDI channels run from 1 to 16 and index this array directly, so it has 17 entries and entry
    // 0 stays unused.
    std::array<int, 17> noteOnsOnChannel{};
};
} // namespace

TEST (PreEffectGainRender, TheChainReceivesTheTrimmedSignal)
{
    struct Case
    {
        float db;
        float expected; // DC level 1 into the chain times 10^(dB/20)
    };
    const Case cases[] = {{0.0f, 1.0f}, {-6.0f, 0.501187f}, {6.0f, 1.995262f}, {-100.0f, 0.0f}};
    for (const auto& c : cases)
    {
        HostAudioProcessor engine;
        EngineBuilder build{engine, rate, block};
        build.instrument (0, std::make_unique<DcInstrument>());
        auto probe = std::make_unique<InputProbe>();
        // Taken before the move, which leaves the unique_ptr empty.
        auto& seen = *probe;
        build.effect (0, std::move (probe));
        engine.setPreEffectGainDb (c.db);
        engine.sendTrackNote (0, 1, juce::MidiMessage::noteOn (1, 60, (juce::uint8)127));

        juce::AudioBuffer<float> out (2, block);
        juce::MidiBuffer midi;
        engine.processBlock (out, midi); // takes the note in
        RealtimeCounts counts;
        {
            RealtimeChecker armed;
            engine.processBlock (out, midi);
            // Copied while the checker is still in scope; the expectations below build strings and
            // run after it has ended, so their allocations are not counted.
            counts = armed.counts();
        }
        EXPECT_TRUE (counts.clean()) << describe (counts);
        EXPECT_NEAR (seen.seen, c.expected, 1e-5f) << c.db;
    }
}

TEST (ForcedMidiChannel, LiveNotesArriveOnTheForcedChannelAndTheirOffsStillMatch)
{
    struct Case
    {
        int forced;
        int expectedChannel;
    };
    // The notes are sent on channel 3. Forced 0 leaves them there, 10 and 16 move them, and 3
    // forces the channel they already have.
    const Case cases[] = {{0, 3}, {10, 10}, {16, 16}, {3, 3}};
    for (const auto& c : cases)
    {
        HostAudioProcessor engine;
        EngineBuilder build{engine, rate, block};
        auto& selected = build.instrument (0, std::make_unique<ChannelProbe>());
        auto& played = build.instrument (1, std::make_unique<ChannelProbe>());
        // Makes track 0 the one that queueLiveMidi plays, while sendTrackNote names track 1
        // itself, so both ways in are covered.
        engine.setCurrentTrack (0);
        engine.forcedMidiChannel.store (c.forced);

        engine.queueLiveMidi (juce::MidiMessage::noteOn (3, 60, (juce::uint8)100));
        engine.sendTrackNote (1, 1, juce::MidiMessage::noteOn (3, 62, (juce::uint8)100));
        renderBlocks (engine, 1, block);
        EXPECT_EQ (selected.noteOnsOnChannel[(size_t)c.expectedChannel], 1) << c.forced;
        EXPECT_EQ (played.noteOnsOnChannel[(size_t)c.expectedChannel], 1) << c.forced;

        std::array<float, 128> velocity{}, loudest{};
        std::array<int32_t, 128> channel{};
        engine.getHeldNotes (1, 1000, velocity.data(), channel.data(), loudest.data());
        EXPECT_EQ (channel[62], c.expectedChannel) << c.forced;

        // Sent on channel 3 although the note-on arrived on the forced one, such as 10. The off
        // has to be moved as well, or the note would stay held.
        engine.sendTrackNote (1, 1, juce::MidiMessage::noteOff (3, 62));
        renderBlocks (engine, 1, block);
        EXPECT_EQ (played.noteOffs, 1) << c.forced;
        // Cleared so that the velocity from the earlier call cannot pass for a note still held.
        velocity.fill (0.0f);
        engine.getHeldNotes (1, 1000, velocity.data(), channel.data(), loudest.data());
        EXPECT_FLOAT_EQ (velocity[62], 0.0f) << "the off found its on: " << c.forced;
    }
}

TEST (ForcedMidiChannel, MessagesWithoutAChannelPassUnchanged)
{
    HostAudioProcessor engine;
    engine.forcedMidiChannel.store (5);
    const uint8_t sysex[] = {0x7e, 0x7f, 0x06, 0x01};
    const auto system = juce::MidiMessage::createSysExMessage (sysex, (int)sizeof (sysex));
    EXPECT_EQ (engine.withForcedChannel (system).getRawDataSize(), system.getRawDataSize());
    // A system message has no channel bits. Writing channel 5 into the low half of the clock byte
    // 0xf8 would make it 0xf4, another message.
    EXPECT_EQ (engine.withForcedChannel (juce::MidiMessage::midiClock()).getRawData()[0], 0xf8);
    EXPECT_EQ (engine.withForcedChannel (juce::MidiMessage::controllerEvent (1, 7, 90)).getChannel(), 5);
}
