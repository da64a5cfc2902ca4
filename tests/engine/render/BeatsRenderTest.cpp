#include "engine/EffectStandIns.h"
#include "engine/export/ExportSession.h"
#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
// At 120 BPM a beat is 24000 samples or 187.5 blocks, so beat 1 falls in the middle of a block and
// its offset inside the block is tested too.
constexpr double rate = 48000.0;
constexpr int block = 128;

// A drum engine that writes one sample of `gain` at every triggered start
// sample, and notes what it was asked (fixed storage: audio thread).
class ClickDrums : public BeatsEngine
{
public:
    void prepare (double r, int32_t) override { preparedRate = r; }
    void triggerVoice (int row, float gain, float pan, int32_t startSample) noexcept override
    {
        // Hits beyond the 64 stored ones are dropped from the sound, but still counted in
        // triggers.
        if (pending < (int)hits.size())
            hits[(size_t)pending++] = {row, gain, pan, startSample};
        ++triggers;
        lastRow = row;
    }
    void renderRows (juce::AudioBuffer<float>& buffer, int numSamples) noexcept override
    {
        // Hits are added to the buffer, so two on the same sample sum up. One at or past
        // numSamples is lost, because the list is emptied below instead of being carried into the
        // next block.
        for (int i = 0; i < pending; ++i)
            if (hits[(size_t)i].sample < numSamples)
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.addSample (ch, hits[(size_t)i].sample, hits[(size_t)i].gain);
        pending = 0;
        ++renders;
    }
    void playbackStopped() noexcept override { ++stops; }

    struct Hit
    {
        int row = -1;
        float gain = 0.0f, pan = 0.0f;
        int sample = -1;
    };
    std::array<Hit, 64> hits{};
    int pending = 0, triggers = 0, renders = 0, stops = 0, lastRow = -1;
    double preparedRate = 0.0;
};

// Rows with targets of their own render into their row outputs; the rest
// go into the track as ClickDrums does.
class RowRoutedDrums : public ClickDrums
{
public:
    // Filled before the engine is handed to a track, because the render reads these lists without
    // a lock.
    std::array<std::vector<int64_t>, rowCount> rowTargets;

    // Writes at most capacity ids and returns how many it wrote; 0 means the row has no target and
    // stays in the track.
    int copyDrumOutputTargets (int row, int64_t* targets, int capacity) const override
    {
        const auto& list = rowTargets[(size_t)row];
        const int n = std::min ((int)list.size(), capacity);
        std::copy_n (list.begin(), n, targets);
        return n;
    }

    // Splits the pending hits in one pass: those of routed rows go to their row buffers, the
    // others are moved to the front of the list and left to renderRows.
    void renderRowsRouted (juce::AudioBuffer<float>& buffer, RowOutputs outputs, int numSamples) noexcept override
    {
        int kept = 0;
        for (int i = 0; i < pending; ++i)
        {
            const auto& hit = hits[(size_t)i];
            if (rowTargets[(size_t)hit.row].empty() || hit.sample >= numSamples)
            {
                // Packing in place works because kept is at most i, so a write cannot reach a hit
                // that is still to be read. With hits of rows 1, 0, 1 and only row 1 routed, the
                // hit of row 0 moves to index 0 and kept ends at 1.
                hits[(size_t)kept++] = hit;
                continue;
            }
            auto& row = (*outputs.buffers)[(size_t)hit.row];
            auto& wrote = (*outputs.wroteAudio)[(size_t)hit.row];
            // The row's buffer is cleared on its first hit of the block only; clearing on each hit
            // would erase the earlier ones.
            if (wrote == 0)
                row.clear();
            wrote = 1;
            for (int ch = 0; ch < row.getNumChannels(); ++ch)
                row.addSample (ch, hit.sample, hit.gain);
        }
        // Must come before renderRows, which plays the first pending hits and then sets the count
        // to 0. With the old count the routed hits would sound in the track as well.
        pending = kept;
        renderRows (buffer, numSamples);
    }
};

// The engine is declared before the builder, which refers to it, so it is constructed first and
// destroyed last.
struct BeatsFixture : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};

    // Puts a new ClickDrums on track t under the engine lock. The returned reference is good only
    // as long as the track keeps that drum engine.
    ClickDrums& drums (int t)
    {
        auto* d = new ClickDrums();
        const juce::ScopedLock sl (engine.getEngineLock());
        auto& track = *engine.getTrack (t);
        track.kind = 2;
        track.beatsEngine = d; // the track frees it
        // This call reaches ClickDrums::prepare, so preparedRate is set by the time the reference
        // is returned.
        engine.prepareTrackPlugins (t);
        return *d;
    }

    // A beats clip with the given (row, step, velocity) cells.
    void beatsClip (int t, double startBeat, double lengthBeats, double loopBeats, int steps,
                    const std::vector<std::tuple<int, int, float>>& cells)
    {
        auto& track = *engine.getTrack (t);
        const Track::ContentsLockedModifier edit (&track);
        auto* clip = track.contents.add (new TrackContent());
        clip->type = TrackContent::beatsKind;
        clip->startBeat = startBeat;
        clip->lengthBeats = lengthBeats;
        clip->loopLengthBeats = loopBeats;
        // The steps divide the loop length evenly, or the clip length when loopBeats is 0: 16
        // steps over 4 beats are a quarter beat each, so step 4 lies on beat 1.
        clip->beatsStepData->numSteps = steps;
        for (const auto& [row, step, velocity] : cells)
        {
            clip->beatsStepData->steps[row][step] = true;
            clip->beatsStepData->velocity[row][step] = velocity;
        }
    }

    // Positions of the samples where channel 0 is not 0.
    static std::vector<int> clicks (const juce::AudioBuffer<float>& out)
    {
        std::vector<int> at;
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (out.getSample (0, i) != 0.0f)
                at.push_back (i);
        return at;
    }
};
} // namespace

TEST_F (BeatsFixture, StepOnBeatTwoAndAQuarterFiresOnItsSampleInEveryLoopPass)
{
    auto& d = drums (0);
    EXPECT_EQ (d.preparedRate, rate);
    // One bar of 16 steps, looped twice over 8 beats; step 9 lies on beat 2.25.
    beatsClip (0, 0.0, 8.0, 4.0, 16, {{3, 9, 0.5f}});
    build.graph();
    build.play();

    // The step sounds at 2.25 x 24000 = 54000, and one loop of 4 beats later at 6.25 x 24000 =
    // 150000.
    const auto out = renderBlocks (engine, 1200); // 153600 samples, past beat 6.25
    // 120 BPM at 48 kHz: 24000 samples per beat.
    EXPECT_EQ (clicks (out), (std::vector<int>{54000, 150000}));
    // Velocity 0.5 times the centre pan gain of 0.7071, about 0.3536.
    EXPECT_NEAR (out.getSample (0, 54000), 0.5f * std::cos (juce::MathConstants<float>::pi / 4.0f), 1e-5f);
    EXPECT_EQ (d.lastRow, 3);
    EXPECT_FALSE (std::isnan (out.getMagnitude (0, out.getNumSamples())));
}

TEST_F (BeatsFixture, StepsFollowTheTempoMapAndStayQuietWhileStopped)
{
    drums (0);
    beatsClip (0, 0.0, 4.0, 0.0, 16, {{0, 0, 1.0f}, {1, 4, 1.0f}});
    Virodad::TempoMap map;
    // The tempo holds at 120 up to beat 1. If it slid down to 60 over that beat, beat 1 would come
    // later than 0.5 s.
    map.setPoints ({{0.0, 120.0}, {1.0, 60.0}});
    engine.publishMusicalTime (map, Virodad::MeterMap (4, 4));
    build.graph();

    // The transport has not been started, so the step on beat 0 must not trigger although blocks
    // are being rendered.
    renderBlocks (engine, 10);
    EXPECT_EQ (engine.getTrack (0)->beatsEngine != nullptr, true);
    EXPECT_EQ (static_cast<ClickDrums*> (engine.getTrack (0)->beatsEngine)->triggers, 0);

    build.play();
    const auto out = renderBlocks (engine, 600);
    // Beat 1 at 120 BPM is 0.5 s: sample 24000.
    EXPECT_EQ (clicks (out), (std::vector<int>{0, 24000}));
}

TEST_F (BeatsFixture, StopTellsTheDrumEngineOnceAndTheRenderAllocatesNothing)
{
    auto& d = drums (0);
    // Four steps in a loop of one beat put hits on steps 0 and 2, one every 12000 samples.
    beatsClip (0, 0.0, 4.0, 1.0, 4, {{0, 0, 1.0f}, {0, 2, 1.0f}});
    build.graph();
    build.play();
    renderBlocks (engine, 2);

    const auto counts = renderArmed (engine, 400, block);
    EXPECT_TRUE (counts.clean()) << describe (counts);
    // The 402 blocks so far are 51456 samples and take in the hits at 0, 12000, 24000, 36000 and
    // 48000, which makes five.
    EXPECT_GT (d.triggers, 4);

    build.stop();
    renderBlocks (engine, 3);
    // Three blocks were rendered after the stop, so a call for each stopped block would give 3.
    EXPECT_EQ (d.stops, 1);
}

TEST_F (BeatsFixture, FreezeCapturesTheTrackAfterItsChainAndBeforeItsFader)
{
    build.instrument (0, std::make_unique<DcInstrument>());
    build.notes (0, {{60, 127, 0.0, 100.0}});
    build.effect (0, std::make_unique<GainEffect> (0.5f));
    auto& track = *engine.getTrack (0);
    track.volume = 0.25f;
    track.frozen = true; // a frozen track is rendered live while it is being frozen
    build.graph();

    juce::AudioBuffer<float> frozen (2, 1000);
    frozen.clear();
    // Track 0 is captured into the frozen buffer. Both are locals of this test, so the engine must
    // let go of the pointer before they end.
    Virodad::FreezeTarget target{0, &frozen};
    Virodad::ExportSession::Options options;
    options.sampleRate = rate;
    options.blockSize = block;
    options.freezeTarget = &target;
    {
        Virodad::ExportSession session (engine, options);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        engine.offlinePlaying.store (true);
        // Ten blocks are 1280 samples, more than the 1000 of the target: the eighth block crosses
        // its end after 104 samples and the last two lie wholly past it.
        for (int b = 0; b < 10; ++b)
            session.renderBlock (buffer, midi, (int64_t)(b + 1) * block);
    }

    // The instrument gives 1.0 and the effect halves it. Behind the fader it would be 0.125, so
    // 0.5 shows that the capture comes first.
    EXPECT_FLOAT_EQ (frozen.getSample (0, 0), 0.5f);
    EXPECT_FLOAT_EQ (frozen.getSample (1, 999), 0.5f);
    // Read after the session's scope has closed, which must leave no freeze target behind.
    EXPECT_EQ (engine.freezeTarget.load(), nullptr);
}

TEST_F (BeatsFixture, RowsWithTargetsGoThereAndTheOthersStayInTheTrack)
{
    using Virodad::RouteTargetId::firstDeviceOutput;
    using Virodad::RouteTargetId::master;
    const float centre = std::cos (juce::MathConstants<float>::pi / 4.0f); // the track's centre pan
    struct Case
    {
        const char* name;
        // An empty list leaves row 1 in the track. Row 0 has no targets in any case, so its click
        // at sample 0 is the reference on the main output.
        std::vector<int64_t> row1Targets;
        // Sample positions on channel 0 and on channel 2, the first channel of device pair 1.
        std::vector<int> mainClicks, pairClicks;
        float atBeatOne; // row 1's click on the main output
    } cases[] = {
        {"unrouted row stays in the track", {}, {0, 24000}, {}, centre},
        {"row to device pair 1", {firstDeviceOutput - 1}, {0}, {24000}, 0.0f},
        {"row into the master, unpanned", {master}, {0, 24000}, {}, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostAudioProcessor e;
        EngineBuilder b (e, rate, block);
        // Built by hand because drums() would install a plain ClickDrums, which has no row
        // targets.
        auto* d = new RowRoutedDrums();
        d->rowTargets[1] = c.row1Targets;
        {
            const juce::ScopedLock sl (e.getEngineLock());
            auto& track = *e.getTrack (0);
            track.kind = 2;
            track.beatsEngine = d; // the track frees it
            e.prepareTrackPlugins (0);
            const Track::ContentsLockedModifier edit (&track);
            auto* clip = track.contents.add (new TrackContent());
            clip->type = TrackContent::beatsKind;
            clip->lengthBeats = 4.0;
            clip->beatsStepData->numSteps = 16;
            for (int row : {0, 1})
            {
                clip->beatsStepData->steps[row][row * 4] = true; // row 0 on beat 0, row 1 on beat 1
                clip->beatsStepData->velocity[row][row * 4] = 1.0f;
            }
        }
        b.graph();
        b.play();

        // Four output channels: 0 and 1 carry the main output, 2 and 3 device pair 1.
        const auto out = renderBlocks (e, 200, block, 4); // 25600 samples, past beat 1 (24000)
        std::vector<int> pair;
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (out.getSample (2, i) != 0.0f)
                pair.push_back (i);
        EXPECT_EQ (clicks (out), c.mainClicks);
        EXPECT_EQ (pair, c.pairClicks);
        EXPECT_NEAR (out.getSample (0, 0), centre, 1e-5f);
        // In the track, row 1 passes the centre pan and gives 0.7071; sent straight to the master
        // it keeps 1.0; sent to the device pair it leaves the main output at 0.
        EXPECT_NEAR (out.getSample (0, 24000), c.atBeatOne, 1e-5f);
        if (!c.pairClicks.empty())
        {
            // The right channel of the pair gets the full click too, without the track's pan.
            EXPECT_NEAR (out.getSample (3, 24000), 1.0f, 1e-5f);
        }
    }
}

TEST_F (BeatsFixture, RoutedRowRenderAllocatesNothing)
{
    auto* d = new RowRoutedDrums();
    d->rowTargets[0] = {Virodad::RouteTargetId::firstDeviceOutput - 1};
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        auto& track = *engine.getTrack (0);
        track.kind = 2;
        track.beatsEngine = d; // the track frees it
        engine.prepareTrackPlugins (0);
    }
    // Row 0 goes to the device pair and row 1 stays in the track, so the armed run takes both
    // branches of renderRowsRouted.
    beatsClip (0, 0.0, 4.0, 1.0, 4, {{0, 0, 1.0f}, {1, 2, 1.0f}});
    build.graph();
    build.play();
    renderBlocks (engine, 2, block, 4);

    const auto counts = renderArmed (engine, 400, block, 4);
    EXPECT_TRUE (counts.clean()) << describe (counts);
}

TEST_F (BeatsFixture, BeatsPreviewPlaysOnlyThePreviewedClipThroughItsTrackThenEnds)
{
    auto& d = drums (0);
    beatsClip (0, 0.0, 4.0, 0.0, 16, {{1, 0, 0.5f}});             // not previewed
    beatsClip (0, 8.0, 4.0, 0.0, 16, {{0, 0, 1.0f}, {2, 4, 0.25f}}); // steps on beats 8 and 9
    // Held for 100 beats, this instrument would make sample after sample non-zero, so the exact
    // list of two clicks below also proves that it is silent.
    build.instrument (1, std::make_unique<DcInstrument>());
    build.notes (1, {{60, 127, 0.0, 100.0}}); // outside the preview: never heard
    build.graph();
    // Index 1 is the clip added second, the one that starts on beat 8.
    const auto previewed = (int64_t)engine.getTrack (0)->contents[1]->uniqueId;

    // Beats 8 to 12 at 120 BPM are 4 s to 6 s of the song.
    engine.setAuditionTrack (0);
    engine.loopState.markTrackPreview (4.0, 6.0, previewed);
    build.play();
    const auto out = renderBlocks (engine, 800); // 102400 samples, past the 2 s preview

    EXPECT_EQ (clicks (out), (std::vector<int>{0, 24000})) << "beat 8 at the preview start, beat 9 half a second on";
    const float centre = std::cos (juce::MathConstants<float>::pi / 4.0f);
    EXPECT_NEAR (out.getSample (0, 0), centre, 1e-5f);
    EXPECT_NEAR (out.getSample (0, 24000), 0.25f * centre, 1e-5f);
    // The step of the other clip is not even triggered, rather than triggered and muted.
    EXPECT_EQ (d.triggers, 2);

    EXPECT_FALSE (engine.playing.load()) << "the preview ended after its 2 s";
    // The position is back at 0, not left at 4 s or 6 s of the song.
    EXPECT_EQ (engine.positionSamples.load(), 0);
    EXPECT_EQ (engine.loopState.active.load(), 0);
}

TEST_F (BeatsFixture, BeatsPreviewRenderAllocatesNothing)
{
    auto& d = drums (0);
    // Sixteen steps in one beat are 1500 samples each, so step 2 comes 3000 samples after step 0.
    beatsClip (0, 8.0, 4.0, 1.0, 16, {{0, 0, 1.0f}, {2, 2, 0.25f}});
    build.graph();
    engine.setAuditionTrack (0);
    engine.setPreviewTrackMask ({1});
    // The 0.9 s are 43200 samples or 1.8 beats. Hits fall at 0, 3000, 24000 and 27000, and the cut
    // in the second beat comes after both of its steps.
    engine.loopState.markTrackPreview (4.0, 4.9, (int64_t)engine.getTrack (0)->contents[0]->uniqueId);
    build.play();
    renderBlocks (engine, 2);

    const auto counts = renderArmed (engine, 400, block); // past the preview's end at 0.9 s
    EXPECT_TRUE (counts.clean()) << describe (counts);
    EXPECT_EQ (d.triggers, 4) << "two steps in each of the two looped beats";
    EXPECT_FALSE (engine.playing.load());
}
