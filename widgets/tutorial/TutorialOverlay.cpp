/*
 * Paints the lesson's pointer, highlight, captions, key caps and click marks, and can move and
 * click the system pointer along with them. The setters only record state and start times; most
 * then call startClock, and both timerCallback and paint work out the current frame from now().
 * timerCallback retires what has expired, then drives the system pointer, then stops the clock
 * once animating finds nothing left to move. A start or expiry time of 0 means that the effect is
 * off or has no end. The pointer position lives in current, which pointerNow refreshes from the
 * running drag or else from the glide between from and to.
 */
#include "widgets/tutorial/TutorialOverlay.h"

#include "platform/SyntheticPointer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Virodad
{
namespace
{
// The tutorial marks keep one fixed look over every theme, so they read the
// same in lessons and screenshots whichever theme is active.
const juce::Colour accent (79, 163, 255);
const juce::Colour keyCapBody (30, 35, 43);
// Rings start 150 ms apart and live 240 ms, so neighbouring rings overlap by 90 ms.
constexpr double rippleSpacingMs = 150.0, rippleRingMs = 240.0, markerMs = 360.0, keyFadeMs = 450.0;
constexpr double captionFadeMs = 450.0;


// The process-wide view of the overlay; message thread only.
std::function<bool()>& showingPredicate()
{
    // Created on first use, so it can be set or asked from any static initialiser.
    static std::function<bool()> predicate;
    return predicate;
}

void ring (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness, float alpha)
{
    g.setColour (accent.withAlpha (alpha));
    g.drawEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre), thickness);
}
} // namespace

// Accelerates to the midpoint, then slows down symmetrically: 0.25 gives 0.125, 0.5 gives 0.5,
// 0.75 gives 0.875. The clamp lets callers pass progress beyond the end, where the result rests at
// 1.
float easeInOutQuad (float x) noexcept
{
    x = juce::jlimit (0.0f, 1.0f, x);
    return x < 0.5f ? 2.0f * x * x : 1.0f - (2.0f - 2.0f * x) * (2.0f - 2.0f * x) / 2.0f;
}

void setTutorialOverlayShowingPredicate (std::function<bool()> predicate) { showingPredicate() = std::move (predicate); }

// Answers false until a predicate has been installed.
bool isTutorialOverlayShowing()
{
    const auto& predicate = showingPredicate();
    return predicate && predicate();
}

// Bound to itself: nothing to animate while the window it covers is hidden.
TutorialOverlay::TutorialOverlay() : UiClockedTimer (this, UiClockedTimer::ownerBound)
{
    setInterceptsMouseClicks (true, false); // hitTest lets everything through unless a dwell click is caught
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // Takes physical pixels. The platform call wants them as they are, while JUCE's mouse source
    // works in scaled units: at scale 1.5, physical (300, 150) becomes (200, 100).
    moveSystemPointer = [] (juce::Point<int> p)
    {
        Platform::moveSystemPointerTo (p.x, p.y);
        // The framework keeps its own idea of where the mouse is; hover and
        // drag code read that one.
        const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (p.toFloat() / scale);
    };
    clickSystemPointer = [] { Platform::clickSystemPointerOverOwnWindow(); };
}

TutorialOverlay::~TutorialOverlay() = default;

// A running clock is left alone, so frequent setter calls do not keep pushing its next tick back.
// The repaint shows the new state without waiting for that tick.
void TutorialOverlay::startClock()
{
    if (! isTimerRunning())
        startTimerHz (30);
    repaint();
}

void TutorialOverlay::movePointer (juce::Point<float> point, int durationMs)
{
    // A pointer that has not been shown yet appears at its target; otherwise it glides from
    // wherever it is now, even in the middle of an earlier glide.
    from = pointerShown ? current : point;
    to = point;
    pointerStart = now();
    // At least 1, because updateCursorGlide divides by it.
    pointerDuration = juce::jmax (1, durationMs);
    pointerVisible = pointerShown = true;
    startClock();
}

// Moves the pointer without changing whether it is visible.
void TutorialOverlay::placePointerAt (juce::Point<float> point)
{
    from = to = current = point;
    pointerStart = now();
    pointerDuration = 1;
    startClock();
}

void TutorialOverlay::setPointerVisible (bool visible)
{
    pointerVisible = visible;
    // Stays set when the pointer is hidden, so the next movePointer glides from the last position.
    // Only clearAll resets it.
    pointerShown = pointerShown || visible;
    startClock();
}

// The drag runs in three parts: 250 ms at the start point, durationMs of movement and 250 ms at
// the end point. While it is active, pointerNow ignores the glide.
void TutorialOverlay::startDrag (juce::Point<float> dragFrom, juce::Point<float> dragTo, const juce::String& label,
                                 int durationMs)
{
    drag = {true, dragFrom, dragTo, now(), juce::jmax (1, durationMs), label};
    current = dragFrom;
    startClock();
}

// startMs may lie in the future; the rings and the system click then wait for it.
void TutorialOverlay::startClickRipple (juce::Point<float> at, int rings, double startMs, bool osClick)
{
    ripple = {true, osClick, at, juce::jlimit (1, 3, rings), startMs};
    startClock();
}

void TutorialOverlay::setGesturePointerActive (bool active)
{
    gesturePointer = active;
    if (active)
        pointerVisible = pointerShown = true;
    startClock();
}

// The press point stays put for the dashed drag line, while pressTime times the ring around it.
void TutorialOverlay::showPressMarker (juce::Point<float> at, bool asDrag)
{
    pressed = true;
    pressAsDrag = asDrag;
    pressPoint = at;
    pressTime = now();
    startClock();
}

void TutorialOverlay::endPressMarker (juce::Point<float> at)
{
    pressed = false;
    releasePoint = at;
    releaseTime = now();
    startClock();
}

// An empty list starts the fade but keeps the old labels, since paintKeyCaps still needs them;
// timerCallback removes them 450 ms later. New labels cancel a fade in progress.
void TutorialOverlay::setKeyCaps (const juce::StringArray& labels)
{
    if (! labels.isEmpty())
    {
        keyCaps = labels;
        keyFadeStart = 0.0;
    }
    else if (! keyCaps.isEmpty())
        keyFadeStart = now();
    startClock();
}

// dueMs is a time on the now() clock, not a delay. The click itself happens in timerCallback, and
// only when the overlay drives the system pointer.
void TutorialOverlay::armDwellZoom (double dueMs)
{
    dwellArmed = true;
    dwellDue = dueMs;
    startClock();
}

void TutorialOverlay::setCaption (const juce::String& text, int durationMs)
{
    caption.text = text;
    caption.visible = text.isNotEmpty();
    // Durations below 1 ms mean no expiry: the caption stays until it is replaced or cleared.
    caption.expiry = durationMs >= 1 ? now() + durationMs : 0.0;
    startClock();
}

void TutorialOverlay::setHighlight (juce::Rectangle<float> area, bool dimRest, int durationMs, juce::Component* follow)
{
    highlight.active = true;
    highlight.dim = dimRest;
    highlight.area = area;
    highlight.followed = follow;
    // Kept apart from the pointer itself: a deleted component turns the pointer null, and this
    // flag then still tells a lost target from a fixed area that never followed anything.
    highlight.follows = follow != nullptr;
    highlight.expiry = durationMs >= 1 ? now() + durationMs : 0.0;
    startClock();
}

// Steady lines need no clock, so a single repaint is enough. Resetting the fade time also hides
// lines still fading out from the previous gesture.
void TutorialOverlay::setCaptionLines (const juce::StringArray& lines)
{
    captionLines = lines;
    captionLines.removeEmptyStrings();
    captionFadeStart = 0.0;
    repaint();
}

void TutorialOverlay::showHoverMark (juce::Point<float> at)
{
    hoverPoint = at;
    hoverTime = now();
    startClock();
}

void TutorialOverlay::startArrivalPulse()
{
    arrivalPulse = true;
    arrivalTime = now();
    startClock();
}

void TutorialOverlay::endGesture()
{
    pressed = false;
    pressAsDrag = false;
    if (! captionLines.isEmpty())
    {
        // The fade works on a copy, which leaves captionLines free for the next gesture.
        fadingCaptionLines = captionLines;
        captionLines.clear();
        captionFadeStart = now();
    }
    startClock();
}

// Leaves the pointer, a running drag and the ripple alone; clearAll removes those as well.
void TutorialOverlay::clearHighlightAndCaption()
{
    highlight = {};
    caption = {};
    captionLines.clear();
    fadingCaptionLines.clear();
    captionFadeStart = 0.0;
    keyCaps.clear();
    keyFadeStart = 0.0;
    pressed = false;
    pressTime = releaseTime = 0.0;
    repaint();
}

void TutorialOverlay::clearAll()
{
    clearHighlightAndCaption();
    pointerVisible = pointerShown = false;
    gesturePointer = false;
    ripple = {};
    drag = {};
    // Drops the rest of a glide, so that a later refresh of the position does not carry the
    // pointer on to its old target.
    from = to = current;
    pointerStart = 0.0;
    pointerDuration = 1;
    hoverTime = arrivalTime = 0.0;
    arrivalPulse = false;
    dwellArmed = false;
    intercepting = false;
    // The repaint requested by clearHighlightAndCaption still comes after this and wipes the
    // picture.
    stopTimer();
}

// Not the same as animating: a resting pointer or steady caption lines count here although they
// need no frames. Since pointerShown survives hiding, the overlay stays busy after its first
// pointer until clearAll.
bool TutorialOverlay::isBusy() const noexcept
{
    return pointerShown || highlight.active || caption.visible || drag.active || ripple.active || gesturePointer
           || ! keyCaps.isEmpty() || ! captionLines.isEmpty() || captionFadeStart > 0.0;
}

juce::Point<float> TutorialOverlay::updateCursorGlide()
{
    const auto progress = (float) ((now() - pointerStart) / pointerDuration);
    current = from + (to - from) * easeInOutQuad (progress);
    return current;
}

juce::Point<float> TutorialOverlay::pointerNow (double t)
{
    if (drag.active)
    {
        const auto e = t - drag.start;
        // With a duration of 1000 ms, e = 750 is 500 ms into the movement, exactly halfway between
        // the two points.
        if (e < 250.0)
            current = drag.from;
        else if (e < drag.duration + 250.0)
            current = drag.from + (drag.to - drag.from) * easeInOutQuad ((float) ((e - 250.0) / drag.duration));
        else
            current = drag.to;
        return current;
    }
    juce::ignoreUnused (t);
    return updateCursorGlide();
}

bool TutorialOverlay::pointerMoving (double t) const
{
    return pointerVisible && t - pointerStart < pointerDuration;
}

// Decides whether the clock keeps running. A highlight counts because it pulses; a caption counts
// only with an expiry, which timerCallback has to notice. An effect added to the overlay must be
// listed here or it freezes when the clock stops.
bool TutorialOverlay::animating (double t) const
{
    return pointerMoving (t) || highlight.active || (caption.visible && caption.expiry > 0.0) || drag.active
           || ripple.active || dwellArmed || intercepting || gesturePointer || pressed || pressTime > 0.0
           || releaseTime > 0.0 || ! keyCaps.isEmpty() || hoverTime > 0.0 || arrivalPulse || captionFadeStart > 0.0;
}

void TutorialOverlay::followWithSystemPointer (juce::Point<float> overlayPoint)
{
    // Only inside the window: the system pointer never wanders over other programs.
    if (! isShowing() || ! getLocalBounds().toFloat().contains (overlayPoint) || ! moveSystemPointer)
        return;
    // Component coordinates are in JUCE's scaled units; moveSystemPointer expects physical pixels.
    const auto scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    const auto screen = (localPointToGlobal (overlayPoint) * scale).roundToInt();
    moveSystemPointer (screen);
}

void TutorialOverlay::timerCallback()
{
    const auto t = now();
    if (highlight.follows)
    {
        // The area is read again on each tick, so the highlight keeps up with layout changes and
        // scrolling. It ends when its component is deleted or no longer showing.
        if (auto* c = highlight.followed.getComponent(); c != nullptr && c->isShowing())
            highlight.area = getLocalArea (c, c->getLocalBounds()).toFloat();
        else
            highlight = {};
    }
    if (highlight.active && highlight.expiry > 0.0 && t >= highlight.expiry)
        highlight = {};
    if (caption.visible && caption.expiry > 0.0 && t >= caption.expiry)
        caption.visible = false;
    if (drag.active && t - drag.start >= drag.duration + 500.0)
    {
        drag.active = false;
        // Leaves the pointer at the end of the drag; otherwise it would jump back to the target of
        // the last glide.
        from = to = current = drag.to;
    }
    // This is the moment the last ring ends: with three rings it starts at 300 ms and lives 240,
    // and 150 * 3 + 90 is the same 540.
    if (ripple.active && t > ripple.start + rippleSpacingMs * ripple.rings + 90.0)
        ripple.active = false;
    if (keyFadeStart > 0.0 && t - keyFadeStart >= keyFadeMs)
    {
        keyCaps.clear();
        keyFadeStart = 0.0;
    }
    // Kept while the button is held, however long that takes, and dropped only after the release.
    if (pressTime > 0.0 && ! pressed && t - pressTime >= markerMs)
        pressTime = 0.0;
    if (releaseTime > 0.0 && t - releaseTime >= markerMs)
        releaseTime = 0.0;
    if (hoverTime > 0.0 && t - hoverTime >= markerMs)
        hoverTime = 0.0;
    if (arrivalPulse && t - arrivalTime >= markerMs)
        arrivalPulse = false;
    if (captionFadeStart > 0.0 && t - captionFadeStart >= captionFadeMs)
    {
        captionFadeStart = 0.0;
        fadingCaptionLines.clear();
    }

    if (drivesSystemPointer())
    {
        if (pointerVisible && (pointerMoving (t) || drag.active || ripple.active || gesturePointer))
        {
            const auto p = pointerNow (t);
            const auto screen = p.roundToInt();
            // During a gesture the system pointer is moved only when the rounded position changes;
            // glides, drags and ripples send it on each tick.
            if (! gesturePointer || screen != lastSystemPointer)
            {
                lastSystemPointer = screen;
                followWithSystemPointer (p);
            }
        }
        if (ripple.active && ripple.osClickPending && t >= ripple.start)
        {
            // Cleared before the click so that one ripple clicks once. The click carries no
            // position of its own, so the pointer has to be moved first, as above; ripple.at only
            // decides whether it is inside the overlay.
            ripple.osClickPending = false;
            if (clickSystemPointer && getLocalBounds().toFloat().contains (ripple.at))
                clickSystemPointer();
        }
        if (pointerVisible && dwellArmed && t >= dwellDue)
        {
            dwellArmed = false;
            followWithSystemPointer (to);
            // Must be set before the click is sent, since it makes the overlay catch that click
            // instead of letting it through to the window below.
            intercepting = getLocalBounds().toFloat().contains (to);
            if (intercepting && clickSystemPointer)
                clickSystemPointer();
        }
    }
    // Normally mouseUp ends the interception; this limit ends it when no release arrives.
    if (intercepting && t >= dwellDue + 400.0)
        intercepting = false;
    if (dwellArmed && ! drivesSystemPointer())
        dwellArmed = false; // nothing to click without the system pointer

    if (! animating (t))
    {
        // One last frame removes whatever expired in this tick.
        repaint();
        stopTimer();
        return;
    }
    // One pulse takes about 1.57 s. Wrapping in double before the cast keeps the angle precise
    // however large t has grown.
    pulseAngle = (float) std::fmod (t * 0.004, juce::MathConstants<double>::twoPi);
    repaint();
}

void TutorialOverlay::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void TutorialOverlay::mouseUp (const juce::MouseEvent&)
{
    intercepting = false;
}

// The tip is the path's origin and scaling comes before the move, so the tip lands exactly on the
// given point.
void TutorialOverlay::paintArrow (juce::Graphics& g, juce::Point<float> at) const
{
    juce::Path arrow;
    arrow.startNewSubPath (0.0f, 0.0f);
    arrow.lineTo (0.0f, 17.0f);
    arrow.lineTo (4.2f, 12.8f);
    arrow.lineTo (7.0f, 18.6f);
    arrow.lineTo (9.4f, 17.4f);
    arrow.lineTo (6.6f, 11.8f);
    arrow.lineTo (12.0f, 11.6f);
    arrow.closeSubPath();
    arrow.applyTransform (juce::AffineTransform::scale (1.5f).translated (at));
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillPath (arrow, juce::AffineTransform::translation (1.6f, 1.6f));
    g.setColour (juce::Colours::white);
    g.fillPath (arrow);
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.strokePath (arrow, juce::PathStrokeType (1.0f));
}

// Follows the three parts of the drag: a ring widens and the label fades in, the label travels
// with the pointer, then a second ring widens while the label fades out.
void TutorialOverlay::paintDrag (juce::Graphics& g, double t)
{
    const auto e = t - drag.start;
    float strength = 1.0f;
    const auto p = pointerNow (t);
    if (e < 250.0)
    {
        const auto k = (float) (e / 250.0);
        ring (g, p, k * 14.0f + 6.0f, 2.0f, (1.0f - k) * 0.4f);
        strength = k;
    }
    else if (e >= drag.duration + 250.0)
    {
        const auto r = (float) ((e - drag.duration - 250.0) / 250.0);
        ring (g, p, r * 18.0f + 6.0f, 2.5f, juce::jlimit (0.0f, 1.0f, 1.0f - r) * 0.5f);
        strength = juce::jlimit (0.0f, 1.0f, 1.0f - r);
    }
    if (drag.label.isNotEmpty() && strength > 0.01f)
    {
        const juce::Font font (13.0f);
        g.setFont (font);
        const juce::Rectangle<float> box (p.x + 16.0f, p.y + 12.0f, (float) font.getStringWidth (drag.label) + 18.0f, 22.0f);
        g.setColour (accent.withAlpha (0.85f * strength));
        g.fillRoundedRectangle (box, 5.0f);
        g.setColour (juce::Colours::white.withAlpha (strength));
        g.drawText (drag.label, box, juce::Justification::centred, false);
    }
    // When the overlay drives the system pointer, the real cursor stands here already.
    if (! drivesSystemPointer())
        paintArrow (g, p);
}

// The box before any lift: text width plus 32, at least 160, at most 900 or the overlay width less
// 80. In a 1280 x 720 overlay, text 500 wide gives x 374, y 592, 532 x 56.
juce::Rectangle<float> TutorialOverlay::restingCaptionBox() const
{
    if (! caption.visible || caption.text.isEmpty())
        return {};
    const juce::Font font (18.0f);
    const auto textWidth = (float) font.getStringWidth (caption.text) + 32.0f;
    const auto width = textWidth < 160.0f ? 160.0f : juce::jmin (textWidth, juce::jmin (900.0f, (float) getWidth() - 80.0f));
    return {((float) getWidth() - width) / 2.0f, (float) getHeight() - 128.0f, width, 56.0f};
}

juce::Rectangle<float> TutorialOverlay::restingCaptionLinesBox() const
{
    const auto& lines = captionLines.isEmpty() ? fadingCaptionLines : captionLines;
    if (lines.isEmpty() || (captionLines.isEmpty() && captionFadeStart <= 0.0))
        return {};
    const juce::Font font (16.0f);
    float width = 160.0f;
    for (const auto& line : lines)
        width = juce::jmax (width, (float) font.getStringWidth (line) + 32.0f);
    width = juce::jmin (width, juce::jmax (160.0f, (float) getWidth() - 80.0f));
    const auto height = 12.0f + 22.0f * (float) lines.size();
    // The lower edge stays 12 pixels above the top of the caption box, so both can show together;
    // more lines grow upwards.
    return {((float) getWidth() - width) / 2.0f, (float) getHeight() - 140.0f - height, width, height};
}

juce::Array<juce::Rectangle<float>> TutorialOverlay::pointedAreas() const
{
    juce::Array<juce::Rectangle<float>> areas;
    if (highlight.active)
        areas.add (highlight.area.expanded (6.0f)); // with its pulsing ring
    // The arrow hangs down and right from its tip.
    const auto arrowAt = [] (juce::Point<float> tip) { return juce::Rectangle<float> (tip.x - 8.0f, tip.y - 8.0f, 34.0f, 42.0f); };
    if (pointerVisible || gesturePointer)
        areas.add (arrowAt (to));
    if (drag.active)
    {
        areas.add (arrowAt (drag.from));
        areas.add (arrowAt (drag.to));
    }
    if (pressed)
        areas.add (arrowAt (pressPoint));
    return areas;
}

// Returns how far the boxes must rise to uncover the avoided areas, or 0 when they cover none or
// no position fits below top. A stack from y 592 to 648 over an area starting at y 600 rises by
// 648 - 590 = 58 and ends 10 pixels above it.
float TutorialOverlay::captionLift (juce::Rectangle<float> stack, const juce::Array<juce::Rectangle<float>>& avoid, float top)
{
    constexpr float gap = 10.0f;
    // A moved box keeps the gap from every area, not only from the one it is placed above.
    const auto coversAny = [&avoid] (juce::Rectangle<float> box, float margin) {
        for (const auto& area : avoid)
            if (box.intersects (area.expanded (0.0f, margin)))
                return true;
        return false;
    };
    if (stack.isEmpty() || ! coversAny (stack, 0.0f))
        return 0.0f;
    // The lesson bar is below: the boxes only move up, to just above one of the areas.
    std::vector<float> lifts;
    for (const auto& area : avoid)
        if (const auto lift = stack.getBottom() - (area.getY() - gap); lift > 0.0f)
            lifts.push_back (lift);
    // Sorted so that the smallest lift that fits wins.
    std::sort (lifts.begin(), lifts.end());
    for (const auto lift : lifts)
        if (const auto moved = stack.translated (0.0f, -lift); moved.getY() >= top && ! coversAny (moved, gap - 0.5f))
            return lift;
    return 0.0f;
}

float TutorialOverlay::currentCaptionLift() const
{
    const auto box = restingCaptionBox(), lines = restingCaptionLinesBox();
    // Both boxes share one lift, taken from their union, so they keep their distance from each
    // other.
    const auto stack = box.isEmpty() ? lines : lines.isEmpty() ? box : box.getUnion (lines);
    return captionLift (stack, pointedAreas(), 8.0f);
}

juce::Rectangle<float> TutorialOverlay::getCaptionBounds() const
{
    return restingCaptionBox().translated (0.0f, -currentCaptionLift());
}

juce::Rectangle<float> TutorialOverlay::getCaptionLinesBounds() const
{
    return restingCaptionLinesBox().translated (0.0f, -currentCaptionLift());
}

void TutorialOverlay::paintCaption (juce::Graphics& g, juce::Rectangle<float> box) const
{
    const juce::Font font (18.0f);
    g.setColour (juce::Colours::black.withAlpha (0.78f));
    g.fillRect (box);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawFittedText (caption.text, box.reduced (16.0f, 0.0f).withTrimmedTop (8.0f).withHeight (40.0f).toNearestInt(),
                      juce::Justification::centred, 2, 0.85f);
}

// Draws one marker ring by its age, or nothing once markerMs has passed. Halfway, at 180 ms, a
// growth of 16 and an opacity of 0.7 give radius 13 and alpha 0.35.
void TutorialOverlay::drawClickRipple (juce::Graphics& g, double startMs, juce::Point<float> centre, float growth,
                                       float baseOpacity) const
{
    if (startMs <= 0.0)
        return;
    const auto progress = juce::jlimit (0.0f, 1.0f, (float) ((now() - startMs) / markerMs));
    if (progress >= 1.0f)
        return;
    ring (g, centre, 5.0f + progress * growth, 2.5f, (1.0f - progress) * baseOpacity);
}

void TutorialOverlay::paintCaptionLines (juce::Graphics& g, double t, juce::Rectangle<float> box) const
{
    const bool fading = captionLines.isEmpty();
    const auto& lines = fading ? fadingCaptionLines : captionLines;
    const auto alpha = fading && captionFadeStart > 0.0 ? 1.0f - (float) ((t - captionFadeStart) / captionFadeMs) : 1.0f;
    if (lines.isEmpty() || box.isEmpty() || alpha <= 0.01f)
        return;
    const juce::Font font (16.0f);
    g.setColour (juce::Colours::black.withAlpha (0.78f * alpha));
    g.fillRect (box);
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.setFont (font);
    auto row = box.reduced (16.0f, 6.0f).withHeight (22.0f);
    for (const auto& line : lines)
    {
        g.drawText (line, row, juce::Justification::centred, true);
        row.translate (0.0f, 22.0f);
    }
}

void TutorialOverlay::paintKeyCaps (juce::Graphics& g, double t) const
{
    auto a = 1.0f;
    if (keyFadeStart > 0.0)
        a = 1.0f - (float) ((t - keyFadeStart) / keyFadeMs);
    if (a <= 0.01f)
        return;
    const juce::Font font (15.0f, juce::Font::bold);
    constexpr float capHeight = 26.0f, plusWidth = 14.0f;
    float total = 0.0f;
    // Must add up the same widths as the drawing loop below, because the total decides on which
    // side of the pointer the caps go.
    for (int i = 0; i < keyCaps.size(); ++i)
        total += juce::jmax ((float) font.getStringWidth (keyCaps[i]) + 18.0f, 26.0f) + (i > 0 ? plusWidth : 0.0f);
    // Right of and above the pointer by default; flips to the left or below when that would leave
    // the overlay.
    auto x = current.x + 20.0f;
    if (x + total > (float) getWidth() - 8.0f)
        x = current.x - 20.0f - total;
    auto y = current.y - 40.0f;
    if (y < 8.0f)
        y = current.y + 28.0f;
    // Caps sit 3 pixels lower while a gesture is active and come back up when their fade begins.
    const auto pressedDown = gesturePointer && keyFadeStart <= 0.0 ? 3.0f : 0.0f;
    g.setFont (font);
    for (int i = 0; i < keyCaps.size(); ++i)
    {
        if (i > 0)
        {
            g.setColour (juce::Colours::white.withAlpha (0.9f * a));
            g.drawText ("+", juce::Rectangle<float> (x, y, plusWidth, capHeight), juce::Justification::centred, false);
            x += plusWidth;
        }
        const auto w = juce::jmax ((float) font.getStringWidth (keyCaps[i]) + 18.0f, 26.0f);
        const juce::Rectangle<float> cap (x, y + pressedDown, w, 23.0f);
        g.setColour (juce::Colours::black.withAlpha (0.55f * a));
        g.fillRoundedRectangle (cap.translated (1.5f, 2.0f), 5.0f);
        g.setColour (keyCapBody.withAlpha (0.95f * a));
        g.fillRoundedRectangle (cap, 5.0f);
        g.setColour (accent.withAlpha (a));
        g.drawRoundedRectangle (cap.reduced (0.75f), 5.0f, 1.5f);
        g.setColour (juce::Colours::white.withAlpha (a));
        g.drawText (keyCaps[i], cap, juce::Justification::centred, false);
        x += w;
    }
}

void TutorialOverlay::paint (juce::Graphics& g)
{
    const auto t = now();
    if (highlight.active && highlight.dim)
    {
        juce::Path shade;
        shade.addRectangle (getLocalBounds().toFloat());
        shade.addRoundedRectangle (highlight.area.expanded (6.0f), 8.0f);
        // With even-odd filling, the inner rectangle becomes a hole in the shade.
        shade.setUsingNonZeroWinding (false);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillPath (shade);
    }
    if (highlight.active)
    {
        const auto pulse = (std::sin (pulseAngle) * 0.5f + 0.5f) * 2.0f + 2.0f;
        g.setColour (accent.withAlpha (0.3f));
        g.drawRoundedRectangle (highlight.area.expanded (pulse + 3.0f), 10.0f, 4.0f);
        g.setColour (accent.withAlpha (0.95f));
        g.drawRoundedRectangle (highlight.area.expanded (pulse), 8.0f, 2.5f);
    }
    if (caption.visible && caption.text.isNotEmpty())
        paintCaption (g, getCaptionBounds());

    // Called before the marks and key caps are drawn because it also refreshes current, which
    // paintKeyCaps reads.
    const auto pointer = pointerNow (t);
    // Within 2 pixels of the press point the line would be hidden under the dot, so it is left
    // out.
    if (pressed && pressAsDrag && pointer.getDistanceFrom (pressPoint) > 2.0f)
    {
        juce::Path line;
        line.startNewSubPath (pressPoint);
        line.lineTo (pointer);
        juce::Path dashed;
        const float dashes[] = {6.0f, 4.0f};
        juce::PathStrokeType (2.0f).createDashedStroke (dashed, line, dashes, 2);
        g.setColour (accent.withAlpha (0.75f));
        g.fillPath (dashed);
        ring (g, pressPoint, 4.0f, 1.5f, 0.9f);
    }
    if (pressed)
    {
        g.setColour (accent.withAlpha (0.85f));
        g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (pointer));
    }
    drawClickRipple (g, pressTime, pressPoint, 16.0f, 0.7f);
    drawClickRipple (g, releaseTime, releasePoint, 22.0f, 0.6f);
    drawClickRipple (g, hoverTime, hoverPoint, 12.0f, 0.5f);
    // This ring follows the pointer, unlike the three above, which stay where they were set.
    if (arrivalPulse)
        drawClickRipple (g, arrivalTime, pointer, 22.0f, 0.6f);
    paintCaptionLines (g, t, getCaptionLinesBounds());

    // paintDrag draws its own arrow, so only one of the two branches may run.
    if (drag.active)
        paintDrag (g, t);
    else if (pointerVisible && ! drivesSystemPointer())
        paintArrow (g, pointer);

    if (ripple.active)
        for (int i = 0; i < ripple.rings; ++i)
        {
            // Each ring has its own age. 200 ms after the start the first is at 0.83 of its life
            // and the second, 50 ms old, at 0.21; a negative age means that the ring has not
            // begun.
            const auto e = t - (ripple.start + rippleSpacingMs * i);
            if (e >= 0.0 && e <= rippleRingMs)
            {
                const auto c = (float) (e / rippleRingMs);
                ring (g, ripple.at, c * 16.0f + 3.0f, 2.0f, (1.0f - c) * 0.55f);
            }
        }
    if (! keyCaps.isEmpty())
        paintKeyCaps (g, t);
}
} // namespace Virodad
