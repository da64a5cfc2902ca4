/*
 * Checks the accessors that makePianoRollEngineAccess builds over a HostAudioProcessor, with a
 * separate engine for each test. A value is set on one side, the access object or the engine's
 * public fields, and read back on either. A loop edit shows in getEngineRange at once but in
 * getSnapshotRange only after blocks have been processed, so the loop test calls prepareToPlay
 * first and runBlocks after the edits. Preview notes are read back from the live queue, in a test
 * that processes no block.
 */
#include "engine/HostAudioProcessor.h"
#include "shell/editors/PianoRollEngineAccessFactory.h"

#include <gtest/gtest.h>

namespace
{
// Holds the queue's own lock for the whole walk and copies each message, so the result stays valid
// after the lock is released. The queue is not emptied.
std::vector<juce::MidiMessage> queuedLiveMidi (HostAudioProcessor& engine)
{
    const juce::ScopedLock lock (engine.liveMidiLock);
    std::vector<juce::MidiMessage> out;
    for (const auto m : engine.liveMidiBuffer)
        out.push_back (m.getMessage());
    return out;
}

// Processes stereo blocks of 64 samples, the block size the loop test gives to prepareToPlay.
void runBlocks (HostAudioProcessor& engine, int count)
{
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (int i = 0; i < count; ++i)
        engine.processBlock (buffer, midi);
}

TEST (PianoRollEngineAccess, BeforeTheFirstBlockTheDefaultsThenWhatTheEnginePublished)
{
    HostAudioProcessor engine;
    const auto access = Virodad::makePianoRollEngineAccess (engine);
    EXPECT_DOUBLE_EQ (access.getTempo(), 120.0);
    EXPECT_EQ (access.getBeatsPerBar(), 4);
    EXPECT_EQ (access.getSnapshotRange(), (std::pair{0.0, -1.0}));
    EXPECT_FALSE (access.isPlaying());
    EXPECT_FALSE (access.getEngineFlag());
}

TEST (PianoRollEngineAccess, LoopEndsAreSetOneAtATimeAndPublishedWithTheNextBlock)
{
    HostAudioProcessor engine;
    engine.prepareToPlay (48000.0, 64);
    const auto access = Virodad::makePianoRollEngineAccess (engine);
    int told = 0;
    engine.loopState.onLoopChanged = [&told] { ++told; };

    access.setRangeEnd (4.0);
    access.setRangeStart (1.5);
    EXPECT_EQ (access.getEngineRange(), (std::pair{1.5, 4.0})) << "the end stays";
    EXPECT_EQ (told, 2);
    EXPECT_EQ (access.getSnapshotRange(), (std::pair{0.0, -1.0})) << "not yet published";
    runBlocks (engine, 5); // past the ring's four slots
    EXPECT_EQ (access.getSnapshotRange(), (std::pair{1.5, 4.0}));

    access.setRangeEnd (-3.0); // any negative end: none
    // The -3.0 reads back as -1.0, the same end a loop that was never set shows, and the start
    // keeps its 1.5.
    EXPECT_EQ (access.getEngineRange(), (std::pair{1.5, -1.0}));
}

TEST (PianoRollEngineAccess, NotesGoToTheLiveQueueOnChannelOne)
{
    HostAudioProcessor engine;
    const auto access = Virodad::makePianoRollEngineAccess (engine);
    access.previewNoteOn (64, 100);
    access.previewNoteOff (64);
    access.previewNoteOn (300, 900); // out of range: clamped, never a malformed message
    const auto queued = queuedLiveMidi (engine);
    ASSERT_EQ (queued.size(), 3u);
    EXPECT_TRUE (queued[0].isNoteOn());
    EXPECT_EQ (queued[0].getChannel(), 1);
    EXPECT_EQ (queued[0].getNoteNumber(), 64);
    EXPECT_EQ (queued[0].getVelocity(), 100);
    EXPECT_TRUE (queued[1].isNoteOff());
    EXPECT_EQ (queued[1].getChannel(), 1);
    EXPECT_EQ (queued[1].getNoteNumber(), 64);
    EXPECT_EQ (queued[2].getNoteNumber(), 127);
    EXPECT_EQ (queued[2].getVelocity(), 127);
}

TEST (PianoRollEngineAccess, TransportPreviewLoopDiscontinuityAndSettings)
{
    HostAudioProcessor engine;
    const auto access = Virodad::makePianoRollEngineAccess (engine);

    engine.playing.store (true);
    EXPECT_TRUE (access.isPlaying());

    engine.loopState.startMidiPreview (0.0, 2.0, juce::MidiBuffer(), 42);
    EXPECT_TRUE (access.getEngineFlag());
    access.setRangeStart (0.5); // moving the loop keeps the preview running
    EXPECT_TRUE (access.getEngineFlag());
    engine.loopState.stopPreview();
    EXPECT_FALSE (access.getEngineFlag());

    // Cleared first, so that the true read below can only come from raiseEngineRequest.
    engine.transportDiscontinuity.store (false);
    access.raiseEngineRequest();
    EXPECT_TRUE (engine.transportDiscontinuity.load());

    engine.pianoRollInteraction.showNoteNames = false;
    engine.pianoRollInteraction.activePreset = "Compact";
    const auto copy = access.getInteractionSettings();
    EXPECT_FALSE (copy.showNoteNames) << "the engine's, read when asked, not when made";
    EXPECT_EQ (copy.activePreset, "Compact");
}
} // namespace
