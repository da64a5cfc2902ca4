#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where the main window's parts go, computed from the window size and the
// stored panel sizes alone, so the rules are testable without a window.
namespace Virodad::ShellLayout
{
constexpr int titleBarHeight = 26;
constexpr int toolbarHeight = 44;
constexpr int splitterSize = 6;

// The toolbar's controls, in the order they are laid out from the left.
enum ToolbarSlot
{
    returnToStart,
    playPause,
    stop,
    record,
    automationMode,
    automationModeArrow,
    loop,
    metronome,
    countIn,
    tuningFork,
    keyboard,
    keyboardSettings,
    midiActivity,
    playbackTime,
    outputVisualizer,
    tempoColumn,
    volumeColumn,
    musicalSettings,
    systemMeters,
    undo,
    redo,
    remote,
    toolbarSlotCount
};

// A knob column: the knob, the value label under it and the caption.
struct KnobColumn
{
    juce::Rectangle<int> knob, value, caption;
};

// The left-to-right toolbar row; the remote button takes a slot only when shown.
std::array<juce::Rectangle<int>, toolbarSlotCount> layoutToolbar (juce::Rectangle<int> row, bool remoteVisible);
KnobColumn layoutKnobColumn (juce::Rectangle<int> columnSlot);
// The news button at the row's right end; empty when it would come closer
// than 10 pixels to `lastControlRight`.
juce::Rectangle<int> layoutNewsButton (juce::Rectangle<int> row, int windowWidth, int textWidth, int lastControlRight);

// The stored height of the arrangement and the rules that move it with the window.
struct WorkAreaSplit
{
    int arrangementHeight = 375; // the stored height h
    int storedBottomHeight = 0;  // from the settings; used until the view settings are applied
    bool viewSettingsApplied = false;
    int previousWorkHeight = -1;
};

struct Areas
{
    juce::Rectangle<int> titleBar, toolbar, work, status;
    juce::Rectangle<int> browser, verticalSplitter;
    juce::Rectangle<int> arrangement, horizontalSplitter, bottom;
    int splitterMin = 0, splitterMax = 0, splitterPosition = 0;
    int browserWidth = 0; // the clamped width, stored back by the caller
};

struct Inputs
{
    int width = 0, height = 0;
    bool browserShown = true;
    int browserWidth = 260;
    bool bottomShown = true;
};

// Moves `split` as the layout rules say (the stored height follows the window).
Areas layout (const Inputs& in, WorkAreaSplit& split);

// The status row's line and, while shown, the progress bar at its right end:
// min(W - 12, 220) of the span from x = 6, 2 px lower, 4 px narrower and 4 px
// less tall than its share.
struct StatusRow
{
    juce::Rectangle<int> text, progress;
};
StatusRow placeStatusProgress (juce::Rectangle<int> status, bool progressShown);
} // namespace Virodad::ShellLayout
