/*
 * Works out which pixels a new meter reading changes, as rectangles in the bars' own coordinates.
 * addMeterChanges compares the two pictures bar by bar, then the clip lights, then the readout,
 * and appends what differs to the caller's list without clearing it. Equal pictures append
 * nothing.
 */
#include "mixer/panel/MeterPicture.h"

#include <algorithm>

namespace Virodad::Mixer
{
namespace
{
// The rows [from, to) counted up from the bar's foot.
void addRows (juce::Rectangle<int> area, int from, int to, juce::RectangleList<int>& out)
{
    // Takes the two levels in either order and cuts them to the bar: from 55 to 40 in a bar 50
    // high gives lo 40 and hi 50, so the top ten rows.
    const int lo = std::clamp (std::min (from, to), 0, area.getHeight());
    const int hi = std::clamp (std::max (from, to), 0, area.getHeight());
    if (hi > lo)
        out.add ({area.getX(), area.getBottom() - hi, area.getWidth(), hi - lo});
}
} // namespace

void addHoldRow (const MeterPicture::Bar& bar, juce::RectangleList<int>& out)
{
    if (bar.holdRow >= 0)
        out.add ({bar.area.getX(), bar.holdRow, bar.area.getWidth(), 1});
}

void addMeterChanges (const MeterPicture& shown, const MeterPicture& next, juce::Rectangle<int> readout,
                      juce::RectangleList<int>& out)
{
    for (int i = 0; i < std::max (shown.barCount, next.barCount); ++i)
    {
        const auto& a = shown.bars[(size_t)i];
        const auto& b = next.bars[(size_t)i];
        if (i >= shown.barCount || i >= next.barCount || a.area != b.area)
        {
            // The bars themselves moved: all of both.
            if (i < shown.barCount)
                out.add (a.area);
            if (i < next.barCount)
                out.add (b.area);
            continue;
        }
        if (a.fill.hot != b.fill.hot)
            addRows (b.area, 0, std::max (a.fill.filled, b.fill.filled), out); // another gradient
        else
        {
            // A row's colour depends only on which of the two tops it is under.
            addRows (b.area, a.fill.filled, b.fill.filled, out);
            addRows (b.area, a.fill.secondary, b.fill.secondary, out);
        }
        if (a.holdRow != b.holdRow || a.holdHot != b.holdHot)
        {
            // The old line's row goes in to be wiped and the new one's to be drawn; a row of -1
            // adds nothing.
            addHoldRow (a, out);
            addHoldRow (b, out);
        }
    }
    if (shown.clipLeft != next.clipLeft || shown.clipL != next.clipL)
    {
        out.add (shown.clipLeft);
        out.add (next.clipLeft);
    }
    if (shown.clipRight != next.clipRight || shown.clipR != next.clipR)
    {
        out.add (shown.clipRight);
        out.add (next.clipRight);
    }
    if (shown.readoutText != next.readoutText || shown.readoutFlags != next.readoutFlags)
        out.add (readout);
}
} // namespace Virodad::Mixer
