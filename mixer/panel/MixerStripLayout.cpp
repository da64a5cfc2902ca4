/*
 * Turns a strip's rectangle, its channel and the shared metrics into the rectangles of a
 * StripLayout. computeStripLayout picks the collapsed or the expanded form, and both cut sections
 * off one shrinking area, so the order of the cuts decides what is left out when a strip is short.
 * chooseSendRowCount weighs inserts against sends using heights alone. Its helpers repeat the
 * arithmetic of layoutExpanded, layoutInserts and layoutSends, and must change together with them.
 */
#include "mixer/panel/MixerStripLayout.h"

#include <algorithm>
#include <cmath>

namespace Virodad::Mixer
{
namespace
{
using R = juce::Rectangle<int>;

// Takes what is left when less than h remains, so later cuts from a used-up area come out empty,
// which means absent.
R takeBottom (R& area, int h) { return area.removeFromBottom (std::min (h, area.getHeight())); }

// Rows step by 14 pixels and the last may shrink to 10. In an area 56 high the header takes 18,
// rows at 18 and 32 are 14 high, and a third at 46 is 10 high.
void layoutInserts (StripLayout& l, R area, const ChannelVM& c)
{
    // The header needs room of its own; the rows below it fit by themselves.
    const int header = area.getHeight() > 15 && area.getWidth() >= 20 ? std::min (area.getHeight(), 18) : 0;
    if (header > 0)
    {
        l.insertsHeader = {area.getX(), area.getY(), area.getWidth(), header};
        l.addInsert = {area.getRight() - 17, area.getY() + 2, 14, header - 4};
    }
    if (area.getWidth() < 14)
        return;
    int top = area.getY() + header;
    int rows = 0;
    while (area.getBottom() - top >= 10 && rows < (int)c.inserts.size())
    {
        const int h = std::min (14, area.getBottom() - top);
        const auto& insert = c.inserts[(size_t)rows];
        // An insert without a kind or slot gets no rectangles but still uses up its row, so the
        // rows below keep their places.
        if (insert.kind != InsertKind::None && insert.slotIndex >= 0)
        {
            l.insertPower.push_back ({{area.getX() + 3, top + 2, 10, h - 4}, insert.kind, insert.slotIndex});
            l.insertSlots.push_back ({{area.getX() + 14, top + 1, area.getWidth() - 16, h - 2}, insert.kind, insert.slotIndex});
        }
        top += 14;
        ++rows;
    }
    // The overflow label ends left of the add button. In an area 101 wide, r is 81 and the label
    // spans 43 to 81, while the button starts at 84.
    if (header > 0 && rows < (int)c.inserts.size())
    {
        const int r = area.getWidth() - 20;
        const int w = std::min (r / 2, 38);
        l.insertsOverflow = {area.getX() + r - w, area.getY() + 1, w, header - 2};
    }
}

// Walks rows as layoutInserts does, but each row carries the send's targetId, so a hit on it names
// the target and not a position in the list.
void layoutSends (StripLayout& l, R area, const ChannelVM& c)
{
    l.sendsArea = area;
    const int header = area.getHeight() > 13 && area.getWidth() > 15 ? 14 : 0;
    if (header > 0)
        l.sendsHeader = {area.getRight() - 11, area.getY() + 1, 10, 12};
    if (area.getWidth() <= 7)
        return;
    int top = area.getY() + header;
    int rows = 0;
    while (area.getBottom() - top >= 10 && rows < (int)c.sends.size())
    {
        const int h = std::min (14, area.getBottom() - top);
        l.sendRows.push_back ({{area.getX() + 2, top + 1, area.getWidth() - 4, h - 2}, c.sends[(size_t)rows].targetId});
        top += 14;
        ++rows;
    }
    if (header > 0 && rows < (int)c.sends.size())
    {
        // In an area 101 wide the label spans 51 to 89 and the header's button starts at 90, so
        // the two do not overlap.
        const int r = area.getWidth() - 12;
        const int w = std::min (r / 2, 38);
        l.sendsOverflow = {area.getX() + r - w, area.getY(), w, header};
    }
}

void layoutExpanded (StripLayout& l, R area, const ChannelVM& c, const StripMetrics& m)
{
    area = area.reduced (2);
    // Cutting from the bottom gives the colour band, name row and meters their height first. On a
    // short strip the inserts run out first, then the sends, the input section and the pan
    // section.
    l.colourBand = takeBottom (area, 5);
    auto nameRow = takeBottom (area, 24);
    auto meterSection = takeBottom (area, 170);
    auto buttonsRow = takeBottom (area, 28);
    auto panSection = takeBottom (area, 32);
    auto inputSection = takeBottom (area, m.inputSectionHeight);
    auto top = area;

    // Top: sends below, the scope (when shown) on top, inserts between.
    auto sends = takeBottom (top, 56);
    // The scope is cut before the sends grow, so extra send rows take height from the inserts and
    // not from the scope. topAreaSplit keeps this order.
    if (m.showScopes)
        l.scope = top.removeFromTop (std::min (top.getHeight() / 3, 50));
    if (m.sendRowCount > 3)
    {
        // The 56 pixels taken above hold a 14 pixel header and three rows. With a count of 5 the
        // border moves up by 28 and the sends area becomes 84 high, if the inserts have that much
        // to give.
        const int grow = std::min ((m.sendRowCount - 3) * 14, top.getHeight());
        sends.setTop (sends.getY() - grow);
        top.setBottom (top.getBottom() - grow);
    }
    layoutInserts (l, top, c);
    layoutSends (l, sends, c);
    l.insertsArea = top;
    l.inputSection = inputSection;
    l.panSection = panSection;
    l.buttonsRow = buttonsRow;
    l.meterSection = meterSection;
    l.nameRow = nameRow;

    // Input section.
    if (!inputSection.isEmpty())
    {
        auto row1 = inputSection.withHeight (std::min (24, inputSection.getHeight()));
        int right = row1.getRight();
        // Buttons fill the row from the right and the label gets the rest. With the right edge at
        // 101, the audio button spans 88 to 100, the MIDI button 74 to 86, and the label ends at
        // 73. Without audio input the MIDI button moves into the right-hand place.
        if (c.isAudio)
        {
            l.audioInput = {right - 13, row1.getY() + 1, 12, std::min (22, row1.getHeight() - 2)};
            right -= 14;
        }
        if (c.hasMidiInput)
        {
            l.midiInput = {right - 13, row1.getY() + 1, 12, std::min (22, row1.getHeight() - 2)};
            right -= 14;
        }
        l.inputLabel = row1.withRight (right).withTrimmedLeft (4);
        // A section of 60 holds the 24 pixel row, the level bar of 18 and the delay bar of 18. At
        // 42 there is room for the row and the delay bar only.
        if (m.inputSectionHeight >= 60 && c.isAudio && inputSection.getHeight() >= 42)
            l.inputLevel = R (inputSection.getX(), row1.getBottom(), inputSection.getWidth(), 18).reduced (2);
        if (inputSection.getHeight() >= 18) // the master's reads its round trip
            l.delay = inputSection.withTop (inputSection.getBottom() - 18).reduced (2);
    }

    // Pan.
    if (!panSection.isEmpty())
    {
        // A section 32 high leaves 20 inside its margins, so the control is 16 high and sits 2
        // pixels further down to stay centred.
        const int h = std::max (juce::roundToInt (0.8 * (panSection.getHeight() - 12)), 4);
        l.pan = {panSection.getX() + 6, panSection.getY() + 6 + (panSection.getHeight() - 12 - h) / 2,
                 panSection.getWidth() - 12, h};
        if (c.surroundActive && !c.isMaster)
            l.surroundButton = {panSection.getRight() - 15, panSection.getY() + 1, 13, 13};
    }

    // Buttons.
    if (!buttonsRow.isEmpty())
    {
        // The count must match the squares taken below, since k walks through the vector without a
        // bounds check.
        const int n = c.isMaster ? 1 : 2 + (c.hasArmButton ? 1 : 0) + (c.hasMonitorButton ? 1 : 0);
        const auto squares = layoutButtonRow (buttonsRow, n);
        size_t k = 0;
        l.mute = squares[k++];
        if (!c.isMaster)
        {
            l.solo = squares[k++];
            if (c.hasArmButton)
                l.arm = squares[k++];
            if (c.hasMonitorButton)
                l.monitor = squares[k++];
        }
    }

    // Meters and fader.
    if (!meterSection.isEmpty())
    {
        auto inner = meterSection.reduced (6);
        const auto topRow = inner.removeFromTop (std::min (inner.getHeight(), 14));
        l.meterTopRow = topRow;
        if (c.isMaster)
        {
            // Each warning adds its own width, so both together take 74 pixels at the right end of
            // the row above the meters.
            const int badges = (c.binauralFallback ? 40 : 0) + (c.discreteFallback ? 34 : 0);
            if (badges > 0)
                l.warningBadges = topRow.withLeft (topRow.getRight() - badges);
        }
        auto row = inner;
        l.meterLeft = row.removeFromLeft (7);
        row.removeFromLeft (2);
        l.meterRight = row.removeFromLeft (7);
        l.scale = row.removeFromLeft (18);
        row.removeFromLeft (10);
        // The pieces cut so far take 44 pixels, and 52 leaves 8 free to the right of the fader. An
        // inner width of 89 gives a fader of 37.
        l.fader = row.withWidth (std::max (0, inner.getWidth() - 52));
        // The clip marks lie over the top 4 pixels of each meter bar, so a hit test must try them
        // before the meter.
        l.clipLeft = l.meterLeft.withHeight (std::min (4, l.meterLeft.getHeight()));
        l.clipRight = l.meterRight.withHeight (std::min (4, l.meterRight.getHeight()));
        l.meter = l.meterLeft.getUnion (l.meterRight);
    }

    // Name row.
    if (!nameRow.isEmpty())
    {
        l.icon = nameRow.withWidth (std::min (nameRow.getWidth(), 22));
        auto rest = nameRow.withLeft (l.icon.getRight());
        if (c.isMaster && c.layoutName.isNotEmpty())
            l.speakerLayout = rest.removeFromRight (38).reduced (1, 0).withTrimmedTop (3).withHeight (nameRow.getHeight() - 6);
        l.name = {rest.getX() + 4, nameRow.getY() + 2, std::max (0, rest.getWidth() - 8), nameRow.getHeight() - 4};
    }
}

// Inserts, sends, input and delay get no rectangles here, so painting and hit testing treat them
// as absent. The name and icon are cut from the bottom, the scope, buttons and knob from the top,
// and the meters get what remains.
void layoutCollapsed (StripLayout& l, R strip, const ChannelVM& c, const StripMetrics& m)
{
    l.collapsed = true;
    auto area = strip.reduced (2);
    l.colourBand = takeBottom (area, 5);
    auto nameCell = takeBottom (area, 76);
    l.name = {strip.getX() + 4, nameCell.getY() + 2, std::max (0, strip.getWidth() - 8), std::min (72, nameCell.getHeight())};
    l.nameRow = nameCell; // the cells the painter outlines
    l.icon = takeBottom (area, 18);
    if (m.showScopes)
        l.scope = area.removeFromTop (std::min (area.getHeight() / 3, 50));
    auto buttons = area.removeFromTop (std::min (78, area.getHeight()));
    buttons = buttons.withX (strip.getX() + 2).withWidth (strip.getWidth() - 4);
    if (c.isMaster)
    {
        // In a strip 43 wide the master's single mute button becomes a square of 39.
        const int side = std::max (std::min (strip.getWidth() - 4, buttons.getHeight()), 8);
        l.mute = R (side, side).withCentre (buttons.getCentre());
    }
    else
    {
        const int n = 2 + (c.hasArmButton ? 1 : 0) + (c.hasMonitorButton ? 1 : 0);
        const auto squares = layoutButtonColumn (buttons, n);
        size_t k = 0;
        // The order differs from the expanded row: arm comes first, then solo, mute and monitor.
        if (c.hasArmButton)
            l.arm = squares[k++];
        l.solo = squares[k++];
        l.mute = squares[k++];
        if (c.hasMonitorButton)
            l.monitor = squares[k++];
    }
    area.removeFromTop (std::min (4, area.getHeight()));
    const auto knobCell = area.removeFromTop (std::min (42, area.getHeight()));
    l.panSection = knobCell;
    // The knob needs its 34 pixels and the 4 above them, and is left out rather than squeezed.
    if (knobCell.getHeight() >= 38)
        l.pan = {strip.getX() + 5, knobCell.getY() + 4, strip.getWidth() - 10, 34};
    if (area.getHeight() > 8)
    {
        auto meterArea = area.withTrimmedTop (4).withTrimmedBottom (4);
        l.meterSection = meterArea;
        const int faderWidth = std::min (strip.getWidth() - 8, 16);
        l.fader = {strip.getRight() - 4 - faderWidth, meterArea.getY(), faderWidth, meterArea.getHeight()};
        // In a strip 43 wide the fader starts at 23 and the bars share 4 to 21. Each is 7 wide,
        // with a gap of 2 between them.
        auto bars = meterArea.withLeft (strip.getX() + 4).withRight (l.fader.getX() - 2);
        const int barWidth = std::max (1, (bars.getWidth() - 2) / 2);
        l.meterLeft = bars.withWidth (barWidth);
        l.meterRight = l.meterLeft.translated (barWidth + 2, 0);
        l.clipLeft = l.meterLeft.withHeight (std::min (4, l.meterLeft.getHeight()));
        l.clipRight = l.meterRight.withHeight (std::min (4, l.meterRight.getHeight()));
        l.meter = l.meterLeft.getUnion (l.meterRight);
    }
}
} // namespace

std::vector<juce::Rectangle<int>> layoutButtonRow (juce::Rectangle<int> cell, int n)
{
    const int c = cell.getWidth() - 8, d = cell.getHeight() - 8;
    // Sizing for at least four buttons gives strips with fewer the same square size. In a cell of
    // 101 by 28 the side is 20: four squares start at 7, 29, 51 and 73, and a single one starts at
    // 40.
    const int m = std::max (n, 4);
    const int side = std::max (1, std::min (d, std::max (1, (c - 2 * m + 2) / m)));
    const int left = cell.getX() + std::max (0, (c - n * (side + 2) + 2) / 2) + 4;
    // The second limit keeps the squares 4 pixels clear of the cell's bottom when they fill its
    // height.
    const int top = cell.getY() + std::min (std::max (0, (d - side) / 2) + 6, d - side + 4);
    std::vector<juce::Rectangle<int>> out;
    for (int i = 0; i < n; ++i)
        out.push_back ({left + i * (side + 2), top, side, side});
    return out;
}

std::vector<juce::Rectangle<int>> layoutButtonColumn (juce::Rectangle<int> cell, int n)
{
    // Four is again the least number to size for. In a cell of 39 by 78 the side is 17; four
    // squares start 2 pixels down, two start 21 down.
    const int m = std::max (n, 4);
    const int side = std::max (1, std::min (cell.getWidth() - 4, (cell.getHeight() - 4 - 2 * m + 2) / m));
    const int total = n * side + (n - 1) * 2;
    const int x = cell.getX() + (cell.getWidth() - side) / 2;
    const int y = cell.getY() + (cell.getHeight() - total) / 2;
    std::vector<juce::Rectangle<int>> out;
    for (int i = 0; i < n; ++i)
        out.push_back ({x, y + i * (side + 2), side, side});
    return out;
}

int stripTopAreaHeight (int canvasHeight, int inputSectionHeight)
{
    // The 33 is the colour band of 5, the name row of 24 and the inset of 2 at either end. A
    // canvas of 500 with an input section of 42 leaves 191.
    int h = std::max (canvasHeight - 4, 40) - 33;
    for (int section : {170, 28, 32, inputSectionHeight})
        h = std::max (0, h - section);
    return std::max (0, h);
}

namespace
{
// Heights of the inserts and sends areas of a top area with R send rows.
std::pair<int, int> topAreaSplit (const SendRowChannel& c, int sendRows)
{
    // Follows layoutExpanded step by step: the sends' 56 first, then the scope, then the growth. A
    // top area of 191 without scopes and with 5 send rows gives 107 for inserts and 84 for sends.
    const int sends = std::min (56, c.topAreaHeight);
    int rest = c.topAreaHeight - sends;
    if (c.showScopes)
        rest -= std::min (rest / 3, 50);
    const int grow = sendRows > 3 ? std::min ((sendRows - 3) * 14, rest) : 0;
    return {rest - grow, sends + grow};
}

// Rows of 14 pixels below a header while at least 10 pixels remain.
int rowsThatFit (int height, int header, int count)
{
    int top = header, rows = 0;
    while (height - top >= 10 && rows < count)
    {
        top += 14;
        ++rows;
    }
    return rows;
}

// These header heights repeat the height tests in layoutInserts and layoutSends. The width tests
// are left out, as only heights are known here.
int insertRows (int height, int count) { return rowsThatFit (height, height > 15 ? std::min (height, 18) : 0, count); }
int sendRowsShown (int height, int count) { return rowsThatFit (height, height > 13 ? 14 : 0, count); }
} // namespace

// Tries one more row at a time and stops at the first step that does not pay. For a single channel
// with a top area of 191, 5 sends and 7 inserts, the fourth row shows a send and hides nothing,
// but the fifth hides an insert for the send it shows, so the answer is 4.
int chooseSendRowCount (const std::vector<SendRowChannel>& channels)
{
    int most = 0;
    for (const auto& c : channels)
        most = std::max (most, c.sendCount);
    if (most <= 3)
        return 3;
    for (int rows = 3; rows < most; ++rows)
    {
        int gained = 0, lost = 0;
        for (const auto& c : channels)
        {
            const auto [inserts, sends] = topAreaSplit (c, rows);
            const auto [insertsMore, sendsMore] = topAreaSplit (c, rows + 1);
            // One channel with too little room for inserts stops the growth for all, since every
            // strip gets the same count.
            if (insertsMore < 18)
                return rows;
            // Gains and losses are summed over all channels, so a strip may lose an insert when
            // others gain more sends.
            gained += sendRowsShown (sendsMore, c.sendCount) - sendRowsShown (sends, c.sendCount);
            lost += insertRows (inserts, c.insertCount) - insertRows (insertsMore, c.insertCount);
        }
        if (gained <= lost)
            return rows; // a tie keeps fewer send rows
    }
    return most;
}

StripLayout computeStripLayout (juce::Rectangle<int> strip, const ChannelVM& channel, const StripMetrics& metrics)
{
    StripLayout l;
    l.valid = true;
    l.isMaster = channel.isMaster;
    l.trackIndex = channel.trackIndex;
    l.trackId = channel.trackId;
    if (channel.mixerCollapsed)
        layoutCollapsed (l, strip, channel, metrics);
    else
        layoutExpanded (l, strip, channel, metrics);
    return l;
}

// A fader from 0 to 116 puts the centre at 108 for position 0, 58 for 0.5 and 8 for 1. Positions
// beyond the range stop at the ends.
int faderThumbY (juce::Rectangle<int> fader, float position) noexcept
{
    const int top = fader.getY() + 8, bottom = fader.getBottom() - 8;
    return bottom - juce::roundToInt (juce::jlimit (0.0f, 1.0f, position) * (float) (bottom - top));
}
} // namespace Virodad::Mixer
