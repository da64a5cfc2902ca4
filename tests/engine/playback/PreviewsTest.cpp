/*
 * Renders blocks of 128 samples at 48 kHz through a real engine and checks what its previews put
 * out: a preset's track played to the master, a list of MIDI events looped at the engine tempo,
 * and a sample or MIDI file played on the audition track. Sample and file previews run with the
 * transport, so a test sets the audition track, starts the preview in the loop state and then
 * plays. Many of the instruments and samples used have a constant level, so gains, fades and note
 * boundaries can be read off single samples. Other tests watch when a replaced track is destroyed
 * and whether rendering stays realtime safe.
 */
#include "engine/EffectStandIns.h"
#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

// Records whether the engine lock was free when it was destroyed.
struct WatchedInstrument : DcInstrument
{
    // Both flags are the caller's own variables and are written in the destructor, so they must
    // outlive the instrument.
    WatchedInstrument (HostAudioProcessor& e, bool& destroyed, bool& lockFree)
        : engine (e), destroyedFlag (destroyed), lockFreeFlag (lockFree)
    {
    }
    ~WatchedInstrument() override
    {
        destroyedFlag = true;
        bool free = false;
        // Another thread tries the lock, because a re-entrant lock would let this thread in even
        // while it holds it. The join comes before the result is read, so the two threads do not
        // race on it.
        std::thread (
            [&]
            {
                free = engine.getEngineLock().tryEnter();
                if (free)
                    engine.getEngineLock().exit();
            })
            .join();
        // The flag asks for more than a free lock: no note may be held and the level must be zero,
        // so a track destroyed while still sounding fails the same check.
        lockFreeFlag = free && held.front() == 0 && noteOffsSeen();
    }
    bool noteOffsSeen() const { return level() == 0.0f; }

    HostAudioProcessor& engine;
    bool& destroyedFlag;
    bool& lockFreeFlag;
};

// The raw pointer passes to the track, so a test may go on using its own copy just as long as the
// engine keeps that track. The instrument is prepared here, before the track is handed over.
std::unique_ptr<Track> presetTrack (InternalInstrumentProcessor* instrument)
{
    auto track = std::make_unique<Track>();
    track->builtInInstrument = instrument; // the track owns it
    instrument->prepare (rate, block);
    return track;
}

// Sounds at a fixed level with no notes at all, so its share of the mix is
// its level.
struct DroneInstrument : InternalInstrumentProcessor
{
    explicit DroneInstrument (float l) : level (l) {}
    void prepare (double, int) override {}
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer&) override
    {
        // Fills the buffer instead of adding to it and ignores the MIDI, so note-offs cannot
        // quieten it: a fall in its share of the mix comes from the engine's own gains.
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (output.getWritePointer (ch), level, output.getNumSamples());
    }
    bool playsWithoutNotes() override { return true; }
    void reset() override {}
    juce::String getName() override { return "Drone"; }
    void setState (const juce::var&) override {}
    juce::var getState() override { return {}; }
    float level;
};

// A track at unity volume and centre pan is heard at cos(pi / 4) per channel.
const float centre = std::cos (juce::MathConstants<float>::pi / 4.0f);

// One channel on purpose: it lets a test see that mono material reaches both outputs.
juce::AudioBuffer<float> constantSample (int samples, float value)
{
    juce::AudioBuffer<float> audio (1, samples);
    juce::FloatVectorOperations::fill (audio.getWritePointer (0), value, samples);
    return audio;
}

// Looks at every sample, since checks of single samples would miss a NaN between them.
bool allFinite (const juce::AudioBuffer<float>& out)
{
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (!std::isfinite (out.getSample (ch, i)))
                return false;
    return true;
}

struct PreviewFixture : ::testing::Test
{
    HostAudioProcessor engine;
    // Declared after the engine it refers to, so it is built second and destroyed first.
    EngineBuilder build{engine, rate, block};

    void startSample (int track, const juce::AudioBuffer<float>& audio, double sourceRate, float gain, int64_t source,
                      double fadeIn = 0.0, double fadeOut = 0.0)
    {
        // The track and the preview are in place before the transport starts, so the first block
        // already plays the material. The range runs from 0 to -1, which stands for the end of the
        // material.
        engine.setAuditionTrack (track);
        engine.loopState.startSamplePreview (0.0, -1.0, audio, sourceRate, gain, source, fadeIn, fadeOut, 0.5f, 0.5f);
        build.play();
    }
};
} // namespace

TEST_F (PreviewFixture, TrackPresetPlaysItsTriadOnTheMasterForItsDuration)
{
    // The pointer is still read after the preview has ended, which works because the engine keeps
    // the track until it is replaced or released.
    auto* dc = new DcInstrument();
    engine.startTrackPresetPreview (presetTrack (dc), 1.0);
    EXPECT_EQ (engine.previewTrack.remainingSamples.load(), 48000);

    auto out = renderBlocks (engine, 1, block);
    EXPECT_EQ (dc->noteOns, 3);
    // Unlike a project track, the preview has no centre-pan factor in its level: 0.8 * 90 / 127 is
    // about 0.567 on both channels.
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
    // No block runs between the second start and this check, so the first track is destroyed
    // within the call itself.
    EXPECT_TRUE (destroyed);
    EXPECT_TRUE (lockFree) << "destroyed after the engine lock, with its notes ended";
    // 2.5 s are 120000 samples: the new preview gets its full length, not what the first had left.
    EXPECT_EQ (engine.previewTrack.remainingSamples.load(), 120000);
}

TEST_F (PreviewFixture, PreviewRenderIsRealtimeSafe)
{
    build.instrument (0, std::make_unique<DcInstrument>());
    engine.startTrackPresetPreview (presetTrack (new DcInstrument()), 0.05);
    engine.startPreviewPlayback ({{0.0, juce::MidiMessage::noteOn (1, 60, (juce::uint8)127)},
                                  {0.01, juce::MidiMessage::noteOff (1, 60)}},
                                 0.02);
    // 24 blocks are 3072 samples. The preset preview ends after 2400 of them, and the MIDI preview
    // of 0.02 beats, 480 samples at 120 BPM, comes round several times, so both the closing block
    // and the loop are counted.
    const auto counts = renderArmed (engine, 24, block);
    EXPECT_TRUE (counts.clean()) << describe (counts);
    EXPECT_FALSE (engine.previewTrack.active.load());
}

TEST_F (PreviewFixture, TrackMaskKeepsValidIndicesUntilStopped)
{
    // One bit per track in words of 64, so tracks 0 to 63 are in the first word and 64 to 127 in
    // the second.
    TrackSet mask;
    EXPECT_FALSE (engine.readPreviewTrackMask (mask));

    // The repeated 3 sets one bit, and 200 and -1 are no tracks and are dropped, which leaves just
    // bit 3 of the first word.
    engine.setPreviewTrackMask ({3, 3, 200, -1});
    ASSERT_TRUE (engine.readPreviewTrackMask (mask));
    EXPECT_EQ (mask.words[0], uint64_t{1} << 3);
    EXPECT_EQ (mask.words[1], 0u);
    EXPECT_TRUE (engine.readPreviewTrackMask (mask)) << "reading does not consume it";

    // Track 70 is in the second word, so the stop has to clear more than the first one.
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
    // The event before beat 0 is dropped and the other two are sorted: beat 0.5 comes first
    // although it was given last.
    ASSERT_EQ (engine.midiPreview.events.size(), 2u);
    EXPECT_DOUBLE_EQ (engine.midiPreview.events[0].beat, 0.5);
    EXPECT_DOUBLE_EQ (engine.midiPreview.lengthBeats, 4.0);

    EXPECT_FALSE (engine.stopPreviewPlayback (true));
    EXPECT_TRUE (engine.previewVoiceReset.load());
    // No block is rendered after the stop, so the position goes back to -1 by the call alone.
    EXPECT_DOUBLE_EQ (engine.getMidiPreviewPosition(), -1.0);
}

TEST (LoopStateManagerPreviews, SamplePreviewPayloadAndUpdates)
{
    LoopStateManager loop;
    juce::AudioBuffer<float> audio (2, 4800);
    audio.clear();
    // The start of -3 is raised to 0, and source 0 selects the state without a source. The length
    // comes from the audio, 4800 / 48000 = 0.1 s, not from the range end of 2 s.
    loop.startSamplePreview (-3.0, 2.0, audio, 48000.0, 0.5f, 0);
    EXPECT_DOUBLE_EQ (loop.rangeStart.load(), 0.0);
    EXPECT_EQ (loop.state.load(), LoopStateManager::playingWithoutSource);
    EXPECT_EQ (loop.kind.load(), LoopStateManager::samplePreview);
    const auto* payload = loop.samplePayload.readForAudio();
    ASSERT_NE (payload, nullptr);
    EXPECT_DOUBLE_EQ (payload->lengthSeconds, 0.1);

    // These are the values the preview started with, so the update reports no change. The
    // unchanged payload address below shows that nothing new was published.
    EXPECT_FALSE (loop.updateSamplePreview (0.5f, 0.0, 0.0, 0.5f, 0.5f));
    EXPECT_EQ (loop.samplePayload.readForAudio(), payload) << "nothing published";
    // A changed gain arrives as a new payload, seen by its different address.
    loop.setSampleGain (0.25f);
    ASSERT_NE (loop.samplePayload.readForAudio(), payload);
    EXPECT_FLOAT_EQ (loop.samplePayload.readForAudio()->gain, 0.25f);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    loop.startMidiPreview (0.0, 4.0, midi, 7);
    EXPECT_EQ (loop.state.load(), LoopStateManager::midiPlaying);
    ASSERT_NE (loop.midiPayload.readForAudio(), nullptr);
    EXPECT_EQ (loop.midiPayload.readForAudio()->midi.getNumEvents(), 1);

    // The stop returns the source of the preview that was running, 7 from the MIDI start and not 0
    // from the sample before it. Both payloads are then empty, whichever kind was playing.
    EXPECT_EQ (loop.stopPreview(), 7);
    EXPECT_EQ (loop.samplePayload.readForAudio(), nullptr);
    EXPECT_EQ (loop.midiPayload.readForAudio(), nullptr);
    EXPECT_DOUBLE_EQ (loop.rangeEnd.load(), -1.0);
}

TEST (LoopStateManagerPreviews, PlaybackModeIsStoredAndTheListenerHearsThePairItReplaced)
{
    LoopStateManager loop;
    EXPECT_EQ (loop.playMode.load(), 1) << "the song until something else is played";
    std::vector<std::pair<int, int64_t>> heard;
    loop.onPlaybackModeChanged = [&] (uint8_t mode, int64_t content)
    {
        heard.emplace_back ((int)mode, content);
        // The new pair is in place when the listener runs.
        EXPECT_EQ (loop.playMode.load(), 3);
        EXPECT_EQ (loop.playContentId.load(), 42);
    };
    loop.setPlaybackMode (3, 42);
    ASSERT_EQ (heard.size(), 1u);
    // The listener is passed the old pair, the song with content 0, while the new one can be read
    // from the loop state.
    EXPECT_EQ (heard[0], std::make_pair (1, int64_t{0}));

    // Stopping the preview plays the song again, and the listener hears the clip it was.
    loop.onPlaybackModeChanged = [&] (uint8_t mode, int64_t content) { heard.emplace_back ((int)mode, content); };
    // The listener was exchanged before this call because the first one expects mode 3 and content
    // 42 to be in place, and the stop puts back 1 and 0.
    loop.stopPreview();
    ASSERT_EQ (heard.size(), 2u);
    EXPECT_EQ (heard[1], std::make_pair (3, int64_t{42}));
    EXPECT_EQ (loop.playMode.load(), 1);
    EXPECT_EQ (loop.playContentId.load(), 0);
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
    // The second pass starts its note at 24000, so the sample after it sounds again.
    EXPECT_GT (out.getSample (0, 24001), 0.1f);
    // The position is in beats and wraps at the preview's length: 25600 / 24000 - 1 is about
    // 0.067.
    EXPECT_NEAR (engine.getMidiPreviewPosition(), 25600.0 / 24000.0 - 1.0, 1e-9);

    // Playing the project ends the audition.
    build.play();
    renderBlocks (engine, 1, block);
    EXPECT_DOUBLE_EQ (engine.getMidiPreviewPosition(), -1.0);
}

TEST_F (PreviewFixture, SamplePreviewIsConvertedGainedAndFadedThenEndsWithItsMaterial)
{
    // 0.1 s at 24 kHz plays over 4800 samples at 48 kHz; linear fades of 10 ms in and 20 ms out.
    startSample (2, constantSample (2400, 1.0f), 24000.0, 0.5f, 7, 0.01, 0.02);
    const auto out = renderBlocks (engine, 50, block);

    // The preview passes through the track's centre pan, so its full level is 0.5 * 0.7071, about
    // 0.354.
    const float level = 0.5f * centre;
    EXPECT_EQ (out.getSample (0, 0), 0.0f) << "the fade-in starts from silence";
    // The fade-in covers 480 samples, so 240 is its middle. The fade-out covers the 960 samples
    // from 3840 to 4800, so 4320 is its middle and 4797 has 3 / 960 of the level left.
    const std::pair<int, float> expected[] = {
        {240, level * 0.5f},            // half-way through the fade-in
        {479, level * 479.0f / 480.0f}, // its last sample
        {2400, level},                  // the middle, at the preview's gain
        {3840, level},                  // where the fade-out starts
        {4320, level * 0.5f},           // half-way through the fade-out
        {4797, level * 3.0f / 960.0f},  // the last sample before the source ends
    };
    for (const auto& [i, value] : expected)
    {
        EXPECT_NEAR (out.getSample (0, i), value, 2e-3f * level) << "sample " << i;
        EXPECT_NEAR (out.getSample (1, i), value, 2e-3f * level) << "mono on both channels, sample " << i;
    }
    EXPECT_LT (out.getMagnitude (0, 4800, out.getNumSamples() - 4800), 1e-9f) << "nothing after the material";
    EXPECT_TRUE (allFinite (out));

    // The end of the material ends the preview: transport stopped at 0, the loop state cleared.
    EXPECT_FALSE (engine.playing.load());
    EXPECT_EQ (engine.positionSamples.load(), 0);
    EXPECT_EQ (engine.loopState.active.load(), 0);
    EXPECT_EQ (engine.loopState.kind.load(), LoopStateManager::noPreview);
    EXPECT_EQ (engine.loopState.state.load(), 0);
    EXPECT_EQ (engine.loopState.currentSource.load(), 0);
}

TEST_F (PreviewFixture, SamplePreviewRangeStartsInsideTheMaterialAndStopsAtItsEnd)
{
    // Material 0.5 s of a ramp at 48 kHz; the range [0.1 s, 0.2 s).
    juce::AudioBuffer<float> ramp (2, 24000);
    // Each value tells its own place in the source. The first sample heard must be source sample
    // 4800, which is 0.2 before the pan, and the last of the range is 9599.
    for (int i = 0; i < 24000; ++i)
        for (int ch = 0; ch < 2; ++ch)
            ramp.setSample (ch, i, (float)i / 24000.0f);
    engine.setAuditionTrack (0);
    engine.loopState.startSamplePreview (0.1, 0.2, ramp, rate, 1.0f, 7);
    build.play();
    const auto out = renderBlocks (engine, 60, block);

    EXPECT_NEAR (out.getSample (0, 0), centre * 4800.0f / 24000.0f, 1e-5f) << "the range start plays first";
    EXPECT_NEAR (out.getSample (1, 4799), centre * 9599.0f / 24000.0f, 1e-5f);
    EXPECT_EQ (out.getSample (0, 4800), 0.0f) << "the range end is the end";
    // A range that ends inside the material falls silent without stopping the transport, unlike a
    // preview that reaches the end of its material.
    EXPECT_TRUE (engine.playing.load()) << "the material goes on, the transport with it";
}

TEST (SamplePreviewLoop, RepeatsAndWithoutAnOwnerLoopsAtLeastABeat)
{
    struct Case
    {
        // Any other value than 0 stands for an owner, and the loop then repeats at the sample's
        // own length. With 0 the 4800 samples are padded to a beat of 24000.
        int64_t source;
        int period; // samples between the starts of two passes
    };
    // 120 BPM: a beat is 0.5 s, 24000 samples, longer than the 0.1 s sample.
    for (const auto& c : {Case{7, 4800}, Case{0, 24000}})
    {
        HostAudioProcessor e;
        EngineBuilder b (e, rate, block);
        juce::AudioBuffer<float> ramp (1, 4800);
        // The ramp starts at 0.25, not at 0, so the first sample of a pass cannot be mistaken for
        // the silence before it.
        for (int i = 0; i < 4800; ++i)
            ramp.setSample (0, i, 0.25f + (float)i / 9600.0f);
        e.previewLooping.store (true);
        e.setAuditionTrack (1);
        e.loopState.startSamplePreview (0.0, -1.0, ramp, rate, 1.0f, c.source);
        b.play();
        const auto out = renderBlocks (e, 400, block); // 51200 samples

        EXPECT_NEAR (out.getSample (0, c.period), out.getSample (0, 0), 1e-6f) << "source " << c.source;
        // The third pass is compared 100 samples in, at 48100 for the longer period, which is why
        // 51200 samples are rendered. On a ramp, a pass that started a sample early or late would
        // give another value.
        EXPECT_NEAR (out.getSample (0, 2 * c.period + 100), out.getSample (0, 100), 1e-6f) << "source " << c.source;
        if (c.period > 4800)
        {
            EXPECT_LT (out.getMagnitude (0, 4800, c.period - 4800), 1e-9f) << "silence up to the beat";
        }
        EXPECT_TRUE (e.playing.load());
        EXPECT_EQ (e.loopState.active.load(), 1);
    }
}

TEST_F (PreviewFixture, MaskKeepsOnlyItsTracksWhileThePreviewPlaysUntilConsumed)
{
    // The levels 1.0, 0.25 and later 0.1 give a different sum for each set of tracks, so one
    // output sample tells which of them are heard.
    build.instrument (0, std::make_unique<DroneInstrument> (1.0f));
    build.instrument (1, std::make_unique<DroneInstrument> (0.25f));
    build.graph();
    build.play();
    auto out = renderBlocks (engine, 4, block);
    EXPECT_NEAR (out.getSample (0, 4 * block - 1), centre * 1.25f, 1e-5f) << "both drones before any preview";

    // A sample preview on track 2 with track 1 in the mask; track 0 fades out.
    engine.setPreviewTrackMask ({1});
    startSample (2, constantSample (48000, 0.1f), rate, 1.0f, 7);
    // 40 blocks are 5120 samples, enough for the masked track's fade to finish before the level
    // and the render plan are read.
    out = renderBlocks (engine, 40, block);
    // 0.25 from the masked drone and 0.1 from the preview make 0.35.
    EXPECT_NEAR (out.getSample (0, 40 * block - 1), centre * 0.35f, 1e-5f) << "the mask and the preview only";
    EXPECT_FALSE (engine.getRenderPlan()[0].render) << "faded out, then no longer rendered";
    EXPECT_TRUE (engine.getRenderPlan()[1].render);
    EXPECT_TRUE (allFinite (out));

    // Consumed: the preview plays alone.
    engine.stopPreviewPlayback (false);
    // The call before this consumed the mask but left the sample preview running, whose 48000
    // samples last well beyond these blocks.
    out = renderBlocks (engine, 40, block);
    EXPECT_NEAR (out.getSample (0, 40 * block - 1), centre * 0.1f, 1e-5f);
    EXPECT_FALSE (engine.getRenderPlan()[1].render);

    // The preview over, the project is heard again.
    engine.loopState.stopPreview();
    out = renderBlocks (engine, 40, block);
    EXPECT_NEAR (out.getSample (0, 40 * block - 1), centre * 1.25f, 1e-5f);
}

TEST_F (PreviewFixture, PreviewTrackChainModulatorsDriveItsEffects)
{
    // A step sequencer at 1.0 lifts the effect's gain from 0.5 to 1.0 while it processes.
    auto track = presetTrack (new DcInstrument());
    auto* slot = new EffectSlot();
    slot->isBuiltIn = true;
    auto* gain = new GainEffect (0.5f);
    // The slot takes over the effect, and the raw pointer stays in use for the route and the
    // checks after the render.
    slot->builtInProcessor.reset (gain);
    slot->prepare (rate, block);
    slot->modulators.setSampleRate (rate);
    auto& step = slot->modulators.configs[0];
    step.type = ModulatorConfig::stepSequencerType;
    // Each step has the same value, so the result does not depend on which step the sequencer is
    // at.
    step.steps.fill (1.0f);
    step.rateHz = 0.0f;
    ModulatorEngine::TargetTable table;
    // The route points straight at the effect's gain field, so the effect must live as long as the
    // table is used. The sequencer's 1.0 adds 0.5 to the base of 0.5.
    table.modulators[0].routes[0] = {&gain->gain, 0.5f, 0.0f, 1.0f, true, nullptr, 0};
    table.modulators[0].routeCount = 1;
    slot->modulators.targets.publish (std::make_shared<ModulatorEngine::TargetTable> (table), {});
    track->effectSlots.add (slot);

    // Set before the preview starts, to a value other than the 120 BPM the other tests rely on, so
    // the 90 seen in the modulators must have come from the engine.
    engine.setTempo (90.0);
    engine.startTrackPresetPreview (std::move (track), 1.0);
    const auto out = renderBlocks (engine, 1, block);

    // Without the modulation the effect would halve this to about 0.283.
    EXPECT_NEAR (out.getSample (0, 0), 0.8f * 90.0f / 127.0f, 1e-5f) << "the modulated gain of 1.0";
    EXPECT_FLOAT_EQ (gain->gain, 0.5f) << "the base value is back after the block";
    EXPECT_FLOAT_EQ (slot->modulators.tempo, 90.0f);
    EXPECT_TRUE (slot->modulators.playing) << "a preview plays with the transport stopped";
}

TEST_F (PreviewFixture, SamplePreviewAndMaskRenderRealtimeSafe)
{
    build.instrument (0, std::make_unique<DroneInstrument> (0.5f));
    build.instrument (1, std::make_unique<DroneInstrument> (0.5f));
    build.graph();
    engine.setPreviewTrackMask ({1});
    startSample (2, constantSample (4800, 0.5f), 24000.0, 1.0f, 7, 0.01, 0.01);
    engine.startTrackPresetPreview (presetTrack (new DcInstrument()), 0.05);
    // These two blocks run before the counting starts, so what the first blocks do is not part of
    // this check.
    renderBlocks (engine, 2, block);

    // 4800 samples at 24 kHz last 9600 samples here, which is 75 blocks, and the preset preview
    // ends after 2400 samples. Both endings and the stop of the transport therefore fall inside
    // the counted blocks.
    const auto counts = renderArmed (engine, 120, block); // past the end of the material
    EXPECT_TRUE (counts.clean()) << describe (counts);
    EXPECT_FALSE (engine.playing.load());
}

TEST_F (PreviewFixture, ReleasedPreviewTrackEndsItsVoicesAndGoesAfterTheLock)
{
    bool destroyed = false, lockFree = false;
    engine.startTrackPresetPreview (presetTrack (new WatchedInstrument (engine, destroyed, lockFree)), 2.5);
    // The instrument must be sounding before the release, or a level of zero at its destruction
    // would prove nothing.
    ASSERT_GT (renderBlocks (engine, 1, block).getMagnitude (0, 0, block), 0.1f);

    engine.releasePreviewTrack();
    EXPECT_TRUE (destroyed);
    EXPECT_TRUE (lockFree) << "destroyed after the engine lock, with its notes ended";
    EXPECT_FALSE (engine.previewTrack.active.load());
    EXPECT_LT (renderBlocks (engine, 2, block).getMagnitude (0, 2 * block), 1e-9f);
    engine.releasePreviewTrack(); // nothing left: nothing happens
}

namespace
{
// All notes off then all sound off on each channel from 1 to 16: what a
// preview track's instrument gets when the track is replaced or released.
bool areThePreviewTracksClosingMessages (const std::vector<juce::MidiMessage>& messages)
{
    // Two messages on each of 16 channels. The size is checked first because the loop indexes
    // without looking at it.
    if (messages.size() != 32)
        return false;
    for (int channel = 1; channel <= 16; ++channel)
    {
        // The pairs lie in channel order: channel 10 has its two messages at indices 18 and 19.
        const auto& notesOff = messages[(size_t)(channel - 1) * 2];
        const auto& soundOff = messages[(size_t)(channel - 1) * 2 + 1];
        if (!notesOff.isControllerOfType (123) || notesOff.getChannel() != channel
            || notesOff.getControllerValue() != 0 || notesOff.getTimeStamp() != 0.0)
            return false;
        if (!soundOff.isControllerOfType (120) || soundOff.getChannel() != channel
            || soundOff.getControllerValue() != 0 || soundOff.getTimeStamp() != 0.0)
            return false;
    }
    return true;
}
} // namespace

// A preview's voices end with the silencing messages, in its closing block
// and when a playing preview is released, every time: the first preview's
// instrument empties the buffer it is given and the second still gets them.
TEST_F (PreviewFixture, APreviewsVoicesEndWithTheSilencingMessagesEveryTime)
{
    // The second round repeats the first with a new instrument on the same engine, so silencing
    // messages that the first instrument had emptied out for good would show up here.
    for (int preview = 0; preview < 2; ++preview)
    {
        SCOPED_TRACE (preview);
        auto* instrument = new MessageKeepingInstrument();
        const auto received = instrument->received;
        // 0.01 s are 480 samples, which is 3.75 blocks: the preview is still active after three
        // blocks, and the fourth uses up the rest.
        engine.startTrackPresetPreview (presetTrack (instrument), 0.01); // ends in its fourth block
        const auto heard = renderBlocks (engine, 3, block);
        EXPECT_TRUE (engine.previewTrack.active.load());
        EXPECT_NEAR (heard.getSample (0, 0), 0.8f * 90.0f / 127.0f, 1e-5f);
        const auto closing = renderBlocks (engine, 2, block);
        EXPECT_FALSE (engine.previewTrack.active.load());
        EXPECT_NEAR (closing.getSample (0, 0), 0.8f * 90.0f / 127.0f, 1e-5f) << "its last block is heard whole";
        EXPECT_LT (closing.getMagnitude (0, block, block), 1e-9f);
        EXPECT_EQ (instrument->level(), 0.0f);
        // The closing silence reaches the instrument as a render call of its own, so four audible
        // blocks make five entries.
        ASSERT_EQ (received->size(), 5u) << "four blocks and the closing silence";
        EXPECT_TRUE (areTheSilencingMessages (received->back()));
    }

    auto* instrument = new MessageKeepingInstrument();
    // Keeps its own copy of the pointer to the received messages, because the release destroys the
    // instrument before they are read.
    const auto received = instrument->received;
    engine.startTrackPresetPreview (presetTrack (instrument), 2.0);
    renderBlocks (engine, 1, block);
    engine.releasePreviewTrack();
    ASSERT_EQ (received->size(), 2u) << "a block and the release's";
    EXPECT_TRUE (areThePreviewTracksClosingMessages (received->back()));
}

namespace
{
// Notes of a MIDI-file preview, positions in samples at 48 kHz.
juce::MidiBuffer noteBuffer (std::initializer_list<std::tuple<int, int, int>> notes) // note, on, off
{
    // addEvent sorts by sample, so the notes may be given in any order and may overlap.
    juce::MidiBuffer midi;
    for (const auto& [note, on, off] : notes)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), on);
        midi.addEvent (juce::MidiMessage::noteOff (1, note), off);
    }
    return midi;
}

// The output of a constant-level instrument for one note of velocity 100 on a track at centre pan,
// about 0.557.
const float velocity100 = centre * 100.0f / 127.0f;
} // namespace

TEST_F (PreviewFixture, MidiFilePreviewPlaysToTheSampleAndStopsAtTheSequenceEnd)
{
    auto& dc = build.instrument (0, std::make_unique<DcInstrument>());
    engine.setAuditionTrack (0);
    auto midi = noteBuffer ({{60, 4800, 9600}, {62, 10000, 11000}});
    // The range is open, so the last event sets the end. This controller makes no sound but moves
    // the end from the note-off at 11000 to 12000.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 12000); // the sequence's last event
    engine.loopState.startMidiPreview (0.0, -1.0, midi, 7);
    EXPECT_EQ (engine.loopState.state.load(), LoopStateManager::midiPlaying);
    build.play();
    const auto out = renderBlocks (engine, 100, block); // 12800 samples

    // The sample before the note must be exactly zero, so a note-on that is one sample early
    // fails.
    EXPECT_EQ (out.getSample (0, 4799), 0.0f);
    EXPECT_NEAR (out.getSample (0, 4800), velocity100, 1e-5f) << "the note-on at its sample";
    EXPECT_NEAR (out.getSample (1, 9599), velocity100, 1e-5f);
    EXPECT_EQ (out.getSample (0, 9600), 0.0f) << "the note-off at its sample";
    EXPECT_NEAR (out.getSample (0, 10000), velocity100, 1e-5f);
    EXPECT_EQ (dc.noteOns, 2);
    // The 1800 samples run from the last note-off to the end of the render at 12800, across the
    // stop at 12000.
    EXPECT_LT (out.getMagnitude (0, 11000, 1800), 1e-9f);

    // The last event ends the preview: stopped at 0, the loop state cleared.
    EXPECT_FALSE (engine.playing.load());
    EXPECT_EQ (engine.positionSamples.load(), 0);
    EXPECT_EQ (engine.loopState.active.load(), 0);
    EXPECT_EQ (engine.loopState.kind.load(), LoopStateManager::noPreview);
    EXPECT_EQ (engine.loopState.currentSource.load(), 0);
}

TEST_F (PreviewFixture, ANoteEndingOnThePreviewsEndDoesNotHangAfterTheStop)
{
    build.instrument (0, std::make_unique<DcInstrument>());
    engine.setAuditionTrack (0);
    // The note-off is the sequence's last event, on the end itself: [start, end)
    // never plays it, so the stop must end the note.
    engine.loopState.startMidiPreview (0.0, -1.0, noteBuffer ({{60, 4800, 12000}}), 7);
    build.play();
    const auto out = renderBlocks (engine, 110, block); // 14080 samples, past the end
    // The note still sounds on the last sample before the end at 12000.
    EXPECT_NEAR (out.getSample (0, 11999), velocity100, 1e-5f);
    EXPECT_FALSE (engine.playing.load());
    // The check begins at 12800 and not at 12000, because the end falls inside a block and the
    // stop is given the following ones to silence the note.
    EXPECT_LT (out.getMagnitude (0, 12800, 14080 - 12800), 1e-9f) << "silent once the stop has ended the note";
}

TEST_F (PreviewFixture, TheStateSnapshotReportsAPlayingMidiFilePreviewAndItsRange)
{
    build.instrument (0, std::make_unique<DcInstrument>());
    engine.setAuditionTrack (0);
    // The buffer's last note is over after 0.1 s, before the range even begins. The snapshot must
    // still report the preview as playing, with the range as it was given.
    engine.loopState.startMidiPreview (0.5, 2.0, noteBuffer ({{60, 0, 4800}}), 7);
    build.play();
    renderBlocks (engine, 2, block);
    const auto snapshot = engine.readStateSnapshot();
    EXPECT_TRUE (snapshot.midiFilePreviewPlaying);
    EXPECT_DOUBLE_EQ (snapshot.previewStartSeconds, 0.5);
    EXPECT_DOUBLE_EQ (snapshot.previewEndSeconds, 2.0);

    engine.loopState.stopPreview();
    // One block is rendered after the stop before the state is read again.
    renderBlocks (engine, 1, block);
    EXPECT_FALSE (engine.readStateSnapshot().midiFilePreviewPlaying);
}

TEST_F (PreviewFixture, LoopedOpenMidiFilePreviewRunsWholeBars)
{
    // 120 BPM in 4/4: a bar is 2 s, 96000 samples; the notes end after 0.25 s.
    auto& dc = build.instrument (0, std::make_unique<DcInstrument>());
    // A MIDI file preview loops by this switch, while the sample preview loop above is turned on
    // with previewLooping.
    engine.loopEnabled.store (true);
    engine.setAuditionTrack (0);
    engine.loopState.startMidiPreview (0.0, -1.0, noteBuffer ({{60, 4800, 12000}}), 0);
    EXPECT_EQ (engine.loopState.state.load(), LoopStateManager::playingWithoutSource);
    build.play();
    // 102400 samples reach past 96000 + 4800 = 100800, where the second pass plays its note.
    const auto out = renderBlocks (engine, 800, block); // 102400 samples

    EXPECT_EQ (dc.noteOns, 2) << "once per bar";
    // The last event at 12000 does not end the pass: silence lasts 88800 samples, up to the bar
    // line and then to the note 4800 samples into the next bar.
    EXPECT_LT (out.getMagnitude (0, 12000, 96000 + 4800 - 12000), 1e-9f) << "silence to the bar line and past it";
    EXPECT_NEAR (out.getSample (0, 96000 + 4800), velocity100, 1e-5f);
    EXPECT_TRUE (engine.playing.load());
    EXPECT_EQ (engine.loopState.active.load(), 1);
}

TEST_F (PreviewFixture, ClosedMidiFilePreviewRangeStartsAtItsStartAndEndsOrLoopsAtItsEnd)
{
    // The range [0.05 s, 0.15 s) is 4800 samples; the note at 0.1 s sounds 2400 samples in.
    for (const bool loop : {false, true})
    {
        HostAudioProcessor e;
        EngineBuilder b (e, rate, block);
        auto& dc = b.instrument (1, std::make_unique<DcInstrument>());
        e.loopEnabled.store (loop);
        e.setAuditionTrack (1);
        // In samples the range is 2400 to 7200. The note 60 is over before it begins, and 64
        // sounds from 4800 - 2400 = 2400 to 6000 - 2400 = 3600 in the output.
        e.loopState.startMidiPreview (0.05, 0.15, noteBuffer ({{60, 1000, 1200}, {64, 4800, 6000}}), 3);
        b.play();
        const auto out = renderBlocks (e, 80, block); // 10240 samples

        EXPECT_EQ (out.getSample (0, 2399), 0.0f) << "loop " << loop;
        EXPECT_NEAR (out.getSample (0, 2400), velocity100, 1e-5f) << "loop " << loop;
        EXPECT_EQ (out.getSample (0, 3600), 0.0f) << "loop " << loop;
        if (loop)
        {
            // The passes start at 0, 4800 and 9600. The third would reach its note at 12000, after
            // the 10240 samples rendered, so two note-ons are right.
            EXPECT_EQ (dc.noteOns, 2) << "the note before the range never plays";
            EXPECT_EQ (out.getSample (0, 4800 + 2399), 0.0f);
            EXPECT_NEAR (out.getSample (0, 4800 + 2400), velocity100, 1e-5f);
            EXPECT_TRUE (e.playing.load());
        }
        else
        {
            EXPECT_EQ (dc.noteOns, 1);
            EXPECT_LT (out.getMagnitude (0, 4800, 10240 - 4800), 1e-9f);
            EXPECT_FALSE (e.playing.load());
            EXPECT_EQ (e.positionSamples.load(), 0);
            EXPECT_EQ (e.loopState.active.load(), 0);
        }
    }
}

TEST_F (PreviewFixture, JumpIntoAHeldPreviewNoteRetriggersItAtTheBlockStart)
{
    auto& dc = build.instrument (0, std::make_unique<DcInstrument>());
    engine.setAuditionTrack (0);
    engine.loopState.startMidiPreview (0.0, -1.0, noteBuffer ({{67, 4800, 24000}}), 7);
    build.play();
    renderBlocks (engine, 4, block);
    // The note has not started after 512 samples, so the single note-on counted below must come
    // from the jump.
    ASSERT_EQ (dc.noteOns, 0);

    // Moves the transport directly, past the note-on at 4800 and before the note-off at 24000, so
    // the note's own start is not met by playing on from here.
    engine.positionSamples.store (12800); // inside the note
    const auto out = renderBlocks (engine, 1, block);
    EXPECT_EQ (dc.noteOns, 1);
    EXPECT_EQ (dc.level(), 100.0f / 127.0f) << "with its velocity";
    EXPECT_NEAR (out.getSample (0, block - 1), velocity100, 1e-5f);
}

TEST_F (PreviewFixture, MidiFilePreviewRendersRealtimeSafe)
{
    build.instrument (0, std::make_unique<DcInstrument>());
    engine.setAuditionTrack (0);
    engine.loopState.startMidiPreview (0.0, -1.0, noteBuffer ({{60, 100, 900}, {62, 1000, 2000}}), 7);
    build.play();
    renderBlocks (engine, 2, block);
    // Sample 1500 is inside the note from 1000 to 2000, whose note-on is skipped by the jump.
    engine.positionSamples.store (1500); // a jump: the held note is chased
    // 24 blocks from 1500 reach 4572, so both the retriggered note and the stop at the last event
    // are counted.
    const auto counts = renderArmed (engine, 24, block); // past the end
    EXPECT_TRUE (counts.clean()) << describe (counts);
    EXPECT_FALSE (engine.playing.load());
}

// The render reads the audition track clamped to the last track; each value
// goes through that track's chain.
TEST (AuditionTrack, ASamplePreviewPlaysThroughTheAuditionTrackClampedToTheLastTrack)
{
    struct Case
    {
        // The first is the value given to setAuditionTrack, the second the track whose chain must
        // be heard.
        int stored, heardThrough;
    };
    for (const auto& c : {Case{5, 5}, Case{127, 127}, Case{300, 127}})
    {
        HostAudioProcessor e;
        EngineBuilder b (e, rate, block);
        // The two chains have different gains, so the output level tells which one the preview
        // went through: about 0.354 for track 5 and 0.177 for track 127.
        b.effect (5, std::make_unique<GainEffect> (0.5f));
        b.effect (127, std::make_unique<GainEffect> (0.25f));
        e.setAuditionTrack (c.stored);
        EXPECT_EQ (e.auditionTrack.load(), c.stored) << "stored as given; the render clamps";
        e.loopState.startSamplePreview (0.0, -1.0, constantSample (2400, 1.0f), rate, 1.0f, 7);
        b.play();
        const auto out = renderBlocks (e, 4, block);
        const float gain = c.heardThrough == 5 ? 0.5f : 0.25f;
        EXPECT_NEAR (out.getSample (0, 200), gain * centre, 1e-4f) << "stored " << c.stored;
    }
}

// A second preset preview replaces the first: the first's instrument gets
// one more block with its closing messages, after the engine lock.
TEST_F (PreviewFixture, AReplacedPreviewTracksInstrumentEndsItsNotesAndSound)
{
    auto* first = new MessageKeepingInstrument();
    // The second start destroys the first instrument, so the test keeps its own hold on the
    // received messages.
    const auto received = first->received;
    engine.startTrackPresetPreview (presetTrack (first), 2.0);
    renderBlocks (engine, 1, block);
    engine.startTrackPresetPreview (presetTrack (new DcInstrument()), 2.0);
    // No block is rendered after the second start, so the closing messages were delivered within
    // that call.
    ASSERT_EQ (received->size(), 2u) << "a block and the replacement's";
    EXPECT_TRUE (areThePreviewTracksClosingMessages (received->back()));
    EXPECT_TRUE (engine.previewTrack.active.load());
}
