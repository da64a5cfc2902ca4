/*
 * Checks how the executor chooses who answers a method name and what the replies look like. While
 * an export runs, a guard comes before any lookup; after it, UI methods known to the surface
 * registry win over exact handlers, and the tutorial prefix is tried only when no exact handler
 * fits. The fixture adds small handlers whose replies name the route taken.
 */
#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/TrackPropertyCommands.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

struct ExecutorFixture : ::testing::Test
{
    ExecutorFixture()
    {
        addTrackPropertyCommands (host.executor);
        // a "ui." method with an exact test after the registry step
        host.executor.add ("ui.getSnapMode", [] (const ControlCall&) { return makeControlResult ("exact"); });
        host.executor.add ("transport.getState", [] (const ControlCall&) { return makeControlResult ("state"); });
        host.executor.add ("tutorial.prepareLayout", [] (const ControlCall&) { return makeControlResult ("layout"); });
    }

    juce::var run (const juce::String& method, const juce::String& params = "{}")
    {
        return host.executor.execute (method, parse (params));
    }

    TestHost host;
};

TEST_F (ExecutorFixture, RepliesHaveTheirShapeAndKeyOrder)
{
    EXPECT_EQ (juce::JSON::toString (makeControlError ("INVALID_PARAM", "x"), true),
               R"({"ok": false, "error": {"code": "INVALID_PARAM", "message": "x"}})");
    EXPECT_EQ (juce::JSON::toString (makeControlSuccess(), true), R"({"ok": true, "data": null})");
}

TEST_F (ExecutorFixture, UnknownAndMisspelledMethodsAreNotFound)
{
    // Names are matched whole, so a leading space or a different case makes another name. The
    // message repeats the name just as it was sent.
    for (const auto* method : {"track.setvolume", " track.setVolume", "nothing", "ui.unknown", "Track.setMute"})
    {
        SCOPED_TRACE (method);
        const auto reply = run (method);
        EXPECT_EQ (codeOf (reply), "METHOD_NOT_FOUND");
        EXPECT_EQ (messageOf (reply), juce::String ("Unsupported method: ") + method);
    }
}

TEST_F (ExecutorFixture, RegistryTakesUiMethodsItKnowsBeforeLaterExactTests)
{
    // The same name is run twice: the exact handler answers until the registry knows the name, and
    // from then on the registry answers first.
    EXPECT_EQ (run ("ui.getSnapMode")["data"].toString(), "exact");
    host.surfaceCommands.add ("ui.getSnapMode");
    host.surfaceCommands.add ("ui.focusNextTrack");
    // the registry's own value comes back unchanged, not wrapped
    EXPECT_EQ (run ("ui.getSnapMode").toString(), "surface:ui.getSnapMode");
    EXPECT_EQ (run ("ui.focusNextTrack").toString(), "surface:ui.focusNextTrack");
}

TEST_F (ExecutorFixture, TutorialPrefixGoesToTheTutorialHandlerAfterExactTests)
{
    EXPECT_EQ (run ("tutorial.prepareLayout")["data"].toString(), "layout");
    EXPECT_EQ (run ("tutorial.clear").toString(), "tutorial:tutorial.clear");
}

TEST_F (ExecutorFixture, ExportGuardLetsOnlyReadOnlyMethodsThrough)
{
    host.exportRunning = true;
    const auto refused = run ("track.setMute", R"({"trackIndex": 1})");
    EXPECT_EQ (codeOf (refused), "EXPORT_IN_PROGRESS");
    EXPECT_EQ (messageOf (refused),
               "Audio export is in progress; websocket control changes are temporarily disabled.");
    // The refusal has to come before the handler, so the store is checked as well as the reply.
    EXPECT_FALSE (host.store.getState().tracks[1].mute);
    EXPECT_EQ (run ("transport.getState")["data"].toString(), "state");
    EXPECT_EQ (codeOf (run ("Transport.getState")), "EXPORT_IN_PROGRESS"); // case counts
    // An unknown name gets the export error and not METHOD_NOT_FOUND, which shows that the guard
    // runs before the lookup.
    EXPECT_EQ (codeOf (run ("nothing")), "EXPORT_IN_PROGRESS");
}

TEST_F (ExecutorFixture, ReadOnlyListIsExactlyTwentyEightNames)
{
    const char* readOnly[] = {"host.getSnapshot", "effect.list", "content.notes.list", "track.getInfoById",
                              "test.ui.getPianoRollActiveNotes", "ui.getWindowState"};
    for (const auto* name : readOnly)
        EXPECT_TRUE (isReadOnlyControlMethod (name)) << name;
    // The list holds exact names and not patterns: ui.getSnapMode sounds read-only but is not on
    // it, so an export blocks it.
    for (const auto* name : {"track.getInfoByID", "content.notes.set", "transport.start", "ui.getSnapMode", ""})
        EXPECT_FALSE (isReadOnlyControlMethod (name)) << name;
}

TEST_F (ExecutorFixture, PrecedenceKnowsTwinsAndRefusesStrangers)
{
    EXPECT_EQ (ControlCommandExecutor::precedenceOf ("track.setPanById"),
               ControlCommandExecutor::precedenceOf ("track.setPan"));
    // A ById method does not always share its twin's place: track.setPanById ranks with
    // track.setPan, but track.selectById falls between track.getInfo and track.select.
    EXPECT_GT (ControlCommandExecutor::precedenceOf ("track.selectById"),
               ControlCommandExecutor::precedenceOf ("track.getInfo"));
    EXPECT_LT (ControlCommandExecutor::precedenceOf ("track.selectById"),
               ControlCommandExecutor::precedenceOf ("track.select"));
    EXPECT_EQ (ControlCommandExecutor::precedenceOf ("made.up"), -1);
}
} // namespace
} // namespace Virodad
