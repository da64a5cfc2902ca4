/*
 * Pins down two functions over AppState: normalizeState, which returns a state with its track,
 * clip and note selections repaired, and validateStateInvariants, which reports each broken rule
 * as an issue with a code and a message. Many tests take soundState(), which has no issues, break
 * something in it and look at the outcome, so a new rule that soundState() violates would fail
 * them together. The two functions meet at the selections: once normalised, a state has no
 * selection issue left, while stale editing and preview ids are reported but not repaired.
 */
#include "store/StateInvariants.h"
#include "store/StateNormalizer.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace
{
using namespace VirodadStore;
using juce::int64;

// The objects are empty because only their number matters here: a note index is valid from 0 up
// to, but not including, count.
juce::var notes (int count)
{
    juce::Array<juce::var> list;

    for (int i = 0; i < count; ++i)
        list.add (juce::var (new juce::DynamicObject()));

    return juce::var (list);
}

// With a noteCount of 0 notesData is void and not an empty array; such a clip counts as having no
// notes, so even index 0 is out of range.
ContentState clip (int64 id, int trackIndex, int noteCount = 0)
{
    ContentState content;
    content.id = id;
    content.trackIndex = trackIndex;
    content.notesData = noteCount > 0 ? notes (noteCount) : juce::var();
    return content;
}

// The default target 0 makes no routing edge, so a track built without targets can't take part in
// a cycle.
TrackState track (int64 trackId, std::vector<int64> contentIds = {}, std::vector<int64> targets = { 0 })
{
    TrackState t;
    t.trackId = trackId;
    t.contentIds = std::move (contentIds);
    t.effectOutputBusTargets = std::move (targets);
    // Sized from the member, because targets has just been moved from.
    t.effectOutputBusSendLevels.assign (t.effectOutputBusTargets.size(), 1.0f);
    return t;
}

// Files the clip under its own id, so key and record agree, but does not list it on a track. For a
// clip with a valid trackIndex the caller has to add the id to that track's contentIds, or the
// state is no longer sound.
void addClip (AppState& state, const ContentState& content)
{
    state.contents[content.id] = content;
}

// Three tracks (ids 1, 2, 3), track 1 feeding track 2; clip 10 on track 0 with
// two notes, clip 11 on track 1 aliasing it; every reference sound.
AppState soundState()
{
    AppState state;
    state.tracks = std::vector<TrackState> { track (1, { 10 }, { 2, 0 }), track (2, { 11 }), track (3) };
    addClip (state, clip (10, 0, 2));
    auto alias = clip (11, 1);
    alias.sourceContentId = 10;
    addClip (state, alias);

    // A selected clip is recorded twice, by this flag and in selectedContentIds below, and the two
    // are set to agree. Note index 1 is the last valid one for two notes.
    state.contents[10].selected = true;
    state.contents[10].selectedNoteIndices = { 1 };
    state.editorView.selectedTrackIndices = { 0, 2 };
    state.editorView.selectedContentIds = { 10 };
    state.editorView.editingContentId = 10;
    state.transport.previewContentId = 11;
    return state;
}

// Keeps the order of the report, for tests that care about which issues come and in what order but
// not about their wording.
std::vector<juce::String> codesOf (const std::vector<StateInvariantIssue>& issues)
{
    std::vector<juce::String> codes;

    for (const auto& issue : issues)
        codes.push_back (issue.code);

    return codes;
}

//==============================================================================
TEST (NormalizeState, SelectedTracks)
{
    struct Case
    {
        int trackCount;
        std::vector<int> selected;
        std::vector<int> expected;
    };

    const Case cases[] = {
        { 3, {}, { 0 } },               // tracks but nothing selected
        { 0, {}, {} },                  // no tracks: stays empty
        { 0, { 0, 1 }, {} },            // no tracks: everything goes
        { 3, { 2, 7, 2 }, { 2, 2 } },   // order and repeats kept
        { 3, { -1, 3 }, { 0 } },        // all stale: falls back to the first track
        { 3, { 1, 0 }, { 1, 0 } },      // sound: untouched
    };

    // Stale indices go first and the fallback comes after: with three tracks { -1, 3 } shrinks to
    // nothing and then becomes { 0 }. Without tracks there is no fallback, since index 0 would be
    // stale too.
    for (const auto& c : cases)
    {
        AppState state;

        for (int i = 0; i < c.trackCount; ++i)
            state.tracks.push_back (track (i + 1));

        state.editorView.selectedTrackIndices = c.selected;
        EXPECT_EQ (normalizeState (state).editorView.selectedTrackIndices, c.expected)
            << c.trackCount << " tracks, " << c.selected.size() << " selected";
    }
}

TEST (NormalizeState, DroppingARemovedClipResetsEverySelectedFlag)
{
    auto state = soundState();
    addClip (state, clip (12, 2));
    state.tracks[2].contentIds = { 12 };

    // Clip 99 was removed; the flags went stale in both directions.
    state.editorView.selectedContentIds = { 11, 99, 10, 11 };
    state.contents[10].selected = false;
    state.contents[11].selected = false;
    state.contents[12].selected = true;

    // Dropping 99 leaves { 11, 10, 11 }, and the flags are set anew from that list: 10 and 11 go
    // on, 12 goes off. Order and the repeated 11 survive.
    const auto normalized = normalizeState (state);

    EXPECT_EQ (normalized.editorView.selectedContentIds, (std::vector<int64> { 11, 10, 11 }));
    EXPECT_TRUE (normalized.contents.at (10).selected);
    EXPECT_TRUE (normalized.contents.at (11).selected);
    EXPECT_FALSE (normalized.contents.at (12).selected);
}

// Flags are rewritten only together with a repair of the list, so code that sets a flag without
// touching selectedContentIds gets no correction here.
TEST (NormalizeState, SoundContentSelectionLeavesFlagsAlone)
{
    auto state = soundState();
    state.contents[11].selected = true; // not in the list, but the list needs no repair

    const auto normalized = normalizeState (state);

    EXPECT_EQ (normalized.editorView.selectedContentIds, (std::vector<int64> { 10 }));
    EXPECT_TRUE (normalized.contents.at (11).selected);
}

TEST (NormalizeState, SelectedNotes)
{
    struct Case
    {
        juce::var notesData;
        std::vector<int> selected;
        std::vector<int> expected;
    };

    // With three notes, { 0, 5, 2, -1, 2 } loses 5 and -1 and keeps its order and the repeated 2.
    // Note data that is not an array counts as no notes at all. Unlike the track selection, an
    // emptied note selection does not fall back to index 0.
    const Case cases[] = {
        { notes (3), { 0, 5, 2, -1, 2 }, { 0, 2, 2 } },
        { notes (3), { 2, 0 }, { 2, 0 } },
        { notes (3), { 3 }, {} },
        { juce::var(), { 0 }, {} },                  // no note data
        { juce::var ("not notes"), { 0, 1 }, {} },   // not an array
        { juce::var(), {}, {} },
    };

    for (const auto& c : cases)
    {
        auto state = soundState();
        state.contents[10].notesData = c.notesData;
        state.contents[10].selectedNoteIndices = c.selected;

        EXPECT_EQ (normalizeState (state).contents.at (10).selectedNoteIndices, c.expected)
            << juce::JSON::toString (c.notesData);
    }
}

TEST (NormalizeState, RepairsNeitherDirtyFlagNorEditingNorPreview)
{
    // Both values are tried, since one alone could not tell a flag left untouched from one forced
    // to that value.
    for (const bool dirty : { false, true })
    {
        auto state = soundState();
        state.isDirty = dirty;
        // The selections are stale so that there is something to repair; the editing and preview
        // ids point nowhere as well, yet have to come back as 98 and 97.
        state.editorView.selectedTrackIndices = { 9 };
        state.editorView.selectedContentIds = { 99 };
        state.editorView.editingContentId = 98;
        state.transport.previewContentId = 97;

        const auto normalized = normalizeState (state);

        EXPECT_EQ (normalized.isDirty, dirty);
        EXPECT_EQ (normalized.editorView.editingContentId, 98);
        EXPECT_EQ (normalized.transport.previewContentId, 97);
        EXPECT_EQ (normalized.editorView.selectedTrackIndices, (std::vector<int> { 0 }));
        EXPECT_TRUE (normalized.editorView.selectedContentIds.empty());
    }
}

TEST (NormalizeState, SoundStateComesBackEqualAndTheInputIsUntouched)
{
    const auto state = soundState();
    auto stale = state;
    stale.editorView.selectedTrackIndices = { 5 };
    const auto staleCopy = stale;

    EXPECT_TRUE (normalizeState (state) == state);
    // The result is dropped because only the argument matters here: stale must still hold index 5
    // afterwards.
    normalizeState (stale);
    EXPECT_TRUE (stale == staleCopy);
}

TEST (NormalizeState, LeavesNoSelectionIssueBehind)
{
    auto state = soundState();
    state.editorView.selectedTrackIndices = { -3, 8 };
    state.editorView.selectedContentIds = { 42 };
    state.contents[10].selectedNoteIndices = { 4 };
    // Three broken lists make four issues: the track indices -3 and 8 are reported one by one,
    // clip 42 and note index 4 once each. The check also proves that there is something to repair.
    ASSERT_EQ (validateStateInvariants (state).size(), 4u);

    EXPECT_TRUE (validateStateInvariants (normalizeState (state)).empty());
}

//==============================================================================
TEST (StateInvariants, SoundAndDefaultStatesHaveNoIssues)
{
    // A state without tracks has to pass too, so no rule may demand a track or a selection.
    EXPECT_TRUE (validateStateInvariants (AppState()).empty());
    EXPECT_TRUE (validateStateInvariants (makeDefaultAppState (0)).empty());
    EXPECT_TRUE (validateStateInvariants (makeDefaultAppState (14)).empty());
    EXPECT_TRUE (validateStateInvariants (soundState()).empty());
}

TEST (StateInvariants, EachRuleReportsItsOwnIssue)
{
    struct Case
    {
        const char* code;
        const char* message;
        std::function<void (AppState&)> breakRule;
    };

    // The expected results also show where a rule stays quiet. A clip whose trackIndex is 3 or -1
    // is not reported as unlisted as well, since it has no owner to look in. Of the note indices {
    // 1, 2, -1 } only 2, the first one out of range, is named. A clip listed by two different
    // tracks is an owner mismatch, not a clip listed twice, which is judged within one track.
    const Case cases[] = {
        { "track_id_invalid", "Track index 0 has invalid trackId.", [] (AppState& s) { s.tracks[0].trackId = 0; } },
        { "track_id_invalid", "Track index 2 has invalid trackId.", [] (AppState& s) { s.tracks[2].trackId = -4; } },
        { "track_id_duplicate", "Duplicate trackId 1 detected.", [] (AppState& s) { s.tracks[2].trackId = 1; } },
        { "content_id_invalid", "Content key -3 is not a valid contentId.",
          [] (AppState& s)
          {
              // The clip is also listed on its owner, track index 2, so that its key is the only
              // thing wrong.
              addClip (s, clip (-3, 2));
              s.tracks[2].contentIds.push_back (-3);
          } },
        { "content_id_invalid", "Content key 0 is not a valid contentId.",
          [] (AppState& s)
          {
              addClip (s, clip (0, 2));
              s.tracks[2].contentIds.push_back (0);
          } },
        { "content_id_mismatch", "contentId 12 holds the record of contentId 10.",
          [] (AppState& s)
          {
              // The copy still carries id 10 under key 12, which is the mismatch wanted. The next
              // lines move it to track index 2, deselect it and list it there, so that it agrees
              // with the rest of the state in everything else.
              s.contents[12] = s.contents[10];
              s.contents[12].trackIndex = 2;
              s.contents[12].selected = false;
              s.tracks[2].contentIds.push_back (12);
          } },
        { "track_content_listed_twice", "Track index 0 lists contentId 10 more than once.",
          [] (AppState& s) { s.tracks[0].contentIds.push_back (10); } },
        { "track_content_missing", "Track index 1 references missing contentId 99.",
          [] (AppState& s) { s.tracks[1].contentIds.push_back (99); } },
        { "track_content_owner_mismatch", "contentId 10 owner mismatch: content.trackIndex=0, track index=2.",
          [] (AppState& s) { s.tracks[2].contentIds.push_back (10); } },
        { "content_track_index_invalid", "contentId 12 has invalid trackIndex 3.",
          [] (AppState& s) { addClip (s, clip (12, 3)); } },
        { "content_track_index_invalid", "contentId 12 has invalid trackIndex -1.",
          [] (AppState& s) { addClip (s, clip (12, -1)); } },
        { "content_not_listed_in_owner", "contentId 11 is not listed in owner track index 1.",
          [] (AppState& s) { s.tracks[1].contentIds.clear(); } },
        { "alias_source_missing", "contentId 11 references missing sourceContentId 50.",
          [] (AppState& s) { s.contents[11].sourceContentId = 50; } },
        { "alias_source_type_mismatch", "contentId 11 type does not match sourceContentId 10.",
          [] (AppState& s) { s.contents[11].type = ContentState::Type::Sample; } },
        { "selected_track_invalid", "selectedTrackIndices contains invalid index 3.",
          [] (AppState& s) { s.editorView.selectedTrackIndices.push_back (3); } },
        { "selected_content_dangling", "selectedContentIds contains missing contentId 77.",
          [] (AppState& s) { s.editorView.selectedContentIds.push_back (77); } },
        { "note_selection_out_of_range", "contentId 10 has selectedNoteIndices value 2 outside [0, 2).",
          [] (AppState& s) { s.contents[10].selectedNoteIndices = { 1, 2, -1 }; } },
        { "note_selection_out_of_range", "contentId 11 has selectedNoteIndices value 0 outside [0, 0).",
          [] (AppState& s) { s.contents[11].selectedNoteIndices = { 0 }; } },
        { "editing_content_dangling", "editingContentId references missing contentId 88.",
          [] (AppState& s) { s.editorView.editingContentId = 88; } },
        { "preview_content_dangling", "previewContentId references missing contentId 66.",
          [] (AppState& s) { s.transport.previewContentId = 66; } },
        { "routing_self_edge", "TrackId 2 routes to itself.",
          [] (AppState& s) { s.tracks[1].effectOutputBusTargets = { 0, 2 }; } },
        { "routing_target_missing", "TrackId 2 routes to missing target trackId 99.",
          [] (AppState& s) { s.tracks[1].effectOutputBusTargets = { 99 }; } },
        { "routing_cycle", "Detected routing cycle in track graph: 1 -> 2 -> 1",
          [] (AppState& s) { s.tracks[1].effectOutputBusTargets = { 1 }; } },
    };

    for (const auto& c : cases)
    {
        // Built anew for each row, so that no change carries over to the next.
        auto state = soundState();
        c.breakRule (state);
        const auto issues = validateStateInvariants (state);

        // The count matters as much as the code: it proves that the change sets off no second
        // rule. ASSERT also guards the access to issues[0].
        ASSERT_EQ (issues.size(), 1u) << c.message;
        EXPECT_EQ (issues[0].code, c.code);
        EXPECT_EQ (issues[0].message, c.message);
    }
}

TEST (StateInvariants, IssuesComeInTheOrderOfTheChecks)
{
    // The changes are made in another order than the one expected, so the report has to follow the
    // checks: track ids, then selected tracks, then the preview clip, then routing.
    auto state = soundState();
    state.transport.previewContentId = 66;
    state.tracks[1].effectOutputBusTargets = { 2 };
    state.editorView.selectedTrackIndices = { 9 };
    state.tracks[0].trackId = 0;

    EXPECT_EQ (codesOf (validateStateInvariants (state)),
               (std::vector<juce::String> { "track_id_invalid", "selected_track_invalid", "preview_content_dangling",
                                            "routing_self_edge" }));
}

TEST (StateInvariants, TwoClipsNamingEachOtherEachReportACycle)
{
    auto state = soundState();
    // Clip 11 already names 10 as its source, so this closes the loop 10 -> 11 -> 10.
    state.contents[10].sourceContentId = 11;

    const auto issues = validateStateInvariants (state);

    ASSERT_EQ (issues.size(), 2u);
    // A set, so that the test does not depend on which clip is visited first.
    std::set<juce::String> messages;

    for (const auto& issue : issues)
    {
        EXPECT_EQ (issue.code, "alias_source_cycle");
        messages.insert (issue.message);
    }

    EXPECT_EQ (messages, (std::set<juce::String> { "contentId 10 participates in an alias source cycle.",
                                                   "contentId 11 participates in an alias source cycle." }));
}

TEST (StateInvariants, ClipNamingItselfIsItsOwnSource)
{
    auto state = soundState();
    // Here a plain walk along the sources would never end: 11 leads to 10, and 10 leads to itself.
    // A clip naming itself has to be taken as the end of the chain, neither a missing source nor a
    // cycle.
    state.contents[10].sourceContentId = 10;

    EXPECT_TRUE (validateStateInvariants (state).empty());
}

// Zero is left out of the duplicate check, so two tracks with id 0 are reported as invalid twice
// and not as sharing an id.
TEST (StateInvariants, ZeroTrackIdsAreInvalidNeverDuplicate)
{
    auto state = soundState();
    state.tracks[0].trackId = 0;
    state.tracks[2].trackId = 0;

    EXPECT_EQ (codesOf (validateStateInvariants (state)),
               (std::vector<juce::String> { "track_id_invalid", "track_id_invalid" }));
}

TEST (StateInvariants, UnusableTargetsMakeNoEdges)
{
    // Taking the own id as an edge would add a cycle 1 -> 1.
    AppState state;
    // Of the six targets only 2 makes an edge. 0 and -1 are passed over silently, 1 is the track's
    // own id, 99 belongs to no track, and the second 2 repeats the first.
    state.tracks = std::vector<TrackState> { track (1, {}, { 0, -1, 1, 99, 2, 2 }), track (2, {}, { 0 }) };

    const auto issues = validateStateInvariants (state);

    ASSERT_EQ (issues.size(), 2u);
    EXPECT_EQ (issues[0].message, "TrackId 1 routes to itself.");
    EXPECT_EQ (issues[1].message, "TrackId 1 routes to missing target trackId 99.");

    // With a way back, the one edge to 2 shows in the cycle path once.
    state.tracks[1].effectOutputBusTargets = { 1 };
    // The two target issues of track 1 still come first, so the cycle is the last entry.
    EXPECT_EQ (validateStateInvariants (state).back().message, "Detected routing cycle in track graph: 1 -> 2 -> 1");
}

TEST (StateInvariants, RoutingCyclePaths)
{
    struct Case
    {
        std::vector<std::pair<int64, std::vector<int64>>> tracks; // id and its targets, in track order
        const char* expected;                                     // nullptr: no cycle
    };

    // The search goes depth first, with tracks as roots and targets in their given order, and ends
    // at the first cycle. For { 1, { 4, 2 } } it enters 4, finds no way on and has to take 4 off
    // the path again, or the message would read 1 -> 4 -> 2 -> 3 -> 2. In the diamond, 4 is
    // reached through 2 and again through 3; by then it is finished and no longer on the path, so
    // it closes no cycle.
    const Case cases[] = {
        { { { 5, { 7 } }, { 7, { 5 } } }, "5 -> 7 -> 5" },
        { { { 1, { 2 } }, { 2, { 3 } }, { 3, { 1 } } }, "1 -> 2 -> 3 -> 1" },
        { { { 1, { 2 } }, { 2, { 3 } }, { 3, { 2 } } }, "1 -> 2 -> 3 -> 2" }, // the path starts at the root
        { { { 3, { 2 } }, { 1, { 2 } }, { 2, { 3 } } }, "3 -> 2 -> 3" },      // roots in track order
        { { { 1, { 2 } }, { 2, { 1 } }, { 3, { 4 } }, { 4, { 3 } } }, "1 -> 2 -> 1" },          // one issue only
        { { { 1, { 4, 2 } }, { 2, { 3 } }, { 3, { 2 } }, { 4, {} } }, "1 -> 2 -> 3 -> 2" },    // finished branch leaves the path
        { { { 1, {} }, { 2, { 3 } }, { 3, { 2 } } }, "2 -> 3 -> 2" },                         // a later root
        { { { 1, { 2, 3 } }, { 2, { 4 } }, { 3, { 4 } }, { 4, {} } }, nullptr }, // a diamond
        { { { 4, {} }, { 1, { 4 } }, { 2, { 1, 4 } } }, nullptr },
    };

    for (const auto& c : cases)
    {
        AppState state;

        for (const auto& [id, targets] : c.tracks)
            state.tracks.push_back (track (id, {}, targets));

        const auto issues = validateStateInvariants (state);

        if (c.expected == nullptr)
        {
            // front() is evaluated only when the expectation fails, and then the list is not
            // empty.
            EXPECT_TRUE (issues.empty()) << issues.front().message;
            continue;
        }

        ASSERT_EQ (issues.size(), 1u) << c.expected;
        EXPECT_EQ (issues[0].code, "routing_cycle");
        EXPECT_EQ (issues[0].message, juce::String ("Detected routing cycle in track graph: ") + c.expected);
    }
}
} // namespace

namespace
{
// What a track sends through its aux outputs and drum rows joins the same graph as its
// effectOutputBusTargets, so a loop through them is found too. An id that matches no track is
// treated differently: 5, 900 and 901 cause no issue here, whereas in effectOutputBusTargets a
// missing id is reported.
TEST (StateInvariants, AuxAndDrumRowOutputsAreRoutingEdges)
{
    struct Case
    {
        const char* name;
        std::function<void (AppState&)> route; // on top of 1 -> 2
        const char* expected;                  // nullptr: no issue
    };
    const Case cases[] = {
        { "aux output back", [] (AppState& s) { s.tracks[1].instrumentAuxOutputTargets = { { 5 }, { 1 } }; },
          "Detected routing cycle in track graph: 1 -> 2 -> 1" },
        { "drum row back",
          [] (AppState& s) { s.tracks[1].beatsEngineState = juce::JSON::parse (R"({"drumOutputTargets": [[-1], [1, -1]]})"); },
          "Detected routing cycle in track graph: 1 -> 2 -> 1" },
        { "drum row to itself",
          [] (AppState& s) { s.tracks[1].beatsEngineState = juce::JSON::parse (R"({"drumOutputTargets": [[2]]})"); },
          "TrackId 2 routes to itself." },
        { "aux output to itself", [] (AppState& s) { s.tracks[1].instrumentAuxOutputTargets = { { 5 }, { 2 } }; },
          "TrackId 2 routes to itself." },
        { "interface outputs and junk",
          [] (AppState& s)
          {
              s.tracks[1].instrumentAuxOutputTargets = { { 900, -1, 0 } };
              // Entries of the wrong shape must be passed over without an issue: a string within a
              // row, and a number or an object in place of a row.
              s.tracks[1].beatsEngineState = juce::JSON::parse (R"({"drumOutputTargets": [[901, "x"], 7, {}]})");
          },
          nullptr },
    };
    for (const auto& c : cases)
    {
        AppState state;
        state.tracks = std::vector<TrackState> { track (1, {}, { 2 }), track (2, {}, { 0 }) };
        // The main targets stay 1 -> 2 and 2 -> 0, so a way back to track 1 can come only from the
        // row's own route.
        c.route (state);
        const auto issues = validateStateInvariants (state);
        if (c.expected == nullptr)
        {
            EXPECT_TRUE (issues.empty()) << c.name << ": " << issues.front().message;
            continue;
        }
        ASSERT_EQ (issues.size(), 1u) << c.name;
        EXPECT_EQ (issues[0].message, c.expected) << c.name;
    }
}

TEST (StateInvariants, AChainOfManyTracksIsSearchedWithoutDeepRecursion)
{
    AppState state;
    // At this length a search that calls itself once per track would need 200000 nested calls,
    // enough to exhaust a usual stack.
    constexpr int64 count = 200000;
    // Each track feeds the next one, and the last feeds 0, which ends the chain without an edge.
    for (int64 id = 1; id <= count; ++id)
        state.tracks.push_back (track (id, {}, { id < count ? id + 1 : 0 }));
    EXPECT_TRUE (validateStateInvariants (state).empty());
    // Leads the last track back to the first, so the path now names all the tracks. Only its tail
    // is compared, as the whole message runs to more than a million characters.
    state.tracks.back().effectOutputBusTargets = { 1 };
    const auto issues = validateStateInvariants (state);
    ASSERT_EQ (issues.size(), 1u);
    EXPECT_TRUE (issues[0].message.endsWith ("199999 -> 200000 -> 1"));
}
} // namespace

namespace
{
TEST (StateInvariants, TracksWithoutAPositiveIdAreNoRoutingNodes)
{
    // Track 0 routes into the loop 1 -> 2 -> 1 but is no node, so the path starts at 1.
    AppState state;
    state.tracks = std::vector<TrackState> { track (0, {}, { 1 }), track (1, {}, { 2 }), track (2, {}, { 1 }) };

    const auto issues = validateStateInvariants (state);

    ASSERT_EQ (issues.size(), 2u);
    EXPECT_EQ (issues[0].code, "track_id_invalid");
    // Had track 0 been taken as a root, the path would read 0 -> 1 -> 2 -> 1.
    EXPECT_EQ (issues[1].message, "Detected routing cycle in track graph: 1 -> 2 -> 1");
}
} // namespace
