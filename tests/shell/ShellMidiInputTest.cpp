/*
 * Checks which device MIDI the shell uses itself and which it queues for the engine. Each test
 * injects messages from a second thread, then reads the engine's tracks for what the shell applied
 * and the engine's pending queue for what it passed on. Claimed controllers and a running tutorial
 * change that split, and a program change also leaves a posted step behind.
 */
#include "shell/AppShell.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "shell/ShellMidiInput.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class ShellMidiFixture : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        shell = VirodadTest::makeShell (engine, devices, true);
    }
    // The shell goes before the base fixture it was built on. A test may already have reset it, as
    // resetting an empty pointer does nothing.
    void TearDown() override
    {
        shell.reset();
        ShellHomeFixture::TearDown();
    }

    // As the MIDI input thread delivers them.
    void inject (std::initializer_list<juce::MidiMessage> messages)
    {
        // The join makes the capture by reference valid and the result complete when this returns.
        // The test's thread is blocked meanwhile, so steps posted to it wait for a later pump.
        std::thread input ([&]
                           {
                               for (const auto& m : messages)
                                   shell->handleIncomingMidi (m, "Keys");
                           });
        input.join();
    }

    // Copies under the queue's lock and removes nothing, so a later call still sees earlier
    // messages.
    std::vector<juce::MidiMessage> reachedEngine()
    {
        const juce::ScopedLock sl (engine.deviceMidiQueue.lock);
        std::vector<juce::MidiMessage> out;
        for (const auto& e : engine.deviceMidiQueue.pendingLocked())
            out.push_back (e.message);
        return out;
    }
};

TEST_F (ShellMidiFixture, ControllersSevenTenElevenSetTheChannelsTrack)
{
    struct Case
    {
        int channel, cc, value;
        float volume, pan, expression;
    };
    // The rows build on each other: each expects all three values after its own message. Value 64
    // gives (64/127) squared, about 0.254, and the pan rows keep that volume.
    const Case cases[] = {
        {3, 7, 127, 1.0f, 0.0f, 1.0f},
        {3, 7, 64, (64.0f / 127.0f) * (64.0f / 127.0f), 0.0f, 1.0f},
        {3, 10, 0, (64.0f / 127.0f) * (64.0f / 127.0f), -1.0f, 1.0f},
        {3, 10, 127, (64.0f / 127.0f) * (64.0f / 127.0f), 1.0f, 1.0f},
        {3, 11, 0, (64.0f / 127.0f) * (64.0f / 127.0f), 1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        inject ({juce::MidiMessage::controllerEvent (c.channel, c.cc, c.value)});
        // MIDI channels count from 1 and tracks from 0, so channel 3 is track 2.
        const auto* track = engine.getTrack (c.channel - 1);
        EXPECT_NEAR (track->midiChannelVolume.load(), c.volume, 1.0e-5f) << c.cc << " " << c.value;
        EXPECT_NEAR (track->midiChannelPan.load(), c.pan, 1.0e-5f);
        EXPECT_NEAR (track->midiExpression.load(), c.expression, 1.0e-5f);
    }
    // None of them reached the engine as MIDI; another track was untouched.
    EXPECT_TRUE (reachedEngine().empty());
    EXPECT_EQ (engine.getTrack (0)->midiChannelVolume.load(), 1.0f);
}

TEST_F (ShellMidiFixture, SustainReachesTheEngineAndNotesPlayIt)
{
    inject ({juce::MidiMessage::controllerEvent (1, 64, 127), juce::MidiMessage::noteOn (1, 60, (juce::uint8)100),
             juce::MidiMessage::noteOff (1, 60)});
    const auto got = reachedEngine();
    ASSERT_EQ (got.size(), 3u);
    EXPECT_TRUE (got[0].isSustainPedalOn());
    EXPECT_TRUE (got[1].isNoteOn());
    EXPECT_TRUE (got[2].isNoteOff());
}

TEST_F (ShellMidiFixture, AControllerAMappedControlTakesIsLeftToIt)
{
    shell->getClaimedControllers().set (2, 7, true);
    // Value 0 would have silenced track 1, so a volume still at 1 shows it was not applied.
    inject ({juce::MidiMessage::controllerEvent (2, 7, 0)});
    EXPECT_EQ (engine.getTrack (1)->midiChannelVolume.load(), 1.0f);
    EXPECT_EQ (reachedEngine().size(), 1u); // passed on, not consumed
}

TEST_F (ShellMidiFixture, DuringATutorialOnlyWhatEndsNotesGetsThrough)
{
    inject ({juce::MidiMessage::noteOn (1, 62, (juce::uint8)90)});
    shell->tutorialRunning = true;
    // Three of these six pass: the note-off, the note-on with velocity 0 and all-notes-off. With
    // the earlier note-on that makes four.
    inject ({juce::MidiMessage::noteOn (1, 64, (juce::uint8)90), juce::MidiMessage::controllerEvent (1, 7, 0),
             juce::MidiMessage::noteOff (1, 62), juce::MidiMessage::noteOn (1, 65, (juce::uint8)0),
             juce::MidiMessage::allNotesOff (1), juce::MidiMessage::programChange (1, 3)});
    shell->tutorialRunning = false;
    const auto got = reachedEngine();
    ASSERT_EQ (got.size(), 4u);
    EXPECT_TRUE (got[0].isNoteOn());
    EXPECT_TRUE (got[1].isNoteOff());   // the key held before the tutorial is released
    EXPECT_TRUE (got[2].isNoteOff (true)); // a note-on with velocity 0 is a note-off
    EXPECT_TRUE (got[3].isAllNotesOff());
    EXPECT_EQ (engine.getTrack (0)->midiChannelVolume.load(), 1.0f);
}

TEST_F (ShellMidiFixture, AProgramChangeIsPostedAndDroppedOnceTheShellIsGone)
{
    inject ({juce::MidiMessage::programChange (1, 5)});
    EXPECT_EQ (reachedEngine().size(), 1u);
    shell.reset(); // the posted step must find nothing
    // The condition is never true, so this runs the full 100 ms and gives the posted step its
    // turn.
    VirodadTest::pumpMessagesUntil ([] { return false; }, 100);
}
} // namespace
