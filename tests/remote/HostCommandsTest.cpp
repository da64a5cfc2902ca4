#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/HostCommands.h"
#include "Common/AppLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace Virodad
{
namespace
{
using namespace ControlTest;

struct SurroundHost : TestHost
{
    SurroundHost() { addHostCommands (executor); }
    SurroundFacts getSurroundFacts() override { return facts; }
    void setSurroundMonitorMode (const juce::String& name) override { facts.monitorMode = name; }
    void setMasterSpeakerLayout (int layout) override { asked.push_back (layout); }
    juce::Colour getTrackPaletteColour (int index) override { return juce::Colour (static_cast<juce::uint8> (index), 0x20, 0x30); }
    juce::var run (const juce::String& method, const juce::String& params = "{}") { return executor.execute (method, parse (params)); }
    SurroundFacts facts;
    std::vector<int> asked; // layouts handed to the shell's setter
};

TEST (HostCommands, SurroundModesAndLayouts)
{
    SurroundHost host;
    for (const auto& [given, expected] : {std::pair {"binaural", "Binaural"}, std::pair {"DISCRETE", "Discrete"},
                                          std::pair {"stereo", "StereoFold"}})
    {
        const auto reply = host.run ("surround.setMonitorMode", juce::String (R"({"mode": ")") + given + "\"}");
        EXPECT_EQ (reply["data"]["monitorMode"].toString(), expected);
    }
    EXPECT_EQ (messageOf (host.run ("surround.setMonitorMode")), "mode is required (discrete|binaural|stereoFold)");

    host.facts.masterLayout = 9; // out of range reads as stereo
    auto data = host.run ("surround.getState")["data"];
    EXPECT_EQ (data["layoutName"].toString(), "Stereo");
    EXPECT_EQ (data["layoutChannels"], juce::var (2));
    host.facts.masterLayout = 3;
    data = host.run ("surround.setMasterLayout", R"({"layout": 2})")["data"];
    EXPECT_EQ (data["layoutName"].toString(), "5.1.4"); // the host's setter chooses; this one keeps it
    EXPECT_EQ (host.store.getUndoCount(), 0u);
    EXPECT_EQ (codeOf (host.run ("surround.setMasterLayout", R"({"layout": "0"})")), "INVALID_PARAM");
    // Whole layout ids go to the setter; others are no layout at all.
    for (const auto* given : {R"({"layout": 0})", R"({"layout": 0.5})", R"({"layout": 7})", R"({"layout": -1})"})
        host.run ("surround.setMasterLayout", given);
    EXPECT_EQ (host.asked, (std::vector<int> {2, 0}));
}

TEST (HostCommands, MixerColoursAndSnapshot)
{
    SurroundHost host;
    auto state = host.store.getState();
    state.tracks[0].customColor = "a1B2c3";
    state.tracks[1].customColor = "80102030";
    state.tracks[2].colorIndex = 13;
    host.store.replaceState (state, true);
    const auto tracks = host.run ("mixer.getState")["data"]["tracks"];
    EXPECT_EQ (tracks[0]["color"].toString(), "#A1B2C3");
    EXPECT_EQ (tracks[1]["color"].toString(), "#102030");
    EXPECT_EQ (tracks[2]["color"].toString(), "#012030"); // palette entry 1
    EXPECT_EQ (tracks[2]["type"].toString(), "instrument");

    const auto snapshot = host.run ("host.getSnapshot")["data"];
    EXPECT_EQ (snapshot["trackCount"], juce::var (3));
    EXPECT_EQ (snapshot["tracks"][0]["sends"][0]["targetTrackId"], juce::var (0));
    EXPECT_FALSE (snapshot["tracks"][0].hasProperty ("trackUid"));
    EXPECT_EQ (snapshot["trackFocus"]["trackId"], juce::var (juce::int64 (40)));
}

TEST (HostCommands, ControllerLogWritesOneLineWhateverTheClientSends)
{
    SurroundHost host;
    EXPECT_EQ (messageOf (host.run ("controller.log", R"({"source": "pad"})")), "message is required");
    host.run ("controller.log", R"({"level": "WARN", "source": "pad", "message": "hit\n2026-01-01: [fake] entry"})");
    juce::StringArray lines;
    lines.addLines (AppLog::getLogFile().loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_FALSE (lines.isEmpty());
    const auto& line = lines[lines.size() - 1];
    EXPECT_TRUE (line.contains ("[ControllerLog][warn][pad] hit 2026-01-01: [fake] entry")) << line;
}
} // namespace
} // namespace Virodad

namespace Virodad
{
// The command's document and the builder the state topic uses are one.
TEST (HostCommands, TheSnapshotCommandAnswersTheHostSnapshotDocument)
{
    SurroundHost host;
    const auto answered = host.run ("host.getSnapshot")["data"];
    const auto built = hostSnapshotToVar (host);
    EXPECT_EQ (juce::JSON::toString (answered, true), juce::JSON::toString (built, true));
    EXPECT_EQ (built.getDynamicObject()->getProperties().getName (0).toString(), "transport");
}
} // namespace Virodad
