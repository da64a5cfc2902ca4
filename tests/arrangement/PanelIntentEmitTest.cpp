// A gesture's record becomes an intent only for a presenter: the panel with
// none attached builds and copies nothing, so an emit costs no allocation.

#include "arrangement/view/TracksArrangementPanel.h"
#include "support/realtime/RealtimeChecker.h"

#include <variant>

#include <gtest/gtest.h>

namespace
{
namespace Arr = Virodad::Arrangement;

// Records that carry lists, each emitted once with no presenter and once with one.
struct EmitCase
{
    // Put into the failure messages, as all cases run through the same loops.
    const char* name;
    // Takes the panel as an argument so that one case can run against a panel with a presenter and
    // one without.
    std::function<void (TracksArrangementPanel&)> emit;
    // True when the intent holds the expected record type and the list in it came through.
    std::function<bool (const Arr::ArrangementIntent&)> arrivedWhole;
};

// These records are built at namespace scope, before a test runs, so their own lists are not
// allocated while allocations are counted. Copying one would allocate, which is what the first
// test looks for.
const Arr::SelectClipsIntent clips{{11, 12, 13, 14}};
const Arr::RemoveTracksIntent removal{{1, 2}, {701, 702}};
const Arr::EditAutomationPointsIntent points{3, "volume", {{0.0, 0.5}, {4.0, 0.25}}};
const Arr::DropMidiFilesAsTracksIntent midiFiles{juce::StringArray ("/a.mid", "/b.mid"), 2.0};

template <typename Record> const Record* held (const Arr::ArrangementIntent& intent)
{
    // Null when the intent holds another record type. The pointer leads into the intent and is
    // good only as long as that lives.
    return std::get_if<Record> (&intent);
}

std::vector<EmitCase> cases()
{
    // Each check tests for null before it reads the record. The automation case compares the
    // number of points, the others the whole list.
    return {
        {"SelectClips", [] (TracksArrangementPanel& p) { p.sendIntent (clips); },
         [] (const Arr::ArrangementIntent& i) { return held<Arr::SelectClipsIntent> (i) != nullptr
                                                       && held<Arr::SelectClipsIntent> (i)->contentIds == clips.contentIds; }},
        {"RemoveTracks", [] (TracksArrangementPanel& p) { p.sendIntent (removal); },
         [] (const Arr::ArrangementIntent& i) { return held<Arr::RemoveTracksIntent> (i) != nullptr
                                                       && held<Arr::RemoveTracksIntent> (i)->trackIds == removal.trackIds; }},
        {"EditAutomationPoints", [] (TracksArrangementPanel& p) { p.sendIntent (points); },
         [] (const Arr::ArrangementIntent& i) { return held<Arr::EditAutomationPointsIntent> (i) != nullptr
                                                       && held<Arr::EditAutomationPointsIntent> (i)->points.size() == 2; }},
        {"DropMidiFiles", [] (TracksArrangementPanel& p) { p.sendIntent (midiFiles); },
         [] (const Arr::ArrangementIntent& i) { return held<Arr::DropMidiFilesAsTracksIntent> (i) != nullptr
                                                       && held<Arr::DropMidiFilesAsTracksIntent> (i)->filePaths == midiFiles.filePaths; }},
    };
}

TEST (PanelIntentEmit, WithoutAPresenterAnEmitAllocatesNothing)
{
    TracksArrangementPanel panel;
    // With a callback set, the emit would take the copying path and the counts would mean nothing.
    ASSERT_FALSE (panel.onIntent);
    // The table is built before the loop body starts, so its own allocations fall outside the
    // checker's block.
    for (const auto& c : cases())
    {
        VirodadTest::RealtimeCounts counts;
        {
            // The checker lives only in this inner block, and the counts are taken out before it
            // ends. The messages below, which build strings, come after it.
            const VirodadTest::RealtimeChecker checker;
            c.emit (panel);
            counts = checker.counts();
        }
        EXPECT_EQ (counts.allocations, 0) << c.name << ": " << VirodadTest::describe (counts);
        EXPECT_EQ (counts.frees, 0) << c.name << ": " << VirodadTest::describe (counts);
    }
}

TEST (PanelIntentEmit, APresenterGetsAWholeCopyAndTheRecordStaysAsItWas)
{
    TracksArrangementPanel panel;
    for (const auto& c : cases())
    {
        int received = 0;
        bool whole = false;
        // Captures this turn's locals by reference, so it is set anew for each case.
        panel.onIntent = [&] (const Arr::ArrangementIntent& intent)
        {
            ++received;
            whole = c.arrivedWhole (intent);
        };
        c.emit (panel);
        // Exactly one: a record sent twice would still arrive whole.
        EXPECT_EQ (received, 1) << c.name;
        EXPECT_TRUE (whole) << c.name;
    }
    // Sending left the shared records as they were, with four ids and two paths.
    EXPECT_EQ (clips.contentIds.size(), 4u);
    EXPECT_EQ (midiFiles.filePaths.size(), 2);
}
} // namespace
