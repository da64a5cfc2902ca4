/*
 * Checks how a master bus of a given layout reaches the device outputs, and what the engine does
 * when that layout changes. The renderer tests give each master channel its own constant or an
 * impulse, render blocks of 8 samples into a cleared device buffer and compare the sums, so that a
 * wrong gain or a swapped channel shows up as a wrong number. The engine tests apply layouts to a
 * whole HostAudioProcessor and look at its master bus, its published graph and its monitor stream.
 * Layout and mode are set before a block is rendered.
 */
#include "engine/HostAudioProcessor.h"
#include "engine/master/MasterLayoutTable.h"
#include "engine/master/MasterOutputRenderer.h"
#include "support/HrtfTestFiles.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

namespace
{
// One over the square root of two, about -3 dB: the gain the fold is expected to give the centre
// and the ear-level surrounds. Height channels fold at 0.5 instead.
constexpr float h = 0.70710677f;

// A master whose channel i holds the constant i + 1.
juce::AudioBuffer<float> layoutBus (int channels, int samples = 8)
{
    // In 5.1 the channels L, R, C, LFE, Ls, Rs thus hold 1 to 6, and a folded sample tells which
    // channels went into it and at what gain.
    juce::AudioBuffer<float> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), (float)(c + 1), samples);
    return b;
}

juce::AudioBuffer<float> silentDevice (int channels, int samples = 8)
{
    // JUCE leaves the samples of a new buffer uninitialised. Without the clear, the checks that an
    // output stayed at 0 would read garbage.
    juce::AudioBuffer<float> b (channels, samples);
    b.clear();
    return b;
}

struct Renderer : MasterOutputRenderer
{
    // Without a data set unless one is given, whatever the machine has installed.
    Renderer (int mode, int layout, const juce::Array<juce::File>& hrtfFiles = {})
    {
        // The candidate list is replaced before prepare and setMode run, so whichever step looks
        // for a data set finds the given files and no others.
        binauralRenderer.setCandidateFiles (hrtfFiles);
        // The block length of 8 matches the default of layoutBus and silentDevice, so a render
        // call handles one full prepared block.
        prepare (48000.0, 8);
        setLayout (layout);
        setMode (mode);
    }
};

TEST (MasterLayouts, TableRowsAndDescriptions)
{
    // Id 7 lies beyond the ids 0 to 4 used for the other layouts and reads as the stereo row.
    EXPECT_STREQ (Virodad::masterLayoutInfo (7).name, "Stereo");
    const auto& surround = Virodad::masterLayoutInfo (3);
    EXPECT_EQ (surround.channelCount, 10);
    EXPECT_TRUE (surround.hasHeight);
    EXPECT_STREQ (surround.speakers[9].label, "Trr");
    EXPECT_EQ (surround.speakers[9].foldRight, 0.5f);
    EXPECT_TRUE (Virodad::masterLayoutInfo (2).speakers[3].isLfe);

    const auto stereo = Virodad::masterBusDescription (0);
    // The bus kind is 1 for a stereo master and 2 for a surround one, whatever its channel count:
    // the 5.1 graph further down also expects 2.
    EXPECT_EQ (stereo.busKind, 1);
    const auto big = Virodad::masterBusDescription (4);
    EXPECT_EQ (big.busKind, 2);
    EXPECT_EQ (big.channelCount, 12);
    EXPECT_EQ (big.layoutId, 4);
    EXPECT_EQ (Virodad::masterLayoutChannelSet (4).size(), 12);
    // In 7.1 the rear pair comes first, at 4 and 5, and the side pair follows at 6 and 7. Code
    // that takes channel 4 for a side speaker would swap the pairs.
    EXPECT_EQ (Virodad::masterLayoutChannelSet (2).getTypeOfChannel (6), juce::AudioChannelSet::leftSurroundSide);
}

TEST (MasterOutputModes, ParsingAndNames)
{
    // Parsing ignores case: the lower-case word is accepted although the mode's own name starts
    // with a capital.
    EXPECT_EQ (Virodad::parseMasterOutputMode ("binaural"), 1);
    EXPECT_EQ (Virodad::masterOutputModeName (1), "Binaural");
    EXPECT_EQ (Virodad::parseMasterOutputMode ("DISCRETE"), 0);
    EXPECT_EQ (Virodad::masterOutputModeName (Virodad::parseMasterOutputMode ("")), "StereoFold");
}

TEST (MasterOutputRenderer, StereoFoldOfFivePointOneDropsTheLfe)
{
    Renderer r (Virodad::stereoFoldOutput, 1);
    auto master = layoutBus (6);
    auto device = silentDevice (2);
    r.render (device, 0, Virodad::masterBusDescription (1), master, 8);
    // Left is 1 + 2.121 + 3.536 = 6.657 and right is 2 + 2.121 + 4.243 = 8.364. The LFE holds 4,
    // so even a small share of it would break both sums.
    EXPECT_FLOAT_EQ (device.getSample (0, 3), 1.0f + h * 3.0f + h * 5.0f);
    EXPECT_FLOAT_EQ (device.getSample (1, 3), 2.0f + h * 3.0f + h * 6.0f);
}

TEST (MasterOutputRenderer, DiscreteNeedsEnoughOutputsElseFolds)
{
    Renderer r (Virodad::discreteOutput, 4);
    auto master = layoutBus (12);
    const auto description = Virodad::masterBusDescription (4);

    auto wide = silentDevice (12);
    r.render (wide, 0, description, master, 8);
    EXPECT_FALSE (r.isDiscreteFallback());
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ (wide.getSample (c, 0), (float)(c + 1));

    auto narrow = silentDevice (8);
    // The same renderer and master now meet 8 outputs for 12 channels. The choice is made per
    // render call, so the flag flips without another setMode, and the left output becomes 1 +
    // 16.971 + 5.5 = 23.471.
    r.render (narrow, 0, description, master, 8);
    EXPECT_TRUE (r.isDiscreteFallback());
    // L, C, Lrs, Lss, Tfl, Trl into the left.
    EXPECT_FLOAT_EQ (narrow.getSample (0, 0), 1.0f + h * (3.0f + 5.0f + 7.0f + 9.0f) + 0.5f * 11.0f);
    // The fold fills just the stereo pair; the third output keeps the 0 it was cleared to.
    EXPECT_EQ (narrow.getSample (2, 0), 0.0f);
}

TEST (MasterOutputRenderer, BinauralWithoutHrtfDataFallsBackToTheFold)
{
    Renderer r (Virodad::binauralOutput, 1);
    // The missing data is known as soon as the mode is set, before a block is rendered, and
    // rendering the fold instead must not hide it.
    EXPECT_TRUE (r.isBinauralUnavailable());
    auto master = layoutBus (6);
    auto device = silentDevice (2);
    r.render (device, 0, Virodad::masterBusDescription (1), master, 8);
    EXPECT_TRUE (r.isBinauralUnavailable());
    EXPECT_FLOAT_EQ (device.getSample (0, 0), 1.0f + h * 3.0f + h * 5.0f);
}

TEST (MasterOutputRenderer, BinauralRendersThroughTheResponsesWhenTheDataSetIsThere)
{
    // juce::TemporaryFile deletes its file on destruction, so it is declared ahead of the renderer
    // and outlives it.
    juce::TemporaryFile temp (".bin");
    const auto file = VirodadTest::writeHrtfFile (temp.getFile(), VirodadTest::smallHrtfFile());
    Renderer r (Virodad::binauralOutput, 1, {file});
    EXPECT_FALSE (r.isBinauralUnavailable());
    // An impulse on the centre channel (azimuth 0) and one on the LFE.
    juce::AudioBuffer<float> master (6, 8);
    master.clear();
    // An impulse at sample 0 turns the output into the response itself, one tap per sample.
    master.setSample (2, 0, 1.0f);
    master.setSample (3, 0, 1.0f);
    auto device = silentDevice (2);
    r.render (device, 0, Virodad::masterBusDescription (1), master, 8);
    EXPECT_FALSE (r.isBinauralUnavailable());
    // The front response of the test set is 1, 2, 3, 4 (left) and its negative (right); the LFE goes to both ears.
    EXPECT_FLOAT_EQ (device.getSample (0, 0), 1.0f + h);
    EXPECT_FLOAT_EQ (device.getSample (1, 0), -1.0f + h);
    // By sample 3 the LFE impulse has passed, so the fourth tap stands alone. An LFE sent through
    // the responses would still add to it here.
    EXPECT_FLOAT_EQ (device.getSample (0, 3), 4.0f);
    EXPECT_FLOAT_EQ (device.getSample (1, 3), -4.0f);
}

TEST (MasterOutputRenderer, ASilentBinauralBlockStillPlaysTheTailOfTheResponses)
{
    juce::TemporaryFile temp (".bin");
    const auto file = VirodadTest::writeHrtfFile (temp.getFile(), VirodadTest::smallHrtfFile());
    Renderer r (Virodad::binauralOutput, 1, {file});
    // An impulse on the centre channel in the last sample of a block...
    juce::AudioBuffer<float> master (6, 8);
    master.clear();
    // The first tap falls on sample 7 and the other three on samples 0, 1 and 2 of the next block,
    // which is where they are checked below.
    master.setSample (2, 7, 1.0f);
    auto device = silentDevice (2);
    r.render (device, 0, Virodad::masterBusDescription (1), master, 8);
    EXPECT_FLOAT_EQ (device.getSample (0, 7), 1.0f);
    // ...goes on sounding through a following block the master left silent.
    master.clear();
    // JUCE marks a cleared buffer as such, and a renderer that skips marked buffers would cut the
    // tail. The assertion makes sure the block really carries that mark.
    ASSERT_TRUE (master.hasBeenCleared());
    // A fresh device buffer keeps the first block's output out of the second reading.
    device = silentDevice (2);
    r.render (device, 0, Virodad::masterBusDescription (1), master, 8);
    EXPECT_FLOAT_EQ (device.getSample (0, 0), 2.0f);
    EXPECT_FLOAT_EQ (device.getSample (0, 2), 4.0f);
    EXPECT_FLOAT_EQ (device.getSample (1, 2), -4.0f);
}

TEST (MasterOutputRenderer, OneOutputGetsHalfOfEachSide)
{
    Renderer r (Virodad::stereoFoldOutput, 0);
    auto master = layoutBus (2);
    auto device = silentDevice (1);
    r.render (device, 0, Virodad::masterBusDescription (0), master, 8);
    // Half of each side is (1 + 2) / 2 = 1.5, so a mono device hears both sides without a rise in
    // level.
    EXPECT_FLOAT_EQ (device.getSample (0, 5), 1.5f);

    auto offset = silentDevice (4);
    // The second argument is the first device channel to use: the pair lands unscaled on outputs 2
    // and 3, and output 0 stays silent.
    r.render (offset, 2, Virodad::masterBusDescription (0), master, 8);
    EXPECT_EQ (offset.getSample (2, 0), 1.0f);
    EXPECT_EQ (offset.getSample (3, 0), 2.0f);
    EXPECT_EQ (offset.getSample (0, 0), 0.0f);
}

TEST (MasterOutputRenderer, RenderingDoesNotAllocate)
{
    Renderer fold (Virodad::stereoFoldOutput, 4);
    Renderer discrete (Virodad::discreteOutput, 4);
    auto master = layoutBus (12);
    auto device = silentDevice (8);
    const auto description = Virodad::masterBusDescription (4);
    // Buffers, renderers and the description are built before the checker starts, since making
    // them allocates.
    VirodadTest::RealtimeChecker checker;
    for (int i = 0; i < 8; ++i)
    {
        fold.render (device, 0, description, master, 8);
        // With 8 outputs for 12 channels this call goes through the fallback fold, not the
        // one-to-one copy.
        discrete.render (device, 0, description, master, 8);
    }
    EXPECT_TRUE (checker.counts().clean());
}

TEST (MasterLayoutOfTheEngine, ApplyingReshapesTheBusAndRepublishesOnlyOnChange)
{
    HostAudioProcessor engine;
    engine.prepareToPlay (48000.0, 256);
    const auto generation = engine.engineGraph.readForAudio()->generation;

    engine.applyMasterLayout (7); // stereo already
    EXPECT_EQ (engine.engineGraph.readForAudio()->generation, generation);

    // Marking the entries valid beforehand makes the invalidation visible: surround gains belong
    // to one layout and must be worked out again for the next.
    engine.surroundGainsValid.fill (true);
    engine.applyMasterLayout (1);
    EXPECT_EQ (engine.masterLayoutId, 1);
    EXPECT_EQ (engine.masterBus.getNumChannels(), 6);
    EXPECT_EQ (engine.masterBus.getNumSamples(), 256);
    EXPECT_TRUE (engine.masterVolumeChanged.load());
    EXPECT_FALSE (engine.surroundGainsValid[17]);
    // The graph is read afresh after the change; from the earlier one just the generation number
    // was kept.
    const auto* graph = engine.engineGraph.readForAudio();
    EXPECT_EQ (graph->generation, generation + 1);
    EXPECT_EQ (graph->routing.master.channelCount, 6);
    EXPECT_EQ (graph->routing.master.busKind, 2);

    engine.applyMasterLayout (1);
    EXPECT_EQ (engine.engineGraph.readForAudio()->generation, generation + 1);
}
} // namespace

#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

namespace
{
// With a discrete surround master the device gets the speakers one by one;
// the monitor stream gets their stereo fold (L + h C + h Ls, R + h C + h Rs),
// while a folded master's monitor stream is the device output itself.
TEST (MasterLayoutOfTheEngine, TheMonitorStreamOfADiscreteSurroundMasterIsItsStereoFold)
{
    struct Case
    {
        int mode;
        bool expectFold;
    } cases[] = {{Virodad::discreteOutput, true}, {Virodad::stereoFoldOutput, false}};

    for (const auto& c : cases)
    {
        HostAudioProcessor engine;
        VirodadTest::EngineBuilder build{engine, 48000.0, 128};
        build.instrument (0, std::make_unique<VirodadTest::DcInstrument>());
        build.notes (0, {{60, 127, 0.0, 64.0}});
        {
            // The track is edited under the engine lock, and the inner scope releases it before
            // the layout is applied.
            const juce::ScopedLock sl (engine.getEngineLock());
            engine.getTrack (0)->surroundAzimuth = -15.0f; // between L and C: both sound
        }
        engine.applyMasterLayout (1);
        engine.setMasterOutputMode (c.mode);
        engine.monitorTap.enabled = true;
        build.play();

        const auto out = VirodadTest::renderBlocks (engine, 8, 128, 6);
        std::vector<float> frames (2 * 8 * 128);
        // The tap must return exactly the 1024 rendered frames, otherwise the same index would
        // mean different moments in the stream and in the device output.
        ASSERT_EQ (engine.monitorTap.pop (frames.data(), 8 * 128), 8 * 128);

        const int last = 8 * 128 - 1;
        float left = out.getSample (0, last), right = out.getSample (1, last);
        if (c.expectFold)
        {
            // Were the centre silent, its share of the fold would be 0 and a stream that left it
            // out would pass as well.
            EXPECT_GT (std::abs (out.getSample (2, last)), 0.01f) << "the centre speaker sounds";
            left += h * (out.getSample (2, last) + out.getSample (4, last));
            right += h * (out.getSample (2, last) + out.getSample (5, last));
        }
        // The stream is interleaved, so the last frame, 1023, has its left sample at 2046 and its
        // right one at 2047.
        EXPECT_NEAR (frames[(size_t)(2 * last)], left, 1e-5f) << c.mode;
        EXPECT_NEAR (frames[(size_t)(2 * last + 1)], right, 1e-5f) << c.mode;
    }
}
} // namespace
