// The automation rows under a row: shown and updated from the view model,
// hidden by id (stale ones when the model drops them), the row's height and
// the header's lists of shown parameters following.

#include "arrangement/view/TracksArrangementPanel.h"

#include "arrangement/view/TracksArrangementPanelParts.h"
#include "engine/AutomationTargets.h"

#include <algorithm>

namespace Arr = Virodad::Arrangement;

namespace
{
// The height the automation rows take in a lane: what its clip area leaves.
int automationHeightOf (const TrackLaneComponent& lane)
{
    // Never negative: a lane 150 px high with a 100 px clip area gives 50, and a clip area taller
    // than its lane gives 0.
    return std::max (0, lane.getHeight() - lane.clipAreaHeight());
}
} // namespace

// Hiding takes the rows off the lane at once and then tells the view model, while showing only
// sends the intent. Track rows are put on a lane by applyAutomationRowsFromViewModel. Track -1 is
// the master row.
void TracksArrangementPanel::setRowAutomationShown (int track, bool shown)
{
    if (track < -1 || track >= rows.trackCount())
        return;
    if (! shown)
    {
        auto& lane = *getLane (track);
        if (track < 0)
        {
            lane.clearAutomationRows();
            rows.masterAutomationRows = 0;
            refreshAutomationLaneList (-1);
            updateContentLayout();
        }
        else
        {
            // Count and height are read before the rows go, as adjustHeightForAutomationRows can
            // no longer get them from the lane afterwards.
            const int oldRows = (int) lane.getAutomationRows().size();
            const int oldHeight = automationHeightOf (lane);
            // Clip rows still kept in shownClipLanes would be put back by the next
            // applyAutomationRowsFromViewModel.
            forgetShownClipLanes (track);
            lane.clearAutomationRows();
            adjustHeightForAutomationRows (track, oldRows, oldHeight);
            refreshAutomationLaneList (track);
        }
    }
    send (Arr::ToggleTrackAutomationLanesIntent{track, shown});
}

void TracksArrangementPanel::hideAutomationRow (int track, const juce::String& parameterId)
{
    if (track == -1)
    {
        masterLane->removeAutomationRows (parameterId);
        // The master has no entry in rows.rows, so its count is kept apart and only the content
        // layout follows.
        rows.masterAutomationRows = (int) masterLane->getAutomationRows().size();
        refreshAutomationLaneList (-1);
        updateContentLayout();
        return;
    }
    if (track < 0 || track >= rows.trackCount())
        return;
    auto& lane = *lanes[(size_t) track];
    const int oldRows = (int) lane.getAutomationRows().size();
    const int oldHeight = automationHeightOf (lane);
    lane.removeAutomationRows (parameterId);
    // While applyAutomationRowsFromViewModel runs, rows go one at a time and only the count is
    // kept up. It settles the height once at the end, from the count and height it read before the
    // first removal.
    if (keepAutomationHeights)
        rows.rows[(size_t) track].automationRows = (int) lane.getAutomationRows().size();
    else
        adjustHeightForAutomationRows (track, oldRows, oldHeight);
    refreshAutomationLaneList (track);
}

void TracksArrangementPanel::hideClipAutomationRow (int track, const juce::String& parameterId)
{
    if (track < 0 || track >= rows.trackCount())
        return;
    auto& lane = *lanes[(size_t) track];
    // The kept list is keyed by track id, not index, and is cleaned even when the lane shows no
    // such row. An entry left here would bring the row back on the next update from the view
    // model.
    if (const auto found = shownClipLanes.find (rows.trackIdAt (track)); found != shownClipLanes.end())
        std::erase_if (found->second, [&parameterId] (const TrackLaneComponent::AutomationRow& r)
                       { return r.parameterId == parameterId; });
    if (! lane.hasClipAutomationRow (parameterId))
        return;
    const int oldRows = (int) lane.getAutomationRows().size();
    const int oldHeight = automationHeightOf (lane);
    lane.removeClipAutomationRows (parameterId);
    adjustHeightForAutomationRows (track, oldRows, oldHeight);
    refreshAutomationLaneList (track);
}

// Looks at track rows only; clip rows are matched against shownClipLanes instead. Track -1 passes
// the range check, so the master's stale rows go the same way.
void TracksArrangementPanel::removeStaleAutomationRows (int track, const std::set<juce::String>& keptParameterIds)
{
    const auto* lane = getLane (track);
    if (lane == nullptr || (track >= rows.trackCount()))
        return;
    for (const auto& id : lane->trackRowParameterIds())
        if (keptParameterIds.count (id) == 0)
            hideAutomationRow (track, id);
}

// Call this after the lane's rows have changed, with the count and automation height from before.
// The new count is read from the lane itself.
void TracksArrangementPanel::adjustHeightForAutomationRows (int track, int oldRows, int oldAutomationHeight)
{
    if (track < 0 || track >= rows.trackCount())
        return;
    auto& lane = *lanes[(size_t) track];
    auto& row = rows.rows[(size_t) track];
    const int newRows = (int) lane.getAutomationRows().size();
    // The stored height is the clip area's: the rows' own 50 px come from their
    // count, the first one free on a bus (the geometry adds them).
    const int change = Arr::ArrangementRows::automationRowsExtraHeight (row.kind, false, newRows)
                       - Arr::ArrangementRows::automationRowsExtraHeight (row.kind, false, oldRows);
    row.automationRows = newRows;
    // A hand-sized automation area grows and shrinks by the same amount.
    if (change != 0 && row.kind != Arr::busKind && newRows > 0 && lane.automationAreaHeight >= 0)
        lane.setAutomationAreaHeight (std::max (0, oldAutomationHeight + change));
    applySplitterLimits (track);
    updateContentLayout();
    repaint();
    sendTrackHeight (track); // dropped while the view model applies
}

void TracksArrangementPanel::applyAutomationRowsFromViewModel (int track, const Arr::TrackAutomationVM& rowsOfTrack)
{
    auto* lane = getLane (track);
    if (lane == nullptr || track >= rows.trackCount())
        return;
    // Reset on leaving the function. The master needs no such hold, since its branch in
    // hideAutomationRow returns before the flag is read.
    const juce::ScopedValueSetter<bool> keep (keepAutomationHeights, track >= 0);
    const int oldRows = (int) lane->getAutomationRows().size();
    const int oldHeight = automationHeightOf (*lane);

    std::set<juce::String> ids;
    for (const auto& l : rowsOfTrack.lanes)
        ids.insert (l.parameterId);
    removeStaleAutomationRows (track, ids);
    for (const auto& l : rowsOfTrack.lanes)
    {
        ::AutomationLane data{l.parameterId, l.points, l.enabled};
        const auto& shown = lane->getAutomationRows();
        // A clip row may carry the same parameter id as a track row, so it must not count as a
        // match here.
        const auto row = std::find_if (shown.begin(), shown.end(), [&l] (const TrackLaneComponent::AutomationRow& r)
                                       { return ! r.isClipAutomation && r.parameterId == l.parameterId; });
        // A missing row, or one whose name or default value changed, is shown anew; otherwise just
        // its points and enabled state are replaced.
        if (row == shown.end() || row->displayName != l.displayName || row->defaultValue != l.defaultValue)
            lane->showAutomationRow (l.parameterId, l.displayName, std::move (data), l.defaultValue);
        else
            lane->updateAutomationRowLane (l.parameterId, std::move (data));
    }

    if (track < 0)
        rows.masterAutomationRows = (int) lane->getAutomationRows().size();
    else
    {
        // The clip rows the view keeps for this track (by its id): those of
        // another track that had this row before go, missing ones come back.
        const auto found = shownClipLanes.find (rows.trackIdAt (track));
        // Stays empty when nothing is kept for this track, and then all its clip rows are removed.
        std::set<juce::String> wanted;
        if (found != shownClipLanes.end())
            for (const auto& r : found->second)
                wanted.insert (r.parameterId);
        for (const auto& id : lane->clipRowParameterIds())
            if (wanted.count (id) == 0)
                lane->removeClipAutomationRows (id);
        if (found != shownClipLanes.end())
            for (const auto& r : found->second)
                if (! lane->hasClipAutomationRow (r.parameterId))
                    lane->showClipAutomationRow (r.parameterId, r.displayName, r.defaultValue);
        // One stale row out and one new row in leaves 2 rows at 2, so the height stays. The count
        // must still be written back, because hideAutomationRow had lowered it to 1 on the way.
        if ((int) lane->getAutomationRows().size() != oldRows)
            adjustHeightForAutomationRows (track, oldRows, oldHeight);
        else
            rows.rows[(size_t) track].automationRows = oldRows;
    }

    // The header's menu marks the targets that have points, under both
    // spellings of a track's own target.
    if (auto* header = getHeader (track))
    {
        // Parameters with a lane in the view model are included even when they have no points.
        std::set<juce::String> has;
        const std::set<juce::String>* const lists[]{&rowsOfTrack.parametersWithPoints, &ids};
        for (const auto* list : lists)
            for (const auto& id : *list)
            {
                has.insert (id);
                if (const auto alias = trackTargetAlias (id); alias.isNotEmpty())
                    has.insert (alias);
            }
        if (header->automationLaneIds != has)
        {
            header->automationLaneIds = std::move (has);
            header->refreshAutomationButton();
        }
    }
    // Comes last so that the header reads the final set of rows.
    refreshAutomationLaneList (track);
}

void TracksArrangementPanel::refreshAutomationLaneList (int track)
{
    auto* header = getHeader (track);
    const auto* lane = getLane (track);
    if (header == nullptr || lane == nullptr || track >= rows.trackCount())
        return;
    const auto trackRows = lane->trackRowParameterIds();
    std::set<juce::String> shown;
    for (const auto& id : trackRows)
    {
        shown.insert (id);
        if (const auto alias = trackTargetAlias (id); alias.isNotEmpty())
            shown.insert (alias);
    }
    // Both comparisons have to run before the sets are moved into the header.
    bool changed = header->visibleTrackLaneIds != shown;
    header->visibleTrackLaneIds = std::move (shown);
    // Only the clip rows shown now: a hidden one no longer ticks in the menu.
    auto clipRows = lane->clipRowParameterIds();
    changed = header->visibleClipLaneIds != clipRows || changed;
    header->visibleClipLaneIds = std::move (clipRows);
    // Clip rows alone do not count as shown lanes here.
    header->setHasShownAutomationLanes (!trackRows.empty());
    // If the header's chosen parameter has lost its row, the first remaining track row takes over.
    // With no track rows left, the old choice stays.
    if (!trackRows.empty() && trackRows.count (header->getShownAutomationParameter()) == 0)
        header->setShownAutomationParameter (*trackRows.begin());
    if (changed)
        header->refreshAutomationButton();
}
