/*
 * Supplies the toolbar's tables, converts between combo ids, values, snap steps and zoom
 * positions, and computes the container's rectangles from plain inputs. The tables are built on
 * first use and handed out by const reference, so callers share one copy. The lookups treat a
 * negative value as a separator, and snap stepping relies on the order of its table. The layout
 * cuts pieces off a shrinking rectangle, so the order of its statements decides both where things
 * sit and what loses room first.
 */
#include "editors/pianoroll/PianoRollToolbarTables.h"

#include "editors/pianoroll/harmony/HarmonyGuides.h"

#include <cmath>

namespace Virodad::PianoRollToolbar
{
// The order also matches pencil to mute in the Item enum, so a new or moved tool has to be placed
// alike in both.
const std::vector<ToolEntry>& toolEntries()
{
    static const std::vector<ToolEntry> entries{
        {"Pencil", "pencil_png", "pencil.png", "Pencil tool (draw notes)", "pianoroll.toggleEditMode"},
        {"Multi", "multitool_png", "multitool.png",
         "Multitool: drag to move/resize/select. Ctrl-click or double-click empty space to add a note.",
         "pianoroll.toggleEditMode"},
        {"Knife", "knife_png", "knife.png", "Knife: drag a line across notes to slice them.",
         "pianoroll.toggleKnifeTool"},
        {"Erase", "eraser_png", "eraser.png", "Erase: click or drag across notes to delete them.",
         "pianoroll.toggleEraseTool"},
        {"Mute", "mute_png", "mute.png", "Mute: click or drag across notes to silence them without deleting them.",
         "pianoroll.toggleMuteTool"},
    };
    return entries;
}

// Ids follow the display order while values are chord kinds, and separators use up ids as well. No
// fixed offset links the two: id 3 is kind 21 and id 7 is kind 1. Convert with the two lookups
// below.
const std::vector<ComboEntry>& chordComboEntries()
{
    static const std::vector<ComboEntry> entries{
        {1, "(chord off)", 0}, {2, "", -1},           {3, "Scale triad", 21}, {4, "Scale 7th", 22},
        {5, "Scale 9th", 23},  {6, "", -1},           {7, "Major", 1},        {8, "Minor", 2},
        {9, "Fifth", 3},       {10, "Major 6th", 4},  {11, "Minor 6th", 5},   {12, "Dom 7th", 6},
        {13, "Major 7th", 7},  {14, "Minor 7th", 8},  {15, "m(maj7)", 9},     {16, "Dom 9th", 10},
        {17, "Major 9th", 11}, {18, "Minor 9th", 12}, {19, "Sus4", 13},       {20, "Sus2", 14},
        {21, "Add9", 15},      {22, "mAdd9", 16},     {23, "Augmented", 17},  {24, "Diminished", 18},
        {25, "Dim 7th", 19},   {26, "m7b5", 20},
    };
    return entries;
}

const std::vector<ComboEntry>& harmonyComboEntries()
{
    // Ids 1..4 for the modes off, scale, chords, both, named as everywhere else.
    static const std::vector<ComboEntry> entries = []
    {
        // Built by a lambda that runs once, when the static is initialised; each id is mode + 1
        // because a combo id of 0 means no selection.
        std::vector<ComboEntry> list;
        for (int mode = 0; mode < 4; ++mode)
            list.push_back ({mode + 1, Harmony::guideModeDisplayName (mode), mode});
        return list;
    }();
    return entries;
}

// Unknown ids and separators both give the fallback: id 2 of the chord list has value -1 and is
// passed over.
int valueForComboId (const std::vector<ComboEntry>& entries, int id, int fallback)
{
    for (const auto& e : entries)
        if (e.id == id && e.value >= 0)
            return e.value;
    return fallback;
}

int comboIdForValue (const std::vector<ComboEntry>& entries, int value)
{
    // Without the check on value, -1 would match the first separator and return its id; with it,
    // -1 gives 0. Kind 21 gives id 3.
    for (const auto& e : entries)
        if (e.value == value && value >= 0)
            return e.id;
    return 0;
}

const std::vector<SnapStep>& snapSteps()
{
    static const std::vector<SnapStep> steps{
        {"Off", 0.0},          {"1/64T", 1.0 / 24.0}, {"1/64", 1.0 / 16.0}, {"1/32T", 1.0 / 12.0},
        {"1/32", 1.0 / 8.0},   {"1/16T", 1.0 / 6.0},  {"1/16", 0.25},       {"1/8T", 1.0 / 3.0},
        {"1/8", 0.5},          {"1/4", 1.0},          {"1/2", 2.0},         {"1/1", 4.0},
    };
    return steps;
}

double nextSnapBeats (double current, bool coarser)
{
    const auto& steps = snapSteps();
    // Index 6 is the 1/16 entry, the starting point for a snap not in the table; it has to move if
    // steps are inserted before it. Adaptive (-1) made coarser therefore gives index 7, 1/8T.
    int at = 6;
    for (int i = 0; i < (int)steps.size(); ++i)
    {
        if (std::abs (steps[(size_t)i].beats - current) <= 1e-9)
        {
            at = i;
            break;
        }
    }
    // The ends hold: finer than "Off" stays "Off" and coarser than 1/1 stays 1/1.
    auto next = juce::jlimit (0, (int)steps.size() - 1, at + (coarser ? 1 : -1));
    return steps[(size_t)next].beats;
}

double horizontalZoomForSlider (double value)
{
    return std::pow (500.0, juce::jlimit (0.0, 1.0, value)) * 0.02;
}

// The middle of the slider is the neutral zoom: 16^0.5 * 0.25 = 1.
double verticalZoomForSlider (double value)
{
    return std::pow (16.0, juce::jlimit (0.0, 1.0, value)) * 0.25;
}

// Inverse of horizontalZoomForSlider(); the base and the limits must agree in both. Clamping first
// keeps the logarithm's argument at 1 or more, so the result stays within 0 to 1.
double sliderForHorizontalZoom (double zoom)
{
    return std::log (juce::jlimit (0.02, 10.0, zoom) / 0.02) / std::log (500.0);
}

// Multiplying by 4 is dividing by the lowest zoom, 0.25. A zoom of 1 gives log 4 / log 16 = 0.5.
double sliderForVerticalZoom (double zoom)
{
    return std::log (juce::jlimit (0.25, 4.0, zoom) * 4.0) / std::log (16.0);
}

int clampLaneHeight (int proposed, int containerHeight)
{
    // The inner max keeps the upper limit from falling below the lower one. A container 200 high
    // leaves 200 - 152 = 48, so the limit becomes 60 and the lane may overlap the reserve; one 600
    // high allows 448.
    return juce::jlimit (minLaneHeight, std::max (minLaneHeight, containerHeight - laneHeightReserve), proposed);
}

Layout layoutContainer (const LayoutInput& in)
{
    Layout out;
    auto area = in.bounds;
    out.toolbar = area.removeFromTop (std::min (toolbarHeight, area.getHeight()));

    auto row = out.toolbar.reduced (5);
    const int h = std::min (22, row.getHeight());
    // Takes the next piece from the left, narrowed to what is left of the row. Once the row is
    // used up, later items get zero width instead of running past the edge.
    auto take = [&row, h] (int width) {
        auto r = row.removeFromLeft (std::min (width, std::max (row.getWidth(), 0)));
        return r.withSizeKeepingCentre (r.getWidth(), h);
    };
    auto gap = [&row] (int width) { row.removeFromLeft (std::min (width, std::max (row.getWidth(), 0))); };

    out.items[play] = take (22);
    gap (6);
    out.items[dividerA] = take (1);
    gap (6);
    for (auto tool : {pencil, multi, knife, erase, mute})
        out.items[tool] = take (28);
    gap (6);
    out.items[dividerB] = take (1);
    gap (6);
    out.items[cut] = take (22);
    gap (2);
    out.items[copy] = take (22);
    gap (2);
    out.items[paste] = take (22);
    gap (8);
    out.items[chordCombo] = take (110);
    gap (12);
    out.items[snapLabel] = take (40);
    out.items[snapCombo] = take (72);
    gap (10);
    out.items[quantize] = take (92);
    gap (6);
    out.items[stretch] = take (70);
    gap (12);
    out.items[arp] = take (36);
    gap (4);
    out.items[ghost] = take (48);

    // The left group uses 778 pixels, so with the 5 pixel margins the harmony controls appear from
    // a container width of 778 + 154 + 10 = 942. Below that their rectangles stay empty and
    // harmonyShown tells the caller to hide them.
    out.harmonyShown = row.getWidth() >= 154;
    if (out.harmonyShown)
    {
        auto combo = row.removeFromRight (84);
        out.items[harmonyCombo] = combo.withSizeKeepingCentre (84, h);
        auto label = row.removeFromRight (std::min (62, row.getWidth()));
        out.items[harmonyLabel] = label.withSizeKeepingCentre (label.getWidth(), h);
    }

    out.loopBar = area.removeFromTop (std::min (in.chordStrip ? 33 : 20, area.getHeight()));
    // Built upwards from the bottom edge: lyrics if shown, then the lane, then the resizer on top
    // of the lane. Each is capped at the height still free.
    if (in.lyricsShown)
        out.lyrics = area.removeFromBottom (std::min (22, area.getHeight()));
    out.lane = area.removeFromBottom (std::min (in.laneHeight, area.getHeight()));
    out.resizer = area.removeFromBottom (std::min (6, area.getHeight()));
    // Laid over the lane's top left corner, not cut out of it, so it takes no room from the lane.
    out.laneSelector = {out.lane.getX() + 2, out.lane.getY() + 6, 120, 22};

    // Kept from before the strips are cut off, so that both zoom sliders are sized from the whole
    // grid area.
    const auto rest = area;
    auto rightStrip = area.removeFromRight (std::min (16, area.getWidth()));
    auto bottomStrip = area.removeFromBottom (std::min (16, area.getHeight()));
    rightStrip.removeFromBottom (std::min (16, rightStrip.getHeight())); // the empty corner
    out.viewport = area;

    // A fifth of the width within 90 to 140, so a grid area 616 wide gives 600 / 5 = 120. The
    // outer min lets it shrink further when the strip itself is shorter.
    auto hZoomWidth = std::min (juce::jlimit (90, 140, (rest.getWidth() - 16) / 5), bottomStrip.getWidth());
    out.hZoom = bottomStrip.removeFromRight (hZoomWidth);
    out.zoomFit = bottomStrip.removeFromRight (std::min (16, bottomStrip.getWidth()));
    out.hScroll = bottomStrip.withSizeKeepingCentre (bottomStrip.getWidth(), std::min (10, bottomStrip.getHeight()));

    // The same scheme with a quarter of the height within 72 to 120: 416 high gives 100. The
    // scroll bar gets whatever remains above it.
    auto vZoomHeight = std::min (juce::jlimit (72, 120, (rest.getHeight() - 16) / 4), rightStrip.getHeight());
    out.vZoom = rightStrip.removeFromBottom (vZoomHeight);
    out.vScroll = rightStrip.withSizeKeepingCentre (std::min (10, rightStrip.getWidth()), rightStrip.getHeight());
    return out;
}
} // namespace Virodad::PianoRollToolbar
