#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/ViewCommands.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

struct ViewHost : TestHost
{
    ViewHost() { addViewCommands (executor); }
    std::optional<ArrangementViewFacts> getArrangementViewFacts() override { return facts; }
    juce::String getFollowPlayheadModeText() override { return follow; }
    void setFollowPlayheadMode (const juce::String& name, int mode) override
    {
        follow = name;
        followMode = mode;
    }
    juce::Rectangle<int> getShellBounds() override { return shell; }
    void setWindowSize (int width, int height) override { shell.setSize (width, height); }
    juce::var run (const juce::String& method, const juce::String& params = "{}") { return executor.execute (method, parse (params)); }

    std::optional<ArrangementViewFacts> facts;
    juce::String follow {"continuous"};
    int followMode = -1;
    juce::Rectangle<int> shell {0, 0, 1400, 1000};
};

TEST (ViewCommands, SnapZoomAndScrollMakeNoUndoEntry)
{
    ViewHost host;
    host.run ("ui.setSnapMode", R"({"adaptive": true, "snapBeats": 0.25})");
    auto snap = host.run ("ui.getSnapMode")["data"];
    EXPECT_TRUE (static_cast<bool> (snap["adaptive"]));
    EXPECT_EQ (static_cast<double> (snap["effectiveSnapBeats"]), 0.0); // no tracks panel: negative reads as 0
    host.run ("ui.setSnapMode", R"({"snapBeats": -2})");
    EXPECT_EQ (host.store.getState().editorView.gridSnapBeats, 0.0);
    EXPECT_EQ (messageOf (host.run ("ui.setSnapMode", R"({"snapBeats": "0.5"})")), "snapBeats must be numeric");

    auto data = host.run ("ui.setZoom", R"({"beatsPerPixel": 0.02})")["data"];
    EXPECT_DOUBLE_EQ (static_cast<double> (data["beatsPerPixel"]), 0.02);
    data = host.run ("ui.setScrollPosition", R"({"scrollPositionBeats": 16})")["data"];
    EXPECT_DOUBLE_EQ (static_cast<double> (data["scrollPositionBeats"]), 16.0);
    EXPECT_EQ (host.store.getUndoCount(), 0u);
}

TEST (ViewCommands, FollowModeWindowAndViewState)
{
    ViewHost host;
    EXPECT_EQ (host.run ("ui.getViewState")["data"]["followPlayheadMode"].toString(), "Continuous");
    EXPECT_FALSE (host.run ("ui.getViewState")["data"].hasProperty ("tracksView"));
    host.facts = ArrangementViewFacts {};
    host.facts->viewMode = 1;
    EXPECT_EQ (host.run ("ui.getViewState")["data"]["tracksView"].toString(), "routing");

    EXPECT_EQ (host.run ("ui.setFollowPlayheadMode", R"({"mode": "OFF"})")["data"]["followPlayheadMode"].toString(), "Off");
    EXPECT_EQ (host.followMode, 0);
    EXPECT_EQ (messageOf (host.run ("ui.setFollowPlayheadMode", R"({"mode": "contnuous"})")), "mode must be Off, Page or Continuous");
    EXPECT_EQ (messageOf (host.run ("ui.setFollowPlayheadMode", R"({"mode": 2})")), "mode must be a string");

    EXPECT_EQ (juce::JSON::toString (host.run ("ui.setWindowSize", R"({"width": 100, "height": 100})")["data"], true),
               R"({"width": 800, "height": 600})");
    EXPECT_EQ (messageOf (host.run ("ui.arrangement.frameBeats", R"({"startBeat": 4, "endBeat": 4})")),
               "startBeat and endBeat are required, endBeat > startBeat");
    EXPECT_EQ (messageOf (host.run ("ui.arrangement.frameBeats", R"({"startBeat": 4, "endBeat": 8})")), "tracks panel is not available");
    const auto load = host.run ("ui.getGuiLoad")["data"];
    EXPECT_EQ (static_cast<double> (load["framesPerSecond"]), 0.0);
    EXPECT_EQ (load["renderer"].toString(), "native");
}
} // namespace
} // namespace Virodad
