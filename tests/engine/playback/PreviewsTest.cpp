#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

#include <thread>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

// Records whether the engine lock was free when it was destroyed.
struct WatchedInstrument : DcInstrument
{
    WatchedInstrument (HostAudioProcessor& e, bool& destroyed, bool& lockFree)
        : engine (e), destroyedFlag (destroyed), lockFreeFlag (lockFree)
    {
    }
    ~WatchedInstrument() override
    {
        destroyedFlag = true;
        bool free = false;
        std::thread (
            [&]
            {
                free = engine.getEngineLock().tryEnter();
                if (free)
                    engine.getEngineLock().exit();
            })
            .join();
        lockFreeFlag = free && held.front() == 0 && noteOffsSeen();
    }
    bool noteOffsSeen() const { return level() == 0.0f; }

    HostAudioProcessor& engine;
    bool& destroyedFlag;
    bool& lockFreeFlag;
};

std::unique_ptr<Track> presetTrack (InternalInstrumentProcessor* instrument)
{
    auto track = std::make_unique<Track>();
    track->builtInInstrument = instrument; // the track owns it
    instrument->prepare (rate, block);
    return track;
}

struct PreviewFixture : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};
};
} // namespace

TEST_F (PreviewFixture, TrackPresetPlaysItsTriadOnTheMasterForItsDuration)
{
    auto* dc = new DcInstrument();
    engine.startTrackPresetPreview (presetTrack (dc), 1.0);
    EXPECT_EQ (engine.previewTrack.remainingSamples.load(), 48000);

    auto out = renderBlocks (engine, 1, block);
    EXPECT_EQ (dc->noteOns, 3);
    const float expected = 0.8f * 90.0f / 127.0f; // the loudest note at the preview track's volume
    EXPECT_NEAR (out.getSample (0, 0), expected, 1e-5f);
    EXPECT_NEAR (out.getSample (1, block - 1), expected, 1e-5f);

    // 48000 samples are 375 blocks; the last one ends the voices.
    renderBlocks (engine, 374, block);
    EXPECT_FALSE (engine.previewTrack.active.load());
    EXPECT_EQ (dc->level(), 0.0f);
    out = renderBlocks (engine, 1, block);
    EXPECT_LT (out.getMagnitude (0, 0, block), 1e-9f);
}

TEST_F (PreviewFixture, ASecondPreviewReplacesTheFirstOutsideTheLock)
{
    bool destroyed = false, lockFree = false;
    engine.startTrackPresetPreview (presetTrack (new WatchedInstrument (engine, destroyed, lockFree)), 2.5);
    renderBlocks (engine, 1, block);

    engine.startTrackPresetPreview (presetTrack (new DcInstrument()), 2.5);
    EXPECT_TRUE (destroyed);
    EXPECT_TRUE (lockFree) << "destroyed after the engine lock, with its notes ended";
    EXPECT_EQ (engine.previewTrack.remainingSamples.load(), 120000);
}

TEST_F (PreviewFixture, PreviewRenderIsRealtimeSafe)
{
    build.instrument (0, std::make_unique<DcInstrument>());
    engine.startTrackPresetPreview (presetTrack (new DcInstrument()), 0.05);
    engine.startPreviewPlayback ({{0.0, juce::MidiMessage::noteOn (1, 60, (juce::uint8)127)},
                                  {0.01, juce::MidiMessage::noteOff (1, 60)}},
                                 0.02);
    const auto counts = renderArmed (engine, 24, block);
    EXPECT_TRUE (counts.clean()) << describe (counts);
    EXPECT_FALSE (engine.previewTrack.active.load());
}

TEST_F (PreviewFixture, TrackMaskKeepsValidIndicesUntilStopped)
{
    TrackSet mask;
    EXPECT_FALSE (engine.readPreviewTrackMask (mask));

    engine.setPreviewTrackMask ({3, 3, 200, -1});
    ASSERT_TRUE (engine.readPreviewTrackMask (mask));
    EXPECT_EQ (mask.words[0], uint64_t{1} << 3);
    EXPECT_EQ (mask.words[1], 0u);
    EXPECT_TRUE (engine.readPreviewTrackMask (mask)) << "reading does not consume it";

    engine.setPreviewTrackMask ({70});
    engine.stopPreviewPlayback (false);
    EXPECT_FALSE (engine.readPreviewTrackMask (mask));
}

TEST_F (PreviewFixture, MidiPreviewPositionOnlyWhilePlaying)
{
    EXPECT_DOUBLE_EQ (engine.getMidiPreviewPosition(), -1.0);
    engine.startPreviewPlayback ({{1.0, juce::MidiMessage::noteOn (1, 60, (juce::uint8)100)},
                                  {-1.0, juce::MidiMessage::noteOn (1, 61, (juce::uint8)100)},
                                  {0.5, juce::MidiMessage::noteOn (1, 62, (juce::uint8)100)}},
                                 4.0);
    EXPECT_DOUBLE_EQ (engine.getMidiPreviewPosition(), 0.0);
    ASSERT_EQ (engine.midiPreview.events.size(), 2u);
    EXPECT_DOUBLE_EQ (engine.midiPreview.events[0].beat, 0.5);
    EXPECT_DOUBLE_EQ (engine.midiPreview.lengthBeats, 4.0);

    EXPECT_FALSE (engine.stopPreviewPlayback (true));
    EXPECT_TRUE (engine.previewVoiceReset.load());
    EXPECT_DOUBLE_EQ (engine.getMidiPreviewPosition(), -1.0);
}

TEST (LoopStateManagerPreviews, SamplePreviewPayloadAndUpdates)
{
    LoopStateManager loop;
    juce::AudioBuffer<float> audio (2, 4800);
    audio.clear();
    loop.startSamplePreview (-3.0, 2.0, audio, 48000.0, 0.5f, 0);
    EXPECT_DOUBLE_EQ (loop.rangeStart.load(), 0.0);
    EXPECT_EQ (loop.state.load(), LoopStateManager::playingWithoutSource);
    EXPECT_EQ (loop.kind.load(), LoopStateManager::samplePreview);
    const auto* payload = loop.samplePayload.readForAudio();
    ASSERT_NE (payload, nullptr);
    EXPECT_DOUBLE_EQ (payload->lengthSeconds, 0.1);

    EXPECT_FALSE (loop.updateSamplePreview (0.5f, 0.0, 0.0, 0.5f, 0.5f));
    EXPECT_EQ (loop.samplePayload.readForAudio(), payload) << "nothing published";
    loop.setSampleGain (0.25f);
    ASSERT_NE (loop.samplePayload.readForAudio(), payload);
    EXPECT_FLOAT_EQ (loop.samplePayload.readForAudio()->gain, 0.25f);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    loop.startMidiPreview (0.0, 4.0, midi, 7);
    EXPECT_EQ (loop.state.load(), LoopStateManager::midiPlaying);
    ASSERT_NE (loop.midiPayload.readForAudio(), nullptr);
    EXPECT_EQ (loop.midiPayload.readForAudio()->midi.getNumEvents(), 1);

    EXPECT_EQ (loop.stopPreview(), 7);
    EXPECT_EQ (loop.samplePayload.readForAudio(), nullptr);
    EXPECT_EQ (loop.midiPayload.readForAudio(), nullptr);
    EXPECT_DOUBLE_EQ (loop.rangeEnd.load(), -1.0);
}

TEST_F (PreviewFixture, MidiPreviewPlaysOnTheSelectedTrackAtTheEngineTempoAndLoops)
{
    auto& dc = build.instrument (0, std::make_unique<DcInstrument>());
    // 120 BPM at 48 kHz: a beat is 24000 samples.
    engine.startPreviewPlayback (
        {{0.0, juce::MidiMessage::noteOn (1, 60, (juce::uint8)127)}, {0.5, juce::MidiMessage::noteOff (1, 60)}}, 1.0);
    auto out = renderBlocks (engine, 200, block); // 25600 samples: past the loop end at 24000
    EXPECT_EQ (dc.noteOns, 2) << "the loop came round once";

    EXPECT_GT (out.getSample (0, 11999), 0.1f);
    EXPECT_LT (std::abs (out.getSample (0, 12000)), 1e-6f) << "the note-off half a beat in, to the sample";
    EXPECT_GT (out.getSample (0, 24001), 0.1f);
    EXPECT_NEAR (engine.getMidiPreviewPosition(), 25600.0 / 24000.0 - 1.0, 1e-9);

    // Playing the project ends the audition.
    build.play();
    renderBlocks (engine, 1, block);
    EXPECT_DOUBLE_EQ (engine.getMidiPreviewPosition(), -1.0);
}
