// The test state server's queries and user-interface commands (test mode
// only). The server thread reaches them through one hop onto the message
// thread with a 3000 ms limit; a hand-off that timed out is abandoned and
// never runs later.

#include "shell/AppShell.h"
#include "shell/state/WindowOps.h"
#include "shell/state/TabSetsState.h"
#include "shell/state/CommandsState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"

#include "shell/ops/TestUiCommands.h"
#include "sync/MessageThreadHandover.h"
#include "shell/ShellMixer.h"
#include "shell/ShellTitleBar.h"
#include "shell/TestStateServer.h"
#include "rack/RackTabComponent.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"

namespace
{
// Builds one JSON object from key and value pairs, and calls can nest because a value may itself
// be an object or an array. A key given twice keeps its last value.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // The reference-counted object belongs to the returned var, which frees it with its last copy,
    // so nothing here deletes it.
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        o->setProperty (key, value);
    return juce::var (o);
}

// "noteCount" only for a clip that has a notes list.
juce::var clipObject (const VirodadStore::ContentState& clip)
{
    // The value is known to be an object, so callers may use getDynamicObject() on the result
    // without a null check and add keys of their own.
    auto value = object ({{"id", clip.id},
                          {"name", clip.name},
                          {"startBeat", clip.startBeat},
                          {"lengthBeats", clip.lengthBeats}});
    // Leaving the key out lets a reader tell a clip without a notes list from one whose list is
    // empty, which reports 0.
    if (clip.notesData.isArray())
        value.getDynamicObject()->setProperty ("noteCount", clip.notesData.size());
    return value;
}

// Describes one track and its clips, looking up each clip by id in the same state the track came
// from. The full state reply asks for the effects, the single-track reply does not.
juce::var trackObject (const VirodadStore::AppState& state, const VirodadStore::TrackState& track, bool withEffects)
{
    juce::Array<juce::var> contents;
    // An id without a clip in the state is skipped, while "contentCount" below counts ids. With
    // three ids, one of them unknown, the count is 3 and "contents" holds two entries.
    for (const auto id : track.contentIds)
        if (const auto* clip = state.findContent (id))
            contents.add (clipObject (*clip));
    // A type other than Instrument is reported as "sample". The size is cast to int because
    // juce::var has no constructor for size_t.
    auto value = object ({{"index", track.index},
                          {"name", track.name},
                          {"type", track.type == VirodadStore::TrackState::Type::Instrument ? "instrument" : "sample"},
                          {"volume", (double)track.volume},
                          {"pan", (double)track.pan},
                          {"mute", track.mute},
                          {"solo", track.solo},
                          {"armed", track.armed},
                          {"instrumentPath", track.instrumentPluginPath},
                          {"contentCount", (int)track.contentIds.size()},
                          {"contents", contents}});
    // Without the flag the "effects" key is missing altogether; with it, a track that has no
    // effects gets an empty array.
    if (withEffects)
    {
        juce::Array<juce::var> effects;
        for (const auto& slot : track.effects)
            effects.add (object ({{"name", slot.name}, {"path", slot.pluginPath}, {"mute", slot.mute}, {"solo", slot.solo}}));
        value.getDynamicObject()->setProperty ("effects", effects);
    }
    return value;
}

// Ready-made JSON text, so the waiting thread can answer without touching the shell or the store.
const char* const timedOut = "{\"error\": \"Timed out waiting for UI command\"}";
} // namespace

// Runs one query against the shell on the message thread while the calling thread waits for its
// text. The weak reference is resolved only inside the posted job, so the shell cannot be
// destroyed between the check and the query.
static juce::String runTestQueryOnMessageThread (juce::WeakReference<AppShell> weak,
                                                std::function<juce::String (AppShell&)> query, int timeoutMs = 3000)
{
    // The result is shared with the posted job, which may outlive this wait.
    auto result = std::make_shared<juce::String> (timedOut);
    // The last argument asks whether the calling thread has been told to exit, so the wait can
    // take a stopping server thread into account as well as the time limit.
    const bool ran = VirodadStore::runOnMessageThreadAndWait (
        [weak, result, query = std::move (query)]
        {
            // Looked up when the job runs, not when the request arrived: the shell may have been
            // destroyed in between, and the client then gets an error reply.
            auto* shell = weak.get();
            *result = shell != nullptr ? query (*shell) : juce::String ("{\"error\": \"AppShell no longer available\"}");
        },
        timeoutMs, [] { return juce::Thread::currentThreadShouldExit(); });
    // When the job did not run, the shared text is not read at all; the constant is returned in
    // its place.
    return ran ? *result : juce::String (timedOut);
}

// Fills the server's table of callbacks, or does nothing when the shell has no test server. The
// callbacks hold a weak reference, not the shell itself, so they do not keep it alive or rely on
// it still existing.
void ShellWindowOps::installTestStateProviders (AppShell& shell)
{
    if (shell.testServer == nullptr)
        return;
    // Set here, on the message thread, before the server thread starts. Every
    // query reads the store or components, so each runs on the message thread.
    juce::WeakReference<AppShell> weak (&shell);
    auto& p = shell.testServer->providers;
    p.state = [weak] { return runTestQueryOnMessageThread (weak, [] (AppShell& s) { return s.getTestStateJson(); }); };
    // The index is captured by value, because the posted job may outlive the call that brought it.
    p.track = [weak] (int track)
    { return runTestQueryOnMessageThread (weak, [track] (AppShell& s) { return s.getTestTrackJson (track); }); };
    p.content = [weak] (int track, int content)
    {
        return runTestQueryOnMessageThread (weak, [track, content] (AppShell& s)
                                            { return s.getTestContentJson (track, content); });
    };
    p.trackCoords = [weak] (int track)
    { return runTestQueryOnMessageThread (weak, [track] (AppShell& s) { return s.getTestTrackCoordsJson (track); }); };
    p.uiState = [weak] { return runTestQueryOnMessageThread (weak, [] (AppShell& s) { return s.getTestUiStateJson(); }); };
    // Commands arrive as the raw request line; it is parsed later, on the message thread, by
    // executeTestUiCommand.
    p.otherCommand = [weak] (const juce::String& request) { return AppShell::handleTestUiCommand (weak, request); };
}

// The test state server's queries and commands (shell/ops/AppShellTestState.cpp),
// message thread; the server thread reaches them through the one hop below
// (3000 ms, then the time-out reply and the hand-off abandoned).
juce::String AppShell::getTestStateJson()
{
    // A copy of the state, so that all tracks and the project values in one reply come from the
    // same moment.
    const auto state = store.getState();
    juce::Array<juce::var> tracks;
    for (const auto& t : state.tracks)
        tracks.add (trackObject (state, t, true));
    const auto& p = state.project;
    // "playing" is read from the engine's atomic flag, the other global values from the stored
    // project. "trackCount" equals the length of "tracks", as the loop adds one entry per track.
    return Virodad::testReplyText (object ({{"global", object ({{"bpm", p.bpm},
                                                                {"playing", engine.playing.load()},
                                                                {"loopEnabled", p.isLoopingEnabled},
                                                                {"loopStart", p.loopStartBeat},
                                                                {"loopEnd", p.loopEndBeat},
                                                                {"loopOwnerContentId", p.loopOwnerContentId},
                                                                {"metronomeEnabled", p.metronomeEnabled}})},
                                            {"tracks", tracks},
                                            {"trackCount", (int)state.tracks.size()}}));
}

// The index is a position in the store's track list, from 0 to size - 1. The "index" value in the
// reply is the track's own field.
juce::String AppShell::getTestTrackJson (int index)
{
    const auto& state = store.getState();
    if (index < 0 || index >= (int)state.tracks.size())
        return "{\"error\": \"Track index out of range\"}";
    return Virodad::testReplyText (trackObject (state, state.tracks[(size_t)index], false));
}

// Finds a clip by two positions: the track in the store's list, then the entry in that track's id
// list. The second counts ids, so it can differ from a position in the "contents" array when an id
// has no clip.
juce::String AppShell::getTestContentJson (int trackIndex, int contentIndex)
{
    const auto& state = store.getState();
    if (trackIndex < 0 || trackIndex >= (int)state.tracks.size())
        return "{\"error\": \"Track index out of range\"}";
    const auto& ids = state.tracks[(size_t)trackIndex].contentIds;
    if (contentIndex < 0 || contentIndex >= (int)ids.size())
        return "{\"error\": \"Content index out of range\"}";
    // A position in range does not prove that the clip exists, so a failed lookup has its own
    // error reply.
    const auto* clip = state.findContent (ids[(size_t)contentIndex]);
    if (clip == nullptr)
        return "{\"error\": \"Content not found\"}";
    auto value = clipObject (*clip);
    // The positions asked for are added here because the shared clip fields do not include them.
    value.getDynamicObject()->setProperty ("trackIndex", trackIndex);
    value.getDynamicObject()->setProperty ("contentIndex", contentIndex);
    return Virodad::testReplyText (value);
}

juce::String AppShell::getTestTrackCoordsJson (int index)
{
    if (arrangementPresenter == nullptr)
        return Virodad::makeTestErrorReply ("TracksPanel not available");
    if (index < 0 || index >= (int)store.getState().tracks.size())
        return Virodad::makeTestErrorReply ("Track index out of range");
    // A track in the store may have no header component in the panel; that case gets an error
    // reply of its own.
    auto* header = arrangementPanel->getHeader (index);
    if (header == nullptr)
        return Virodad::makeTestErrorReply ("Track info component not found");
    const auto r = header->getScreenBounds();
    // All values are in screen coordinates. "screenX" and "screenY" name a point 80 to the right
    // of and 12 below the header's corner: a header at (100, 200) gives (180, 212).
    return Virodad::testReplyText (object ({{"trackIndex", index},
                                            {"screenX", r.getX() + 80},
                                            {"screenY", r.getY() + 12},
                                            {"trackInfoX", r.getX()},
                                            {"trackInfoY", r.getY()},
                                            {"trackInfoWidth", r.getWidth()},
                                            {"trackInfoHeight", r.getHeight()}}));
}

juce::String AppShell::getTestUiStateJson()
{
    const int current = tabSets->bottomTabs.getCurrentTabIndex();
    const auto names = tabSets->bottomTabs.getTabNames();
    juce::Array<juce::var> tabs, windows;
    for (const auto& name : names)
        tabs.add (name);
    auto* modal = juce::Component::getCurrentlyModalComponent();
    auto& desktop = juce::Desktop::getInstance();
    // Lists only top-level desktop components that are showing. "modal" is true only for the
    // window that is itself the frontmost modal component, not for one that merely contains it.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
            windows.add (object ({{"name", window->getName()}, {"title", window->getName()}, {"modal", window == modal}}));
    // The tab index is -1 when no tab is selected; the range check turns that into an empty name.
    return Virodad::testReplyText (object ({{"currentTab", current >= 0 && current < names.size() ? names[current] : juce::String()},
                                            {"bottomPanelVisible", tabSets->bottomTabs.isVisible()},
                                            {"bottomTabs", tabs},
                                            {"windows", windows}}));
}

// Parses one request line and carries it out, returning the reply as JSON text. It touches
// components and the store, so it must run on the message thread.
juce::String AppShell::executeTestUiCommand (const juce::String& line)
{
    using Kind = Virodad::TestServerRequest::Kind;
    const auto request = Virodad::parseTestServerLine (line);
    auto run = [this] (const char* command)
    {
        // Whatever the command did (a disabled one does nothing), it was run.
        commands->mainCommands.execute (command, juce::var());
        return Virodad::makeTestOkReply();
    };
    switch (request.kind)
    {
    case Kind::openProjectInfo: return run ("project.info");
    case Kind::openExportDialog: return run ("file.exportAudio");
    case Kind::openAddTrackDialog: return run ("track.addDialog");
    case Kind::createTrack:
    {
        if (arrangementPresenter == nullptr)
            return Virodad::makeTestErrorReply ("TracksPanel not available");
        // A negative kind means the requested type was not recognised, and it is refused before
        // the panel is asked to add anything.
        if (request.trackKind < 0)
            return Virodad::makeTestErrorReply ("Unknown track type: " + request.text);
        if (!arrangementPanel->addTrack (request.trackKind))
            return Virodad::makeTestErrorReply ("Track limit reached: a project can contain at most "
                                                + juce::String (HostAudioProcessor::maxTracks) + " tracks");
        // Counted after addTrack has returned, and captured by value for the reply.
        const int count = (int)store.getState().tracks.size();
        return Virodad::makeTestOkReply ([count] (juce::DynamicObject& o) { o.setProperty ("trackCount", count); });
    }
    case Kind::selectTab:
    {
        if (!selectBottomTabByName (request.text))
            return Virodad::makeTestErrorReply ("Unknown tab: " + request.text);
        // The name is read back from the tab bar, so the reply tells which tab is really current
        // and does not just echo the request.
        const auto name = tabSets->bottomTabs.getCurrentTabName();
        return Virodad::makeTestOkReply ([name] (juce::DynamicObject& o) { o.setProperty ("currentTab", name); });
    }
    // A kind without a case above gets an empty string, not an error object.
    default: return {};
    }
}

// Safe to call with a shell that is already gone: the line is copied into the job, and the weak
// reference is checked there. Commands share the queries' time limit and time-out reply.
juce::String AppShell::handleTestUiCommand (juce::WeakReference<AppShell> weak, const juce::String& line)
{
    return runTestQueryOnMessageThread (weak, [line] (AppShell& shell) { return shell.executeTestUiCommand (line); });
}
