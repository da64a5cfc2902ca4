/*
 * Exercises the bridge that lets modulators move a hosted plug-in's parameters. Binding a
 * processor builds one value slot and one target per parameter and publishes a cleared flag set;
 * flags then change through an edit that is opened, filled and published. Flagged slots load the
 * plug-in's values first and are written back afterwards. Replaced slot storage is retired and
 * drained by block count, because targets hold raw pointers into it. The last tests cover parsing
 * target ids and binding a single route, which ties a modulator table to the open flag edit.
 */
#include "engine/ModulationBinding.h"
#include "engine/VstModulationBridge.h"
#include "support/QuietProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// A plug-in stand-in with n normalised parameters at known values.
class ParameterProcessor : public VirodadTest::QuietProcessor<>
{
public:
    // Parameter i starts at 0.1 * i, so the slots begin at distinct values and a mixed-up index
    // shows. The tests create at most five, which keeps the defaults inside 0 to 1. The processor
    // owns the parameters added here.
    explicit ParameterProcessor (int n)
    {
        for (int i = 0; i < n; ++i)
            addParameter (new juce::AudioParameterFloat (juce::ParameterID ("p" + juce::String (i), 1),
                                                         "P" + juce::String (i), 0.0f, 1.0f, 0.1f * (float)i));
    }
};

// Reads the flags through the audio-side accessor, so tests see what has been published and not an
// open edit. A failed EXPECT does not stop the test, hence the static empty set: the returned
// reference stays valid even when the pointer is null.
const VstModulationBridge::ActiveFlagSet& publishedFlags (const VstModulationBridge& bridge)
{
    const auto* set = bridge.activeFlags.readForAudio();
    EXPECT_NE (set, nullptr);
    static const VstModulationBridge::ActiveFlagSet none;
    return set != nullptr ? *set : none;
}

TEST (VstModulationBridge, BindOffersOneTargetPerParameterAtItsCurrentValue)
{
    ParameterProcessor plugin (3);
    VstModulationBridge bridge;
    bridge.bind (&plugin);

    EXPECT_EQ (bridge.plugin.load(), &plugin);
    ASSERT_EQ (bridge.values.size(), 3u);
    ASSERT_EQ (bridge.targets.size(), 3u);
    // Each target points straight into the values vector, so that vector must not reallocate while
    // its targets are in use.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR (bridge.values[i], 0.1f * (float)i, 1e-6f);
        EXPECT_EQ (bridge.targets[i].id, "vst:" + juce::String ((int)i));
        EXPECT_EQ (bridge.targets[i].target, &bridge.values[i]);
        EXPECT_EQ (bridge.targets[i].minimum, 0.0f);
        EXPECT_EQ (bridge.targets[i].maximum, 1.0f);
        EXPECT_EQ (bridge.targets[i].ramp, nullptr);
        EXPECT_EQ (bridge.targets[i].scale, 0);
    }

    // Binding alone publishes a set sized to the parameters; no edit has to be opened first.
    const auto& flags = publishedFlags (bridge);
    EXPECT_EQ (flags.flags, std::vector<uint8_t> (3, 0));
    EXPECT_EQ (flags.activeCount, 0);
}

TEST (VstModulationBridge, FlagEditsPublishTheirCountAndAbandonedEditsAreDropped)
{
    ParameterProcessor plugin (4);
    VstModulationBridge bridge;
    bridge.bind (&plugin);

    bridge.setFlag (1, 1); // no edit open: ignored
    bridge.beginFlagEdit();
    bridge.setFlag (1, 1);
    bridge.setFlag (3, 1);
    bridge.setFlag (4, 1);  // outside the set
    bridge.setFlag (-1, 1); // outside the set
    EXPECT_EQ (publishedFlags (bridge).activeCount, 0) << "nothing reaches the render before publishing";

    bridge.publishActiveFlags();
    // Publishing also closes the edit, so further changes need a new beginFlagEdit.
    EXPECT_EQ (bridge.editingFlags, nullptr);
    EXPECT_EQ (publishedFlags (bridge).flags, (std::vector<uint8_t>{0, 1, 0, 1}));
    EXPECT_EQ (publishedFlags (bridge).activeCount, 2);

    // A new edit starts from the published flags.
    bridge.beginFlagEdit();
    // Flag 3 survives from the published set, so the count falls from 2 to 1. An edit starting
    // blank would give 0.
    bridge.setFlag (1, 0);
    bridge.publishActiveFlags();
    EXPECT_EQ (publishedFlags (bridge).activeCount, 1);

    // Rebinding abandons an open edit and starts with no destinations.
    bridge.beginFlagEdit();
    bridge.setFlag (0, 1);
    ParameterProcessor other (2);
    bridge.bind (&other);
    // With the edit dropped by bind, this call has nothing to publish and the two cleared flags
    // stay in place.
    bridge.publishActiveFlags();
    EXPECT_EQ (publishedFlags (bridge).flags, std::vector<uint8_t> (2, 0));
}

TEST (VstModulationBridge, UnbindAndBindingNothingLeaveNoTargets)
{
    ParameterProcessor plugin (2);
    for (const bool viaNull : {false, true})
    {
        VstModulationBridge bridge;
        bridge.bind (&plugin);
        if (viaNull)
            bridge.bind (nullptr);
        else
            bridge.unbind();

        EXPECT_EQ (bridge.plugin.load(), nullptr);
        EXPECT_TRUE (bridge.values.empty());
        EXPECT_TRUE (bridge.targets.empty());
        // The published set becomes empty but not null, so a reader still gets a valid object.
        EXPECT_TRUE (publishedFlags (bridge).flags.empty());
    }
}

// A published target table may still route modulation into the old slots
// while the block that was running finishes: the storage stays for two blocks.
TEST (VstModulationBridge, RebindingKeepsTheOldSlotsUntilTwoBlocksHaveCompleted)
{
    ParameterProcessor three (3), five (5);
    uint64_t blocks = 10;
    VstModulationBridge bridge;
    // The counter is captured by reference, so assigning to blocks below advances the bridge's
    // clock. It is installed before the first bind so that every retirement gets a block number.
    bridge.blocksCompletedProvider = [&blocks] { return blocks; };
    bridge.bind (&three);
    float* routed = bridge.targets[2].target; // what a route of the published table holds

    bridge.bind (&five);
    ASSERT_EQ (bridge.retiredValues.size(), 1u);
    // The address is unchanged, so the storage was moved into the retired list. A copy would leave
    // the routed pointer dangling.
    EXPECT_EQ (bridge.retiredValues[0].storage.data() + 2, routed);
    EXPECT_EQ (bridge.retiredValues[0].retiredAtBlock, 10u);
    EXPECT_NEAR (*routed, 0.2f, 1e-6f) << "the old slot still holds its value";
    ASSERT_EQ (bridge.values.size(), 5u);
    EXPECT_NE (bridge.targets[2].target, routed);

    blocks = 11;
    // The result tells whether retired storage is still waiting: 11 - 10 is one block, short of
    // the two required.
    EXPECT_TRUE (bridge.drainRetiredValues()) << "one block later the render may still use it";
    bridge.unbind(); // retires the five slots as well
    ASSERT_EQ (bridge.retiredValues.size(), 2u);
    EXPECT_EQ (bridge.retiredValues[1].storage.size(), 5u);

    blocks = 12;
    EXPECT_TRUE (bridge.drainRetiredValues());
    // Each entry ages from its own retirement: 12 - 10 = 2 releases the first, 12 - 11 = 1 keeps
    // the second.
    ASSERT_EQ (bridge.retiredValues.size(), 1u) << "the three slots go, the five stay";
    EXPECT_EQ (bridge.retiredValues[0].retiredAtBlock, 11u);

    blocks = 13;
    EXPECT_FALSE (bridge.drainRetiredValues());
    EXPECT_TRUE (bridge.retiredValues.empty());
}

TEST (VstModulationBridge, WithoutABlockCountTheEightNewestOldSlotsAreKept)
{
    ParameterProcessor plugin (2);
    VstModulationBridge bridge;
    std::vector<const float*> storages;
    for (int i = 0; i < 11; ++i)
    {
        bridge.bind (&plugin);
        storages.push_back (bridge.values.data());
    }

    // Eleven binds retire ten storages, and the cap of eight drops the two oldest. Entry 0 is
    // therefore storages[2] and entry 7 is storages[9], while storages[10] is still live. The
    // saved pointers are only compared, since the dropped ones must not be read.
    ASSERT_EQ (bridge.retiredValues.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (bridge.retiredValues[i].storage.data(), storages[i + 2]) << i;
    EXPECT_TRUE (bridge.drainRetiredValues()) << "nothing can be dated";
}

TEST (VstModulationBridge, DestructionClearsTheAliveToken)
{
    std::shared_ptr<std::atomic<bool>> token;
    {
        VstModulationBridge bridge;
        // This shared copy keeps the flag alive after the bridge is gone, so a late holder can
        // still check it.
        token = bridge.aliveToken;
        EXPECT_TRUE (token->load());
    }
    EXPECT_FALSE (token->load());
}

//==============================================================================
// Each block the flagged slots take the plug-in's own values before the
// modulators move them; the others keep theirs.
TEST (VstModulationBridge, OnlyFlaggedSlotsReadThePluginsValues)
{
    ParameterProcessor plugin (4);
    VstModulationBridge bridge;
    bridge.bind (&plugin);
    bridge.beginFlagEdit();
    bridge.setFlag (1, 1);
    bridge.setFlag (3, 1);
    bridge.publishActiveFlags();
    // 0.9 matches none of the plug-in's values, so a slot that was not read is easy to recognise.
    for (auto& v : bridge.values)
        v = 0.9f;
    plugin.getParameters()[1]->setValue (0.55f);

    bridge.readBaseValues();
    EXPECT_NEAR (bridge.values[1], 0.55f, 1e-6f);
    EXPECT_NEAR (bridge.values[3], 0.3f, 1e-6f);
    EXPECT_EQ (bridge.values[0], 0.9f);
    EXPECT_EQ (bridge.values[2], 0.9f);

    // Then the plug-in takes the slots' values, again only where flagged.
    bridge.values[1] = 0.25f;
    // Slot 0 is unflagged, so this 0.75 must not reach the plug-in, whose parameter stays at 0.
    bridge.values[0] = 0.75f;
    bridge.applyValues();
    EXPECT_NEAR (plugin.getParameters()[1]->getValue(), 0.25f, 1e-6f);
    EXPECT_NEAR (plugin.getParameters()[0]->getValue(), 0.0f, 1e-6f);
}

TEST (VstModulationBridge, HostedTargetIdsNameADecimalIndex)
{
    struct Case
    {
        const char* id;
        int index;
    };
    // The prefix is case-sensitive and only digits may follow it. Nine digits are accepted and ten
    // refused, even though 1234567890 would still fit a 32-bit int.
    for (const auto& c : {Case{"vst:0", 0}, Case{"vst:17", 17}, Case{"vst:999999999", 999999999}, Case{"vst:", -1},
                          Case{"vst:x2", -1}, Case{"vst:-1", -1}, Case{"vst:1234567890", -1}, Case{"VST:2", -1},
                          Case{"cutoff", -1}})
        EXPECT_EQ (hostedParameterIndex (c.id), c.index) << c.id;
}
// One route onto a hosted parameter: written through the table's writer and
// flagged in the bridge's open edit; nothing without an entry, nothing for
// indices outside 8 x 8, non-finite ranges as 0 to 1.
TEST (VstModulationBridge, BindingAPluginParameterWritesTheRouteAndFlagsTheParameter)
{
    ParameterProcessor plugin (4);
    VstModulationBridge bridge;
    bridge.bind (&plugin);
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* name;
        int modulator, route;
        const char* id;
        int parameter; // index into the bridge's targets, -1 for none
        float minimum, maximum;
        // The two can differ: indices outside the table still return true and flag the parameter,
        // but write no route.
        bool bound, written;
        // The flag follows the id while the route follows the entry. With "vst:9" and entry 2 the
        // route is written to slot 2, yet index 9 lies outside the four flags and is ignored.
        int flagged; // the parameter flagged afterwards, -1 for none
    } cases[] = {
        {"a plain route", 2, 5, "vst:3", 3, 0.0f, 1.0f, true, true, 3},
        {"no parameter entry", 2, 5, "vst:3", -1, 0.0f, 1.0f, false, false, -1},
        {"a modulator past the eighth", 8, 0, "vst:1", 1, 0.0f, 1.0f, true, false, 1},
        {"a route past the eighth", 0, 8, "vst:1", 1, 0.0f, 1.0f, true, false, 1},
        {"non-finite range", 1, 0, "vst:2", 2, nan, nan, true, true, 2},
        {"an id past the parameters", 1, 0, "vst:9", 2, 0.0f, 1.0f, true, true, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ModulatorEngine::TargetTable table;
        bridge.beginFlagEdit();
        // A new edit inherits the flags the previous case published, so they are cleared to leave
        // only this case's flag.
        for (int i = 0; i < 4; ++i)
            bridge.setFlag (i, 0);
        // A copy, so that a case's range, NaN included, does not alter the bridge's own target.
        auto entry = c.parameter >= 0 ? bridge.targets[(size_t)c.parameter] : VstModulationBridge::Target{};
        entry.minimum = c.minimum;
        entry.maximum = c.maximum;
        RackSlotStyle::ModulatorConnection connection;
        connection.paramId = c.id;
        connection.depth = 0.5f;
        EXPECT_EQ (bindPluginParameterModulation (table, &bridge, c.modulator, c.route, connection,
                                                  c.parameter >= 0 ? &entry : nullptr),
                   c.bound);
        bridge.publishActiveFlags();

        // Also guards the lookup below, which would index past the arrays for modulator 8 or route
        // 8.
        const bool inTable = c.modulator < ModulatorEngine::modulatorCount && c.route < ModulatorEngine::routesPerModulator;
        if (inTable)
        {
            const auto& route = table.modulators[(size_t)c.modulator].routes[(size_t)c.route];
            EXPECT_EQ (route.active, c.written);
            if (c.written)
            {
                EXPECT_EQ (route.target, entry.target);
                EXPECT_EQ (route.depth, 0.5f);
                EXPECT_EQ (route.minimum, 0.0f);
                EXPECT_EQ (route.maximum, 1.0f);
            }
        }
        const auto& flags = publishedFlags (bridge);
        // When flagged is -1 no i matches, so all four flags must be clear.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (flags.flags[(size_t)i] != 0, i == c.flagged) << "parameter " << i;
    }
}

} // namespace
