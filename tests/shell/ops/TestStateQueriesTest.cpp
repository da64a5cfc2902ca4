/*
 * Tests the text commands by which an outside driver reads the program's state and works its user
 * interface. They cover the path of a request in pieces and as a whole: a line is parsed, sent
 * over a local socket, handed to the message thread and answered in JSON. Some tests call the
 * server's providers or the shell's command handler directly and so need no socket. Those that use
 * the socket skip themselves when the server is not listening, and must keep the message thread
 * pumping while another thread waits for the reply.
 */
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "shell/ShellTabStrip.h"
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
    // A trackKind of -1 stands for no known kind. "DRUMS" is still a createTrack request and keeps
    // its lower-case text, so that the error reply can name it. A tab's name is only trimmed and
    // keeps its case. The command word must match whole: a trailing 2 makes OPEN_EXPORT_DIALOG
    // unknown. GET_STATE is unknown to this parser although the server answers it, as the socket
    // test below shows.
    const struct
    {
        const char* line;
        Kind kind;
        int trackKind;
        const char* text;
    } cases[] = {
        {"GET_STATE", Kind::unknown, -1, ""},
        {"CREATE_TRACK  Instrument ", Kind::createTrack, 0, "instrument"},
        {"CREATE_TRACK INSTRUMENT", Kind::createTrack, 0, "instrument"},
        {"CREATE_TRACK DRUMS", Kind::createTrack, -1, "drums"},
        {"CREATE_TRACK bus", Kind::createTrack, 3, "bus"},
        {"CREATE_TRACK BUS", Kind::createTrack, 3, "bus"},
        {"CREATE_TRACK Sample", Kind::createTrack, 1, "sample"},
        {"CREATE_TRACK \tBeats ", Kind::createTrack, 2, "beats"},
        {"SELECT_TAB  Mixer ", Kind::selectTab, -1, "Mixer"},
        {"OPEN_EXPORT_DIALOG", Kind::openExportDialog, -1, ""},
        {"OPEN_EXPORT_DIALOG2", Kind::unknown, -1, ""},
    };
    for (const auto& c : cases)
    {
        const auto r = Virodad::parseTestServerLine (c.line);
        EXPECT_EQ (r.kind, c.kind) << c.line;
        EXPECT_EQ (r.trackKind, c.trackKind) << c.line;
        EXPECT_EQ (r.text, c.text) << c.line;
    }
    // Error replies stay on one line and are compared as exact text, with quotes inside the
    // message escaped.
    EXPECT_EQ (Virodad::makeTestErrorReply ("Unknown tab: \"x\""), "{\"error\": \"Unknown tab: \\\"x\\\"\"}");
    const auto ok = Virodad::makeTestOkReply ([] (juce::DynamicObject& o) { o.setProperty ("trackCount", 2); });
    EXPECT_TRUE (ok.containsChar ('\n')) << "laid out by the JSON writer";
    // Parsed before comparing, so the check does not hang on the writer's spacing and line breaks.
    EXPECT_EQ (juce::JSON::parse (ok)["trackCount"], juce::var (2));
}

// A client of the test state server: one request, the reply until it closes.
juce::String ask (int port, const juce::String& line, int waitMs = 6000)
{
    // Blocks the calling thread, so it must not run on the message thread when the answer needs
    // that thread. A failed connection gives a text that no JSON comparison matches.
    juce::StreamingSocket client;
    if (!client.connect ("127.0.0.1", port, 1000))
        return "(no connection)";
    // The line goes out without a line end or a terminating null.
    client.write (line.toRawUTF8(), (int)line.getNumBytesAsUTF8());
    juce::MemoryBlock got;
    char buffer[4096];
    // waitMs limits each wait for more data, not the whole exchange. The loop ends when the server
    // closes, when a read fails or when nothing comes for that long; whatever arrived by then is
    // returned.
    while (client.waitUntilReady (true, waitMs) == 1)
    {
        const int n = client.read (buffer, (int)sizeof (buffer), false);
        if (n <= 0)
            break;
        got.append (buffer, (size_t)n);
    }
    // Trimmed so that tests can compare replies without a trailing line break.
    return got.toString().trim();
}

// Asks on another thread while this, the message thread, pumps.
juce::String askPumping (int port, const juce::String& line)
{
    // The port and the line are copied into the task, which therefore needs nothing from this
    // function's frame.
    auto reply = std::async (std::launch::async, [port, line] { return ask (port, line); });
    // 8 s leaves room for the 1 s connection limit and the 6 s wait of a server that sends
    // nothing. If the pump gives up earlier than the task, get() below still blocks until the task
    // is done.
    VirodadTest::pumpMessagesUntil ([&] { return reply.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready; }, 8000);
    return reply.get();
}

// The engine and the device manager belong to the fixture while each test holds its shell as a
// local, so the shell is destroyed before the two objects it was made with.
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

    EXPECT_EQ (askPumping (port, "PING"), "{\"status\": \"ok\"}");
    EXPECT_EQ (askPumping (port, "GET_CONTENT 0"),
               "{\"error\": \"Invalid GET_CONTENT format. Use: GET_CONTENT <trackIndex> <contentIndex>\"}");
    // Counted before anything is added. The two refused "drums" requests between the two good ones
    // must add nothing, or the count of before + 2 would not hold.
    auto before = (int)shell->getStore().getState().tracks.size();
    const auto created = juce::JSON::parse (askPumping (port, "CREATE_TRACK  INSTRUMENT "));
    EXPECT_EQ (created["status"].toString(), "ok");
    EXPECT_EQ ((int)created["trackCount"], before + 1);
    EXPECT_EQ (askPumping (port, "CREATE_TRACK drums"), "{\"error\": \"Unknown track type: drums\"}");
    EXPECT_EQ (askPumping (port, "CREATE_TRACK  Drums "), "{\"error\": \"Unknown track type: drums\"}");
    // The kind is read in any case.
    EXPECT_EQ ((int)juce::JSON::parse (askPumping (port, "CREATE_TRACK Sample"))["trackCount"], before + 2);
    // The command's word "Sample" makes a track of type Audio in the store.
    EXPECT_EQ (shell->getStore().getState().tracks.back().type, VirodadStore::TrackState::Type::Audio);
    // Moves the base up by one, so before + 1 below is the starting count plus two. Starting from
    // 1 track, before is now 2 and GET_STATE must report 3.
    ++before;

    const auto state = juce::JSON::parse (askPumping (port, "GET_STATE"));
    EXPECT_EQ ((int)state["trackCount"], before + 1);
    EXPECT_DOUBLE_EQ ((double)state["global"]["bpm"], shell->getStore().getState().project.bpm);
    EXPECT_EQ (askPumping (port, "GET_TRACK 500"), "{\"error\": \"Track index out of range\"}");
    // Track 0 exists but has no clips, so even index 0 is out of range. The earlier request with
    // one number lacked an index altogether and got the usage text instead.
    EXPECT_EQ (askPumping (port, "GET_CONTENT 0 0"), "{\"error\": \"Content index out of range\"}");
    // A letter is track 0 by the framework's integer rule.
    EXPECT_EQ (juce::JSON::parse (askPumping (port, "GET_TRACK x"))["index"], state["tracks"][0]["index"]);
    const auto ui = juce::JSON::parse (askPumping (port, "SELECT_TAB Mixer"));
    EXPECT_EQ (ui["currentTab"].toString(), "Mixer");
    EXPECT_EQ (askPumping (port, "SELECT_TAB Nowhere"), "{\"error\": \"Unknown tab: Nowhere\"}");
    const auto view = juce::JSON::parse (askPumping (port, "GET_UI_STATE"));
    EXPECT_EQ (view["currentTab"].toString(), "Mixer");
    // The bottom tab names, in tab order, under "bottomTabs".
    const auto names = shell->getBottomTabs().getTabNames();
    ASSERT_TRUE (view["bottomTabs"].isArray());
    ASSERT_EQ (view["bottomTabs"].size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (view["bottomTabs"][i].toString(), names[i]);
    // Tab names are matched without regard to case.
    EXPECT_EQ (juce::JSON::parse (askPumping (port, "SELECT_TAB rack"))["currentTab"].toString(), "Rack");
    EXPECT_EQ (askPumping (port, "NO_SUCH_THING"), "{\"error\": \"Unknown command: NO_SUCH_THING\"}");

    // A control character comes as a JSON escape strict readers accept ("\a" is none).
    EXPECT_EQ (askPumping (port, "RI\aNG"), "{\"error\": \"Unknown command: RI\\u0007NG\"}");
    // The raw string holds a JSON escape, which the parser turns into a real control character in
    // the track's name.
    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand (
        "track.setName", juce::JSON::parse (R"({"trackIndex": 0, "name": "Bell\u0007"})"))["ok"]));
    // Checked as raw text, since parsing the reply would hide which escape was written.
    const auto named = askPumping (port, "GET_TRACK 0");
    EXPECT_TRUE (named.contains ("Bell\\u0007")) << named;
    EXPECT_FALSE (named.contains ("\\a")) << named;
}

// The user-interface reply as the server's installed provider builds it (no socket needed).
TEST_F (TestStateQueries, TheUiStateListsTheBottomTabsUnderTheirKey)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto* server = shell->getTestStateServer();
    ASSERT_NE (server, nullptr);
    ASSERT_TRUE (static_cast<bool> (server->providers.uiState));
    // Chosen before the provider is called, so that currentTab has a known value.
    ASSERT_TRUE (shell->selectBottomTabByName ("Mixer"));
    const auto reply = server->providers.uiState();
    auto ui = juce::JSON::parse (reply);
    auto* keys = ui.getDynamicObject();
    ASSERT_NE (keys, nullptr) << reply;
    juce::StringArray names;
    // Properties keep the order in which they were set, so the joined names pin both the set of
    // keys and their order.
    for (const auto& p : keys->getProperties())
        names.add (p.name.toString());
    EXPECT_EQ (names.joinIntoString (","), "currentTab,bottomPanelVisible,bottomTabs,windows");
    ASSERT_TRUE (ui["bottomTabs"].isArray()) << reply;
    EXPECT_TRUE (ui["bottomTabs"].getArray()->contains ("Mixer")) << reply;
    EXPECT_EQ (ui["currentTab"].toString(), "Mixer");
}

// A clip's reply counts its notes only when it has a notes list.
TEST_F (TestStateQueries, OnlyAClipWithANotesListReportsANoteCount)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto* server = shell->getTestStateServer();
    ASSERT_NE (server, nullptr);
    ASSERT_TRUE (static_cast<bool> (server->providers.content));
    auto& store = shell->getStore();
    VirodadStore::AddTrackAction add;
    add.insertIndex = -1;
    store.dispatch (add);
    // A copy of the state, changed freely here and put back as a whole with replaceState.
    auto state = store.getState();
    ASSERT_FALSE (state.tracks.empty());
    const juce::int64 audioId = 9001, notesId = 9002;
    VirodadStore::ContentState audio;
    audio.id = audio.sourceContentId = audioId;
    audio.type = VirodadStore::ContentState::Type::Sample;
    audio.lengthBeats = 4.0;
    // Starts as a copy of the audio clip and differs only in its ids, its type and its notes, so
    // the notes are what the two replies can differ over.
    VirodadStore::ContentState notes = audio;
    notes.id = notes.sourceContentId = notesId;
    notes.type = VirodadStore::ContentState::Type::Notes;
    notes.notesData = juce::JSON::parse (R"([{"note": 60, "start": 0, "duration": 1}])");
    state.contents[audioId] = audio;
    state.contents[notesId] = notes;
    // The clips must be in the contents map and also listed on the track. Their order in this list
    // is the clip index: 0 is the audio clip, 1 the one with notes.
    state.tracks[0].contentIds = {audioId, notesId};
    store.replaceState (state, true);

    const auto audioReply = juce::JSON::parse (server->providers.content (0, 0));
    ASSERT_TRUE (audioReply.isObject());
    EXPECT_FALSE (audioReply.getDynamicObject()->hasProperty ("noteCount"));
    const auto notesReply = juce::JSON::parse (server->providers.content (0, 1));
    EXPECT_EQ ((int)notesReply["noteCount"], 1);
}

// A command that has been answered with a time-out must not run afterwards, because the driver may
// send it again.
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
    // Sleeping instead of pumping keeps the posted command from being run, so the server's wait
    // has to run out.
    juce::Thread::sleep (3500); // the message thread is busy
    ASSERT_EQ (reply.wait_for (std::chrono::milliseconds (2000)), std::future_status::ready);
    EXPECT_EQ (reply.get(), "{\"error\": \"Timed out waiting for UI command\"}");
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 2900.0);

    // Gives a hand-off still in the queue its chance to run; only after this does an unchanged
    // track count prove that it was dropped.
    VirodadTest::pumpMessages (200); // the posted hand-off comes through now
    EXPECT_EQ (shell->getStore().getState().tracks.size(), before) << "a retry would add it twice";
}

// The dialog commands run the program's own commands: the dialog opens.
TEST_F (TestStateQueries, TheDialogCommandsOpenTheirDialogs)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto* server = shell->getTestStateServer();
    ASSERT_NE (server, nullptr);
    if (!server->isListening())
        GTEST_SKIP() << "the test port is taken on this machine";
    const int port = server->getPort();

    for (const auto* line : {"OPEN_ADD_TRACK_DIALOG", "OPEN_PROJECT_INFO"})
    {
        // Counted anew for each command, because the first dialog is still open when the second is
        // asked for.
        const auto open = shell->getOpenDialogWindows().size();
        EXPECT_EQ (juce::JSON::parse (askPumping (port, line))["status"].toString(), "ok") << line;
        // The "ok" may arrive before the window does. The result of this wait is not looked at;
        // the count below decides.
        VirodadTest::pumpMessagesUntil ([&] { return shell->getOpenDialogWindows().size() > open; }, 2000);
        EXPECT_EQ (shell->getOpenDialogWindows().size(), open + 1) << line;
    }
    // Ends the dialogs' modal state, which JUCE finishes through the message queue, hence the last
    // pump before the shell goes away.
    for (auto& w : shell->getOpenDialogWindows())
        if (auto* d = dynamic_cast<juce::DialogWindow*> (w.get()))
            d->exitModalState (0);
    VirodadTest::pumpMessages (20);
}

// The command hop itself: direct on the message thread, posted from any other,
// and a shell that is gone by then answers so instead of being touched.
TEST_F (TestStateQueries, TheCommandHopRunsOnTheMessageThreadAndOutlivesTheShell)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    // Watches the shell without keeping it alive, so it reads as null once the shell is destroyed.
    juce::WeakReference<AppShell> weak (shell.get());

    // This runs on the message thread with nobody pumping, so an answer here shows that the
    // command was run in place and not posted.
    const auto direct = juce::JSON::parse (AppShell::handleTestUiCommand (weak, "SELECT_TAB Mixer"));
    EXPECT_EQ (direct["currentTab"].toString(), "Mixer");
    EXPECT_EQ (AppShell::handleTestUiCommand (weak, "NO_SUCH_THING"), juce::String()) << "the server words the unknown reply";

    const auto hop = [&weak] (const juce::String& line)
    {
        // Taking weak by reference is sound because get() below waits for the task to end before
        // this lambda returns.
        auto reply = std::async (std::launch::async, [&weak, line] { return AppShell::handleTestUiCommand (weak, line); });
        VirodadTest::pumpMessagesUntil ([&] { return reply.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready; }, 5000);
        return reply.get();
    };
    EXPECT_EQ (juce::JSON::parse (hop ("SELECT_TAB Rack"))["currentTab"].toString(), "Rack");
    EXPECT_EQ (shell->getBottomTabs().getCurrentTabName(), "Rack");

    // Destroyed before the next request, which must then be answered from the empty weak reference
    // alone.
    shell.reset();
    EXPECT_EQ (hop ("SELECT_TAB Mixer"), "{\"error\": \"AppShell no longer available\"}");
}
