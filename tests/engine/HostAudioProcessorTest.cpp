/*
 * Drives HostAudioProcessor through processBlock and checks what a block does to the buffer, the
 * MIDI, the tracks and the state snapshot. Track changes are queued with enqueueTrackCommand and
 * take effect only when a block drains the queue, so most tests enqueue, run a block and then read
 * the track. BusyEngine covers blocks that may not render, because the engine lock is held
 * elsewhere or the callback is suspended; those fade out and leave the queue alone. The remaining
 * tests cover silence, overflow, the idle-skip switch, preparation during an export and the play
 * head.
 */
#include "engine/EngineTestHelpers.h"
#include "support/QuietProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

namespace
{
using namespace Virodad;
using VirodadTest::LockHolder;
using VirodadTest::ToneEngine;

// Looks at each sample by itself because a peak search built on comparisons can pass over a NaN.
bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (!std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}

void fill (juce::AudioBuffer<float>& b, float value)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, b.getNumSamples());
}

TEST (HostAudioProcessor, HasOneHundredTwentyEightTracksWithDistinctEngineIds)
{
    HostAudioProcessor engine;
    EXPECT_EQ (engine.getName(), juce::String ("HostProcessor"));
    // Both ends are probed: -1 and 128 lie just outside the valid range of 0 to 127 and yield null
    // instead of a neighbouring track.
    EXPECT_EQ (engine.getTrack (-1), nullptr);
    EXPECT_EQ (engine.getTrack (128), nullptr);
    ASSERT_NE (engine.getTrack (0), nullptr);

    std::set<uint64_t> ids;
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
    {
        auto* t = engine.getTrack (i);
        ASSERT_NE (t, nullptr) << i;
        EXPECT_GE (t->engineId, 2u) << "1 is the master, 0 nobody";
        ids.insert (t->engineId);
    }
    EXPECT_EQ (ids.size(), 128u);

    // Built while the first engine is still alive, so a counter kept per engine would hand out the
    // same ids again and fail here.
    HostAudioProcessor other;
    EXPECT_EQ (ids.count (other.getTrack (0)->engineId), 0u) << "ids are process-wide";
}

struct DeviceSetup
{
    double rate;
    int blockSize;
    int channels;
};

class EngineSilence : public ::testing::TestWithParam<DeviceSetup>
{
};

TEST_P (EngineSilence, EmptyProjectRendersFiniteSilenceOverTheDeviceInputs)
{
    const auto setup = GetParam();
    HostAudioProcessor engine;
    engine.prepareToPlay (setup.rate, setup.blockSize);

    juce::AudioBuffer<float> buffer (setup.channels, setup.blockSize);
    juce::MidiBuffer midi;
    // The input is written again before each block, so a block that returned without clearing the
    // buffer would show a peak of 0.3.
    for (int block = 0; block < 32; ++block)
    {
        fill (buffer, 0.3f); // device input on entry
        engine.processBlock (buffer, midi);
        ASSERT_TRUE (allFinite (buffer)) << "block " << block;
        ASSERT_EQ (buffer.getMagnitude (0, setup.blockSize), 0.0f) << "block " << block;
    }
    EXPECT_EQ (engine.blocksCompleted.load(), 32u);
}

// The last two cases are the extremes: eight channels, and a mono block of a single sample. Code
// that assumes stereo or a longer block fails there.
INSTANTIATE_TEST_SUITE_P (Devices, EngineSilence,
                          ::testing::Values (DeviceSetup{44100.0, 512, 2}, DeviceSetup{48000.0, 64, 2},
                                             DeviceSetup{96000.0, 1024, 8}, DeviceSetup{48000.0, 1, 1}));

TEST (HostAudioProcessor, ProcessBlockRunsOnTheRenderPath)
{
    struct Probe : HostAudioProcessor
    {
        bool sawRenderPath = false;
        void renderBlock (juce::AudioBuffer<float>& b) override
        {
            // Read from inside the render call, since the mark exists only while processBlock is
            // running.
            sawRenderPath = Virodad::isOnRenderPath();
            HostAudioProcessor::renderBlock (b);
        }
    } engine;

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    engine.processBlock (buffer, midi);
    EXPECT_TRUE (engine.sawRenderPath);
    // The block ran on this very thread, so a mark left set on return would show here.
    EXPECT_FALSE (Virodad::isOnRenderPath());
}

//==============================================================================
class BusyEngine : public ::testing::Test
{
protected:
    // Long enough for a fade from 0.5 to drop below 0.00001 within one block, as the tests below
    // require. A much shorter block would end in the middle of the fade.
    static constexpr int blockSize = 1024;
    ToneEngine engine;
    juce::AudioBuffer<float> buffer{2, blockSize};
    juce::MidiBuffer midi;

    void SetUp() override
    {
        engine.prepareToPlay (48000.0, blockSize);
        // These blocks bring the output up to the constant tone. The assertion after them fixes
        // the level from which each test's fade starts.
        for (int i = 0; i < 2; ++i)
            engine.processBlock (buffer, midi);
        ASSERT_FLOAT_EQ (buffer.getSample (0, blockSize - 1), 0.5f);
    }

    void addMidiNote() { midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 10); }
};

TEST_F (BusyEngine, LockHeldElsewhereGivesAFadeToSilenceNotAClick)
{
    auto* track = engine.getTrack (4);
    const auto blocksBefore = engine.blocksCompleted.load();
    {
        // The constructor returns only once the other thread owns the lock, so the blocks in this
        // scope are certain to find it busy. The closing brace releases the lock and joins the
        // thread.
        LockHolder projectLoad (engine.getEngineLock());
        // Enqueueing has to work without the engine lock; if it waited for the lock, this call
        // would never return, because the holder lets go only at the end of the scope.
        enqueueTrackCommand (engine, SetTrackVolume{track->engineId, 0.25f});

        addMidiNote();
        engine.processBlock (buffer, midi);

        EXPECT_TRUE (midi.isEmpty());
        EXPECT_FLOAT_EQ (track->volume, 1.0f) << "nothing is drained while the lock is busy";
        EXPECT_EQ (engine.blocksCompleted.load(), blocksBefore) << "a skipped block does not count";

        const float decay = engine.outputDeclicker.getDecay();
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_FLOAT_EQ (buffer.getSample (ch, 0), 0.5f) << "continues from the last sample";
            for (int i = 1; i < blockSize; ++i)
            {
                // An exponential fade takes its largest step first: 0.5 times (1 - decay), which
                // is 0.005 for a decay of 0.99. Every later step must be smaller but still above
                // zero, and the 1.0e-6 allows for float rounding.
                const float step = buffer.getSample (ch, i - 1) - buffer.getSample (ch, i);
                ASSERT_GT (step, 0.0f) << "sample " << i;
                ASSERT_LE (step, 0.5f * (1.0f - decay) + 1.0e-6f) << "sample " << i;
            }
            EXPECT_LT (buffer.getSample (ch, blockSize - 1), 1.0e-5f);
        }

        enqueueTrackCommand (engine, SetTrackVolume{track->engineId, 0.75f});
        // Stands for fresh device input. With the fade over, this block has to overwrite it with
        // zeros rather than let 0.2 through.
        fill (buffer, 0.2f);
        engine.processBlock (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f) << "the tail has ended; the inputs are not passed on";
    }

    // The lock is free again. Both queued volumes are applied in order, 0.25 and then 0.75, and of
    // the three blocks in this test only this one is counted.
    engine.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (track->volume, 0.75f) << "everything queued meanwhile is applied in the first free block";
    EXPECT_EQ (engine.blocksCompleted.load(), blocksBefore + 1);
}

TEST_F (BusyEngine, SuspendedCallbackOutputsSilenceKeepsMidiAndDrainsNothing)
{
    auto* track = engine.getTrack (0);
    engine.liveCallbackSuspended = true;
    enqueueTrackCommand (engine, SetTrackMute{track->engineId, true});

    addMidiNote();
    engine.processBlock (buffer, midi);

    // Here the events survive, whereas a block that finds the lock busy empties the MIDI buffer.
    EXPECT_FALSE (midi.isEmpty());
    EXPECT_FALSE (track->muted);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 0.5f) << "faded like a busy block";
    EXPECT_LT (buffer.getSample (0, blockSize - 1), 1.0e-5f);

    engine.liveCallbackSuspended = false;
    // The mute queued during the suspension was kept, and the first block after it applies it.
    engine.processBlock (buffer, midi);
    EXPECT_TRUE (track->muted);
}

//==============================================================================
class EngineCommands : public ::testing::Test
{
protected:
    HostAudioProcessor engine;
    juce::AudioBuffer<float> buffer{2, 128};
    juce::MidiBuffer midi;

    void SetUp() override { engine.prepareToPlay (48000.0, 128); }
    // Runs one block, which is what drains the commands queued so far.
    void block() { engine.processBlock (buffer, midi); }
    uint64_t idOf (int slot) { return engine.getTrack (slot)->engineId; }
};

TEST_F (EngineCommands, EveryTrackKindStoresItsValueUnclamped)
{
    // Volume 1.5 and pan -3 must arrive exactly as sent. Storing applies no limits, so a sender
    // that wants a range has to enforce it before enqueueing.
    const auto id = idOf (3);
    const TrackCommand commands[] = {
        SetTrackVolume{id, 1.5f},
        SetTrackPan{id, -3.0f},
        SetTrackMute{id, true},
        SetTrackSolo{id, true},
        SetTrackRecordArmed{id, true},
        SetTrackMonitor{id, true},
        SetTrackEffectChainBypassed{id, true},
        SetTrackAudioInputChannelIndex{id, 7},
        SetTrackAudioInputStereo{id, false},
        SetTrackAudioInputGainDb{id, -6.0f},
        SetTrackEffectChainOutputGainDb{id, 3.0f},
        SetTrackInstrumentOutputGainDb{id, -1.5f},
        SetTrackInstrumentOutputPan{id, 0.25f},
        SetTrackSurroundPan{id, 30.0f, 10.0f, 90.0f, 0.5f},
    };
    for (const auto& c : commands)
        ASSERT_TRUE (enqueueTrackCommand (engine, c));
    block();

    const auto& t = *engine.getTrack (3);
    EXPECT_FLOAT_EQ (t.volume, 1.5f);
    EXPECT_FLOAT_EQ (t.pan, -3.0f);
    EXPECT_TRUE (t.muted);
    EXPECT_TRUE (t.soloed);
    EXPECT_TRUE (t.recordArmed);
    EXPECT_TRUE (t.monitoring);
    EXPECT_TRUE (t.effectChainBypassed);
    EXPECT_EQ (t.audioInputChannel, 7);
    EXPECT_FALSE (t.audioInputStereo);
    EXPECT_FLOAT_EQ (t.audioInputGainDb, -6.0f);
    EXPECT_FLOAT_EQ (t.effectChainOutputGainDb, 3.0f);
    EXPECT_FLOAT_EQ (t.instrumentOutputGainDb, -1.5f);
    EXPECT_FLOAT_EQ (t.instrumentOutputPan, 0.25f);
    EXPECT_FLOAT_EQ (t.surroundAzimuth, 30.0f);
    EXPECT_FLOAT_EQ (t.surroundElevation, 10.0f);
    EXPECT_FLOAT_EQ (t.surroundWidth, 90.0f);
    EXPECT_FLOAT_EQ (t.surroundLfe, 0.5f);

    // The next track must keep its defaults, which shows that the commands were routed by engine
    // id and did not spill over.
    const auto& neighbour = *engine.getTrack (4);
    EXPECT_FLOAT_EQ (neighbour.volume, 1.0f);
    EXPECT_FALSE (neighbour.muted);
}

TEST_F (EngineCommands, CommandsOfOneBlockApplyInOrderSoTheLastWins)
{
    const auto id = idOf (0);
    enqueueTrackCommand (engine, SetTrackVolume{id, 0.1f});
    enqueueTrackCommand (engine, SetTrackVolume{id, 0.2f});
    enqueueTrackCommand (engine, SetTrackVolume{id, 0.3f});
    block();
    EXPECT_FLOAT_EQ (engine.getTrack (0)->volume, 0.3f);
}

TEST_F (EngineCommands, CommandsWrittenBeforeTheDeviceStartsWaitForTheFirstBlock)
{
    // A separate engine is needed because the fixture has already prepared its own. The queue
    // accepts commands from construction on, and preparing does not discard them.
    HostAudioProcessor fresh;
    enqueueTrackCommand (fresh, SetTrackSolo{fresh.getTrack (9)->engineId, true});
    EXPECT_FALSE (fresh.getTrack (9)->soloed);
    fresh.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> b (2, 256);
    fresh.processBlock (b, midi);
    EXPECT_TRUE (fresh.getTrack (9)->soloed);
}

TEST_F (EngineCommands, UnknownIdsAndTrackKindsForTheMasterAreIgnored)
{
    // Id 0 belongs to nobody, the master takes no track volume, and the last id matches no track.
    // None of them may fall back to some default track, so the loop below looks at all 128.
    enqueueTrackCommand (engine, SetTrackVolume{0, 0.5f});
    enqueueTrackCommand (engine, SetTrackVolume{HostAudioProcessor::masterTrackId, 0.5f});
    enqueueTrackCommand (engine, SetTrackMute{987654321, true});
    block();

    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
    {
        ASSERT_FLOAT_EQ (engine.getTrack (i)->volume, 1.0f) << i;
        ASSERT_FALSE (engine.getTrack (i)->muted) << i;
    }
}

TEST_F (EngineCommands, MonitorCommandSetsAndClearsTheTracksBitInTheMask)
{
    enqueueTrackCommand (engine, SetTrackMonitor{idOf (70), true});
    enqueueTrackCommand (engine, SetTrackMonitor{idOf (2), true});
    block();
    // The mask holds 64 tracks per word. Track 2 is bit 2 of word 0; track 70 is word 70 / 64 = 1,
    // bit 70 % 64 = 6.
    EXPECT_EQ (engine.monitorMask[0].load(), uint64_t{1} << 2);
    EXPECT_EQ (engine.monitorMask[1].load(), uint64_t{1} << 6);

    // Clearing one track's bit must leave the other word as it was, so track 2 is checked again
    // afterwards.
    enqueueTrackCommand (engine, SetTrackMonitor{idOf (70), false});
    block();
    EXPECT_EQ (engine.monitorMask[1].load(), 0u);
    EXPECT_EQ (engine.monitorMask[0].load(), uint64_t{1} << 2);
}

TEST_F (EngineCommands, EffectSlotMixAndPanReachThePublishedSlotWithThatId)
{
    // Fixed serials replace the generated ones. Serial 12 exists both on the master and on track
    // 5, so a command finds the right slot only if the track id and the serial are matched
    // together.
    for (int64_t serial : {11, 12})
    {
        auto* s = new EffectSlot();
        s->serial = serial;
        engine.masterEffectSlots.add (s);
    }
    // Commands look slots up in the published chain, so adding a slot to the array is not enough
    // to make it reachable.
    engine.publishMasterEffectChain();

    auto* track = engine.getTrack (5);
    auto* trackSlot = new EffectSlot();
    trackSlot->serial = 12;
    track->effectSlots.add (trackSlot);
    track->publishEffectChain();

    enqueueTrackCommand (engine, SetEffectSlotMix{HostAudioProcessor::masterTrackId, 12, 0.25f});
    enqueueTrackCommand (engine, SetEffectSlotPan{track->engineId, 12, -0.5f});
    // No slot on this track has serial 99, so the command must vanish without touching the mix of
    // slot 12.
    enqueueTrackCommand (engine, SetEffectSlotMix{track->engineId, 99, 0.0f});
    block();

    EXPECT_FLOAT_EQ (engine.masterEffectSlots[0]->mix, 1.0f);
    EXPECT_FLOAT_EQ (engine.masterEffectSlots[1]->mix, 0.25f);
    EXPECT_FLOAT_EQ (engine.masterEffectSlots[1]->pan, 0.0f);
    EXPECT_FLOAT_EQ (trackSlot->pan, -0.5f);
    EXPECT_FLOAT_EQ (trackSlot->mix, 1.0f);
}

TEST_F (EngineCommands, SlotOfAnUnpublishedChainIsNotReached)
{
    auto* track = engine.getTrack (5);
    auto* slot = new EffectSlot();
    slot->serial = 3;
    track->effectSlots.add (slot); // not published yet

    enqueueTrackCommand (engine, SetEffectSlotMix{track->engineId, 3, 0.5f});
    block();
    // The command is drained but finds no such slot in the published chain, so the mix keeps its
    // default of 1.
    EXPECT_FLOAT_EQ (slot->mix, 1.0f);
}

TEST_F (EngineCommands, OverflowedCommandsAreAppliedWithTheNewestSlotValueLast)
{
    const auto id = idOf (1);
    // Fills the ring to the last place, so the three commands after it no longer fit and go to the
    // overflow slots.
    for (uint64_t i = 0; i < TrackCommandBlock::ringSize; ++i)
        enqueueTrackCommand (engine, SetTrackPan{id, (float)i / 10000.0f});
    enqueueTrackCommand (engine, SetTrackVolume{id, 0.4f}); // slot
    enqueueTrackCommand (engine, SetTrackVolume{id, 0.6f}); // same slot
    enqueueTrackCommand (engine, SetTrackPan{id, -1.0f});   // another slot, after the ring's pans

    block();
    // The second volume replaced the first in their shared overflow slot, so 0.4 is never seen
    // after the block.
    EXPECT_FLOAT_EQ (engine.getTrack (1)->volume, 0.6f);
    // The ring is drained before the overflow slots. In the opposite order, the last pan from the
    // ring would overwrite -1.
    EXPECT_FLOAT_EQ (engine.getTrack (1)->pan, -1.0f);
    // A value replaced by a newer one in its slot does not count as dropped.
    EXPECT_EQ (engine.trackCommands.droppedCount(), 0u);
}

//==============================================================================
TEST (HostAudioProcessor, StateSnapshotShowsDefaultsBeforeTheFirstBlockThenTheTracks)
{
    HostAudioProcessor engine;
    // Reading is allowed before any preparation or block and gives usable defaults, so a reader
    // needs no special case for an engine that has not started.
    const auto before = engine.readStateSnapshot();
    EXPECT_FALSE (before.playing);
    EXPECT_DOUBLE_EQ (before.tempo, 120.0);
    EXPECT_EQ (before.beatsPerBar, 4);
    EXPECT_DOUBLE_EQ (before.tuningReference, 440.0);
    EXPECT_DOUBLE_EQ (before.previewEndSeconds, -1.0);
    for (const auto& t : before.tracks)
        ASSERT_FLOAT_EQ (t.volume, 1.0f);

    engine.prepareToPlay (48000.0, 64);
    engine.setCurrentTrack (7);
    // Set directly on the track, without a command, so the snapshot has to pick it up from the
    // track itself.
    engine.getTrack (2)->kind = 1;
    enqueueTrackCommand (engine, SetTrackVolume{engine.getTrack (2)->engineId, 0.5f});
    enqueueTrackCommand (engine, SetTrackRecordArmed{engine.getTrack (2)->engineId, true});

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Six blocks use some slots twice, which shows that the reader finds the newest snapshot after
    // the ring has wrapped.
    for (int i = 0; i < 6; ++i) // past the ring's four slots
        engine.processBlock (buffer, midi);

    const auto after = engine.readStateSnapshot();
    EXPECT_EQ (after.selectedTrackIndex, 7);
    EXPECT_EQ (after.tracks[2].kind, 1);
    EXPECT_FLOAT_EQ (after.tracks[2].volume, 0.5f);
    EXPECT_TRUE (after.tracks[2].armed);
    EXPECT_FLOAT_EQ (after.tracks[3].volume, 1.0f);
}

// A hosted plug-in reduced to its description; QuietProcessor fills in the rest of the interface.
// It is there only so that a track has a hosted instrument to report.
struct QuietInstrument : VirodadTest::QuietProcessor<juce::AudioPluginInstance>
{
    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = "Quiet"; }
};

// Does nothing in any of its calls; render leaves the buffer and the MIDI as they were. It gives a
// track a built-in instrument without adding sound.
struct QuietBuiltInInstrument : InternalInstrumentProcessor
{
    void prepare (double, int) override {}
    void render (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() override { return {}; }
    juce::String getName() override { return "Quiet"; }
};

TEST (HostAudioProcessor, StateSnapshotSaysWhichTracksHaveAnInstrument)
{
    HostAudioProcessor engine;
    engine.prepareToPlay (48000.0, 64);
    // The two kinds of instrument sit in separate fields, and either one alone has to set the flag
    // in the snapshot.
    engine.getTrack (2)->hostedInstrument = new QuietInstrument();
    engine.getTrack (5)->builtInInstrument = new QuietBuiltInInstrument();

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // The snapshot is filled by a block, so without this call the new instruments would not appear
    // in it.
    engine.processBlock (buffer, midi);

    const auto snapshot = engine.readStateSnapshot();
    EXPECT_TRUE (snapshot.tracks[2].hasInstrument) << "a hosted plug-in";
    EXPECT_TRUE (snapshot.tracks[5].hasInstrument) << "a built-in instrument";
    EXPECT_FALSE (snapshot.tracks[3].hasInstrument);
    EXPECT_FALSE (snapshot.tracks[127].hasInstrument);
}

//==============================================================================
struct IdleSkipCase
{
    // Null means the variable is not set at all, which the test keeps apart from setting it to
    // some text.
    const char* value;
    bool idleSkip;
};

class IdleSkipSwitch : public ::testing::TestWithParam<IdleSkipCase>
{
protected:
    // The environment belongs to the whole process, so a value left behind would change engines
    // built by later tests. This also runs when an assertion has failed.
    void TearDown() override { unsetenv ("VIRODAD_NO_IDLE_SKIP"); }
};

TEST_P (IdleSkipSwitch, IsReadOnceFromTheEnvironment)
{
    // The environment is settled before the engine is constructed, so the result holds whether the
    // value is read in the constructor or on the first query.
    const auto c = GetParam();
    if (c.value != nullptr)
        setenv ("VIRODAD_NO_IDLE_SKIP", c.value, 1);
    else
        unsetenv ("VIRODAD_NO_IDLE_SKIP");

    HostAudioProcessor engine;
    EXPECT_EQ (engine.isIdleSkipEnabled(), c.idleSkip) << (c.value != nullptr ? c.value : "(unset)");
}

// Surrounding spaces and letter case do not matter, as " On " and "TRUE" show. Only recognised
// words and "1" turn skipping off; other text such as "2" leaves it on.
INSTANTIATE_TEST_SUITE_P (Values, IdleSkipSwitch,
                          ::testing::Values (IdleSkipCase{nullptr, true}, IdleSkipCase{" On ", false},
                                             IdleSkipCase{"1", false}, IdleSkipCase{"TRUE", false},
                                             IdleSkipCase{"yes", false}, IdleSkipCase{"2", true},
                                             IdleSkipCase{"off", true}, IdleSkipCase{"", true}));

TEST (HostAudioProcessor, PreparationDuringAnExportIsOnlyRecorded)
{
    HostAudioProcessor engine;
    engine.prepareToPlay (48000.0, 256);

    // From here on, a preparation may only note the requested values. The running export keeps
    // rendering at 48000 Hz in blocks of 256, so neither the engine's own settings nor the base
    // class rate may move.
    engine.exportInProgress = true;
    engine.prepareToPlay (96000.0, 1024);

    EXPECT_TRUE (engine.deferredPreparePending);
    EXPECT_DOUBLE_EQ (engine.deferredSampleRate, 96000.0);
    EXPECT_EQ (engine.deferredBlockSize, 1024);
    EXPECT_DOUBLE_EQ (engine.getEngineSampleRate(), 48000.0);
    EXPECT_EQ (engine.getEngineBlockSize(), 256);
    EXPECT_DOUBLE_EQ (engine.getSampleRate(), 48000.0);
}

TEST (HostAudioProcessor, PlayHeadWithoutMapsCountsFourFourBarsAtTheProjectTempo)
{
    HostAudioProcessor engine;
    engine.prepareToPlay (48000.0, 256);
    // The position is written directly and no block runs, so the play head reports exactly this
    // sample.
    engine.positionSamples = 48000 * 3; // 3 s at 120 BPM: beat 6, bar 1
    engine.playing = true;

    const auto info = engine.getPosition();
    // Stops the test on an empty result, since the lines below dereference it.
    ASSERT_TRUE (info.hasValue());
    EXPECT_DOUBLE_EQ (*info->getTimeInSeconds(), 3.0);
    EXPECT_EQ (*info->getTimeInSamples(), 144000);
    // 144000 samples at 48000 Hz are 3 s, and 120 BPM gives 2 beats a second, hence 6. With 4
    // beats to a bar, 6 / 4 rounds down to bar 1, counted from 0, which starts at beat 4.
    EXPECT_DOUBLE_EQ (*info->getPpqPosition(), 6.0);
    EXPECT_DOUBLE_EQ (*info->getPpqPositionOfLastBarStart(), 4.0);
    EXPECT_EQ (*info->getBarCount(), 1);
    EXPECT_DOUBLE_EQ (*info->getBpm(), 120.0);
    EXPECT_EQ (info->getTimeSignature()->numerator, 4);
    EXPECT_TRUE (info->getIsPlaying());
}
} // namespace
