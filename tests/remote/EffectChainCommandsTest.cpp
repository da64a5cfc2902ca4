#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/EffectChainCommands.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

struct EffectHost : TestHost
{
    EffectHost() { addEffectChainCommands (executor); }
    bool findPluginInDatabase (const juce::String& path, int uid, bool midi, juce::String& name) override
    {
        if (path == "/plugins/Delay.vst3" && ! midi && (uid == 0 || uid == 77))
            return true;
        if (path == "/plugins/Hashed.vst3" && ! midi && (uid == 2000000123 || uid == -1234567890))
            return true;
        if (path == "/plugins/Arp.vst3" && midi)
        {
            name = catalogueName;
            return true;
        }
        return false;
    }
    juce::var makeInitialInternalEffectState (const juce::String& id) override
    {
        return parse (R"({"defaultOf": ")" + id + R"(", "mix": 0.3, "size": 0.5})");
    }
    void shiftEffectLanesOnInsert (int track, int insert) override { shifts.add (juce::String (track) + "@" + juce::String (insert)); }
    bool mergeRunningEffectState (int, int, const juce::var& partial, juce::var& merged) override
    {
        if (! processorRuns)
            return false;
        merged = parse (R"({"defaultOf": "reverb", "mix": 0.3, "size": 0.5})");
        for (const auto& property : partial.getDynamicObject()->getProperties())
            merged.getDynamicObject()->setProperty (property.name, property.value);
        return true;
    }
    juce::var run (const juce::String& method, const juce::String& params) { return executor.execute (method, parse (params)); }

    juce::StringArray shifts;
    juce::String catalogueName;
    bool processorRuns = true;
};

TEST (EffectChainCommands, BuiltInEffectsAreAddedWithTheirDefaultsInOneStep)
{
    EffectHost host;
    auto reply = host.run ("effect.internal.add", R"({"trackIndex": 1, "effectId": "delay", "internalPluginId": "reverb"})");
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_EQ (reply["data"]["count"], juce::var (1));
    EXPECT_EQ (reply["data"]["effects"][0]["internalPluginId"].toString(), "reverb");
    EXPECT_EQ (reply["data"]["effects"][0]["internalState"]["defaultOf"].toString(), "reverb");
    EXPECT_EQ (host.shifts.joinIntoString (","), "1@0");
    EXPECT_EQ (host.store.getUndoLabels(), juce::StringArray ("Add internal effect"));
    EXPECT_EQ (messageOf (host.run ("effect.internal.add", R"({"trackIndex": 1, "effectId": 5})")), "internalPluginId is required");
    EXPECT_EQ (messageOf (host.run ("effect.internal.add", R"({"trackIndex": 1, "effectId": "gain", "insertIndex": "0"})")),
               "insertIndex must be numeric");
    EXPECT_EQ (messageOf (host.run ("effect.internal.add", R"({"trackIndex": 7, "effectId": "gain"})")), "trackIndex is out of range");
}

TEST (EffectChainCommands, StatesMergeIntoTheRunningEffectOrReplace)
{
    EffectHost host;
    host.run ("effect.internal.add", R"({"trackIndex": 0, "effectId": "reverb"})");
    auto reply = host.run ("effect.internal.setState", R"({"trackIndex": 0, "slotIndex": 0, "state": {"mix": 0.9}})");
    EXPECT_DOUBLE_EQ (static_cast<double> (reply["data"]["internalState"]["mix"]), 0.9);
    EXPECT_DOUBLE_EQ (static_cast<double> (reply["data"]["internalState"]["size"]), 0.5);
    reply = host.run ("effect.internal.setState", R"({"trackIndex": 0, "slotIndex": 0, "state": [1, 2]})");
    EXPECT_TRUE (reply["data"]["internalState"].isArray());
    EXPECT_EQ (messageOf (host.run ("effect.internal.setState", R"({"trackIndex": 0, "slotIndex": 0, "state": 3})")),
               "state must be an object or array");
    EXPECT_EQ (messageOf (host.run ("effect.internal.setState", R"({"trackIndex": 0, "slotIndex": 1, "state": {}})")),
               "slotIndex is out of range");
    EXPECT_EQ (messageOf (host.run ("effect.setMute", R"({"trackIndex": 0, "slotIndex": 0, "value": 1})")), "value must be bool");
    EXPECT_TRUE (static_cast<bool> (host.run ("effect.setMute", R"({"trackIndex": 0, "slotIndex": 0, "value": true})")["data"]["mute"]));
}

TEST (EffectChainCommands, PluginsLoadOnlyFromTheDatabase)
{
    EffectHost host;
    struct Case
    {
        const char* params;
        const char* code;
        const char* message;
    };
    const Case refused[] = {
        {R"({"trackIndex": 0, "path": "/tmp/evil.so"})", "NO_PLUGIN", "the plug-in is not in the plug-in database: /tmp/evil.so"},
        {R"({"trackIndex": 0, "path": "/plugins/Delay.vst3", "uid": 12})", "NO_PLUGIN", "the plug-in is not in the plug-in database: /plugins/Delay.vst3"},
        {R"({"trackIndex": 0, "path": "/plugins/Delay.vst3", "slotIndex": 1})", "INVALID_SLOT", "slotIndex is out of range"},
        {R"({"trackIndex": 0, "path": "/plugins/Delay.vst3", "slotIndex": "0"})", "INVALID_PARAM", "slotIndex must be numeric"},
        {R"({"trackIndex": 0, "pluginPath": "/plugins/Delay.vst3", "path": 3})", "INVALID_PARAM", "path is required"},
        {R"({"trackIndex": 0, "path": "/plugins/Delay.vst3", "uid": "77"})", "INVALID_PARAM", "uid must be numeric"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.params);
        const auto reply = host.run ("effect.vst.load", c.params);
        EXPECT_EQ (codeOf (reply), c.code);
        EXPECT_EQ (messageOf (reply), c.message);
    }
    EXPECT_EQ (host.store.getUndoCount(), 0u);
    const auto reply = host.run ("effect.vst.load", R"({"trackIndex": 0, "pluginPath": "/plugins/Delay.vst3", "pluginUniqueId": 77})");
    EXPECT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_EQ (host.store.getUndoLabels(), juce::StringArray ("Load effect"));
}

// Plug-in unique ids are 32-bit hashes: large and negative ones reach the
// database and the store as they are.
TEST (EffectChainCommands, PluginUniqueIdsKeepTheirWholeRange)
{
    for (const int uid : {2000000123, -1234567890})
    {
        SCOPED_TRACE (uid);
        EffectHost host;
        const auto reply = host.run ("effect.vst.load", R"({"trackIndex": 0, "path": "/plugins/Hashed.vst3", "uid": )"
                                                            + juce::String (uid) + "}");
        ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
        EXPECT_EQ (host.store.getState().tracks[0].effects.back().pluginUniqueId, uid);
    }
}

TEST (EffectChainCommands, MidiEffectsAreNamedFromTheCatalogueOrTheFile)
{
    EffectHost host;
    auto reply = host.run ("midiEffect.vst.load", R"({"trackIndex": 2, "path": "/plugins/Arp.vst3"})");
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_EQ (host.store.getState().tracks[2].midiEffects.back().name, "Arp");
    host.catalogueName = "Arpeggio Pro";
    reply = host.run ("midiEffect.vst.load", R"({"trackIndex": 2, "path": "/plugins/Arp.vst3", "slotIndex": 0})");
    EXPECT_EQ (host.store.getState().tracks[2].midiEffects.front().name, "Arpeggio Pro");
    EXPECT_FALSE (static_cast<bool> (reply["data"]["midiEffects"][0]["isInternal"]));
    EXPECT_EQ (messageOf (host.run ("midiEffect.internal.setState", R"({"trackIndex": 2, "slotIndex": 0, "state": {}})")),
               "slotIndex is not an internal MIDI effect");
    reply = host.run ("midiEffect.internal.add", R"({"trackIndex": 2, "effectId": "midi_arpeggiator"})");
    EXPECT_EQ (reply["data"]["count"], juce::var (3));
    EXPECT_EQ (host.store.getUndoLabels()[0], "Add MIDI effect");
}
} // namespace
} // namespace Virodad
