// Row heights, collapsing and the row splitters.

#include "arrangement/view/TracksArrangementPanel.h"

namespace Arr = Virodad::Arrangement;

// Here -1 means the master row, and any other index outside the vector gives null. The cast is
// needed because the master's splitter is a plain member, which a const method sees as const.
TrackRowSplitter* TracksArrangementPanel::getInfoSplitter (int track) const
{
    if (track == -1)
        return const_cast<TrackRowSplitter*> (&masterInfoSplitter);
    return track >= 0 && track < (int) infoSplitters.size() ? infoSplitters[(size_t) track].get() : nullptr;
}

TrackRowSplitter* TracksArrangementPanel::getLaneSplitter (int track) const
{
    if (track == -1)
        return const_cast<TrackRowSplitter*> (&masterLaneSplitter);
    return track >= 0 && track < (int) laneSplitters.size() ? laneSplitters[(size_t) track].get() : nullptr;
}

// The track must be -1 or a valid row, since rows.rows is indexed without a check.
void TracksArrangementPanel::applySplitterLimits (int track)
{
    // A collapsed row cannot be dragged; an open one spans 45..400 of clip
    // area, its automation rows riding on top.
    const bool collapsed = track < 0 ? rows.masterCollapsed : rows.rows[(size_t) track].collapsed;
    const int shown = rows.rowHeight (track);
    const int base = track < 0 ? rows.defaultTrackHeight : rows.rows[(size_t) track].height;
    // What the row shows beyond its stored height is the automation part. A stored height of 80
    // shown as 140 gives 60 extra, so the splitter may run from 105 to 460.
    const int extra = std::max (0, shown - base);
    for (auto* splitter : {getInfoSplitter (track), getLaneSplitter (track)})
        if (splitter != nullptr)
        {
            // Equal minimum, maximum and current height leave the splitter no room to move.
            if (collapsed)
                splitter->setLimits (Arr::collapsedRowHeight, Arr::collapsedRowHeight, Arr::collapsedRowHeight);
            else
                splitter->setLimits (Arr::minRowHeight + extra, Arr::maxRowHeight + extra, std::max (shown, Arr::minRowHeight));
        }
}

void TracksArrangementPanel::setTrackHeight (int track, int height, int mode, int automationHeight)
{
    juce::ignoreUnused (automationHeight); // the lane sizes its automation rows itself
    if (track != -1 && (track < 0 || track >= rows.trackCount()))
        return;
    // Clamped before the comparison, so a drag beyond a limit the row has already reached counts
    // as no change.
    height = Arr::ArrangementRows::clampRowHeight (height);
    // The master has no entry in rows.rows; its height is kept in defaultTrackHeight.
    auto& stored = track < 0 ? rows.defaultTrackHeight : rows.rows[(size_t) track].height;
    const bool changed = stored != height;
    stored = height;
    if (changed)
    {
        updateContentLayout();
        repaint();
    }
    // A re-apply (mode 1) follows a change of the lane's automation area, which the project keeps.
    if (! changed && mode != 1)
        return;
    // The stored height is the clip area's: it holds none of the automation rows.
    if (track < 0)
        send (Arr::SetTrackHeightIntent{-1, height, 0, -2, -2});
    else
        sendTrackHeight (track);
}

// Sends the automation area along with the number of automation rows it was measured for, the pair
// that applyStoredAutomationArea checks when a stored size comes back.
void TracksArrangementPanel::sendTrackHeight (int track)
{
    const auto* lane = getLane (track);
    if (track < 0 || track >= rows.trackCount() || lane == nullptr)
        return;
    send (Arr::SetTrackHeightIntent{track, rows.rows[(size_t) track].height, rows.trackIdAt (track),
                                    lane->automationAreaHeight, (int) lane->getAutomationRows().size()});
}

void TracksArrangementPanel::applyStoredAutomationArea (int track, int automationSpace, int automationRows)
{
    auto* lane = getLane (track);
    // A divider being dragged wins over the stored size, which would otherwise pull it away from
    // the pointer.
    if (lane == nullptr || track < 0 || lane->isDraggingAutomationDivider() || lane->trackKind == Arr::busKind)
        return;
    // The stored size belongs to the rows it was measured with.
    const int shown = (int) lane->getAutomationRows().size();
    // A size stored for 2 automation rows is ignored while the lane shows 3, and a lane showing
    // none is left alone.
    if (shown > 0 && shown == automationRows)
        lane->setAutomationAreaHeight (automationSpace);
}

// Updates the row's state and its components, but neither lays out nor sends; the caller does
// both. The flag in rows must be set before applySplitterLimits, which reads it.
void TracksArrangementPanel::applyRowCollapsed (int track, bool collapsed)
{
    if (track < 0 || track >= rows.trackCount())
        return;
    rows.rows[(size_t) track].collapsed = collapsed;
    headers[(size_t) track]->setCollapsed (collapsed);
    lanes[(size_t) track]->setCollapsed (collapsed);
    applySplitterLimits (track);
}

void TracksArrangementPanel::applyMasterCollapsed (bool collapsed)
{
    rows.masterCollapsed = collapsed;
    masterHeader->setCollapsed (collapsed);
    masterLane->setCollapsed (collapsed);
    applySplitterLimits (-1);
}

// With applyToSelection the whole group takes the given state instead of each row toggling its
// own. The rows are changed first, so that one layout pass serves them all, and the intents
// follow.
void TracksArrangementPanel::setTrackCollapsed (int track, bool collapsed, bool applyToSelection)
{
    if (track < 0 || track >= rows.trackCount())
        return;
    const auto changed = applyToSelection ? gestureGroupFor (track) : std::vector<int>{track};
    for (int t : changed)
        applyRowCollapsed (t, collapsed);
    updateContentLayout();
    repaint();
    for (int t : changed)
        send (Arr::SetTrackCollapsedIntent{t, collapsed, rows.trackIdAt (t)});
}

void TracksArrangementPanel::setMasterCollapsed (bool collapsed)
{
    // Stops a repeated request from sending another intent. The track version has no such test,
    // since rows in its group may differ from the one pressed.
    if (rows.masterCollapsed == collapsed)
        return;
    applyMasterCollapsed (collapsed);
    updateContentLayout();
    repaint();
    send (Arr::SetMasterCollapsedIntent{collapsed});
}
