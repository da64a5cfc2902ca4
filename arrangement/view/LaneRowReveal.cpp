/*
 * Scrolls the lanes viewport vertically by working out a target rectangle in the content's
 * coordinates and comparing it with the visible area. The target starts as the whole lane and
 * narrows to one automation row when the lane shows it with a height above 0. The horizontal
 * position is passed through unchanged.
 */
#include "arrangement/view/LaneRowReveal.h"

#include "arrangement/view/TracksArrangementPanel.h"

namespace Virodad::Arrangement
{
namespace
{
int rowOf (const TrackLaneComponent& lane, const juce::String& id)
{
    const auto& rows = lane.getAutomationRows();
    int clipRow = -1;
    for (int i = 0; i < (int) rows.size(); ++i)
        if (rows[(size_t) i].parameterId == id)
        {
            if (! rows[(size_t) i].isClipAutomation)
                return i;
            // Keeps the first clip row but goes on searching, since a track automation row further
            // down still wins.
            clipRow = clipRow < 0 ? i : clipRow;
        }
    return clipRow;
}
} // namespace

void revealLaneRow (TracksArrangementPanel& panel, int track, const juce::String& parameterId)
{
    auto* lane = panel.getLane (track);
    if (lane == nullptr || ! lane->isVisible())
        return;
    // Lanes are children of the viewed component, so their bounds are in its space.
    auto target = lane->getBoundsInParent();
    if (const int row = rowOf (*lane, parameterId); row >= 0 && lane->automationRowHeight() > 0)
        target = target.withY (target.getY() + lane->automationRowTop (row)).withHeight (lane->automationRowHeight());
    auto& viewport = panel.getLanesViewport();
    const auto view = viewport.getViewArea();
    int y = view.getY();
    if (target.getBottom() > view.getBottom())
        y = target.getBottom() - view.getHeight();
    // Checked after the bottom, so a target taller than the view ends with its top in sight: view
    // 0..100 and target 50..200 give 100 first, then 50.
    if (target.getY() < y)
        y = target.getY();
    if (y != view.getY())
        viewport.setViewPosition (view.getX(), std::max (0, y));
}
} // namespace Virodad::Arrangement
