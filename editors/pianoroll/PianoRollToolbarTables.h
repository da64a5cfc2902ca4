#pragma once

// The piano roll toolbar's fixed tables and its layout, as plain values so
// they are tested without components: tool buttons, chord and harmony combo
// entries, the snap steps, the zoom-slider mappings and where every item of
// the container goes. Any thread.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Virodad::PianoRollToolbar
{
struct ToolEntry
{
    const char* text;
    const char* iconResource;
    const char* iconFile;
    const char* tooltip;
    const char* commandId;
};
const std::vector<ToolEntry>& toolEntries(); // index = the note surface's tool

struct ComboEntry
{
    int id;
    juce::String text;
    int value; // -1 for a separator
};
const std::vector<ComboEntry>& chordComboEntries();   // value = chord kind
const std::vector<ComboEntry>& harmonyComboEntries(); // value = guide mode
int valueForComboId (const std::vector<ComboEntry>& entries, int id, int fallback);
int comboIdForValue (const std::vector<ComboEntry>& entries, int value); // 0 when none

struct SnapStep
{
    const char* text;
    double beats;
};
const std::vector<SnapStep>& snapSteps(); // "Off" .. "1/1"; "Adaptive" (-1) is not a step
// The next step finer or coarser than the current snap; an unlisted snap counts as 1/16.
double nextSnapBeats (double current, bool coarser);

// Zoom sliders run 0..1: horizontal 0.02..10, vertical 0.25..4, both exponential.
double horizontalZoomForSlider (double value);
double verticalZoomForSlider (double value);
double sliderForHorizontalZoom (double zoom);
double sliderForVerticalZoom (double zoom);

constexpr int toolbarHeight = 32;
constexpr int defaultLaneHeight = 100;
constexpr int minLaneHeight = 60;
// Rows kept for the toolbar, loop bar and a little grid when the lane grows.
constexpr int laneHeightReserve = 152;
int clampLaneHeight (int proposed, int containerHeight);

enum Item
{
    play, dividerA, pencil, multi, knife, erase, mute, dividerB, cut, copy, paste, chordCombo, snapLabel, snapCombo,
    quantize, stretch, arp, ghost, harmonyLabel, harmonyCombo, itemCount
};

struct Layout
{
    juce::Rectangle<int> items[itemCount];
    bool harmonyShown = false;
    juce::Rectangle<int> toolbar, loopBar, lyrics, lane, resizer, laneSelector, viewport;
    juce::Rectangle<int> hScroll, vScroll, hZoom, vZoom, zoomFit;
};

struct LayoutInput
{
    juce::Rectangle<int> bounds;
    int laneHeight = defaultLaneHeight;
    bool chordStrip = false; // the loop bar shows chords
    bool lyricsShown = false; // the lyrics row has its place only while shown
};

Layout layoutContainer (const LayoutInput& in);
} // namespace Virodad::PianoRollToolbar
