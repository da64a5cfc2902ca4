#include "engine/EffectStandIns.h"
#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;
constexpr int stepAt = 300; // inside the third block, not on a block edge

using Set = juce::AudioChannelSet;

// A hosted instrument with a stereo main output (0.5 on both channels), a
// stereo aux bus (0.1 left, 0.2 right) and a mono aux bus (0.3). The aux
// buses stay silent until sample `stepAt` of the render.
class AuxBusInstrument : public FakePluginInstance
{
public:
    AuxBusInstrument()
        : FakePluginInstance (Buses()
                                  .withOutput ("Main", Set::stereo())
                                  .withOutput ("Aux 1", Set::stereo(), true)
                                  .withOutput ("Aux 2", Set::mono(), true))
    {
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        static constexpr float levels[] = {0.5f, 0.5f, 0.1f, 0.2f, 0.3f};
        const int n = buffer.getNumSamples();
        for (int ch = 0; ch < std::min (buffer.getNumChannels(), 5); ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, ch < 2 || position + i >= stepAt ? levels[ch] : 0.0f);
        position += n;
    }

    int64_t position = 0;
};

constexpr int64_t toBus = -2; // stands for the bus track's id in a case table

// Track 0 plays the instrument with its main output all on the left; track 1
// is a bus panned all right.
struct AuxRig
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};

    void instrument (std::vector<std::vector<int64_t>> auxTargets)
    {
        engine.setCurrentTrack (0);
        engine.setInstrument (std::make_unique<AuxBusInstrument>());
        build.notes (0, {{60, 127, 0.0, 64.0}});
        build.bus (1);
        for (auto& list : auxTargets)
            for (auto& id : list)
                if (id == toBus)
                    id = (int64_t)engine.getTrack (1)->engineId;
        {
            const juce::ScopedLock sl (engine.getEngineLock());
            engine.getTrack (0)->pan = -1.0f;
            engine.getTrack (1)->pan = 1.0f;
            engine.getTrack (0)->instrumentAuxTargets = std::move (auxTargets);
        }
        build.graph();
        build.play();
    }
};

struct HostedAuxFixture : ::testing::Test, AuxRig
{
};

int firstNonZero (const juce::AudioBuffer<float>& b, int channel)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        if (b.getSample (channel, i) != 0.0f)
            return i;
    return -1;
}
} // namespace

TEST (HostedAuxOutputs, AuxBusesReachTheirTargetsFromTheSampleTheyStart)
{
    using Virodad::RouteTargetId::firstDeviceOutput;
    using Virodad::RouteTargetId::master;
    struct Case
    {
        const char* name;
        std::vector<std::vector<int64_t>> targets;
        float left, right, third, fourth;
    } cases[] = {
        {"unrouted", {}, 0.5f, 0.0f, 0.0f, 0.0f},
        {"stereo aux into the master", {{master}}, 0.6f, 0.2f, 0.0f, 0.0f},
        // Also into the main output: through the track's pan (all left) as well.
        {"stereo aux into the master and the main", {{-1, master}}, 0.7f, 0.2f, 0.0f, 0.0f},
        {"mono aux through the bus and the main", {{}, {toBus, -1}}, 0.8f, 0.3f, 0.0f, 0.0f},
        {"mono aux to device pair 1", {{}, {firstDeviceOutput - 1}}, 0.5f, 0.0f, 0.3f, 0.3f},
        {"mono aux through the bus", {{}, {toBus}}, 0.5f, 0.3f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AuxRig f;
        f.instrument (c.targets);

        const auto out = renderBlocks (f.engine, 5, block, 4);
        const int last = out.getNumSamples() - 1;
        EXPECT_NEAR (out.getSample (0, last), c.left, 1e-5f);
        EXPECT_NEAR (out.getSample (1, last), c.right, 1e-5f);
        EXPECT_NEAR (out.getSample (2, last), c.third, 1e-5f);
        EXPECT_NEAR (out.getSample (3, last), c.fourth, 1e-5f);

        // Whatever the aux buses carry starts exactly where the plug-in started it.
        for (int ch = 1; ch < 4; ++ch)
            if (out.getSample (ch, last) != 0.0f)
                EXPECT_EQ (firstNonZero (out, ch), stepAt) << "channel " << ch;
            else
                EXPECT_EQ (firstNonZero (out, ch), -1) << "channel " << ch;
        EXPECT_NEAR (out.getSample (0, stepAt - 1), 0.5f, 1e-5f);
    }
}

TEST_F (HostedAuxFixture, MutingTheTrackRampsItsAuxBusesOut)
{
    instrument ({{Virodad::RouteTargetId::master}});
    const auto before = renderBlocks (engine, 4, block, 2);
    ASSERT_NEAR (before.getSample (1, before.getNumSamples() - 1), 0.2f, 1e-5f);
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        engine.getTrack (0)->muted = true;
    }
    build.graph();
    renderBlocks (engine, 4, block, 2);
    const auto out = renderBlocks (engine, 2, block, 2);
    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (1, i), 0.0f) << i;
}

TEST_F (HostedAuxFixture, AuxBusRenderStaysRealtimeSafe)
{
    instrument ({{Virodad::RouteTargetId::master}, {Virodad::RouteTargetId::firstDeviceOutput - 1, toBus}});
    renderBlocks (engine, 2, block, 4);

    const auto counts = renderArmed (engine, 8, block, 4);
    EXPECT_TRUE (counts.clean()) << describe (counts);
}

// A short block (a device that delivers less, a loop's wrap) must not leave
// the aux buses short for the full blocks after it.
TEST_F (HostedAuxFixture, AuxBusesCarryWholeBlocksAfterAShortOne)
{
    instrument ({{Virodad::RouteTargetId::master}});
    renderBlocks (engine, 3, block, 2); // past the aux buses' start
    renderBlocks (engine, 1, 32, 2);
    const auto out = renderBlocks (engine, 3, block, 2);
    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_NEAR (out.getSample (1, i), 0.2f, 1e-5f) << i;

    // Growing back stays within what preparation allocated.
    renderBlocks (engine, 1, 32, 2);
    const auto counts = renderArmed (engine, 4, block, 2);
    EXPECT_TRUE (counts.clean()) << describe (counts);
}
