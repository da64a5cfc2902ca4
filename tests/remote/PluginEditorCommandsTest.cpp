/*
 * Checks the commands that open plugin editors and those that read and set the parameters of a
 * hosted instrument. Open editors live in two sets that the host changes on request and reports
 * back, so a reply shows the result of the command before it. Parameter access goes through a
 * callback: the host either reports why there is no instrument or runs the callback on fake
 * parameters. The store is prepared separately with effects and instruments, which the slot checks
 * and the plugin names rely on.
 */
#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/PluginEditorCommands.h"

#include <gtest/gtest.h>

#include <set>

namespace Virodad
{
namespace
{
using namespace ControlTest;

// Ten parameters at 0.25, a value that float and double both hold exactly. Reading and writing do
// no range check, so a command must compare the index with count() first.
struct FakeParameters : HostedParameters
{
    int count() const override { return static_cast<int> (values.size()); }
    // Makes one index a gap without lowering count(), so being in range and being present are
    // separate checks.
    bool exists (int index) const override { return index != missing; }
    // Parameter 0 has a name of 80 characters to show that replies shorten names; the others are
    // short, like "P3".
    juce::String name (int index) const override { return index == 0 ? juce::String::repeatedString ("n", 80) : "P" + juce::String (index); }
    double value (int index) const override { return values[static_cast<size_t> (index)]; }
    // Counts the writes, so a test can see that a refused command wrote nothing.
    void setNotifying (int index, float value) override { values[static_cast<size_t> (index)] = value; ++notified; }

    std::vector<float> values = std::vector<float> (10, 0.25f);
    int missing = -1, notified = 0;
};

// Engine tracks 0..2 exist; track 1 holds a hosted instrument.
struct EditorHost : TestHost
{
    EditorHost()
    {
        addPluginEditorCommands (executor);
        // The state is copied, changed and put back as a whole, so the store never holds a
        // half-prepared version.
        auto state = store.getState();
        state.tracks[0].effects.resize (2);
        state.tracks[0].effects[0].uid = "fx-b";
        // An effect without a uid: editors are kept by uid, so this slot exists but cannot be
        // opened.
        state.tracks[0].effects[1].uid = "";
        state.tracks[1].instrumentPluginPath = "/plugins/Big Pad.vst3";
        state.tracks[2].internalInstrumentId = "synth";
        store.replaceState (state, true);
    }
    juce::var run (const juce::String& method, const juce::String& params) { return executor.execute (method, parse (params)); }

    // The sets keep their entries sorted and without duplicates, so the order in the reply does
    // not depend on the order of opening.
    OpenPluginEditors getOpenPluginEditors() override
    {
        return {{instruments.begin(), instruments.end()}, {effects.begin(), effects.end()}};
    }
    // Opening twice or closing what is not open changes nothing, as a set ignores both.
    void setInstrumentEditorOpen (int track, bool open) override
    {
        if (open)
            instruments.insert (track);
        else
            instruments.erase (track);
    }
    void setEffectEditorOpen (int track, const juce::String& uid, bool open) override
    {
        if (open)
            effects.insert ({track, uid});
        else
            effects.erase ({track, uid});
    }
    // Runs body before returning, and just for track 1. Track 0 or 2 gives noPlugin and 3 or above
    // noTrack; in both cases body is not called.
    HostedInstrumentLookup withHostedInstrumentParameters (int track, const std::function<void (HostedParameters&)>& body) override
    {
        if (track > 2)
            return HostedInstrumentLookup::noTrack;
        if (track != 1)
            return HostedInstrumentLookup::noPlugin;
        body (parameters);
        return HostedInstrumentLookup::found;
    }

    std::set<int> instruments;
    std::set<std::pair<int, juce::String>> effects;
    FakeParameters parameters;
};

TEST (PluginEditorCommands, OpenAndCloseEditors)
{
    EditorHost host;
    // Without a type the instrument editor is meant.
    host.run ("plugin.editor.setOpen", R"({"trackIndex": 2, "value": true})");
    // The type is trimmed and compared without regard to case, and slot 0 is turned into the uid
    // "fx-b", which the reply shows.
    auto reply = host.run ("plugin.editor.setOpen", R"({"trackIndex": 0, "value": true, "type": "  Effect ", "slotIndex": 0})");
    EXPECT_EQ (juce::JSON::toString (reply["data"], true),
               R"({"openInstrumentTrackIndices": [2], "openEffectEditors": [{"trackIndex": 0, "effectUid": "fx-b"}], )"
               R"("instrumentEditorCount": 1, "effectEditorCount": 1})");
    reply = host.run ("plugin.editor.setOpen", R"({"trackIndex": 1, "value": false})"); // not open: unchanged
    EXPECT_EQ (reply["data"]["instrumentEditorCount"], juce::var (1));

    struct Case
    {
        const char* params;
        const char* code;
        const char* message;
    };
    // Track 0 has two effects, so slot 2 is the first out of range, while slot 1 is in range and
    // fails for its empty uid. The number 1 does not pass as a bool.
    const Case cases[] = {
        {R"({"trackIndex": 0, "value": 1})", "INVALID_PARAM", "value must be bool"},
        {R"({"trackIndex": 7, "value": true})", "INVALID_TRACK", "trackIndex is out of range"},
        {R"({"trackIndex": 0, "value": true, "type": "effect"})", "INVALID_PARAM", "slotIndex is required for effect editors"},
        {R"({"trackIndex": 0, "value": true, "type": "effect", "slotIndex": 2})", "INVALID_SLOT", "slotIndex is out of range"},
        {R"({"trackIndex": 0, "value": true, "type": "effect", "slotIndex": 1})", "INVALID_SLOT", "effect has no uid"},
        {R"({"trackIndex": 0, "value": true, "type": "midi"})", "INVALID_PARAM", "type must be instrument or effect"},
    };
    for (const auto& c : cases)
    {
        reply = host.run ("plugin.editor.setOpen", c.params);
        EXPECT_EQ (codeOf (reply), c.code) << c.params;
        EXPECT_EQ (messageOf (reply), c.message) << c.params;
    }
}

TEST (PluginEditorCommands, SetParamTakesZeroAndOneBasedSlots)
{
    struct Case
    {
        const char* params;
        int index; // -1: refused with the message
        const char* message;
    };
    // With ten parameters, slot 0 is the first and slot 10, which only makes sense when counting
    // from 1, is the last, index 9. Slot 11 fits neither way of counting.
    const Case cases[] = {
        {R"({"trackIndex": 1, "slot": 0, "value": 0.5})", 0, ""},
        {R"({"trackIndex": 1, "slot": 10, "value": 0.5})", 9, ""},
        {R"({"trackIndex": 1, "slot": 11, "value": 0.5})", -1, "slot is out of range"},
        {R"({"trackIndex": 1, "slot": -1, "value": 0.5})", -1, "slot is out of range"},
        {R"({"trackIndex": 1, "slot": "3", "value": 0.5})", -1, "slot must be numeric"},
        {R"({"trackIndex": 1, "slot": 3, "value": "0.5"})", -1, "value must be numeric"},
        {R"({"trackIndex": 0, "slot": 3, "value": 0.5})", -1, "No instrument plugin loaded on selected track"},
        {R"({"trackIndex": 200, "slot": 3, "value": 0.5})", -1, "No focused track for plugin parameter update"},
    };
    for (const auto& c : cases)
    {
        // A new host for each case, so that notified and the values start afresh.
        EditorHost host;
        const auto reply = host.run ("plugin.setParam", c.params);
        if (c.index < 0)
        {
            EXPECT_EQ (messageOf (reply), c.message) << c.params;
            EXPECT_EQ (host.parameters.notified, 0) << c.params;
            continue;
        }
        ASSERT_TRUE (static_cast<bool> (reply["ok"])) << c.params << " " << juce::JSON::toString (reply);
        EXPECT_EQ (reply["data"]["paramIndex"], juce::var (c.index));
        EXPECT_FLOAT_EQ (host.parameters.values[static_cast<size_t> (c.index)], 0.5f);
    }

    EditorHost host;
    // 1.7 is limited to 1.0, and the reply gives the limited value, not the one sent.
    auto reply = host.run ("plugin.setParam", R"({"trackIndex": 1, "slot": 0, "value": 1.7})");
    EXPECT_DOUBLE_EQ (static_cast<double> (reply["data"]["value"]), 1.0);
    EXPECT_EQ (reply["data"]["paramName"].toString().length(), 64);
    // Slot 4 must reach index 4 to meet the gap, so a slot below the count is taken as counted
    // from 0; counted from 1 it would be index 3, which exists.
    host.parameters.missing = 4;
    EXPECT_EQ (messageOf (host.run ("plugin.setParam", R"({"trackIndex": 1, "slot": 4, "value": 0})")), "parameter at slot is null");
    // With no parameters at all the reply is an error of its own, even for slot 0, and not "slot
    // is out of range".
    host.parameters.values.clear();
    EXPECT_EQ (codeOf (host.run ("plugin.setParam", R"({"trackIndex": 1, "slot": 0, "value": 0})")), "NO_PARAMETERS");
}

TEST (PluginEditorCommands, ParameterQueriesAndPluginName)
{
    EditorHost host;
    EXPECT_EQ (host.run ("plugin.getParamCount", R"({"trackIndex": 1})")["data"]["count"], juce::var (10));
    EXPECT_EQ (messageOf (host.run ("plugin.getParamCount", R"({"trackIndex": 200})")), "No valid track");
    // Tracks 50 and 200 both lie past the host's last track, yet get different messages: 50 is
    // answered like a track without a plugin.
    EXPECT_EQ (messageOf (host.run ("plugin.getParamCount", R"({"trackIndex": 50})")), "No instrument plugin loaded");
    EXPECT_EQ (codeOf (host.run ("plugin.getParamCount", R"({"trackIndex": 2})")), "NO_PLUGIN");
    EXPECT_EQ (host.run ("plugin.getParamName", R"({"trackIndex": 1, "paramIndex": 3})")["data"]["name"], juce::var ("P3"));
    EXPECT_DOUBLE_EQ (static_cast<double> (host.run ("plugin.getParamValue", R"({"trackIndex": 1, "paramIndex": 3})")["data"]["value"]), 0.25);
    // An index equal to the count is refused: unlike the slot of plugin.setParam, paramIndex
    // counts from 0 alone.
    EXPECT_EQ (messageOf (host.run ("plugin.getParamValue", R"({"trackIndex": 1, "paramIndex": 10})")), "paramIndex out of range");
    EXPECT_EQ (messageOf (host.run ("plugin.getParamName", R"({"trackIndex": 1})")), "paramIndex is required");

    // The name is the file name from the plugin path without folder and extension; a built-in
    // instrument gives its id instead.
    EXPECT_EQ (host.run ("plugin.getPluginName", R"({"trackIndex": 1})")["data"]["name"], juce::var ("Big Pad"));
    EXPECT_EQ (host.run ("plugin.getPluginName", R"({"trackIndex": 2})")["data"]["name"], juce::var ("synth"));
    // A track without any instrument gives an empty name, not an error, unlike the parameter
    // queries above.
    EXPECT_EQ (host.run ("plugin.getPluginName", R"({"trackIndex": 0})")["data"]["name"], juce::var (""));
    EXPECT_EQ (messageOf (host.run ("plugin.getPluginName", R"({"trackIndex": 3})")), "No valid track");
}
} // namespace
} // namespace Virodad
