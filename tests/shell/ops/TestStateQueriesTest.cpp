#include "shell/AppShell.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "shell/ops/TestUiCommands.h"
#include "store/actions/TrackActions.h"
#include "support/MessagePump.h"
#include "shell/ShellMixer.h"
#include "shell/ShellTitleBar.h"
#include "shell/TestStateServer.h"
#include "rack/RackTabComponent.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

#include <future>

namespace
{
using Kind = Virodad::TestServerRequest::Kind;

TEST (TestUiCommands, LinesAreReadIntoRequestsWithTheirArguments)
{
    const struct
    {
        const char* line;
        Kind kind;
        int first, second, trackKind;
        const char* text;
    } cases[] = {
        {"GET_STATE", Kind::state, -1, -1, -1, ""},
        {"GET_TRACK 3", Kind::track, 3, -1, -1, ""},
        {"GET_TRACK -1", Kind::track, -1, -1, -1, ""},
        {"GET_TRACK 99999999999", Kind::track, -1, -1, -1, ""},
        {"GET_CONTENT 1 2", Kind::content, 1, 2, -1, ""},
        {"GET_CONTENT 1", Kind::content, -1, -1, -1, ""},
        {"GET_TRACK_COORDS 0", Kind::trackCoords, 0, -1, -1, ""},
        {"CREATE_TRACK  Instrument ", Kind::createTrack, -1, -1, 0, "instrument"},
        {"CREATE_TRACK drums", Kind::createTrack, -1, -1, -1, "drums"},
        {"CREATE_TRACK BUS", Kind::createTrack, -1, -1, 3, "bus"},
        {"SELECT_TAB  Mixer ", Kind::selectTab, -1, -1, -1, "Mixer"},
        {"OPEN_EXPORT_DIALOG", Kind::openExportDialog, -1, -1, -1, ""},
        {"OPEN_EXPORT_DIALOG2", Kind::unknown, -1, -1, -1, ""},
    };
    for (const auto& c : cases)
    {
        const auto r = Virodad::parseTestServerLine (c.line);
        EXPECT_EQ (r.kind, c.kind) << c.line;
        EXPECT_EQ (r.first, c.first) << c.line;
        EXPECT_EQ (r.second, c.second) << c.line;
        EXPECT_EQ (r.trackKind, c.trackKind) << c.line;
        EXPECT_EQ (r.text, c.text) << c.line;
    }
    EXPECT_EQ (Virodad::makeTestErrorReply ("Unknown tab: \"x\""), "{\"error\": \"Unknown tab: \\\"x\\\"\"}");
    EXPECT_EQ (Virodad::makeTestOkReply ([] (juce::DynamicObject& o) { o.setProperty ("trackCount", 2); }),
               "{\"status\": \"ok\", \"trackCount\": 2}");
}

// A line-framed client of the test state server.
juce::String ask (int port, const juce::String& line, int waitMs = 6000)
{
    juce::StreamingSocket client;
    if (!client.connect ("127.0.0.1", port, 1000))
        return "(no connection)";
    const auto text = line + "\n";
    client.write (text.toRawUTF8(), (int)text.getNumBytesAsUTF8());
    juce::String reply;
    char buffer[4096];
    while (!reply.containsChar ('\n') && client.waitUntilReady (true, waitMs) == 1)
    {
        const int n = client.read (buffer, (int)sizeof (buffer), false);
        if (n <= 0)
            break;
        reply += juce::String::fromUTF8 (buffer, n);
    }
    return reply.trim();
}

// Asks on another thread while this, the message thread, pumps.
juce::String askPumping (int port, const juce::String& line)
{
    auto reply = std::async (std::launch::async, [port, line] { return ask (port, line); });
    VirodadTest::pumpMessagesUntil ([&] { return reply.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready; }, 8000);
    return reply.get();
}

class TestStateQueries : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
};
} // namespace

TEST_F (TestStateQueries, ADriverReadsStateAndDrivesCommandsOverTheSocket)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto* server = shell->getTestStateServer();
    ASSERT_NE (server, nullptr);
    if (!server->isListening())
        GTEST_SKIP() << "the test port is taken on this machine";
    const int port = server->getPort();

    EXPECT_EQ (askPumping (port, "PING"), "PONG");
    const auto before = (int)shell->getStore().getState().tracks.size();
    const auto created = juce::JSON::parse (askPumping (port, "CREATE_TRACK  INSTRUMENT "));
    EXPECT_EQ (created["status"].toString(), "ok");
    EXPECT_EQ ((int)created["trackCount"], before + 1);
    EXPECT_EQ (askPumping (port, "CREATE_TRACK drums"), "{\"error\": \"Unknown track type: drums\"}");

    const auto state = juce::JSON::parse (askPumping (port, "GET_STATE"));
    EXPECT_EQ ((int)state["trackCount"], before + 1);
    EXPECT_DOUBLE_EQ ((double)state["global"]["bpm"], shell->getStore().getState().project.bpm);
    EXPECT_EQ (askPumping (port, "GET_TRACK 500"), "{\"error\": \"Track index out of range\"}");
    EXPECT_EQ (askPumping (port, "GET_CONTENT 0 0"), "{\"error\": \"Content index out of range\"}");
    const auto ui = juce::JSON::parse (askPumping (port, "SELECT_TAB Mixer"));
    EXPECT_EQ (ui["currentTab"].toString(), "Mixer");
    EXPECT_EQ (askPumping (port, "SELECT_TAB Nowhere"), "{\"error\": \"Unknown tab: Nowhere\"}");
    EXPECT_EQ (juce::JSON::parse (askPumping (port, "GET_UI_STATE"))["currentTab"].toString(), "Mixer");
    EXPECT_EQ (askPumping (port, "NO_SUCH_THING"), "ERROR unknown command");
}

TEST_F (TestStateQueries, ABlockedMessageThreadGivesTheTimeOutAndTheCommandNeverRuns)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto* server = shell->getTestStateServer();
    ASSERT_NE (server, nullptr);
    if (!server->isListening())
        GTEST_SKIP() << "the test port is taken on this machine";
    const int port = server->getPort();
    const auto before = shell->getStore().getState().tracks.size();

    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto reply = std::async (std::launch::async, [port] { return ask (port, "CREATE_TRACK instrument"); });
    juce::Thread::sleep (3500); // the message thread is busy
    ASSERT_EQ (reply.wait_for (std::chrono::milliseconds (2000)), std::future_status::ready);
    EXPECT_EQ (reply.get(), "{\"error\": \"Timed out waiting for UI command\"}");
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 2900.0);

    VirodadTest::pumpMessages (200); // the posted hand-off comes through now
    EXPECT_EQ (shell->getStore().getState().tracks.size(), before) << "a retry would add it twice";
}
