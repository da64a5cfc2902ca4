#pragma once

#include "mixer/MixerViewModel.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Where each element of one mixer strip lies: one function from the strip's
// rectangle and its channel to rectangles, used alike by painting, hit
// testing, tooltips and UI paths. An empty rectangle means "absent".
namespace Virodad::Mixer
{
// A strip's row: -1 the master, -2 none, 0 and up the track index.
struct RowId
{
    int value = -2;

    static RowId of (const ChannelVM& c) noexcept { return {c.isMaster ? -1 : (c.trackIndex < 0 ? -2 : c.trackIndex)}; }
    bool isMaster() const noexcept { return value == -1; }
    bool operator== (RowId o) const noexcept { return value == o.value; }
};

struct StripMetrics
{
    int inputSectionHeight = 42; // 60 when a shown expanded strip has an audio input
    int sendRowCount = 3;
    bool showScopes = false; // strips leave room at the top for a waveform scope
};

struct StripLayout
{
    struct Insert
    {
        juce::Rectangle<int> bounds;
        InsertKind kind = InsertKind::None;
        int slotIndex = -1;
    };
    struct SendRow
    {
        juce::Rectangle<int> bounds;
        juce::int64 targetId = 0;
    };

    bool valid = false, isMaster = false, collapsed = false;
    int trackIndex = -1;
    juce::int64 trackId = 0;
    juce::Rectangle<int> mute, solo, arm, monitor, fader, pan, name, sendsHeader, audioInput, midiInput, inputLevel,
        delay, addInsert, insertsOverflow, sendsOverflow, colourBand, clipLeft, clipRight, meter, meterLeft, meterRight,
        scale, inputLabel, speakerLayout, warningBadges, surroundButton, icon, insertsHeader, sendsArea, scope, meterTopRow;
    // The sections of an expanded strip, each painted on its own background.
    juce::Rectangle<int> insertsArea, inputSection, panSection, buttonsRow, meterSection, nameRow;
    std::vector<Insert> insertPower, insertSlots;
    std::vector<SendRow> sendRows;
};

constexpr int expandedStripWidth = 105;
constexpr int collapsedStripWidth = 43;
constexpr int stripGap = 1;
constexpr int stripMargin = 2;
constexpr int addButtonAreaWidth = 48;
constexpr int expandedMasterColumn = 109;
constexpr int collapsedMasterColumn = 47;
constexpr int loudnessColumn = 100;

inline int stripWidth (const ChannelVM& c) noexcept
{
    return c.mixerCollapsed ? collapsedStripWidth : expandedStripWidth;
}

StripLayout computeStripLayout (juce::Rectangle<int> strip, const ChannelVM& channel, const StripMetrics& metrics);
// The height of a fader's thumb centre for a taper position (0..1): the 16 px
// thumb travels between 8 px inside either end. The scale beside the fader
// puts each mark where the thumb stands at that value.
int faderThumbY (juce::Rectangle<int> fader, float position) noexcept;

// One shown expanded strip as the send row count sees it.
struct SendRowChannel
{
    int topAreaHeight = 0; // what the strip leaves above its input section
    int insertCount = 0, sendCount = 0;
    bool showScopes = false;
};
// The top area of a strip (canvas height less the fixed sections).
int stripTopAreaHeight (int canvasHeight, int inputSectionHeight);
// How many send rows every strip shows: more than 3 only while one more row
// uncovers more sends than it hides inserts and leaves every inserts area 18
// pixels or more.
int chooseSendRowCount (const std::vector<SendRowChannel>& channels);

// Squares of a row (or column) of n buttons in a cell, left to right.
std::vector<juce::Rectangle<int>> layoutButtonRow (juce::Rectangle<int> cell, int n);
std::vector<juce::Rectangle<int>> layoutButtonColumn (juce::Rectangle<int> cell, int n);
} // namespace Virodad::Mixer
