/*
 * Computes the main window's rectangles from plain numbers. layout() cuts the title bar, toolbar
 * and status row off the window and splits the rest between browser, arrangement and bottom panel;
 * the other functions place controls within such a row. The only state carried between calls is
 * the caller's WorkAreaSplit, which layout() both reads and updates, so a call with another height
 * can move the stored arrangement height.
 */
#include "shell/ShellLayout.h"

namespace Virodad::ShellLayout
{
std::array<juce::Rectangle<int>, toolbarSlotCount> layoutToolbar (juce::Rectangle<int> row, bool remoteVisible)
{
    // Width of each slot and the gap that follows it.
    struct Step
    {
        int width, gapAfter;
    };
    // The ToolbarSlot value is the index here, so both orders must match. The widths and gaps add
    // up from the arrow on: it spans 194 to 210, and after its gap of 5 the loop button starts at
    // 215.
    static constexpr std::array<Step, toolbarSlotCount> steps{{
        {34, 0}, {34, 0}, {34, 0}, {34, 0}, {34, 0}, // placed at fixed x below
        {16, 5},                                     // automation-mode arrow, from x = 194
        {34, 5}, {34, 5}, {34, 5},                   // loop, metronome, count-in
        {28, 5}, {28, 0}, {16, 12},                  // fork, keyboard piano, keyboard settings
        {32, 8}, {144, 10}, {112, 14},               // MIDI lights, time display, visualizer
        {50, 10}, {50, 8},                           // tempo and volume columns
        {94, 10}, {112, 15},                         // musical settings, system meters
        {30, 5}, {30, 5}, {30, 0},                   // undo, redo, remote
    }};
    // Every slot spans the row's height; the knob columns place their parts from it.
    std::array<juce::Rectangle<int>, toolbarSlotCount> out{};
    static constexpr std::array<int, 5> fixedX{8, 47, 86, 125, 164};
    for (int i = 0; i < 5; ++i)
        out[(size_t)i] = {row.getX() + fixedX[(size_t)i], row.getY(), 34, row.getHeight()};
    int x = row.getX() + 194;
    for (int i = automationModeArrow; i < toolbarSlotCount; ++i)
    {
        const auto& step = steps[(size_t)i];
        // The remote is the last slot, so stopping here leaves its rectangle empty and moves no
        // other.
        if (i == remote && !remoteVisible)
            break;
        out[(size_t)i] = {x, row.getY(), step.width, row.getHeight()};
        x += step.width + step.gapAfter;
    }
    return out;
}

KnobColumn layoutKnobColumn (juce::Rectangle<int> slot)
{
    const int x = slot.getX(), y = slot.getY(), h = slot.getHeight();
    KnobColumn c;
    // The parts may reach outside the slot. For one 44 high at y = 0 the knob spans -6 to 46, the
    // value 13 to 27 and the caption 30 to 44.
    c.knob = {x - 2, y - 6, 54, h + 8};
    c.value = {x + 1, y - 15 + (h + 12) / 2, 48, 14};
    c.caption = {x - 13, y + h - 14, 26, 14};
    return c;
}

juce::Rectangle<int> layoutNewsButton (juce::Rectangle<int> row, int windowWidth, int textWidth, int lastControlRight)
{
    const int width = textWidth > 0 ? juce::jmin (320, textWidth + 20) : 120;
    const int x = windowWidth - 8 - width;
    // In a window 1200 wide, a text of 100 gives a width of 120 and x = 1072, so the button shows
    // while the last control ends at 1062 or before.
    if (x < lastControlRight + 10)
        return {};
    return {x, row.getY() + (row.getHeight() - 24) / 2 + 2, width, 24};
}

Areas layout (const Inputs& in, WorkAreaSplit& split)
{
    Areas a;
    // Each cut below is limited to what is left, so a tiny window yields empty areas, not negative
    // ones. A height of 700 leaves 600 for the work area.
    auto rest = juce::Rectangle<int> (0, 0, juce::jmax (0, in.width), juce::jmax (0, in.height));
    a.titleBar = rest.removeFromTop (juce::jmin (rest.getHeight(), titleBarHeight));
    a.toolbar = rest.removeFromTop (juce::jmin (rest.getHeight(), toolbarHeight));
    rest.removeFromTop (juce::jmin (rest.getHeight(), 7));
    rest.removeFromBottom (juce::jmin (rest.getHeight(), 5));
    auto statusRow = rest.removeFromBottom (juce::jmin (rest.getHeight(), 13));
    a.status = {6, statusRow.getY(), juce::jmax (0, in.width - 12), statusRow.getHeight()};
    rest.removeFromBottom (juce::jmin (rest.getHeight(), 5));
    a.work = rest;

    auto work = a.work;
    a.browserWidth = in.browserWidth;
    if (in.browserShown)
    {
        // The half-width limit comes last and wins over the minimum of 200: a work area 300 wide
        // gives a browser of 150.
        a.browserWidth = juce::jmin (juce::jlimit (200, 840, in.browserWidth), work.getWidth() / 2);
        a.browser = work.removeFromLeft (a.browserWidth);
        a.verticalSplitter = work.removeFromLeft (juce::jmin (work.getWidth(), splitterSize));
    }

    const int v = work.getHeight();
    // `split` stays untouched while the bottom panel is hidden, so a height change made meanwhile
    // is applied in one step when it shows again.
    if (!in.bottomShown)
    {
        a.arrangement = work;
        return a;
    }
    const int maxHeight = juce::jmax (v - 32 - splitterSize, 0);
    // Capping the minimum at the maximum keeps the range valid in a low window: at v = 120 both
    // are 82.
    const int minHeight = juce::jmin (maxHeight, 100);
    auto& h = split.arrangementHeight;
    if (v >= 200)
    {
        // Before the view settings are applied, the stored bottom height decides: 600 - 219 - 6
        // gives 375. Afterwards the arrangement takes up the window's change, so growing to 650
        // makes it 425 and the bottom keeps its 219. A previous height of -1 means there is
        // nothing to compare with yet.
        if (!split.viewSettingsApplied && split.storedBottomHeight > 0)
            h = juce::jmax (v - split.storedBottomHeight - splitterSize, 0);
        else if (split.viewSettingsApplied && split.previousWorkHeight >= 0)
            h = juce::jmax (0, h + v - split.previousWorkHeight);
        split.previousWorkHeight = v;
    }
    const int used = juce::jlimit (minHeight, maxHeight, h);
    // Until the view settings are applied, the clamp shapes only this pass's areas and is not
    // written to the stored height.
    if (split.viewSettingsApplied)
        h = used;
    a.splitterMin = minHeight;
    a.splitterMax = maxHeight;
    a.splitterPosition = used;
    a.arrangement = work.removeFromTop (juce::jmin (v, used));
    a.horizontalSplitter = work.removeFromTop (juce::jmin (work.getHeight(), splitterSize));
    a.bottom = work;
    return a;
}

StatusRow placeStatusProgress (juce::Rectangle<int> status, bool progressShown)
{
    StatusRow row{status, {}};
    if (!progressShown)
        return row;
    const auto share = row.text.removeFromRight (juce::jmin (status.getWidth(), 220));
    // A share of 220 by 13 gives a bar of 216 by 9, and the shift puts its lower edge on the
    // row's.
    row.progress = share.withSizeKeepingCentre (juce::jmax (0, share.getWidth() - 4), juce::jmax (0, share.getHeight() - 4))
                       .translated (0, 2);
    return row;
}
} // namespace Virodad::ShellLayout
