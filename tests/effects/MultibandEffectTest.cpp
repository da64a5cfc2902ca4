/*
 * Tests the multiband compressor from its crossover layout and state reading up to whole rendered
 * blocks. States are built with small JSON-like helpers, taken up by the next processBlock, and
 * judged by output level, band meters or the filters now in use. Dry and sidechain buffers are
 * handed over before each block that needs them. Noise, sines and constant signals run long enough
 * for crossfades and envelopes to settle before anything is measured. The last tests cover
 * realtime use, the spectrum tap and modulated sub-blocks.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/dsp/MultibandDsp.h"
#include "effects/processors/MultibandEffectProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using EffectTest::object;

namespace
{
// Any band setting beyond the two edges goes into `more`. The returned var takes shared ownership
// of the new object, so nobody has to delete it.
juce::var band (double low, double high, std::initializer_list<std::pair<const char*, juce::var>> more = {})
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("low", low);
    o->setProperty ("high", high);
    for (const auto& [k, v] : more)
        o->setProperty (k, v);
    return juce::var (o);
}

// The band count comes from the array, so the two cannot disagree in states built here.
juce::var stateWith (juce::Array<juce::var> bands)
{
    return object ({{"numBands", bands.size()}, {"bands", bands}});
}

// Sets only the edges and the count, leaving the other band settings at their defaults. It does
// not check the number of pairs, which must fit the fixed band array.
MultibandDspConfig configOf (std::initializer_list<std::pair<float, float>> edges)
{
    MultibandDspConfig c;
    int i = 0;
    for (const auto& [lo, hi] : edges)
    {
        c.bands[(size_t)i].low = lo;
        c.bands[(size_t)i].high = hi;
        ++i;
    }
    c.numBands = i;
    return c;
}

// The seed makes the noise the same on each run, and samples lie between -amplitude and amplitude.
void fillNoise (juce::AudioBuffer<float>& b, int seed, float amplitude)
{
    juce::Random r (seed);
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, amplitude * (2.0f * r.nextFloat() - 1.0f));
}

// A constant signal has the same peak and average, so its level in dB is known exactly once a
// detector has settled.
void fillConstant (juce::AudioBuffer<float>& b, float v)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), v, b.getNumSamples());
}

// Six bands at unity: no reduction ever, no makeup.
juce::var sixUnityBands()
{
    // Seven edges make six bands that touch without gaps. A ratio of 1 keeps the gain at unity
    // whatever the level is.
    const double edges[7] = {20, 120, 400, 1200, 3000, 8000, 20000};
    juce::Array<juce::var> bands;
    for (int b = 0; b < 6; ++b)
        bands.add (band (edges[b], edges[b + 1], {{"threshold", 0.0}, {"ratio", 1.0}}));
    return stateWith (bands);
}
} // namespace

TEST (MultibandLayout, SplitsSegmentsAndMerges)
{
    // `segments` names the band that owns each stretch between splits, with -1 where no band is.
    // There is one more segment than there are splits.
    struct Row
    {
        const char* name;
        MultibandDspConfig config;
        double rate;
        std::vector<float> splits;
        std::vector<int> segments;
    };
    // Edges at 20 and 20000 Hz make no split. Where bands overlap, the lower index wins: 100-2000
    // and 1000-5000 lose the split at 1000, since band 0 lies on both sides of it. If a band lies
    // wholly inside a lower-numbered one, both its edges vanish. A high edge beyond the limit for
    // the sample rate makes no split either.
    const Row rows[] = {
        {"one band", configOf ({{100, 1000}}), 48000, {100, 1000}, {-1, 0, -1}},
        {"full range", configOf ({{20, 20000}}), 48000, {}, {0}},
        {"shared edge", configOf ({{100, 1000}, {1000, 5000}}), 48000, {100, 1000, 5000}, {-1, 0, 1, -1}},
        {"overlap to the lower band", configOf ({{100, 2000}, {1000, 5000}}), 48000, {100, 2000, 5000},
         {-1, 0, 1, -1}},
        {"same band merged", configOf ({{100, 5000}, {1000, 2000}}), 48000, {100, 5000}, {-1, 0, -1}},
        {"clamped at 22050 Hz", configOf ({{1000, 15000}}), 22050, {1000}, {-1, 0}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto layout = buildCrossoverLayout (row.config, row.rate);
        ASSERT_EQ (layout.splitCount, (int)row.splits.size());
        for (size_t k = 0; k < row.splits.size(); ++k)
            EXPECT_NEAR (layout.splitHz[k], row.splits[k], 1e-2f);
        for (size_t s = 0; s < row.segments.size(); ++s)
            EXPECT_EQ (layout.segmentBand[s], row.segments[s]) << s;
        // The entry after the last used segment must also read as no band.
        EXPECT_EQ (layout.segmentBand[row.segments.size()], -1);
    }
    // A high edge clamped to 0.49 x 22050 = 10804.5 Hz.
    const auto clamped = buildCrossoverLayout (configOf ({{1000, 15000}, {15000, 18000}}), 22050);
    // Both edges of the second band are clamped to the same frequency, which leaves it empty, so
    // only the split at 1000 Hz remains.
    EXPECT_EQ (clamped.splitCount, 1);
}

TEST (MultibandState, ReadsClampsNormalisesAndWritesOnlyDifferences)
{
    struct Row
    {
        const char* json;
        int numBands;
        float low, high, threshold, attack;
    };
    // The count is limited by the entries present, so 3 without bands gives 0. Swapped edges are
    // put in order. A band is at least a third of an octave wide: 1000 x 2^(1/3) = 1259.921. Near
    // the top the high edge stops at 20000 and the low one moves down, to 20000 / 2^(1/3) =
    // 15874.01. Numbers in strings are read, but "nan" falls back to the default.
    const Row rows[] = {
        {R"({})", 0, 100, 1000, -20, 10},
        {R"({"numBands":3})", 0, 100, 1000, -20, 10},
        {R"({"numBands":4,"bands":[{"low":5000,"high":400},{}]})", 2, 400, 5000, -20, 10},
        {R"({"numBands":1,"bands":[{"low":1000,"high":1100,"threshold":5,"attack":0}]})", 1, 1000, 1259.921f, 0, 0.1f},
        {R"({"numBands":1,"bands":[{"low":19000,"high":19500}]})", 1, 15874.01f, 20000, -20, 10},
        {R"({"numBands":1,"mode":3,"bands":[{"low":"200","high":"nan"}]})", 1, 200, 1000, -20, 10},
        {R"({"numBands":9,"bands":[1,2,3,4,5,6,7]})", 6, 100, 1000, -20, 10},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.json);
        const auto s = MultibandState::fromVar (juce::JSON::parse (row.json));
        EXPECT_EQ (s.numBands, row.numBands);
        EXPECT_EQ (s.mode, 0);
        EXPECT_NEAR (s.bands[0].low, row.low, 0.01f);
        EXPECT_NEAR (s.bands[0].high, row.high, 0.01f);
        EXPECT_FLOAT_EQ (s.bands[0].threshold, row.threshold);
        EXPECT_FLOAT_EQ (s.bands[0].attack, row.attack);
        MultibandEffectProcessor p;
        p.setState (juce::JSON::parse (row.json));
        const auto back = p.getState();
        // Reading back what the processor wrote and writing it again must give the same text, so
        // repeated saving cannot change a state.
        EXPECT_EQ (juce::JSON::toString (MultibandState::fromVar (back).toVar()), juce::JSON::toString (back));
        EXPECT_FALSE (back.hasProperty ("mode"));
    }
    // The edges are written even when they equal the defaults, while the other band settings are
    // left out.
    const auto defaults = MultibandState::fromVar (stateWith ({band (100, 1000)})).toVar();
    EXPECT_EQ (EffectTest::keysOf (defaults["bands"][0]).joinIntoString (","), "low,high");
    EXPECT_EQ (EffectTest::keysOf (defaults).joinIntoString (","), "enabled,numBands,presetName,bands");
}

TEST (MultibandEffect, NoBandsPassesAudioUnchanged)
{
    MultibandEffectProcessor p;
    // A count of 2 without band entries reads as no bands, and in that case the output must match
    // the input bit for bit.
    p.setState (object ({{"numBands", 2}}));
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> b (2, 256), in;
    fillNoise (b, 3, 0.5f);
    in.makeCopyOf (b);
    p.processBlock (b);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (b.getSample (1, i), in.getSample (1, i));
}

TEST (MultibandEffect, UnityBandsEqualTheDryCopyThroughTheDryChainAndAreFlat)
{
    MultibandEffectProcessor p;
    p.setState (sixUnityBands());
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> b (2, 512), dry (2, 512);
    float worst = 0.0f;
    for (int k = 0; k < 20; ++k)
    {
        fillNoise (b, k, 0.5f);
        // The copy is taken before processing and handed over for each block. processBlock also
        // runs it through the dry chain, so afterwards both buffers carry the same crossover phase
        // and can be compared directly.
        dry.makeCopyOf (b);
        p.setDryInputBuffer (&dry);
        p.processBlock (b);
        if (k >= 3) // after the 20 ms crossfade from the unprocessed signal
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    worst = std::max (worst, std::abs (b.getSample (c, i) - dry.getSample (c, i)));
    }
    EXPECT_LT (worst, 1e-4f);
    // The outer edges at 20 and 20000 Hz add no split, which leaves the five inner ones.
    EXPECT_EQ (p.signalCore().activeLayout().splitCount, 5);

    for (const double f : {30.0, 100.0, 440.0, 1200.0, 3000.0, 7999.0, 15000.0})
    {
        SCOPED_TRACE (f);
        MultibandEffectProcessor q;
        q.setState (sixUnityBands());
        q.prepareToPlay (48000.0, 4800);
        juce::AudioBuffer<float> s (2, 4800);
        double inPower = 0.0, outPower = 0.0;
        // Five blocks, half a second, pass before measuring, so the crossfade and the filters'
        // start are not counted.
        for (int k = 0; k < 10; ++k)
        {
            EffectTest::fillSine (s, f, 48000.0, 0.5f, 0.0, k * 4800LL);
            // The input power has to be read before processBlock, which overwrites the buffer.
            if (k >= 5)
                inPower += s.getRMSLevel (0, 0, 4800) * s.getRMSLevel (0, 0, 4800);
            q.processBlock (s);
            if (k >= 5)
                outPower += s.getRMSLevel (0, 0, 4800) * s.getRMSLevel (0, 0, 4800);
        }
        EXPECT_NEAR (10.0 * std::log10 (outPower / inPower), 0.0, 0.01);
    }
}

TEST (MultibandEffect, TopologyChangeCrossfadesOver20MsAndEdgeMovesRetuneInPlace)
{
    MultibandEffectProcessor p;
    p.setState (stateWith ({band (100, 1000)}));
    // 20 ms at 48 kHz is 960 samples, two blocks of 480. The fade is therefore still running after
    // the first block and done after the second.
    p.prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> b (2, 480);
    fillNoise (b, 1, 0.3f);
    p.processBlock (b);
    EXPECT_TRUE (p.signalCore().crossfading()) << "the first configure fades in from no bands";
    EXPECT_EQ (p.signalCore().crossfadeLength(), 960);
    fillNoise (b, 2, 0.3f);
    p.processBlock (b);
    EXPECT_FALSE (p.signalCore().crossfading()) << "960 samples later";

    // Moving an edge leaves the number and order of segments as they were, so the running filter
    // takes the new frequency and no fade starts.
    p.setState (stateWith ({band (150, 1000)}));
    p.processBlock (b);
    EXPECT_FALSE (p.signalCore().crossfading()) << "an edge move keeps the topology";
    EXPECT_FLOAT_EQ (p.signalCore().activeFilters()[0].getFrequency(), 150.0f);

    // A second band adds a split at 4000 Hz and changes the topology. The next block has just 100
    // samples, so it ends well inside the fade.
    p.setState (stateWith ({band (150, 1000), band (1000, 4000)}));
    juce::AudioBuffer<float> one (2, 100);
    fillNoise (one, 3, 0.3f);
    p.processBlock (one);
    EXPECT_TRUE (p.signalCore().crossfading());

    MultibandEffectProcessor q;
    q.setState (stateWith ({band (100, 1000)}));
    q.prepareToPlay (44100.0, 480);
    // At 44.1 kHz the same 20 ms are 882 samples. The contents of the reused buffer do not matter
    // here.
    q.processBlock (one);
    EXPECT_EQ (q.signalCore().crossfadeLength(), 882);
}

TEST (MultibandEffect, BandReductionAtKnownLevelsIsCappedByTheRange)
{
    struct Row
    {
        float levelDb;
        float threshold, ratio, knee, range;
        float expectedDb;
    };
    // Inside the knee the reduction is (1 - 1/ratio) x (over + knee/2)^2 / (2 x knee). At the
    // threshold that is 0.5 x 9 / 12 = 0.375 dB, and 3 dB above it 0.5 x 36 / 12 = 1.5. Well above
    // the knee 10 dB over gives 5. The last row would reduce by 54 x 0.95 = 51.3 dB, but the range
    // stops it at 6.
    const Row rows[] = {
        {-23.0f, -20.0f, 2.0f, 6.0f, -24.0f, 0.0f},   {-20.0f, -20.0f, 2.0f, 6.0f, -24.0f, 0.375f},
        {-17.0f, -20.0f, 2.0f, 6.0f, -24.0f, 1.5f},   {-10.0f, -20.0f, 2.0f, 6.0f, -24.0f, 5.0f},
        {-6.0f, -60.0f, 20.0f, 0.0f, -6.0f, 6.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.levelDb);
        MultibandEffectProcessor p;
        // A band over the full range has no crossover split, so the constant test signal is not
        // filtered away.
        p.setState (stateWith ({band (20, 20000, {{"threshold", row.threshold}, {"ratio", row.ratio},
                                                  {"knee", row.knee}, {"range", row.range}})}));
        p.prepareToPlay (48000.0, 4800);
        juce::AudioBuffer<float> b (2, 4800);
        const float amplitude = std::pow (10.0f, row.levelDb / 20.0f);
        // Two seconds of signal let the envelope settle, so the meters show the static curve.
        for (int k = 0; k < 20; ++k)
        {
            fillConstant (b, amplitude);
            p.processBlock (b);
        }
        float reduction[6], level[6];
        p.getBandMeters (reduction, level);
        EXPECT_NEAR (reduction[0], row.expectedDb, 0.01f);
        EXPECT_NEAR (level[0], row.levelDb, 0.01f);
        // Bands that do not exist report no reduction and a level of -120 dB.
        EXPECT_EQ (reduction[1], 0.0f);
        EXPECT_EQ (level[1], -120.0f);
        EXPECT_NEAR (b.getSample (0, 4799), amplitude * std::pow (10.0f, -row.expectedDb / 20.0f), 1e-4f);
    }
}

TEST (MultibandEffect, SidechainKeysABandAndWithoutOneTheBandFollowsItself)
{
    auto keyed = stateWith ({band (20, 20000, {{"threshold", -40.0}, {"ratio", 10.0}, {"ext", true}})});
    MultibandEffectProcessor p;
    p.setState (keyed);
    p.prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> quiet (2, 480), key (2, 480);
    float reduction[6], level[6];
    // The key at 0.5 is about -6 dB, some 34 dB over the threshold, while the band's own signal at
    // -60 dB would cause no reduction.
    for (int k = 0; k < 50; ++k)
    {
        fillConstant (quiet, 0.001f); // -60 dB: below the threshold on its own
        fillConstant (key, 0.5f);
        p.setSidechainBuffer (&key);
        p.processBlock (quiet);
    }
    p.getBandMeters (reduction, level);
    EXPECT_GT (reduction[0], 20.0f);
    // The key buffer is not handed over again. It counts for one block only, so from here the band
    // listens to itself and the reduction has two seconds to release to exactly 0.
    for (int k = 0; k < 200; ++k)
    {
        fillConstant (quiet, 0.001f);
        p.processBlock (quiet); // nothing connected: keyed by its own signal
    }
    p.getBandMeters (reduction, level);
    EXPECT_EQ (reduction[0], 0.0f);
}

TEST (MultibandEffect, ListeningOutputsOnlyThatBand)
{
    MultibandEffectProcessor p;
    p.setState (stateWith ({band (1000, 4000, {{"threshold", 0.0}})}));
    p.prepareToPlay (48000.0, 4800);
    // Listening is set on the processor and is not part of the state built above.
    p.setListenBand (0);
    juce::AudioBuffer<float> b (2, 4800);
    for (int k = 0; k < 5; ++k)
    {
        EffectTest::fillSine (b, 100.0, 48000.0, 0.5f, 0.0, k * 4800LL);
        p.processBlock (b);
    }
    EXPECT_LT (b.getRMSLevel (0, 0, 4800), 0.5f * 0.01f) << "100 Hz lies outside the listened band";
    // An index without a band plays the full signal again, so the sine returns at its own RMS of
    // 0.5 / sqrt(2).
    p.setListenBand (3); // no such band: no listening
    for (int k = 0; k < 2; ++k)
    {
        EffectTest::fillSine (b, 100.0, 48000.0, 0.5f, 0.0, k * 4800LL);
        p.processBlock (b);
    }
    EXPECT_NEAR (b.getRMSLevel (0, 0, 4800), 0.5f / std::sqrt (2.0f), 0.01f);
}

TEST (MultibandEffect, SixBandsRenderRealtimeSafeWithModulationSidechainDryAndLayoutChanges)
{
    MultibandEffectProcessor p;
    // Six bands have ten parameters each, in band order, so a parameter's index is band x 10 plus
    // its place in the band. The ramps picked by number here and further down rely on this.
    EXPECT_EQ (p.getModulatableParameters().size(), 60u);
    EXPECT_EQ (p.getModulatableParameters()[0].id, "band1Low");
    EXPECT_EQ (p.getModulatableParameters()[59].id, "band6Link");
    p.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> b (2, 128), side (2, 128), dry (2, 128), longBlock (2, 300);
    std::array<juce::var, 3> states;
    {
        const double edges[7] = {20, 120, 400, 1200, 3000, 8000, 20000};
        juce::Array<juce::var> six, three;
        for (int k = 0; k < 6; ++k)
            six.add (band (edges[k], edges[k + 1], {{"threshold", -30.0}, {"ext", k == 2}}));
        for (int k = 0; k < 3; ++k)
            three.add (band (100.0 * (k + 1), 100.0 * (k + 1) * 3.0));
        // Going from six bands to three overlapping ones and back makes the layout change twice
        // while blocks are running.
        states = {stateWith (six), stateWith (three), stateWith (six)};
    }
    auto* ramp = p.getModulatableParameters()[2].ramp; // band1Threshold
    long long t = 0;
    for (const auto& s : states)
    {
        // The state is set outside the checked scope, but its effect on the layout falls into the
        // first block inside it.
        p.setState (s);
        VirodadTest::RealtimeCounts counts;
        {
            VirodadTest::RealtimeChecker armed;
            for (int k = 0; k < 30; ++k, t += 128)
            {
                EffectTest::fillSine (b, 500.0, 48000.0, 0.6f, 0.0, t);
                EffectTest::fillSine (side, 90.0, 48000.0, 0.9f, 0.0, t);
                // Passing true reuses the memory the buffer already has, so the copy does not
                // allocate inside the checked scope.
                dry.makeCopyOf (b, true);
                // Modulation is on in every third block, so whole blocks and blocks cut at the
                // ramp points alternate.
                ramp->active = k % 3 == 0;
                ramp->pointCount = 5;
                for (int i = 0; i < 5; ++i)
                    ramp->points[(size_t)i] = -50.0f + 10.0f * (float)i;
                p.setSidechainBuffer (&side);
                p.setDryInputBuffer (&dry);
                p.processBlock (b);
                float r[6], l[6];
                p.getBandMeters (r, l);
            }
            // 300 samples are more than the 128 announced to prepareToPlay, and such a block must
            // also run without allocating or locking.
            EffectTest::fillSine (longBlock, 500.0, 48000.0, 0.6f, 0.0, t);
            p.processBlock (longBlock);
            // Counts are taken while the checker is still alive, and reported after it has ended.
            counts = armed.counts();
        }
        ramp->active = false;
        EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
        EXPECT_TRUE (EffectTest::allFinite (b));
        EXPECT_TRUE (EffectTest::allFinite (dry));
    }
    float bins[96];
    (void)p.copySpectrum (bins);
}

// The spectrum tap starts counting its every-second block afresh after a reset:
// with 512-sample stereo blocks the first frame is ready after exactly 8 blocks.
TEST (MultibandEffect, SpectrumTapRestartsItsBlockSkipOnResetAndPrepare)
{
    for (const bool viaPrepare : {false, true})
    {
        MultibandEffectProcessor p;
        p.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> b (2, 512);
        float bins[96];
        EXPECT_FALSE (p.copySpectrum (bins));
        EffectTest::fillSine (b, 1000.0, 48000.0, 0.5f, 0.0, 0);
        p.processBlock (b); // one counted block: the skip counter stands at 1
        if (viaPrepare)
            p.prepareToPlay (48000.0, 512);
        else
            p.reset();
        int blocks = 0;
        // The tap is polled before each block, so `blocks` is the number processed since the
        // restart. The limit of 20 ends the loop if no frame ever arrives.
        while (!p.copySpectrum (bins) && blocks < 20)
        {
            EffectTest::fillSine (b, 1000.0, 48000.0, 0.5f, 0.0, blocks * 512);
            p.processBlock (b);
            ++blocks;
        }
        EXPECT_EQ (blocks, 8) << (viaPrepare ? "prepare" : "reset");
    }
}

// Sub-blocks cut for modulation are processed through views; the block's own
// buffer and the dry copy are still marked written, since the crossover rings on
// into a block that arrived cleared.
TEST (MultibandEffect, ModulatedSubBlocksMarkTheBufferAndTheDryCopyWritten)
{
    MultibandEffectProcessor p;
    p.prepareToPlay (48000.0, 128);
    p.setState (stateWith ({band (200, 2000, {{"makeup", 6.0}})}));
    auto* ramp = p.getModulatableParameters()[8].ramp; // band1Makeup
    ramp->active = true;
    ramp->pointCount = 5;
    // The ramp holds the same 6 dB as the state, so it cuts the block into parts without changing
    // the gain.
    for (int i = 0; i < 5; ++i)
        ramp->points[(size_t)i] = 6.0f;
    juce::AudioBuffer<float> b (2, 128), dry (2, 128);
    EffectTest::fillSine (b, 500.0, 48000.0, 0.6f, 0.0, 0);
    dry.makeCopyOf (b, true);
    p.setDryInputBuffer (&dry);
    // This first block fills the crossover filters, so they have something to ring with once the
    // input falls silent.
    p.processBlock (b);
    // Clearing sets the flag by which an AudioBuffer is taken to be silent. Writing through a
    // separate view does not reset that flag on the owner.
    b.clear();
    dry.clear();
    p.setDryInputBuffer (&dry);
    p.processBlock (b);
    // getMagnitude returns 0 for a buffer flagged as cleared without looking at its samples, so
    // the ringing shows up only if the flag was reset.
    EXPECT_GT (b.getMagnitude (0, 128), 0.0f);
    EXPECT_FALSE (b.hasBeenCleared());
    EXPECT_FALSE (dry.hasBeenCleared());
}
