/*
 * Checks an instrument that simulates a water surface of 128 by 128 cells and plays its shape as
 * sound. Drops and walls disturb the surface, pickups read a ring of cells into tables, and the
 * voices play from those tables. Some tests work directly on the surface to check single cells,
 * while others send notes through the engine in blocks of 128 samples at 48 kHz. Surface and
 * voices carry over between play calls, so a test that needs a new start prepares the engine
 * again. The last test reads published snapshots while another thread writes.
 */
#include "EngineRenderHelpers.h"

#include "instruments/water/WaterInstrumentEngine.h"

#include <gtest/gtest.h>

#include <thread>

using namespace VirodadTest;

namespace
{
juce::var json (const juce::String& text) { return juce::JSON::parse (text); }

struct Water : ::testing::Test
{
    std::unique_ptr<WaterInstrumentEngine> engine = std::make_unique<WaterInstrumentEngine>();
    static constexpr int block = 128;

    void SetUp() override { engine->prepare (48000.0, block); }

    // Renders total samples in 128-sample blocks with the given events, armed.
    juce::AudioBuffer<float> play (int total, const std::vector<TimedEvent>& events = {}, int channels = 2)
    {
        return renderBlocks (*engine, total, events, block, channels);
    }

    // Gives the highest level over all channels. A negative length means up to the end of the
    // buffer; otherwise the range must lie inside it.
    static float peak (const juce::AudioBuffer<float>& b, int from = 0, int length = -1)
    {
        if (length < 0)
            length = b.getNumSamples() - from;
        float m = 0.0f;
        for (int c = 0; c < b.getNumChannels(); ++c)
            m = std::max (m, b.getMagnitude (c, from, length));
        return m;
    }
};
} // namespace

TEST_F (Water, StateDefaultsClampsAndOrder)
{
    engine->setState (json ("{}"));
    auto s = engine->getState();
    EXPECT_EQ ((int)s["dropMode"], 3);
    EXPECT_EQ ((int)s["colourScheme"], 1);
    EXPECT_FALSE (s.hasProperty ("ampEnvBypass"));
    // This points into the object that s owns, so s must not be reassigned while props is in use.
    // The key order is checked as well, because JUCE keeps properties in the order they were set.
    const auto* props = &s.getDynamicObject()->getProperties();
    EXPECT_EQ (props->getName (0).toString(), "damping");
    EXPECT_EQ (props->getName (props->size() - 1).toString(), "randomRate");
    EXPECT_EQ (props->size(), 27); // the four bypass keys are absent while off

    struct Case
    {
        const char* state;
        const char* key;
        double expected;
    };
    // Numbers outside a range go to the nearest limit, as with drop size 40 giving 16. Text
    // holding a number is parsed, while text that is no number, or one that overflows, gives the
    // default.
    const Case cases[] = {
        {"{\"unisonVoices\": 0}", "unisonVoices", 1},  {"{\"dropMode\": 7}", "dropMode", 3},
        {"{\"volumeDb\": -120}", "volumeDb", -100},    {"{\"filterCutoff\": 5}", "filterCutoff", 20},
        {"{\"feedback\": 0.95}", "feedback", 0.8},     {"{\"tone\": \"0.5\"}", "tone", 0.5},
        {"{\"dropSize\": -3}", "dropSize", 1},         {"{\"dropSize\": 40}", "dropSize", 16},
        {"{\"colourScheme\": 5}", "colourScheme", 2},  {"{\"randomRate\": 0}", "randomRate", 0.1},
        {"{\"damping\": \"1e999\"}", "damping", 0.993}, {"{\"upsample\": 5}", "upsample", 1},
        {"{\"drive\": \"x\"}", "drive", 1.0},
    };
    for (const auto& c : cases)
    {
        engine->setState (json (c.state));
        EXPECT_NEAR ((double)engine->getState()[c.key], c.expected, 1e-6) << c.state;
    }
    engine->setState (json ("{\"ampEnvBypass\": true}"));
    EXPECT_TRUE ((bool)engine->getState()["ampEnvBypass"]);
    // Switching the bypass off removes its key from the state instead of storing false.
    engine->setState (json ("{\"ampEnvBypass\": false}"));
    EXPECT_FALSE (engine->getState().hasProperty ("ampEnvBypass"));

    const auto& targets = engine->getModulationTargets();
    ASSERT_EQ (targets.size(), 18u);
    EXPECT_EQ (targets[0].id, "damping");
    EXPECT_EQ (targets[5].id, "filterCutoff");
    EXPECT_EQ (targets[5].mapping, 1);
    EXPECT_EQ (targets[17].id, "volume");
    for (size_t i = 0; i < targets.size(); ++i)
    {
        // The filter cutoff at index 5 is the one target with a different mapping.
        if (i != 5)
        {
            EXPECT_EQ (targets[i].mapping, 0) << targets[i].id;
        }
    }
    EXPECT_EQ (engine->getName(), "Water");
}

TEST_F (Water, DropsStayInsideTheirAllowedArea)
{
    auto& s = engine->getSurface();
    struct Case
    {
        int x, radius;
        bool applied;
    };
    // The whole drop must fit in cells 1 to 126, or it is refused instead of being cut off. With
    // radius 3, column 4 reaches down to 1 and is allowed, while column 124 reaches 127 and is
    // not. With radius 16 the allowed columns are 17 to 110.
    for (auto c : std::initializer_list<Case> {{3, 3, false}, {124, 3, false}, {4, 3, true}, {123, 3, true},
                                               {16, 16, false}, {17, 16, true}, {110, 16, true}, {111, 16, false}})
    {
        s.reset();
        s.addDrop (c.x, 64, c.radius, 1.0f);
        EXPECT_EQ (s.at (c.x, 64) != 0.0f, c.applied) << c.x << " r" << c.radius;
        if (c.applied)
        {
            EXPECT_FLOAT_EQ (s.at (c.x, 64), 1.0f);
        }
    }

    // Drop size 1 to 3 all give radius 3; notes clamp to 24..108 and land at columns 15..112.
    WaterSurface::Settings settings;
    for (int size : {1, 2, 3})
    {
        s.reset();
        settings.dropSize = size;
        s.noteDrop (60, 127, settings);
        // For note 60 this is (36/84 x 0.76 + 0.12) x 128, about 57.05, so column 57.
        const int x = (int)std::floor (((60.0f - 24.0f) / 84.0f * 0.76f + 0.12f) * 128.0f);
        // The height is 8 plus up to 10 for velocity, so full velocity gives 18. The cells 3 and 4
        // columns away then show that the radius is 3.
        EXPECT_FLOAT_EQ (s.at (x, 64), 18.0f);
        EXPECT_NE (s.at (x + 3, 64), 0.0f);
        EXPECT_EQ (s.at (x + 4, 64), 0.0f);
    }
    // The ends come from 0.12 x 128 = 15.36 and 0.88 x 128 = 112.64, both rounded down. Notes 0
    // and 127 land there too, because they are clamped first.
    for (auto [note, column] : std::initializer_list<std::pair<int, int>> {{0, 15}, {24, 15}, {108, 112}, {127, 112}})
    {
        s.reset();
        s.noteDrop (note, 1, settings);
        EXPECT_NEAR (s.at (column, 64), 1.0f / 127.0f * 10.0f + 8.0f, 1e-4) << note;
    }
}

TEST_F (Water, StepHasAnAbsorbingBorderAndWallsStayStill)
{
    auto& s = engine->getSurface();
    s.reset();
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            s.setAt (x, y, 1.0f);
    engine->stepSimulation();
    for (int k = 0; k < 128; ++k)
    {
        EXPECT_EQ (s.at (k, 0), 0.0f);
        EXPECT_EQ (s.at (0, k), 0.0f);
        EXPECT_EQ (s.at (k, 127), 0.0f);
        EXPECT_EQ (s.at (127, k), 0.0f);
    }
    // The surface began level, so a lower value near the edge shows that damping already acts some
    // cells inside the border.
    EXPECT_LT (std::abs (s.at (5, 64)), std::abs (s.at (64, 64)) * 0.6f + 1e-6f);

    // Walls: 0.01 is column 1 and ignored; the centre walls 62..66.
    s.reset();
    // The queue accepts this point all the same; it is ignored only when the queue is consumed.
    EXPECT_TRUE (s.queueWallPoint (0.01f, 0.5f));
    EXPECT_TRUE (s.queueWallPoint (0.5f, 0.5f));
    // Queued points become walls at this call, so no cell may be tested as a wall before it.
    s.consumeRequestsAndQueues ({});
    EXPECT_FALSE (s.isWall (1, 64));
    EXPECT_TRUE (s.isWall (62, 62));
    EXPECT_TRUE (s.isWall (66, 66));
    EXPECT_FALSE (s.isWall (67, 64));
    // Radius 8 covers columns 56 to 72, so the drop lies across the wall and reaches water on both
    // sides. After one step the wall cell must be back at zero, while column 60, outside the wall,
    // still moves.
    s.addDrop (64, 64, 8, 5.0f);
    engine->stepSimulation();
    EXPECT_EQ (s.at (64, 64), 0.0f);
    EXPECT_NE (s.at (60, 64), 0.0f);
    // Clearing is also only a request, carried out by the next consume.
    s.requestClearWalls();
    s.consumeRequestsAndQueues ({});
    EXPECT_FALSE (s.isWall (64, 64));
}

TEST_F (Water, QueuesDropWhatDoesNotFit)
{
    auto& s = engine->getSurface();
    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE (s.queueDrop (0.5f, 0.5f, 1.0f));
    // A full queue refuses the new drop and keeps those already waiting. Drops have 32 places and
    // wall points 128, in separate queues.
    EXPECT_FALSE (s.queueDrop (0.5f, 0.5f, 1.0f));
    for (int i = 0; i < 128; ++i)
        EXPECT_TRUE (s.queueWallPoint (0.3f, 0.3f));
    EXPECT_FALSE (s.queueWallPoint (0.3f, 0.3f));
    // The reset also makes room again, so the next drop is accepted and is the only one left to
    // consume.
    s.reset(); // discards what waits
    EXPECT_TRUE (s.queueDrop (0.5f, 0.5f, 1.0f));
    EXPECT_TRUE (s.consumeRequestsAndQueues ({}));
    EXPECT_FLOAT_EQ (s.at (64, 64), 1.0f);
    // The result tells whether anything was applied, and by now both queues are empty.
    EXPECT_FALSE (s.consumeRequestsAndQueues ({}));
}

// A reset asked for by the shell and then done by a prepare is not done again:
// a drop the panel queues after the prepare reaches the surface.
TEST_F (Water, APrepareAnswersAPendingResetRequest)
{
    engine->requestReset();
    engine->prepare (48000.0, block);
    // If the reset request were still pending, the next block would carry it out and wipe this
    // drop away.
    engine->getSurface().queueDrop (0.5f, 0.5f, 5.0f);
    play (block);
    float around = 0.0f;
    // The drop may already have begun to spread during the block, so a square of nine by nine
    // cells is searched instead of the centre alone.
    for (int y = 60; y <= 68; ++y)
        for (int x = 60; x <= 68; ++x)
            around = std::max (around, std::abs (engine->getSurface().at (x, y)));
    EXPECT_GT (around, 0.1f);
}

TEST_F (Water, PickupsAndTables)
{
    // With no stereo spread both pickups sit at the centre column; at full spread the left one is
    // at 16 and the right one at 111.
    EXPECT_EQ (WaterSurface::pickupColumn (0.0f, false), 64);
    EXPECT_EQ (WaterSurface::pickupColumn (0.0f, true), 64);
    EXPECT_EQ (WaterSurface::pickupColumn (1.0f, false), 16);
    EXPECT_EQ (WaterSurface::pickupColumn (1.0f, true), 111);

    // The ring walks the square's perimeter once, 128 cells.
    auto& s = engine->getSurface();
    s.reset();
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            s.setAt (x, y, (float)(y * 128 + x));
    float ring[128];
    s.extractRingSamples (64, 64, ring);
    // The square reaches 16 cells from its centre, so its corners lie at 48 and 80. Each side
    // takes 32 steps: along the top, down the right, back along the bottom and up the left. The
    // last value is the cell just below the first, so the start is not read twice.
    EXPECT_EQ (ring[0], 48 * 128 + 48);
    EXPECT_EQ (ring[32], 48 * 128 + 80);
    EXPECT_EQ (ring[33], 49 * 128 + 80);
    EXPECT_EQ (ring[64], 80 * 128 + 80);
    EXPECT_EQ (ring[65], 80 * 128 + 79);
    EXPECT_EQ (ring[127], 49 * 128 + 48);

    // The first block after a reset has no cross-fade; stereo 0 copies the left table.
    s.reset();
    // Row 48 is the top edge of the ring around the centre, and column 64 is 16 cells from its
    // corner. The drop must therefore show at index 16 of the table.
    s.addDrop (64, 48, 3, 4.0f);
    WaterSurface::Settings settings;
    settings.stereo = 0.0f;
    s.buildTables (settings);
    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ (s.oldTable (false)[i], s.newTable (false)[i]);
        EXPECT_EQ (s.newTable (true)[i], s.newTable (false)[i]);
    }
    EXPECT_GT (s.newTable (false)[16], 0.0f);
}

TEST_F (Water, NotesPlayTheSurfaceAndStealTheOldestReleasingVoice)
{
    engine->setState (json ("{\"noteToPos\": 1, \"releaseTime\": 2.0}"));
    auto out = play (48000, {{0, on (60)}});
    EXPECT_GT (peak (out, 24000), 0.001f);
    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (out.getSample (0, i)));

    // Preparing again frees the voices, so notes 40 to 47 take voices 0 to 7 in order.
    engine->prepare (48000.0, block);
    std::vector<TimedEvent> events;
    for (int i = 0; i < 8; ++i)
        events.push_back ({i * block, on (40 + i)});
    // Note 42 is released before 41, yet the voice of 41 must be taken first: age counts from the
    // start of the note, not from its release. The release of 2 s keeps both fading when note 70
    // arrives.
    events.push_back ({9 * block, off (42)});
    events.push_back ({9 * block, off (41)});
    events.push_back ({11 * block, on (70)});
    play (12 * block, events);
    int voiceOf70 = -1;
    for (int v = 0; v < WaterInstrumentEngine::numVoices; ++v)
        if (engine->getVoice (v).note == 70)
            voiceOf70 = v;
    ASSERT_GE (voiceOf70, 0);
    EXPECT_EQ (voiceOf70, 1); // 41 and 42 release; 41 is the older note
    // The voice of 42 is now the only one still releasing, so it goes next.
    play (block, {{0, on (71)}});
    EXPECT_EQ (engine->getVoice (2).note, 71);
    play (block, {{0, on (72)}}); // nothing releases: the oldest note goes
    EXPECT_EQ (engine->getVoice (0).note, 72);
}

TEST_F (Water, PedalHoldsReleasedNotesAndRetriggerKeepsTheVoice)
{
    // With the pedal down, the note-off at sample 10 leaves the voice marked as held.
    play (block, {{0, juce::MidiMessage::controllerEvent (1, 64, 127)}, {0, on (60)}, {10, off (60)}});
    EXPECT_EQ (engine->getVoice (0).note, 60);
    EXPECT_TRUE (engine->getVoice (0).keyHeld);
    play (block, {{0, on (60)}, {5, off (60)}});
    // A note of -1 marks a free voice, so the repeated key has not taken a second one.
    EXPECT_EQ (engine->getVoice (1).note, -1); // same voice retriggered
    EXPECT_TRUE (engine->getVoice (0).keyHeld);
    // Raising the pedal releases the note at once, since its key went up long before.
    play (block, {{0, juce::MidiMessage::controllerEvent (1, 64, 0)}});
    EXPECT_FALSE (engine->getVoice (0).keyHeld);
    EXPECT_EQ (engine->getVoice (0).ampStage, (int)AdsrEnvelope::release);
}

TEST_F (Water, BypassedEnvelopeGatesInTwoMillisecondsAndMonoGetsTheAverage)
{
    engine->setState (json ("{\"ampEnvBypass\": true, \"filterBypass\": true, \"stereo\": 0, \"tone\": 1}"));
    // This position is column 64, row 48, a cell on the ring that both pickups read at stereo 0,
    // so the drop is heard directly.
    engine->getSurface().queueDrop (0.5f, 0.375f, 10.0f);
    auto out = play (4800, {{0, on (60)}, {2400, off (60)}});
    EXPECT_EQ (engine->getVoice (0).note, -1); // ended 0.002 s after its release
    // Compares the last 800 samples, well after the release, with the second half of the held
    // note.
    EXPECT_LT (peak (out, 4000, 800), peak (out, 1200, 1200) * 0.2f); // only the DC blocker's tail is left

    engine->prepare (48000.0, block);
    engine->getSurface().queueDrop (0.5f, 0.375f, 10.0f);
    auto mono = play (2400, {{0, on (60)}}, 1);
    // Preparing again and queuing the same drop gives both renders the same starting surface, so
    // they differ only in channel count.
    engine->prepare (48000.0, block);
    engine->getSurface().queueDrop (0.5f, 0.375f, 10.0f);
    auto stereo = play (2400, {{0, on (60)}});
    // With stereo 0 both sides are equal, so the mono average equals either side.
    for (int i = 0; i < 2400; i += 97)
        EXPECT_NEAR (mono.getSample (0, i), stereo.getSample (0, i), 1e-5f) << i;
}

TEST_F (Water, GoesIdleAfterSeventeenPointFourSecondsAndADropWakesIt)
{
    play (128, {{0, on (60)}, {64, off (60)}});
    // Together with the first 128 samples this reaches just over 17.3 s, shortly before the limit.
    // The next 0.2 s takes it to about 17.5 s, past it.
    play ((int)(48000 * 17.3));
    EXPECT_TRUE (engine->getSurface().isActive());
    play (48000 / 5);
    EXPECT_FALSE (engine->getSurface().isActive());
    // The height is kept to show that an idle surface is no longer stepped: it must be exactly the
    // same after 4800 more samples.
    const float before = engine->getSurface().at (40, 40);
    auto silent = play (4800);
    EXPECT_EQ (peak (silent), 0.0f);
    EXPECT_EQ (engine->getSurface().at (40, 40), before); // frozen
    engine->getSurface().queueDrop (0.5f, 0.5f, 2.0f);
    play (block);
    EXPECT_TRUE (engine->getSurface().isActive());
}

TEST_F (Water, VolumeAtTheBottomIsSilent)
{
    engine->setState (json ("{\"volumeDb\": -120, \"noteToPos\": 1}"));
    // The volume is clamped to -100 dB, and that lowest setting must mean a gain of exactly zero,
    // not merely a very small one.
    EXPECT_EQ (peak (play (9600, {{0, on (60)}})), 0.0f);
}

TEST_F (Water, SnapshotReadsStayConsistentUnderAConcurrentWriter)
{
    auto& s = engine->getSurface();
    std::atomic<bool> stop {false};
    // The writer gives every cell the same value and a new value on each pass, then publishes. A
    // copy that mixes two passes would therefore hold unequal cells. While it runs, the main
    // thread must not read the cells directly, only through snapshots.
    std::thread writer ([&] {
        float v = 0.0f;
        while (!stop.load())
        {
            v += 1.0f;
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x)
                    s.setAt (x, y, v);
            s.publishSnapshot();
        }
    });
    std::vector<float> copy;
    int consistent = 0;
    for (int i = 0; i < 2000; ++i)
        if (readWaterSnapshotFloats (*engine, copy, s.snapshotSlotA().surface, s.snapshotSlotB().surface))
        {
            ++consistent;
            ASSERT_EQ (copy.size(), 16384u);
            ASSERT_TRUE (std::all_of (copy.begin(), copy.end(), [&] (float x) { return x == copy[0]; }));
        }
    stop = true;
    writer.join();
    // Without this, a run in which no read succeeded would pass without having checked a single
    // copy.
    EXPECT_GT (consistent, 0);
    std::vector<std::uint8_t> walls;
    // The writer has ended, so nothing can disturb this read and it must succeed on the first try.
    EXPECT_TRUE (readWaterSnapshotBytes (*engine, walls, s.snapshotSlotA().walls, s.snapshotSlotB().walls));
    EXPECT_EQ (walls.size(), 16384u);
}
