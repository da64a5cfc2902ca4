#pragma once

// The ruler lane of the tempo map: the tempo points as a curve over a bar and
// beat grid, edited through the automation lane editor on a display lane
// whose values are BPM mapped into a range fitted around the tempo. Edits
// leave as the whole new point list (onTempoPointsChanged), once per gesture;
// store echoes are ignored while a gesture runs. The bottom 4 pixels resize
// the lane. Message thread.

#include "Common/AutomationLane.h"
#include "Common/MusicalTime.h"
#include "widgets/AutomationLaneEditor.h"

#include "Common/gestures/GestureAnchors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class TempoLane : public juce::Component, public juce::TooltipClient
{
public:
    TempoLane();

    std::function<void()> onDisplayRangeChanged;
    std::function<void (const std::vector<Virodad::TempoPoint>&)> onTempoPointsChanged;
    std::function<void()> onHideRequested;
    std::function<void (int)> onHeightChanged;

    void setTempo (double bpm, const std::vector<Virodad::TempoPoint>& points);
    void setMeterMap (const Virodad::MeterMap& map);
    void setPixelsPerBeat (double ppb);
    void setPlayheadBeat (double beat);
    void setSnapBeats (double beats) { snapBeats = juce::jmax (0.0, beats); }
    void setContentEndBeat (double beat);

    juce::String maxBpmText() const { return formatBpm (displayMaxBpm); }
    juce::String minBpmText() const { return formatBpm (displayMinBpm); }
    bool bpmToY (double bpm, float& y) const;
    // Where a scripted gesture presses: a free spot at a beat and BPM, the
    // point at a beat or the curve handle after it; false when there is none.
    bool findGestureTarget (const Virodad::LanesGesture::Anchor& target, juce::Rectangle<float>& area,
                            float& anchorX) const;
    static juce::String formatBpm (double bpm);

    const std::vector<Virodad::TempoPoint>& getPoints() const noexcept { return tempoMap.getPoints(); }
    const AutomationLane& getDisplayLane() const noexcept { return displayLane; }
    double getDisplayMin() const noexcept { return displayMinBpm; }
    double getDisplayMax() const noexcept { return displayMaxBpm; }
    Virodad::AutomationLaneEditor::Callbacks makeCallbacks();
    Virodad::AutomationLaneEditor::LaneArea makeLaneArea() const;
    void addTempoPoint (double beat, double bpm);

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

private:
    void rebuildDisplayLane();
    void fitDisplayRange (bool expandOnly);
    void applyTempoPoints (std::vector<Virodad::TempoPoint> list);
    void commitTempoPoints();
    void paintGrid (juce::Graphics& g);
    void showTempoMenu (juce::Point<int> position);
    bool gestureRunning() const;
    double bpmOf (float v) const { return displayMinBpm + (displayMaxBpm - displayMinBpm) * v; }
    float valueOf (double bpm) const;

    Virodad::TempoMap tempoMap; // the points shown, sanitised, with the map's lookup tables
    Virodad::MeterMap meterMap;
    AutomationLane displayLane;
    Virodad::AutomationLaneEditor editor;
    double pixelsPerBeat = 20.0, playheadBeat = -1.0, contentEndBeat = -1.0, snapBeats = 1.0;
    double displayMinBpm = 100.0, displayMaxBpm = 140.0;
    int gestureDepth = 0;
    bool pointGesture = false;
    bool resizing = false;
    int resizeStartScreenY = 0, resizeStartHeight = 44;
};
