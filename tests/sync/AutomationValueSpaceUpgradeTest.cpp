/*
 * Checks how saved automation values are carried from older value spaces into the current one,
 * which the state records as 2. The fixture pairs an engine, whose first track holds a known
 * effect, with an app state marked as space 0. Each upgrade test puts lanes into the state, calls
 * the upgrade with both, then reads the returned counts and the point values. The parameter ranges
 * come from the engine's effect slots, so a slot must be in place before a lane naming it is
 * upgraded or looked up.
 */
#include "sync/AutomationValueSpaceUpgrade.h"
#include "store/json/AutomationLaneJson.h"
#include "sync/MockPluginFormat.h"

#include <gtest/gtest.h>

using namespace VirodadStore;

namespace
{
// A built-in effect with one logarithmic and one linear parameter.
class FilterStandIn : public InternalEffectProcessor
{
public:
    FilterStandIn()
    {
        // The expected values below rest on these two ranges and curves: a linear parameter keeps
        // its normalised value between spaces, while a logarithmic one has to move. The members
        // are registered by address, so they must live as long as the processor.
        addModulatableParameter ("cutoff", &cutoff, 20.0f, 20000.0f, ModulatableParameter::logarithmic);
        addModulatableParameter ("drive", &drive, 0.0f, 10.0f, ModulatableParameter::linear);
    }
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&) override {}
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }

    float cutoff = 1000.0f, drive = 0.0f;
};

AutomationLaneState lane (const juce::String& id, std::vector<float> values)
{
    // Points sit one beat apart from beat 0, in the order the values are given, so a point's index
    // is also its beat. Values are stored unclamped, which lets a test hand in 1.5 or -0.5 as an
    // old project might.
    AutomationPointList points;
    double beat = 0.0;
    for (auto v : values)
        points.push_back ({beat++, v, 0.0f, 0});
    AutomationLaneState l;
    l.parameterId = id;
    l.points = makeSharedAutomationPoints (std::move (points));
    return l;
}

struct UpgradeFixture : ::testing::Test
{
    HostAudioProcessor engine;
    AppState state = makeDefaultAppState (2);

    UpgradeFixture()
    {
        // The slot is filled while a unique_ptr owns it and released only when the track's list
        // takes it. Slot order matters because lane ids carry the index: "effect:0:..." reaches
        // this filter.
        auto builtIn = std::make_unique<EffectSlot>();
        builtIn->isBuiltIn = true;
        builtIn->builtInProcessor = std::make_unique<FilterStandIn>();
        engine.getTrack (0)->effectSlots.add (builtIn.release());
        engine.getTrack (0)->effectSlots.add (new EffectSlot()); // empty slot 1
        // The default state is set back to the oldest space, so an upgrade has work to do unless a
        // test picks another space.
        state.automationValueSpace = 0;
    }

    // Reads through the state's current point list on each call, so it sees a list that the
    // upgrade has put in place of the old one.
    float valueOf (int track, int laneIndex, int point)
    {
        return (*state.tracks[(size_t)track].automationLanes[(size_t)laneIndex].points)[(size_t)point].value;
    }
};
} // namespace

TEST_F (UpgradeFixture, LegacyLinearValuesMoveIntoTheCurrentMapping)
{
    // Both lanes mix ordinary values with ones outside 0 to 1, so conversion and clamping are
    // checked together.
    state.tracks[0].automationLanes = {lane ("effect:0:cutoff", {0.5f, 0.0f, 1.0f, 1.5f}),
                                       lane ("effect:0:drive", {0.25f, -0.5f})};
    // This second holder of the point list stands for another state sharing it. If the upgrade
    // wrote in place, the 0.5 seen through it would change too.
    const auto shared = state.tracks[0].automationLanes[0].points;

    const auto counts = upgradeAutomationValueSpace (state, engine);
    EXPECT_EQ (counts.converted, 2);
    EXPECT_EQ (counts.unresolved, 0);
    EXPECT_EQ (state.automationValueSpace, 2);
    // An old 0.5 lay halfway along the linear range: 20 + 0.5 * 19980 = 10010. On the logarithmic
    // curve 10010 sits at ln(500.5) / ln(1000), about 0.8998, so the lane still reaches the same
    // cutoff.
    EXPECT_NEAR (valueOf (0, 0, 0), 0.8998f, 1.0e-4f); // ln(10010/20) / ln(1000)
    EXPECT_FLOAT_EQ (valueOf (0, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (0, 0, 2), 1.0f);
    // The old 1.5 ends at the top of the range; the drive lane's -0.5 ends at 0 in the same way.
    EXPECT_FLOAT_EQ (valueOf (0, 0, 3), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (0, 1, 0), 0.25f);
    EXPECT_FLOAT_EQ (valueOf (0, 1, 1), 0.0f);
    EXPECT_FLOAT_EQ ((*shared)[0].value, 0.5f) << "a shared point list is copied, not changed";

    // Runs once: a second call changes nothing.
    const auto again = upgradeAutomationValueSpace (state, engine);
    // Space 2 was recorded by the first call. Without that mark 0.8998 would be taken for a linear
    // value and pushed still higher.
    EXPECT_EQ (again.converted, 0);
    EXPECT_NEAR (valueOf (0, 0, 0), 0.8998f, 1.0e-4f);
}

TEST_F (UpgradeFixture, UnresolvedLanesAreCountedOnlyForNamedDeviceParameters)
{
    struct Case
    {
        const char* id;
        bool unresolved;
    };
    // An id counts as unresolved when it names a device parameter that the engine cannot supply.
    // Numeric indices, the slot mix, MIDI controllers and track volume are left out of the count
    // even where the slot is missing.
    const Case cases[] = {
        {"effect:5:cutoff", true},         // no such slot
        {"effect:1:cutoff", true},         // an empty slot
        {"instrument:filterCutoff", true}, // no built-in instrument
        {"effect:5:12", false},            // hosted parameter index
        {"effect:5:slot_mix", false},
        {"instrument:midi:cc1", false},
        {"volume", false},
        {"midi_effect:0:rate", true},
    };
    for (const auto& c : cases)
    {
        // A new state for each case keeps the counts apart, since an upgraded state would be
        // skipped on the next pass.
        auto s = makeDefaultAppState (1);
        s.automationValueSpace = 0;
        s.tracks[0].automationLanes = {lane (c.id, {0.5f})};
        const auto counts = upgradeAutomationValueSpace (s, engine);
        EXPECT_EQ (counts.unresolved, c.unresolved ? 1 : 0) << c.id;
        EXPECT_EQ (counts.converted, 0) << c.id;
    }
}

TEST_F (UpgradeFixture, ValueSpaceOneIsOnlyRescaledAndDrumVolumeHalves)
{
    state.automationValueSpace = 1;
    state.tracks[1].internalInstrumentId = "analogdrums";
    // The 1.6 shows the order of the steps: it is limited to 1 and then halved to 0.5, whereas
    // halving alone would give 0.8.
    state.tracks[1].automationLanes = {lane ("instrument:masterVolume", {0.8f, 1.6f})};
    state.tracks[0].automationLanes = {lane ("effect:0:cutoff", {0.5f})};
    // Depths are signed, so halving must keep the sign: -0.6 becomes -0.3. The connection to
    // "tune" shows that only the master volume is rescaled.
    state.tracks[1].instrumentModulatorSlots = juce::JSON::parse (
        R"([ { "connections": [ { "paramId": "masterVolume", "depth": -0.6 }, { "paramId": "tune", "depth": 0.4 } ] } ])");

    ContentState clip;
    clip.trackIndex = 1;
    std::vector<AutomationLane> clipLanes (1);
    clipLanes[0].parameterId = "instrument:masterVolume";
    clipLanes[0].points = {{0.0, 0.6f, 0.0f, 0}};
    // Clip lanes are stored as a var rather than as lane objects, so the upgrade has to unpack and
    // repack them; the test reads the result back the same way.
    clip.clipAutomationData = automationLanesToVar (clipLanes);
    state.contents[42] = clip;

    const auto counts = upgradeAutomationValueSpace (state, engine);
    EXPECT_EQ (counts.converted, 0);
    EXPECT_EQ (counts.rescaled, 3); // track lane, one connection, clip lane
    // The cutoff lane stays at 0.5 because space 1 values already follow the parameter's curve.
    EXPECT_FLOAT_EQ (valueOf (0, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ (valueOf (1, 0, 0), 0.4f);
    EXPECT_FLOAT_EQ (valueOf (1, 0, 1), 0.5f);
    const auto& connections = state.tracks[1].instrumentModulatorSlots[0]["connections"];
    EXPECT_DOUBLE_EQ ((double)connections[0]["depth"], -0.3);
    EXPECT_DOUBLE_EQ ((double)connections[1]["depth"], 0.4);
    const auto upgraded = automationLanesFromVar (state.contents[42].clipAutomationData);
    ASSERT_EQ (upgraded.size(), 1u);
    EXPECT_FLOAT_EQ (upgraded[0].points[0].value, 0.3f);
}

TEST_F (UpgradeFixture, MasterSlotLookUpAndHostedSlots)
{
    auto master = std::make_unique<EffectSlot>();
    master->isBuiltIn = true;
    master->builtInProcessor = std::make_unique<FilterStandIn>();
    engine.masterEffectSlots.add (master.release());

    // Master slots belong to no track, hence the track index of -1. The kind is 1 for a parameter
    // registered as logarithmic.
    const auto range = resolveAutomationParameterRange (engine, -1, "master_effect:0:cutoff");
    EXPECT_TRUE (range.found);
    EXPECT_EQ (range.minimum, 20.0f);
    EXPECT_EQ (range.maximum, 20000.0f);
    EXPECT_EQ (range.kind, 1);
    // Three ways to find nothing: no parameter part, a slot that is not a number, and a name the
    // effect does not have.
    EXPECT_FALSE (resolveAutomationParameterRange (engine, -1, "master_effect:0").found);
    EXPECT_FALSE (resolveAutomationParameterRange (engine, -1, "master_effect:x:cutoff").found);
    EXPECT_FALSE (resolveAutomationParameterRange (engine, 0, "effect:0:resonance").found);
}

TEST_F (UpgradeFixture, ALaneOnAHostedSlotIsNeitherConvertedNorUnresolved)
{
    auto hosted = std::make_unique<EffectSlot>();
    hosted->hostedPlugin = new SyncTest::MockPlugin ("Chorus");
    engine.getTrack (0)->effectSlots.add (hosted.release()); // slot 2
    // The fixture already fills slots 0 and 1, so the hosted plugin is slot 2. A named parameter
    // on a missing slot would count as unresolved; on a hosted slot it is left alone.
    state.tracks[0].automationLanes = {lane ("effect:2:depth", {0.5f})};
    const auto counts = upgradeAutomationValueSpace (state, engine);
    EXPECT_EQ (counts.converted, 0);
    EXPECT_EQ (counts.unresolved, 0);
    EXPECT_FLOAT_EQ (valueOf (0, 0, 0), 0.5f);
}
