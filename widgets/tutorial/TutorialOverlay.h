#pragma once

#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A transparent layer over the whole main window that shows what a tutorial
// or a control client wants noticed: a gliding pointer, press markers and
// click ripples, a pulsing highlight (optionally dimming the rest), a caption
// and the key caps of a gesture. It lets every mouse event through except
// while a dwell zoom intercepts one click. Its own 30 Hz clock animates and
// expires what it shows and stops when nothing moves.
//
// With the remote mark set (the command came through the control server) the
// operating system's pointer follows the path and real clicks are sent — but
// only where system input is allowed (test mode) and only inside the window;
// otherwise the overlay draws its own arrow. Message thread only.
namespace Virodad
{
// The glide's easing: 0 at 0, 0.5 at 0.5, 1 at 1; progress outside 0..1 is held to it.
float easeInOutQuad (float x) noexcept;

// Whether the main window's tutorial overlay shows anything now, for code that
// cannot reach the shell; false while no shell answers.
void setTutorialOverlayShowingPredicate (std::function<bool()> predicate);
bool isTutorialOverlayShowing();

class TutorialOverlay : public juce::Component, private UiClockedTimer
{
public:
    TutorialOverlay();
    ~TutorialOverlay() override;

    // Moving the system pointer and clicking are allowed at all (test mode).
    void setSystemInputAllowed (bool allowed) noexcept { systemInputAllowed = allowed; }
    void setRemoteMark (bool mark) noexcept { remoteMark = mark; }
    // Whether the system pointer stands in for the drawn arrow.
    bool drivesSystemPointer() const noexcept { return remoteMark && systemInputAllowed; }

    void movePointer (juce::Point<float> point, int durationMs);
    void placePointerAt (juce::Point<float> point);
    void setPointerVisible (bool visible);
    bool wasPointerShown() const noexcept { return pointerShown; }
    juce::Point<float> getPointerPosition() const noexcept { return current; }

    void startDrag (juce::Point<float> from, juce::Point<float> to, const juce::String& label, int durationMs);
    // Rings starting startMs (the counter's time) apart by 150 ms; osClick sends
    // a real click once they start when the system pointer is driven.
    void startClickRipple (juce::Point<float> at, int rings, double startMs, bool osClick);
    void setGesturePointerActive (bool active);
    void showPressMarker (juce::Point<float> at, bool asDrag);
    void endPressMarker (juce::Point<float> releasePoint);
    void setKeyCaps (const juce::StringArray& labels);
    void armDwellZoom (double dueMs);
    void setCaption (const juce::String& text, int durationMs);
    // A highlight that follows a component while it shows, or a fixed rectangle.
    void setHighlight (juce::Rectangle<float> area, bool dimRest, int durationMs, juce::Component* follow = nullptr);

    // The gesture's caption lines, shown until endGesture fades them out.
    void setCaptionLines (const juce::StringArray& lines);
    // Shows a hover mark instead of a press for gestures that press no button.
    void showHoverMark (juce::Point<float> at);
    void startArrivalPulse();
    // The gesture display ends: press marks cleared, its caption faded out.
    void endGesture();

    void clearHighlightAndCaption();
    void clearAll();

    // The cursor's point now while it glides from one point to the next; stored as its current position.
    juce::Point<float> updateCursorGlide();
    // A ring fading out over 360 ms from startMs, growing from 5 px by growth; nothing when startMs <= 0.
    void drawClickRipple (juce::Graphics& g, double startMs, juce::Point<float> centre, float growth, float baseOpacity) const;

    // From the first pointer shown until a full clear, and while anything is on screen.
    bool isBusy() const noexcept;
    bool isHighlightActive() const noexcept { return highlight.active; }
    bool isCaptionVisible() const noexcept { return caption.visible; }
    bool isClickRippleActive() const noexcept { return ripple.active; }
    int getKeyCapCount() const noexcept { return keyCaps.size(); }
    bool isInterceptingClicks() const noexcept { return intercepting; }
    bool isPressShown() const noexcept { return pressed || pressTime > 0.0; }
    bool isReleaseShown() const noexcept { return releaseTime > 0.0; }
    bool isHoverMarkShown() const noexcept { return hoverTime > 0.0; }
    bool isArrivalPulseActive() const noexcept { return arrivalPulse; }
    const juce::StringArray& getCaptionLines() const noexcept { return captionLines; }
    // Where the caption and the gesture's caption lines are drawn now: centred
    // above the lesson bar, lifted as little as needed to cover nothing the
    // step points at (the highlight, the pointer and its press); empty when not shown.
    juce::Rectangle<float> getCaptionBounds() const;
    // What the step points at now: the highlight with its ring, the pointer's
    // arrow and its press, a drag's ends.
    juce::Array<juce::Rectangle<float>> pointedAreas() const;
    juce::Rectangle<float> getCaptionLinesBounds() const;
    // How far boxes spanning `stack` move up so that they cover none of
    // `avoid` and stay at least `top` below the top edge: 0 when they cover
    // none already, or when no such place exists.
    static float captionLift (juce::Rectangle<float> stack, const juce::Array<juce::Rectangle<float>>& avoid, float top);
    double getCaptionFadeStart() const noexcept { return captionFadeStart; }
    bool isClockRunning() const noexcept { return isTimerRunning(); }

    // Tests replace the high-resolution counter and the system pointer calls.
    std::function<double()> now = [] { return juce::Time::getMillisecondCounterHiRes(); };
    std::function<void (juce::Point<int>)> moveSystemPointer;
    std::function<void()> clickSystemPointer;
    void tick() { timerCallback(); }

    void paint (juce::Graphics&) override;
    void parentSizeChanged() override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int, int) override { return intercepting; }

private:
    void timerCallback() override;
    void startClock();
    juce::Point<float> pointerNow (double t);
    bool pointerMoving (double t) const;
    bool animating (double t) const;
    void followWithSystemPointer (juce::Point<float> overlayPoint);
    void paintArrow (juce::Graphics&, juce::Point<float>) const;
    void paintDrag (juce::Graphics&, double t);
    void paintKeyCaps (juce::Graphics&, double t) const;
    void paintCaption (juce::Graphics&, juce::Rectangle<float> box) const;
    void paintCaptionLines (juce::Graphics&, double t, juce::Rectangle<float> box) const;
    // The boxes' places above the lesson bar, before any lift; empty when not shown.
    juce::Rectangle<float> restingCaptionBox() const;
    juce::Rectangle<float> restingCaptionLinesBox() const;
    float currentCaptionLift() const;

    bool remoteMark = false, systemInputAllowed = false;
    bool pointerVisible = false, pointerShown = false;
    juce::Point<float> from, to, current;
    double pointerStart = 0.0;
    int pointerDuration = 1;

    struct Drag
    {
        bool active = false;
        juce::Point<float> from, to;
        double start = 0.0;
        int duration = 900;
        juce::String label;
    } drag;

    struct Ripple
    {
        bool active = false, osClickPending = false;
        juce::Point<float> at;
        int rings = 1;
        double start = 0.0;
    } ripple;

    bool gesturePointer = false;
    bool pressed = false, pressAsDrag = false;
    juce::Point<float> pressPoint, releasePoint;
    double pressTime = 0.0, releaseTime = 0.0;
    juce::Point<float> hoverPoint;
    double hoverTime = 0.0;
    bool arrivalPulse = false;
    double arrivalTime = 0.0;
    juce::StringArray captionLines, fadingCaptionLines;
    double captionFadeStart = 0.0;
    juce::StringArray keyCaps;
    double keyFadeStart = 0.0;
    juce::Point<int> lastSystemPointer {-1000000000, -1000000000};
    bool dwellArmed = false;
    double dwellDue = 0.0;
    bool intercepting = false;

    struct Highlight
    {
        bool active = false, dim = false, follows = false;
        juce::Rectangle<float> area;
        juce::Component::SafePointer<juce::Component> followed;
        double expiry = 0.0;
    } highlight;
    float pulseAngle = 0.0f;

    struct Caption
    {
        bool visible = false;
        juce::String text;
        double expiry = 0.0;
    } caption;
};
} // namespace Virodad
