#include "remote/commands/ClipContentCommands.h"
#include "shell/AppShell.h"
#include "editors/PianoRollContainer.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "store/StateStore.h"
#include "store/TimelineLimits.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/json/ProjectJson.h"
#include "support/MessagePump.h"
#include "widgets/UiFrameClock.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

#include <time.h>

// Numbers from outside the program in the running window: clips placed past
// the timeline by a project file or a control command, and the largest note
// list one command may carry.
namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr juce::int64 farId = 7321, endlessId = 613, plainId = 4400;

double messageThreadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

class OutsideNumbersShell : public VirodadTest::ShellWindowFixture
{
protected:
    void SetUp() override
    {
        openShellWindow (1400, 900);
        // A project whose clips the file places a billion beats away and
        // 1e308 beats long, next to an ordinary one; ids of no program's making.
        auto state = VirodadStore::makeDefaultAppState (2);
        const auto addClip = [&] (juce::int64 id, int track, const juce::String& name)
        {
            VirodadStore::ContentState clip;
            clip.id = clip.sourceContentId = id;
            clip.trackIndex = track;
            clip.name = name;
            clip.lengthBeats = 4.0;
            clip.notesData = juce::JSON::parse (R"([{"note": 60, "velocity": 90, "start": 0.5, "duration": 1.0}])");
            state.contents.edit()[id] = clip;
            state.tracks.edit()[(size_t) track].contentIds.push_back (id);
        };
        addClip (plainId, 0, "Plain");
        addClip (farId, 0, "Far away");
        addClip (endlessId, 1, "Endless");
        state.nextContentId = 9000;
        auto text = juce::JSON::toString (VirodadStore::appStateToVar (state), true);
        // Out-of-range numbers as another program would write them.
        auto json = juce::JSON::parse (text);
        for (auto& clip : *json["contents"].getArray())
        {
            if ((juce::int64) clip["id"] == farId)
                clip.getDynamicObject()->setProperty ("startBeat", 1.0e9);
            if ((juce::int64) clip["id"] == endlessId)
                clip.getDynamicObject()->setProperty ("lengthBeats", 1.0e308);
        }
        file = home.getChildFile ("far.kelv");
        ASSERT_TRUE (file.replaceWithText (juce::JSON::toString (json, true)));
        shell->openProjectFile (file);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return store().getState().filePath == file.getFullPathName(); }));
        pumpMessages (50);
    }

    VirodadStore::StateStore& store() { return shell->getStore(); }
    juce::Image paintWindow() { return shell->createComponentSnapshot (shell->getLocalBounds()); }

    juce::File file;
};

TEST_F (OutsideNumbersShell, ClipsPastTheTimelineAreHeldToItAndEveryViewPaints)
{
    constexpr double end = VirodadStore::maxTimelineBeats;
    const auto& state = store().getState();
    const auto* far = state.findContent (farId);
    const auto* endless = state.findContent (endlessId);
    ASSERT_NE (far, nullptr);
    ASSERT_NE (endless, nullptr);
    EXPECT_LE (far->startBeat + far->lengthBeats, end);
    EXPECT_DOUBLE_EQ (endless->lengthBeats, end);

    // Commands that would place a clip off the timeline are refused and change nothing.
    for (const auto* params : {R"({"trackIndex": 0, "startBeat": 1e9})", R"({"trackIndex": 0, "startBeat": 1e308})",
                               R"({"trackIndex": 1, "lengthBeats": 1e308})"})
    {
        const auto reply = run ("content.create", params);
        EXPECT_FALSE (ok (reply)) << params;
        EXPECT_EQ (reply["error"]["code"].toString(), "INVALID_PARAM") << params;
    }
    EXPECT_EQ (store().getState().contents.size(), 3u);
    const auto last = run ("content.create", R"({"trackIndex": 0, "startBeat": 1048570, "lengthBeats": 6, "name": "Last"})");
    ASSERT_TRUE (ok (last)) << juce::JSON::toString (last);

    // The arrangement at the start, then framed on the timeline's last beats at
    // its deepest zoom; the piano roll and its velocity lane on the endless clip.
    pumpMessages (50);
    paintWindow();
    ASSERT_TRUE (ok (run ("ui.arrangement.frameBeats", R"({"startBeat": 1048568, "endBeat": 1048576})")));
    pumpMessages (50);
    const auto framed = paintWindow();
    EXPECT_GT (shell->getArrangementPanel().getScrollX(), 1000000);

    VirodadStore::SelectContentAction select;
    select.contentId = endlessId;
    store().dispatch (select);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getPianoRoll().getContent() == endlessId; }));
    auto& lane = shell->getPianoRoll().getLane();
    EXPECT_DOUBLE_EQ (lane.getClipLength(), end);
    paintWindow();
    juce::Image farLane (juce::Image::RGB, 300, juce::jmax (1, lane.getHeight()), true);
    {
        juce::Graphics g (farLane);
        g.setOrigin ({-(lane.getWidth() - 400), 0});
        lane.paintEntireComponent (g, false);
    }
    framed.convertedToFormat (juce::Image::RGB); // painted without a fault
}

TEST_F (OutsideNumbersShell, TheFrameClockKeepsTickingThroughTheLargestNoteList)
{
    juce::Array<juce::var> notes;
    for (int i = 0; i < Virodad::maxNotesPerCommand; ++i)
        notes.add (juce::JSON::parse ("{\"note\": " + juce::String (36 + i % 60) + ", \"start\": " + juce::String (i * 0.125)
                                      + ", \"duration\": 0.25}"));
    auto params = juce::JSON::parse ("{\"contentId\": " + juce::String (plainId) + "}");
    params.getDynamicObject()->setProperty ("notes", notes);

    // The command arrives as the control server hands it over: posted to the
    // message thread while the clock runs.
    // Each tick keeps the message thread's own CPU time: a loaded machine stretches
    // the wall clock between frames, never the work done between them.
    std::vector<double> ticks;
    auto entry = shell->getFrameClock().addEntry (1, nullptr, false, [&] { ticks.push_back (messageThreadCpuMs()); },
                                                  "test.ticks");
    pumpMessages (200);
    juce::var reply;
    double took = 0.0;
    juce::MessageManager::callAsync ([&]
                                     {
                                         const auto start = juce::Time::getMillisecondCounterHiRes();
                                         reply = shell->executeControlCommand ("content.notes.set", params);
                                         took = juce::Time::getMillisecondCounterHiRes() - start;
                                     });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! reply.isVoid(); }, 20000));
    pumpMessages (300);
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply).substring (0, 300);
    EXPECT_EQ (static_cast<int> (reply["data"]["count"]), Virodad::maxNotesPerCommand);
    double longestGap = 0.0;
    for (size_t i = 1; i < ticks.size(); ++i)
        longestGap = std::max (longestGap, ticks[i] - ticks[i - 1]);
    std::cout << "[ notes ] " << Virodad::maxNotesPerCommand << " notes took " << took << " ms; longest frame gap (CPU) "
              << longestGap << " ms\n";
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT (longestGap, 400.0); // the sanitizer makes the work several times slower
#else
    EXPECT_LT (longestGap, 100.0); // a few frames at most
#endif

    // One note more is refused with the limit named, and the clip keeps its notes.
    notes.add (juce::JSON::parse (R"({"note": 61})"));
    params.getDynamicObject()->setProperty ("notes", notes);
    const auto refused = run ("content.notes.set", juce::JSON::toString (params));
    EXPECT_EQ (refused["error"]["message"].toString(),
               "notes may hold at most " + juce::String (Virodad::maxNotesPerCommand) + " notes in one command");
    EXPECT_EQ (store().getState().findContent (plainId)->notesData.size(), Virodad::maxNotesPerCommand);
}
} // namespace
