/*
 * Writes recorded automation to the store in two ways. The record buffer gathers thinned points
 * per track and target through add, then writes them all in commit; a live pass arrives complete
 * and is written at once. Both replace a range of beats and then enable the lane, inside one named
 * transaction.
 */
#include "shell/ops/AutomationRecording.h"

#include "Common/AppLog.h"
#include "Common/TargetKeys.h"
#include "store/actions/AutomationActions.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
void replaceAndShow (VirodadStore::StateStore& store, int trackIndex, const juce::String& id, double start, double end,
                     std::vector<VirodadStore::AutomationPointState> points)
{
    VirodadStore::ReplaceAutomationRangeAction replace;
    replace.trackIndex = trackIndex;
    replace.parameterId = id;
    replace.startBeat = start;
    replace.endBeat = end;
    replace.points = std::move (points);
    store.dispatch (replace);
    VirodadStore::SetAutomationLaneEnabledAction show;
    show.trackIndex = trackIndex;
    show.parameterId = id;
    show.enabled = true;
    show.undo = VirodadStore::makeActionUndoInfo ("Toggle automation lane", true, false);
    store.dispatch (show);
}

// The lane a live pass writes: the track's "track:" lane of the target when
// it has that one and none under the plain id (the views send plain ids).
juce::String liveLaneId (const VirodadStore::AppState& state, int trackIndex, const juce::String& id)
{
    const std::vector<VirodadStore::AutomationLaneState>* lanes = nullptr;
    // Track -1 stands for the master lanes. Any other index outside the track list leaves the id
    // as it was given.
    if (trackIndex == -1)
        lanes = &state.project.masterAutomationLanes;
    else if (trackIndex >= 0 && trackIndex < (int) state.tracks.size())
        lanes = &state.tracks[(size_t) trackIndex].automationLanes;
    if (lanes == nullptr)
        return id;
    const auto has = [lanes] (const juce::String& name) {
        return std::any_of (lanes->begin(), lanes->end(), [&name] (const auto& lane) { return lane.parameterId == name; });
    };
    // For the id "pan", a track with only a "track:pan" lane gives "track:pan"; with both lanes,
    // or neither, it stays "pan".
    const auto prefixed = "track:" + id;
    return ! has (id) && has (prefixed) ? prefixed : id;
}
} // namespace

bool AutomationRecordBuffer::add (int trackIndex, const juce::String& targetId, double beat, float value)
{
    if (targetId.isEmpty() || beat < 0.0)
        return false;
    const float v = juce::jlimit (0.0f, 1.0f, value);
    auto& points = entries[{trackIndex, targetId}];
    if (!points.empty())
    {
        auto& last = points.back();
        // A second value at practically the same beat replaces the first. False means that no
        // point was added, not that nothing changed.
        if (std::abs (last.beatPosition - beat) < samePositionBeats)
        {
            last.value = v;
            return false;
        }
        // Dropped only when close in both value and beat to the last point kept. As dropped points
        // do not move that reference, a slow drift still adds up to a new point.
        if (std::abs (last.value - v) < thinningValue && beat - last.beatPosition < thinningBeats)
            return false;
    }
    VirodadStore::AutomationPointState point;
    point.beatPosition = beat;
    point.value = v;
    points.push_back (point);
    return true;
}

bool AutomationRecordBuffer::commit (VirodadStore::StateStore& store)
{
    if (entries.empty())
        return false;
    bool wrote = false;
    {
        const VirodadStore::StateStore::ScopedTransaction group (store, "Record automation");
        for (auto& [key, points] : entries)
        {
            AppLog::verbose ("[RecAutoDiag] commit track=" + juce::String (key.first) + " param=" + key.second
                             + " points=" + juce::String ((int) points.size()));
            if (points.empty())
                continue;
            // Points stand in order of arrival, which need not be beat order, so the range is
            // searched for: beats 6, 7, 2 give 2 to 7.
            double start = points.front().beatPosition, end = start;
            for (const auto& p : points)
            {
                start = juce::jmin (start, p.beatPosition);
                end = juce::jmax (end, p.beatPosition);
            }
            replaceAndShow (store, key.first, key.second, start, end, points);
            wrote = true;
        }
    }
    // Emptied after writing, so the next commit does not write the same points again.
    entries.clear();
    return wrote;
}

void commitLiveAutomationPass (VirodadStore::StateStore& store, const AutomationWriteEngine::Commit& pass)
{
    if (pass.points.empty() || pass.parameterId.isEmpty())
        return;
    // A controller's values are steps: its points hold until the next one.
    const bool stepped = isMidiControllerAutomationTarget (pass.parameterId);
    std::vector<VirodadStore::AutomationPointState> points;
    for (const auto& p : pass.points)
    {
        VirodadStore::AutomationPointState s;
        s.beatPosition = p.beatPosition;
        s.value = p.value;
        s.curve = p.curve;
        s.shape = stepped ? (int) VirodadStore::AutomationPointState::holdShape : p.shape;
        points.push_back (s);
    }
    // Chosen before the write, while the state still shows which lanes the track had.
    const auto laneId = liveLaneId (store.getState(), pass.trackIndex, pass.parameterId);
    const VirodadStore::StateStore::ScopedTransaction group (store, "Write automation");
    // The range is the pass's own, not that of its points, so older points before the first or
    // after the last new one are replaced too.
    replaceAndShow (store, pass.trackIndex, laneId, pass.startBeat, pass.endBeat, std::move (points));
}
} // namespace Virodad
