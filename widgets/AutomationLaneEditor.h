#pragma once

#include "Common/AutomationLane.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace Virodad
{
// The pointer-editing engine of every automation curve: hover, add, move,
// delete, bend, rubber-band selection and group moves. It never changes a
// lane; it asks its host through the callbacks and reads the new lane on the
// next call. Message thread only.
class AutomationLaneEditor
{
public:
    struct LaneArea
    {
        double pixelsPerBeat = 1.0;
        int right = 0;
        int top = 0;
        int height = 0;
        int originX = 0; // x of beat 0
        juce::String label;
        juce::Colour colour{0xff40a0ff};
        float baselineValue = 0.0f; // the value the fill under the curve reaches down to
        float contentEndX = -1.0f;  // right of it the curve stops; negative for the right edge
        std::function<juce::String (float value)> formatValue; // the hovered point's tip; none without
        juce::uint64 laneKey = 0;                              // 0 = none
    };

    struct Callbacks
    {
        std::function<void (double beat, float value)> onAddPoint;
        std::function<void (int index, double beat, float value)> onMovePoint;
        std::function<void (double beat, int index)> onRemovePoint;
        std::function<void (int index, double beat)> onPointMoveFinished;
        std::function<void (int index, float curve)> onSetSegmentCurve;
        std::function<void (int index, int shape)> onSetSegmentShape;
        std::function<void (int index, float value)> onSetPointValue;
        std::function<double (int index, double beat)> constrainBeat;
        std::function<void()> onBeginBatch;
        std::function<void()> onEndBatch;
        std::function<void (juce::Point<float> position, int pointIndex)> onLaneMenu;
        std::function<juce::String (float value)> formatValue;
        juce::String valueSuffix;
        std::function<std::optional<float> (const juce::String&)> parseValue;
        std::function<juce::String (const juce::String& text, int direction, bool fine)> stepValueText;
        std::function<const AutomationLane*()> getLane;
        std::function<void()> onGestureStart;
        std::function<void()> onGestureEnd;
        std::function<void (const std::vector<AutomationPoint>&)> onReplacePoints;
    };

    // Lane geometry.
    static float valueToY (float value, const LaneArea& area);
    static float yToValue (float y, const LaneArea& area);
    static double xToBeat (float x, const LaneArea& area, double snapBeats);
    static float beatToX (double beat, const LaneArea& area);
    static int findPointAt (const AutomationLane* lane, juce::Point<float> p, const LaneArea& area, float radius);
    static int findSegmentAt (const AutomationLane* lane, juce::Point<float> p, const LaneArea& area, float tolerance);
    struct HandleHit
    {
        int segment = -1;
        int handle = 0;
    };
    static HandleHit findCurveHandleAt (const AutomationLane* lane, juce::Point<float> p, const LaneArea& area,
                                        float radius);
    static float segmentPixelSpan (const AutomationLane& lane, int index, const LaneArea& area);
    static double gridBeatNear (float x, const LaneArea& area, double snapBeats, float tolerance);
    static float curveForDragValue (float target, float startValue, float endValue, int shape, int handle);
    static float curveHandleRadius (const LaneArea& area);
    // Curve handles: none on a held or nearly flat segment, two on an S-curve.
    static bool hasCurveHandle (const AutomationLane* lane, int segment, const LaneArea& area);
    static int curveHandleCount (const AutomationLane* lane, int segment, const LaneArea& area);
    static juce::Point<float> curveHandlePosition (const AutomationLane* lane, int segment, const LaneArea& area,
                                                   int handle);
    // The inner drawing points of a segment; the list holds its start, the caller adds its end.
    static void appendSegmentSamples (std::vector<juce::Point<float>>& points, const AutomationLane& lane, int segment,
                                      const LaneArea& area);
    // The vertical line where a click would add a point.
    static void paintAddPointGuide (juce::Graphics& g, const LaneArea& area, double beat);
    // One lane: background, baseline, label, the curve with its fill, the
    // handles, the highlighted segments, the points and the hovered value's
    // tip. Point and segment arguments are indices or -1.
    static void paintLaneArea (juce::Graphics& g, const LaneArea& area, const AutomationLane* lane, int hoveredPoint,
                               int activePoint, bool showLabel, int highlightedSegment, int secondarySegment,
                               bool showCurveHandles);

    // Points moved by a group move, sorted stably by beat, and where the moved
    // points ended up.
    struct GroupMoveResult
    {
        std::vector<AutomationPoint> points;
        std::vector<int> selection;
    };
    static GroupMoveResult computeGroupMove (const AutomationLane& lane, const std::vector<int>& selected,
                                             double deltaBeats, float deltaValue);

    bool mouseDown (const juce::MouseEvent& e, const LaneArea& area, const AutomationLane* lane, double snapBeats,
                    const Callbacks& callbacks, juce::Component* host);
    void mouseDrag (const juce::MouseEvent& e, const LaneArea& area, const AutomationLane* lane, double snapBeats,
                    const Callbacks& callbacks);
    void mouseUp (const Callbacks& callbacks, const AutomationLane* lane);
    bool mouseMove (juce::Point<float> position, const LaneArea& area, const AutomationLane* lane, double snapBeats,
                    juce::Component* host);
    bool resetInteraction();
    void resetAll();
    void paint (juce::Graphics& g, const LaneArea& area, const AutomationLane* lane, bool interactive, bool showLabel);

    // Replace the built-in value popup and segment-shape menu when set.
    std::function<void (const juce::MouseEvent&, const AutomationLane*, int index, const Callbacks&)> openValuePopup;
    std::function<void (int segment, const AutomationLane*, const Callbacks&, juce::Point<int> screenPoint)>
        showSegmentShapeMenu;

    bool multiSelectEnabled = false;
    bool curveHandlesEnabled = true;
    bool rightClickDeletesPoint = true;
    bool sCurveOffered = true;

    const std::vector<int>& getSelection() const noexcept { return selection; }
    juce::Rectangle<float> getRubberBand() const noexcept { return rubberBandRect; }
    bool isPointDragActive() const noexcept { return pointDragActive; }
    // A point drag, curve drag, rubber band or group move is running.
    bool isDragActive() const noexcept
    {
        return pointDragActive || curveDragActive || rubberBandActive || groupMoveActive;
    }
    bool isGhostVisible() const noexcept { return ghostVisible; }
    double getGhostBeat() const noexcept { return ghostBeat; }
    int getHoveredPoint() const noexcept { return hoveredPoint; }
    bool isOverCurveHandle() const noexcept { return overCurveHandle; }

private:
    void toggleHold (int index, const AutomationLane& lane, const Callbacks& callbacks);
    void clearSelection();

    // Hover.
    int hoveredPoint = -1;
    int hoveredSegment = -1;
    bool overCurveHandle = false;
    bool hoverSawLane = false;
    double ghostBeat = -1.0;
    bool ghostVisible = false;

    // Point drag.
    bool pointDragActive = false;
    int dragIndex = -1;
    double dragBeat = 0.0;
    bool levelGuideActive = false;
    float levelGuideValue = 0.0f;
    int levelGuideSegment = -1;

    // Curve drag.
    bool curveDragActive = false;
    int curveSegment = -1;
    int curveHandle = 0;
    float curvePressY = 0.0f;
    float curveStart = 0.0f;
    bool curveRising = true;
    float curveStartValue = 0.0f, curveEndValue = 0.0f;
    int curveStartShape = 0;
    bool curveFine = false;
    bool curveRelative = false;

    // Selection and rubber band.
    juce::uint64 selectionLaneKey = 0;
    std::vector<int> selection;
    bool rubberBandActive = false;
    juce::Point<float> rubberBandStart;
    juce::Rectangle<float> rubberBandRect;

    // Group move.
    bool groupMoveActive = false;
    double groupDeltaBeats = 0.0;
    float groupDeltaValue = 0.0f;
    double groupAnchorBeat = 0.0;
    float groupAnchorValue = 0.0f;
};
} // namespace Virodad
