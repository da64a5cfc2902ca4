/*
 * Derives the row layout from the track list, the master position and the kind filter.
 * displayOrder merges the master row into the tracks as -1, visibleDisplayOrder drops what the
 * filter hides, and the height and hit-test methods walk these lists, adding up rowHeight and the
 * gaps. Nothing is cached, so a changed field counts from the next call.
 */
#include "arrangement/view/ArrangementRows.h"

#include <algorithm>

namespace Virodad::Arrangement
{
bool ArrangementRows::isTrackHiddenByFilter (int index) const
{
    if (index < 0 || index >= trackCount())
        return false;
    // Kind n is tested against bit n, so drums (2) need the value 4. Kinds outside 0..3 are
    // clamped, which keeps the shift in range.
    return (kindFilter & (1 << juce::jlimit (0, 3, rows[(size_t) index].kind))) == 0;
}

std::vector<int> ArrangementRows::displayOrder() const
{
    std::vector<int> order;
    // The position is the number of tracks above the master row: three tracks and position 1 give
    // 0, -1, 1, 2.
    const int n = trackCount(), master = std::min (n, std::max (0, masterRowPosition));
    for (int i = 0; i < n; ++i)
    {
        if (i == master)
            order.push_back (-1);
        order.push_back (i);
    }
    if (master >= n)
        order.push_back (-1);
    return order;
}

std::vector<int> ArrangementRows::visibleDisplayOrder() const
{
    std::vector<int> order;
    for (int i : displayOrder())
        if ((i < 0 && masterShown()) || (i >= 0 && ! isTrackHiddenByFilter (i)))
            order.push_back (i);
    return order;
}

int ArrangementRows::rowHeight (int index) const
{
    if (index < 0)
    {
        if (! masterShown())
            return 0;
        return masterCollapsed ? collapsedRowHeight
                               : defaultTrackHeight + automationRowsExtraHeight (busKind, true, masterAutomationRows);
    }
    if (index >= trackCount() || isTrackHiddenByFilter (index))
        return 0;
    const auto& r = rows[(size_t) index];
    // Collapsing also hides the automation rows, so such a row is 20 px high however many it has.
    return r.collapsed ? collapsedRowHeight : r.height + automationRowsExtraHeight (r.kind, false, r.automationRows);
}

int ArrangementRows::rowsTotalHeight() const
{
    int total = 0;
    for (int i : visibleDisplayOrder())
        total += rowHeight (i) + rowGap;
    return total;
}

int ArrangementRows::displayPositionTop (int position) const
{
    const auto order = displayOrder();
    int y = 0;
    // Positions count hidden rows too, but those add no height. A position past the end gives the
    // bottom of the list.
    for (int p = 0; p < position && p < (int) order.size(); ++p)
    {
        const int i = order[(size_t) p];
        const bool shown = i < 0 ? masterShown() : ! isTrackHiddenByFilter (i);
        if (! shown)
            continue;
        y += rowHeight (i);
        // A master row in last place adds no gap: after two 45 px tracks and a 45 px master the
        // end is 139, while rowsTotalHeight gives 141.
        if (i >= 0 || p != (int) order.size() - 1)
            y += rowGap;
    }
    return y;
}

int ArrangementRows::displayPositionAtY (int y) const
{
    const int n = trackCount() + 1;
    // The result is an insertion position, switching at the middle of each row. If the first row's
    // span runs from 0 to 47, y 22 gives 0 and y 23 moves on to the next position; n means after
    // the last row.
    for (int i = 0; i < n; ++i)
        if (y < (displayPositionTop (i) + displayPositionTop (i + 1)) / 2)
            return i;
    return n;
}

int ArrangementRows::trackIndexAtY (int y) const
{
    int top = 0;
    for (int i : visibleDisplayOrder())
    {
        const int band = rowHeight (i) + rowGap;
        // The band includes the gap, so below a 45 px first row y 46 still gives that row, while
        // trackIndexOnRowAtY gives -1. In both methods -1 stands for the master row as well as for
        // no row.
        if (y >= top && y < top + band)
            return i;
        top += band;
    }
    return -1;
}

int ArrangementRows::trackIndexOnRowAtY (int y) const
{
    int top = 0;
    for (int i : visibleDisplayOrder())
    {
        const int h = rowHeight (i);
        if (y >= top && y < top + h)
            return i;
        top += h + rowGap;
    }
    return -1;
}

bool ArrangementRows::getRowTopAndHeight (int index, int& top, int& height) const
{
    int y = 0;
    for (int i : visibleDisplayOrder())
    {
        if (i == index)
        {
            top = y;
            height = rowHeight (i);
            return true;
        }
        y += rowHeight (i) + rowGap;
    }
    // A hidden or unknown row leaves top and height untouched, so the caller must check the result
    // first.
    return false;
}

int ArrangementRows::trackKindAt (int index) const
{
    if (index < 0)
        return busKind;
    // An index past the end gives 0, the same value as an instrument track.
    return index < trackCount() ? rows[(size_t) index].kind : 0;
}

juce::int64 ArrangementRows::trackIdAt (int index) const
{
    return index >= 0 && index < trackCount() ? rows[(size_t) index].trackId : 0;
}

int ArrangementRows::automationRowsExtraHeight (int kind, bool master, int automationRows)
{
    // The first automation row is free for the master row and bus tracks.
    if (master || kind == busKind)
        return automationRowHeight * std::max (0, automationRows - 1);
    // Two automation rows add 100 px here, but only 50 px on a bus or the master row.
    return automationRowHeight * std::max (0, automationRows);
}

int ArrangementRows::clampRowHeight (int height)
{
    return juce::jlimit (minRowHeight, maxRowHeight, height);
}
} // namespace Virodad::Arrangement
