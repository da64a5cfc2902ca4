#pragma once

// The ruler lane of the song start, the timeline markers and the song end as
// chips. Markers are inserted, edited, moved and deleted; the start and end
// flags move (the end may follow the content again); a click on any chip
// seeks there. Marker edits leave as the whole new list (onMarkersChanged),
// range edits as onSongRangeChanged, jumps as onSeekRequested; the lane shows
// its own edit until the store's answer comes back through setMarkers.
// Message thread.

#include "store/ProjectState.h"

#include "Common/gestures/GestureAnchors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// One thing the lane draws: a marker or a song-range flag.
struct MarkerLaneItem
{
    int kind = 1; // 0 start flag, 1 marker, 2 end flag
    int markerIndex = -1;
    double beat = 0.0;
    juce::String label, comment;
    juce::uint32 colour = 0;
    bool automatic = false;
};

class MarkerLane : public juce::Component, public juce::TooltipClient
{
public:

    std::function<void (const std::vector<VirodadStore::MarkerState>&)> onMarkersChanged;
    std::function<void (double start, double end)> onSongRangeChanged;
    std::function<void (double beat)> onSeekRequested;
    std::function<void()> onHideRequested;
    std::function<bool (juce::Point<int>)> onDragAutoScroll;

    void setMarkers (const std::vector<VirodadStore::MarkerState>& markers, double songStart, double songEnd);
    void setContentEndBeat (double beat);
    void setPixelsPerBeat (double ppb);
    void setPlayheadBeat (double beat);
    void setSnapBeats (double beats) { snapBeats = juce::jmax (0.0, beats); }

    std::vector<MarkerLaneItem> buildItems() const;
    juce::Rectangle<int> itemBounds (const MarkerLaneItem& item) const;
    int itemIndexAt (juce::Point<int> p) const;
    // Where a scripted gesture presses: a free spot, a marker at a beat, the
    // start or the end flag; false when there is none (lane coordinates).
    bool findGestureTarget (const Virodad::LanesGesture::Anchor& target, juce::Rectangle<float>& area,
                            float& anchorX) const;
    double snapBeat (double beat) const;
    const std::vector<VirodadStore::MarkerState>& getMarkers() const noexcept { return markers; }
    double getSongStart() const noexcept { return songStartBeat; }
    double getSongEnd() const noexcept { return songEndBeat; }
    int getRepaintRequestCount() const noexcept { return repaintRequests; }

    // Menu choices: 1 insert, 2 hide, 3 edit, 4 colour, 5 delete, 6 automatic end, 7 reset start.
    void handleMenuResult (int itemId, int markerIndex, double beat);
    void applyMarkerEdit (int index, double beat, const juce::String& name, const juce::String& comment,
                          juce::uint32 colour);
    // The standard colours at the marker's chip; a choice recolours it.
    void openColorPicker (int index);

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

private:
    void openEditor (int index, double beat, const juce::String& name, const juce::String& comment, juce::uint32 colour);
    void sortAndReportMarkers();
    void reportSongRange();
    double snapped (double beat) const;

    std::vector<VirodadStore::MarkerState> markers;
    double songStartBeat = 0.0, songEndBeat = -1.0, contentEndBeat = 0.0;
    double pixelsPerBeat = 20.0, playheadBeat = -1.0, snapBeats = 1.0;
    juce::Font labelFont{11.0f};
    bool pressed = false, dragging = false;
    int dragKind = 1, dragIndex = -1;
    float mouseDownX = 0.0f, dragX = 0.0f, grabOffset = 0.0f;
    double dragBeat = 0.0;
    int hoveredItem = -1;
    int repaintRequests = 0;
};
