#pragma once

// The ruler lanes: the ruler with its loop bar, then markers, time
// signatures, tempo and harmony, each in a viewport of its own that scrolls
// with the track lanes.
// The panel owns the stack, lays it out, feeds it musical time and turns the
// lanes' edits into intents. Message thread.

#include "arrangement/lanes/HarmonyLane.h"
#include "arrangement/lanes/MarkerLane.h"
#include "arrangement/lanes/TempoLane.h"
#include "arrangement/lanes/TimeSignatureLane.h"
#include "arrangement/view/WheelIgnoringViewport.h"
#include "widgets/LoopMarkerBar.h"

#include <array>

// One ruler lane as the "Lanes" menu and scripted gestures see it.
struct RulerLaneInfo
{
    int id = 0;
    const char* name = "";
    const char* hideText = "";
    bool visible = true;
    int height = 0;
};

class RulerLaneStack
{
public:
    enum Row
    {
        rulerRow = 0,
        markersRow,
        signaturesRow,
        tempoRow,
        harmonyRow,
        rowCount
    };

    explicit RulerLaneStack (juce::Component& parent);

    // The five lanes in stack order, with their names, hide texts and heights.
    std::array<RulerLaneInfo, rowCount> rulerLaneInfos() const;
    bool isVisible (int row) const { return row >= 0 && row < rowCount && visible[(size_t) row]; }
    // False when nothing changed.
    bool setVisible (int row, bool shown);
    int getTempoLaneHeight() const noexcept { return tempoHeight; }
    bool setTempoLaneHeight (int height);
    // Height of the visible rows below the ruler, and their y from `top`.
    int heightBelowRuler() const;
    int rowTop (int row, int top) const;

    // Places the ruler row at `top` and rows 1..4 below it (a hidden row
    // takes no room), x `left` to `right`; hidden rows get empty bounds.
    void layout (int left, int right, int top);
    // Every row hidden with empty bounds (another view fills the panel); layout shows them again.
    void hideAll();
    void setContentWidth (int width);
    void setScrollX (int x);

    void setPixelsPerBeat (double ppb);
    void setPlayheadBeat (double beat);
    void setSnapBeats (double beats);

    // Row 0: bars and beats, where the loop range is set.
    LoopMarkerBar loopBar;
    MarkerLane markers;
    TimeSignatureLane signatures;
    TempoLane tempo;
    HarmonyLane harmony;

    juce::Component* laneComponent (int row);
    const juce::Component* laneComponent (int row) const;

private:
    WheelIgnoringViewport loopBarView;
    std::array<WheelIgnoringViewport, 4> views;
    std::array<bool, rowCount> visible{true, true, true, true, true};
    int tempoHeight = 44;
    double pixelsPerBeat = -1.0;
};
