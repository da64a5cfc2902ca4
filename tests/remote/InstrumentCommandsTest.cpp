/*
 * Sends instrument commands as JSON through the executor of a fake host and checks both ends: the
 * reply, and what the command left in the store or passed to the host's overrides. The host stands
 * in for the engine and the plugin database, keeping built-in instruments and plugin rows in plain
 * containers and recording panel calls in counters and a string. The tests build their own host,
 * so nothing carries over between them. Within a test the order of calls matters, because undo
 * counts are compared with an earlier reading.
 */
#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/InstrumentCommands.h"

#include <gtest/gtest.h>

#include <map>

namespace Virodad
{
namespace
{
using namespace ControlTest;

// Built-in instruments kept per engine track; track 1 holds "synth" from the start.
struct InstrumentHost : TestHost
{
    InstrumentHost()
    {
        // Registration has to come before the first run(), since the executor finds methods by
        // name.
        addInstrumentCommands (executor);
        // This fills just the engine-side map; the tests that check the store look at what the
        // commands wrote there.
        builtIns[1] = {"synth", parse (R"({"cutoff": 0.5, "voices": 8})")};
    }
    // Parameters stay raw JSON text so that a test decides the type of a value: 5 and "5" reach
    // the command as different kinds of var.
    juce::var run (const juce::String& method, const juce::String& params) { return executor.execute (method, parse (params)); }

    std::vector<InternalInstrumentListing> listInternalInstruments() override { return {{"synth", "Synth"}, {"ambient", "Ambient"}}; }
    // Knows the same two ids as the listing above. Keep them in step: "theremin" is unknown to
    // both, so its refusal does not depend on which one a command asks.
    std::optional<juce::var> makeDefaultInternalInstrumentState (const juce::String& id) override
    {
        if (id == "synth" || id == "ambient")
            return parse (R"({"fresh": true})");
        return std::nullopt;
    }
    // The count() check keeps a mere question from inserting an entry, and an empty id stands for
    // "no built-in instrument on this track".
    juce::String getInternalInstrumentId (int track) override { return builtIns.count (track) ? builtIns[track].first : juce::String(); }
    // operator[] adds an entry with an empty id for a track not yet in the map;
    // getInternalInstrumentId still answers with an empty string for it afterwards.
    juce::var getInternalInstrumentState (int track) override { return builtIns[track].second; }
    // Replaces the whole state and merges nothing, so a command that changes single keys must hand
    // over the complete merged object.
    void setInternalInstrumentState (int track, const juce::var& state) override { builtIns[track].second = state; }
    void refreshInstrumentPanelControls (int) override { ++panelRefreshes; }
    void closeAllPopupMenus() override { ++menusClosed; }
    // Packs the call into one string, such as "1/closed/2" for track 1, closed, slot 2. The
    // modulators themselves are dropped here; the test reads them from the store.
    void showInstrumentModulators (int track, const juce::var&, bool open, int expand) override
    {
        modulatorCall = juce::String (track) + "/" + (open ? "open" : "closed") + "/" + juce::String (expand);
    }
    // An empty type lets all rows through; otherwise the type must match exactly, including upper
    // and lower case.
    PluginDatabaseListing listPluginDatabase (const juce::String& type) override
    {
        PluginDatabaseListing listing {{}, "/db/plugins.json"};
        for (const auto& row : rows)
            if (type.isEmpty() || row.type == type)
                listing.rows.push_back (row);
        return listing;
    }
    // A uid of 0 means the path alone decides. For Pad's path, uid 77 or 0 matches while 5 does
    // not, and name is written just on a match.
    bool findPluginInDatabase (const juce::String& path, int uid, bool, juce::String& name) override
    {
        for (const auto& row : rows)
            if (row.path == path && (uid == 0 || uid == row.uid))
            {
                name = row.name;
                return true;
            }
        return false;
    }

    std::map<int, std::pair<juce::String, juce::var>> builtIns;
    // One instrument and one effect, so that a filter by type gives a different count (1) from no
    // filter (2).
    std::vector<PluginDatabaseRow> rows {{"Pad", "/p/Pad.vst3", "Instrument", {"Synth"}, 77, 3},
                                         {"Echo", "/p/Echo.vst3", "Effect", {}, 12, 0}};
    int panelRefreshes = 0, menusClosed = 0;
    juce::String modulatorCall;
};

TEST (InstrumentCommands, LoadMakesTwoUndoEntriesAndRefusesUnknownIds)
{
    InstrumentHost host;
    // Counts are compared with this reading, not with fixed numbers, so entries the host already
    // has do not matter.
    const auto undoBefore = host.store.getUndoCount();
    // trackId counts from 1, so 3 means index 2, and the spaces around the id must be trimmed
    // before it is looked up.
    auto reply = host.run ("internal.instrument.load", R"({"trackId": 3, "instrumentId": "  ambient "})");
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_EQ (reply["data"]["trackIndex"], juce::var (2));
    const auto& track = host.store.getState().tracks[2];
    EXPECT_EQ (track.internalInstrumentId, "ambient");
    EXPECT_TRUE (track.armed);
    EXPECT_EQ (host.store.getUndoCount(), undoBefore + 2);

    reply = host.run ("internal.instrument.load", R"({"trackIndex": 0, "instrumentId": "theremin"})");
    EXPECT_EQ (messageOf (reply), "instrumentId is not registered");
    // Still two above the start: the refused load must not leave an undo entry behind.
    EXPECT_EQ (host.store.getUndoCount(), undoBefore + 2);
    EXPECT_EQ (messageOf (host.run ("internal.instrument.load", R"({"trackIndex": 0})")), "instrumentId is required");
    // A number is not an id, however the var would convert it.
    EXPECT_EQ (messageOf (host.run ("internal.instrument.load", R"({"trackIndex": 0, "instrumentId": 5})")), "instrumentId is required");
    EXPECT_EQ (codeOf (host.run ("internal.instrument.load", R"({"trackIndex": 9, "instrumentId": "synth"})")), "INVALID_TRACK");
}

TEST (InstrumentCommands, SetStateMergesKeysAndNeedsABuiltIn)
{
    InstrumentHost host;
    // A key already there is overwritten (cutoff 0.5 becomes 0.9), one not mentioned stays (voices
    // 8) and a new one goes to the end (drive). The text comparison below depends on that key
    // order.
    ASSERT_TRUE (static_cast<bool> (host.run ("internal.instrument.setState", R"({"trackIndex": 1, "state": {"cutoff": 0.9, "drive": 2}})")["ok"]));
    const auto state = host.run ("internal.instrument.getState", R"({"trackIndex": 1})")["data"];
    EXPECT_EQ (juce::JSON::toString (state, true),
               R"({"trackIndex": 1, "instrumentId": "synth", "state": {"cutoff": 0.9, "voices": 8, "drive": 2}})");
    // The store must hold the merged object as well, not just the keys that were sent.
    EXPECT_EQ (juce::JSON::toString (host.store.getState().tracks[1].internalInstrumentState, true),
               R"({"cutoff": 0.9, "voices": 8, "drive": 2})");
    EXPECT_EQ (host.panelRefreshes, 1);

    // An empty change still dispatches; successive changes merge into one undo entry.
    const auto undo = host.store.getUndoCount();
    host.run ("internal.instrument.setState", R"({"trackIndex": 1, "state": {}})");
    EXPECT_EQ (host.store.getUndoCount(), undo);

    struct Case
    {
        const char* method;
        const char* params;
        const char* code;
        const char* message;
    };
    // The malformed state and modulators go to track 1, which has an instrument, so their type is
    // the sole reason for refusal. Tracks 0 and 2 get well-formed parameters and fail for lack of
    // an instrument.
    const Case cases[] = {
        {"internal.instrument.setState", R"({"trackIndex": 0, "state": {}})", "NO_PLUGIN", "No internal instrument loaded on this track"},
        {"internal.instrument.setState", R"({"trackIndex": 1, "state": [1]})", "INVALID_PARAM", "state must be an object"},
        {"internal.instrument.getState", R"({"trackIndex": 2})", "NO_PLUGIN", "No internal instrument loaded on this track"},
        {"internal.instrument.setModulators", R"({"trackIndex": 1, "modulators": {}})", "INVALID_PARAM", "modulators must be an array"},
        {"internal.instrument.showModulatorWire", R"({"trackIndex": 0})", "NO_PLUGIN", "No internal instrument loaded on this track"},
        {"internal.instrument.ambient.themeMenu", "{}", "NO_PLUGIN", "Ambient instrument panel is not open"},
    };
    for (const auto& c : cases)
    {
        const auto reply = host.run (c.method, c.params);
        EXPECT_EQ (codeOf (reply), c.code) << c.method << " " << c.params;
        EXPECT_EQ (messageOf (reply), c.message) << c.method << " " << c.params;
    }
}

TEST (InstrumentCommands, ModulatorsAreStoredAndShownInThePanel)
{
    InstrumentHost host;
    ASSERT_TRUE (static_cast<bool> (
        host.run ("internal.instrument.setModulators", R"({"trackIndex": 1, "modulators": [{"type": "lfo"}], "open": 0, "expandSlot": "2"})")["ok"]));
    EXPECT_EQ (juce::JSON::toString (host.store.getState().tracks[1].instrumentModulatorSlots, true), R"([{"type": "lfo"}])");
    EXPECT_EQ (host.modulatorCall, "1/closed/2");
    EXPECT_EQ (host.menusClosed, 1);
}

TEST (InstrumentCommands, ListsAndPluginDatabase)
{
    InstrumentHost host;
    EXPECT_EQ (juce::JSON::toString (host.run ("internal.instrument.list", "{}")["data"], true),
               R"({"count": 2, "instruments": [{"id": "synth", "name": "Synth"}, {"id": "ambient", "name": "Ambient"}]})");
    EXPECT_EQ (juce::JSON::toString (host.run ("plugin.db.list", R"({"type": "Instrument"})")["data"], true),
               R"({"count": 1, "plugins": [{"index": 0, "name": "Pad", "path": "/p/Pad.vst3", "uid": 77, "type": "Instrument", )"
               R"("tags": ["Synth"], "presetCount": 3}], "databasePath": "/db/plugins.json"})");
    EXPECT_EQ (host.run ("plugin.db.list", R"({"type": 5})")["data"]["count"], juce::var (2)); // not a text: every entry
    // A type without entries is a normal reply with a count of 0, not an error.
    EXPECT_EQ (host.run ("plugin.db.list", R"({"type": "Nothing"})")["data"]["count"], juce::var (0));
}

TEST (InstrumentCommands, HostedInstrumentsLoadOnlyFromTheDatabase)
{
    InstrumentHost host;
    // The path has spaces around it and must be trimmed, or it would not equal the database row.
    auto reply = host.run ("plugin.loadInstrument", R"({"trackIndex": 0, "pluginPath": "/elsewhere/x.so", "path": " /p/Pad.vst3 "})");
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_EQ (host.store.getState().tracks[0].instrumentPluginPath, "/p/Pad.vst3"); // "path" wins
    // Without a uid in the request 0 is stored, although the matching row has uid 77: the
    // database's uid is not filled in.
    EXPECT_EQ (host.store.getState().tracks[0].instrumentPluginUniqueId, 0);

    host.run ("plugin.loadInstrument", R"({"trackIndex": 2, "path": "/p/Pad.vst3", "uid": 77})");
    EXPECT_EQ (host.store.getState().tracks[2].instrumentPluginUniqueId, 77);

    // Read after the two successful loads, so the refusals below must leave the count exactly
    // here.
    const auto undo = host.store.getUndoCount();
    EXPECT_EQ (messageOf (host.run ("plugin.loadInstrument", R"({"trackIndex": 0, "path": "/p/Pad.vst3", "uid": "77"})")), "uid must be numeric");
    EXPECT_EQ (codeOf (host.run ("plugin.loadInstrument", R"({"trackIndex": 0, "path": "/tmp/evil.so"})")), "NO_PLUGIN");
    // The path is known, but 5 is neither 0 nor 77, so the lookup fails just as for an unknown
    // path.
    EXPECT_EQ (codeOf (host.run ("plugin.loadInstrument", R"({"trackIndex": 0, "path": "/p/Pad.vst3", "uid": 5})")), "NO_PLUGIN");
    EXPECT_EQ (messageOf (host.run ("plugin.loadInstrument", R"({"trackIndex": 0, "path": "  "})")), "path is required");
    EXPECT_EQ (messageOf (host.run ("plugin.loadInstrument", R"({"trackIndex": 0, "path": 5})")), "path is required");
    EXPECT_EQ (messageOf (host.run ("plugin.loadInstrument", R"({"trackIndex": 0, "pluginPath": 12})")), "path is required");
    EXPECT_EQ (host.store.getUndoCount(), undo);
}
} // namespace
} // namespace Virodad
