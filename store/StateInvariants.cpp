/*
 * Checks a whole state for broken links between its records and returns what it finds as a list of
 * issues, changing nothing. The checks cover ids, the two-way link between tracks and clips, alias
 * sources, selections and the routing graph. They append to one shared list and carry on after a
 * bad entry, so one pass can report many problems. Order matters at two points: routing needs the
 * id table from checkTrackIds, and the cycle search needs the edges built from it.
 */
#include "store/StateInvariants.h"

#include "Common/DrumRoutingNames.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace VirodadStore
{
namespace
{
using Id = juce::int64;
using Issues = std::vector<StateInvariantIssue>;

void report (Issues& issues, const char* code, const juce::String& message)
{
    issues.push_back ({ code, message });
}

juce::String str (Id value)
{
    return juce::String (value);
}

int noteCountOf (const ContentState& content)
{
    // Notes that are not an array count as none, so any note selection on such a clip is out of
    // range.
    return content.notesData.isArray() ? content.notesData.size() : 0;
}

// Positive track ids to the index of the first track holding them.
std::unordered_map<Id, int> checkTrackIds (const AppState& state, Issues& issues)
{
    std::unordered_map<Id, int> indexOfId;

    for (int i = 0; i < (int) state.tracks.size(); ++i)
    {
        const auto trackId = state.tracks[(size_t) i].trackId;

        // emplace leaves an existing entry alone, so if tracks 0 and 2 both hold id 4, the table
        // keeps index 0 and track 2 is reported.
        if (trackId <= 0)
            report (issues, "track_id_invalid", "Track index " + str (i) + " has invalid trackId.");
        else if (! indexOfId.emplace (trackId, i).second)
            report (issues, "track_id_duplicate", "Duplicate trackId " + str (trackId) + " detected.");
    }

    return indexOfId;
}

// A clip's key must be a usable id and the one the clip itself names; a
// clip naming another key is the second clip of that id.
void checkContentIds (const AppState& state, Issues& issues)
{
    for (const auto& [contentId, content] : state.contents)
    {
        if (contentId <= 0)
            report (issues, "content_id_invalid", "Content key " + str (contentId) + " is not a valid contentId.");
        else if (content.id != contentId)
            report (issues, "content_id_mismatch",
                    "contentId " + str (contentId) + " holds the record of contentId " + str (content.id) + ".");
    }
}

void checkTrackContents (const AppState& state, Issues& issues)
{
    for (int i = 0; i < (int) state.tracks.size(); ++i)
    {
        // The set is new for each track and finds repeats within one list only. A clip listed by
        // tracks 0 and 1 with trackIndex 0 shows up as an owner mismatch on track 1.
        std::unordered_set<Id> listed;

        for (const auto contentId : state.tracks[(size_t) i].contentIds)
        {
            if (! listed.insert (contentId).second)
            {
                report (issues, "track_content_listed_twice",
                        "Track index " + str (i) + " lists contentId " + str (contentId) + " more than once.");
                // A repeat is reported as such and not looked up again, so a missing clip listed
                // twice gives one missing issue, not two.
                continue;
            }

            const auto found = state.contents.find (contentId);

            if (found == state.contents.end())
                report (issues, "track_content_missing",
                        "Track index " + str (i) + " references missing contentId " + str (contentId) + ".");
            else if (found->second.trackIndex != i)
                report (issues, "track_content_owner_mismatch",
                        "contentId " + str (contentId) + " owner mismatch: content.trackIndex="
                            + str (found->second.trackIndex) + ", track index=" + str (i) + ".");
        }
    }
}

// The opposite direction to checkTrackContents: it starts from the clips and so finds those that
// no track lists.
void checkContentOwners (const AppState& state, Issues& issues)
{
    const auto trackCount = (int) state.tracks.size();

    for (const auto& [contentId, content] : state.contents)
    {
        const auto owner = content.trackIndex;

        if (owner < 0 || owner >= trackCount)
        {
            report (issues, "content_track_index_invalid",
                    "contentId " + str (contentId) + " has invalid trackIndex " + str (owner) + ".");
            // The index must be in range before it is used on tracks below.
            continue;
        }

        const auto& listed = state.tracks[(size_t) owner].contentIds;

        if (std::find (listed.begin(), listed.end(), contentId) == listed.end())
            report (issues, "content_not_listed_in_owner",
                    "contentId " + str (contentId) + " is not listed in owner track index " + str (owner) + ".");
    }
}


void checkAliasSources (const AppState& state, Issues& issues)
{
    for (const auto& [contentId, content] : state.contents)
    {
        // A clip that resolves to its own id finds itself here, so it passes both the existence
        // and the type check.
        const auto sourceId = content.resolvedSourceId();
        const auto source = state.contents.find (sourceId);

        if (source == state.contents.end())
        {
            report (issues, "alias_source_missing",
                    "contentId " + str (contentId) + " references missing sourceContentId " + str (sourceId) + ".");
            continue;
        }

        if (content.type != source->second.type)
            report (issues, "alias_source_type_mismatch",
                    "contentId " + str (contentId) + " type does not match sourceContentId " + str (sourceId) + ".");

        // Id 0 ends a source chain, so it is not followed as a start.
        if (contentId != 0 && aliasSourceChainCycles (state.contents, contentId))
            report (issues, "alias_source_cycle",
                    "contentId " + str (contentId) + " participates in an alias source cycle.");
    }
}

void checkSelections (const AppState& state, Issues& issues)
{
    const auto& view = state.editorView;
    const auto trackCount = (int) state.tracks.size();
    const auto isContent = [&state] (Id id) { return state.contents.count (id) != 0; };

    for (const auto index : view.selectedTrackIndices)
        if (index < 0 || index >= trackCount)
            report (issues, "selected_track_invalid",
                    "selectedTrackIndices contains invalid index " + str (index) + ".");

    for (const auto id : view.selectedContentIds)
        if (! isContent (id))
            report (issues, "selected_content_dangling",
                    "selectedContentIds contains missing contentId " + str (id) + ".");

    for (const auto& [contentId, content] : state.contents)
    {
        // Valid indices run from 0 to noteCount - 1; with 3 notes, index 3 is already outside.
        const auto noteCount = noteCountOf (content);

        for (const auto index : content.selectedNoteIndices)
        {
            if (index >= 0 && index < noteCount)
                continue;

            report (issues, "note_selection_out_of_range",
                    "contentId " + str (contentId) + " has selectedNoteIndices value " + str (index) + " outside [0, "
                        + str (noteCount) + ").");
            // One issue per clip is enough, however many of its indices are out of range.
            break;
        }
    }

    // Id 0 means that no clip is being edited, so it needs no record; the preview id below works
    // the same way.
    if (view.editingContentId != 0 && ! isContent (view.editingContentId))
        report (issues, "editing_content_dangling",
                "editingContentId references missing contentId " + str (view.editingContentId) + ".");

    const auto previewId = state.transport.previewContentId;

    if (previewId != 0 && ! isContent (previewId))
        report (issues, "preview_content_dangling",
                "previewContentId references missing contentId " + str (previewId) + ".");
}

using EdgeTable = std::unordered_map<Id, std::vector<Id>>;

// Gives each track with a positive id the list of distinct tracks it feeds. A route to itself is
// reported but not stored, so the cycle search does not report it a second time.
EdgeTable buildRoutingEdges (const AppState& state, const std::unordered_map<Id, int>& indexOfId, Issues& issues)
{
    EdgeTable edges;

    for (const auto& track : state.tracks)
    {
        std::vector<Id> targets;

        for (const auto target : track.effectOutputBusTargets)
        {
            if (target <= 0) // the master bus, or an entry without a target
                continue;

            if (target == track.trackId)
                report (issues, "routing_self_edge", "TrackId " + str (track.trackId) + " routes to itself.");
            else if (indexOfId.count (target) == 0)
                report (issues, "routing_target_missing",
                        "TrackId " + str (track.trackId) + " routes to missing target trackId " + str (target) + ".");
            else if (std::find (targets.begin(), targets.end(), target) == targets.end())
                targets.push_back (target);
        }

        // Instrument aux outputs and drum-row outputs route into tracks too.
        // Ids that name no track may be interface outputs: neither edges nor issues.
        const auto addRoute = [&] (const juce::var& id)
        {
            // An entry that yields no id is skipped without an issue.
            const auto stored = Virodad::routeTargetId (id);
            if (! stored)
                return;
            const auto target = (Id) *stored;
            if (target > 0 && target == track.trackId)
                report (issues, "routing_self_edge", "TrackId " + str (track.trackId) + " routes to itself.");
            else if (target > 0 && indexOfId.count (target) != 0
                     && std::find (targets.begin(), targets.end(), target) == targets.end())
                targets.push_back (target);
        };

        // Wrapped in a var so that aux targets and the drum rows' stored values go through the
        // same reading and the same rules.
        for (const auto& output : track.instrumentAuxOutputTargets)
            for (const auto target : output)
                addRoute (juce::var (target));

        // A missing property or one of another type gives a null array pointer, and so does a row
        // that is not a list; both are passed over.
        if (const auto* rows = track.beatsEngineState.getProperty ("drumOutputTargets", {}).getArray())
            for (const auto& row : *rows)
                if (const auto* ids = row.getArray())
                    for (const auto& id : *ids)
                        addRoute (id);

        // Only positive ids are nodes; a repeated id (already reported) keeps the edges of its last track.
        if (track.trackId > 0)
            edges[track.trackId] = std::move (targets);
    }

    return edges;
}

// Depth-first search for a directed cycle. A node is onPath while its targets are being followed
// and finished once they are exhausted; meeting an onPath node again closes a cycle. Colours
// persist between visits, so no track is expanded twice, however many roots are tried.
class CycleSearch
{
public:
    explicit CycleSearch (const EdgeTable& edgeTable) : edges (edgeTable) {}

    // Leaves the path from the root to the repeated node, that node closing it.
    // An explicit stack, so a chain of thousands of tracks cannot overflow the thread's.
    bool visit (Id root)
    {
        if (colours[root] != unvisited)
            return false;

        struct Frame
        {
            Id node;
            std::size_t next;
        };
        std::vector<Frame> stack { { root, 0 } };
        colours[root] = onPath;
        path.push_back (root);

        while (! stack.empty())
        {
            // This reference points into the stack and is invalid once push_back below reallocates
            // it, so nothing may read frame after the push.
            auto& frame = stack.back();
            const auto found = edges.find (frame.node);

            // A node without an entry in the table is treated as having no targets. Path and stack
            // shrink together, so path is empty again when a visit finds nothing.
            if (found == edges.end() || frame.next >= found->second.size())
            {
                colours[frame.node] = finished;
                path.pop_back();
                stack.pop_back();
                continue;
            }

            // Advancing before the descent lets the parent resume at its next target when the
            // child is popped.
            const auto target = found->second[frame.next++];
            // A node seen for the first time gets the value 0 here, which is why unvisited has to
            // be 0.
            auto& colour = colours[target];

            // With routes 1 to 2, 2 to 3 and 3 to 1, the path ends as 1, 2, 3, 1. Starting from a
            // track 5 that feeds 1, it also keeps that lead-in: 5, 1, 2, 3, 1.
            if (colour == onPath)
            {
                path.push_back (target);
                return true;
            }

            // Two routes meeting in one bus are no cycle: if 1 feeds 2 and 3 and both feed 4, then
            // 4 is finished by the time 3 reaches it.
            if (colour == finished)
                continue;

            colour = onPath;
            path.push_back (target);
            stack.push_back ({ target, 0 });
        }

        return false;
    }

    bool isUnvisited (Id node) const
    {
        // find leaves the table as it is, where the index operator would insert the node and could
        // not be used in a const method.
        const auto found = colours.find (node);
        return found == colours.end() || found->second == unvisited;
    }

    std::vector<Id> path;

private:
    enum Colour
    {
        unvisited = 0,
        onPath = 1,
        finished = 2
    };

    // Held by reference, so the table must outlive the search.
    const EdgeTable& edges;
    std::unordered_map<Id, int> colours;
};

void checkRoutingCycle (const AppState& state, const EdgeTable& edges, Issues& issues)
{
    CycleSearch search (edges);

    for (const auto& track : state.tracks)
    {
        // The tests run left to right, so visit starts only from a valid track that no earlier
        // search has reached.
        if (track.trackId <= 0 || ! search.isUnvisited (track.trackId) || ! search.visit (track.trackId))
            continue;

        juce::StringArray ids;

        for (const auto id : search.path)
            ids.add (str (id));

        report (issues, "routing_cycle", "Detected routing cycle in track graph: " + ids.joinIntoString (" -> "));
        // Stops at the first cycle. The search cannot go on after a hit, since path and colours
        // still hold the unfinished walk.
        return;
    }
}
} // namespace

// Follows sources from start until the chain ends or an id comes up again. A missing clip, a
// source of 0 or a clip that is its own source ends it without a cycle. Leading into a loop is
// enough: for 1 to 2, 2 to 3 and 3 to 2, start 1 gives true when 2 is inserted the second time.
bool aliasSourceChainCycles (const ContentMap& contents, juce::int64 start)
{
    std::unordered_set<juce::int64> visited;
    auto current = start;

    for (;;)
    {
        if (! visited.insert (current).second)
            return true;

        const auto found = contents.find (current);

        if (found == contents.end())
            return false;

        const auto next = found->second.resolvedSourceId();

        if (next == current || next == 0)
            return false;

        current = next;
    }
}

std::vector<StateInvariantIssue> validateStateInvariants (const AppState& state)
{
    Issues issues;
    const auto indexOfId = checkTrackIds (state, issues);
    checkContentIds (state, issues);
    checkTrackContents (state, issues);
    checkContentOwners (state, issues);
    checkAliasSources (state, issues);
    checkSelections (state, issues);
    const auto edges = buildRoutingEdges (state, indexOfId, issues);
    checkRoutingCycle (state, edges, issues);
    return issues;
}
} // namespace VirodadStore
