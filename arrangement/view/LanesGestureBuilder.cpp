/*
 * Checks a gesture's parameters and fills a pointer gesture spec from them: the anchor text is
 * parsed, the panel resolves it to a component and an area, and the area's centre becomes the
 * press point. Gestures other than a drag end there; a drag goes on to combine its destination
 * parameters. Points in the spec are in the coordinates of the pressed component, which the caller
 * gets as the target. The first rule broken returns a failed result with a message, and the output
 * may then be half filled, so it must not be played.
 */
#include "arrangement/view/LanesGestureBuilder.h"

#include "arrangement/view/RulerLaneStack.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "Common/gestures/GestureAnchors.h"
#include "Common/gestures/GestureParams.h"

namespace Virodad::LanesGesture
{
namespace
{
using Kind = SyntheticPointerGesture::Kind;

juce::Result fail (const juce::String& message)
{
    return juce::Result::fail (message);
}
} // namespace

juce::Result build (TracksArrangementPanel& panel, const juce::var& params, Built& out)
{
    // Clears what an earlier build left, so a failure before the anchor is resolved hands back a
    // null target.
    out = {};
    const auto fromText = gestureParam (params, "from").toString();
    const auto from = parseAnchor (fromText);
    if (! from.valid)
        return fail ("from must be a lanes/... anchor: " + fromText);
    if (from.kind == Anchor::wholeLane)
        return fail ("a whole lane is a ring, not a press point - name a spot or what is at a beat: " + fromText);

    const auto kindText = gestureParam (params, "kind").toString();
    int kind = Kind::drag;
    if (kindText == "doubleClick")
        kind = Kind::doubleClick;
    else if (! SyntheticPointerGesture::kindFromName (kindText, false, kind))
        return fail ("kind must be drag, click, doubleClick or hover");

    const auto button = gestureParam (params, "button").toString();
    if (button.isNotEmpty() && button != "left" && button != "right")
        return fail ("button must be left or right");
    if (button == "right" && kind != Kind::click)
        return fail ("the right button clicks (it opens a menu): " + fromText);
    // Together with the check above, this leaves a header the right click as its one gesture.
    if (from.kind == Anchor::header && button != "right")
        return fail ("a row header takes a right-click (the lane menu): " + fromText);

    juce::Component* component = nullptr;
    juce::Rectangle<float> area;
    double beatX = 0.0;
    // An anchor that parses can still fail here, when the panel has no place for it at the moment.
    // beatX is filled for the toBeat sum below.
    if (! panel.getRulerLaneTarget (fromText, component, area, &beatX))
        return fail ("from anchor not on screen: " + fromText);
    out.target = component;
    out.spec.kind = kind;
    out.spec.rightButton = button == "right";
    // Both points start out equal: a click stays on the spot, and a drag has a base for its
    // offsets.
    out.spec.from = out.spec.to = area.getCentre();

    if (kind != Kind::drag)
    {
        for (const char* name : {"to", "toBeat", "toBpm", "dxBeats", "dx", "dy"})
            if (isGestureValueGiven (gestureParam (params, name)))
                return fail (juce::String (name) + " is a drag's destination: " + fromText);
        return juce::Result::ok();
    }

    if (from.kind != Anchor::item && from.kind != Anchor::itemPart && from.kind != Anchor::markersStart
        && from.kind != Anchor::markersEnd)
        return fail ("a drag starts on a flag, a badge, a chord or a tempo point: " + fromText);

    const double ppb = panel.getPixelsPerBeat();
    // The destination is built in a fixed order: to sets both coordinates, toBeat replaces x,
    // toBpm replaces y, and dxBeats, dx and dy are added on top. So to with a dx of 5 lands 5 px
    // right of the second anchor.
    bool destination = false;
    if (const auto to = gestureParam (params, "to").toString(); to.isNotEmpty())
    {
        juce::Component* toComponent = nullptr;
        juce::Rectangle<float> toArea;
        if (! parseAnchor (to).valid || ! panel.getRulerLaneTarget (to, toComponent, toArea))
            return fail ("to anchor not on screen: " + to);
        // The second anchor may lie in another component, so its centre is converted to the
        // pressed one's coordinates.
        out.spec.to = component->getLocalPoint (toComponent, toArea.getCentre());
        destination = true;
    }
    // At 20 px a beat, a press at x 83 with beatX 80 and toBeat 6 gives 83 + 120 - 80 = 123, still
    // 3 px past the beat's x of 120.
    if (const auto toBeat = gestureParam (params, "toBeat"); isGestureValueGiven (toBeat))
    {
        if (! isGestureNumber (toBeat) || (double) toBeat < 0.0)
            return fail ("toBeat must be a beat (>= 0): " + toBeat.toString());
        // The press keeps its offset from the item it holds.
        out.spec.to.x = out.spec.from.x + (float) ((double) toBeat * ppb - beatX);
        destination = true;
    }
    if (const auto toBpm = gestureParam (params, "toBpm"); isGestureValueGiven (toBpm))
    {
        if (from.lane != Anchor::tempo || from.kind != Anchor::item)
            return fail ("toBpm drags a tempo point (lanes/tempo/at/<b>): " + fromText);
        float y = 0.0f;
        if (! isGestureNumber (toBpm) || ! panel.getRulerLanes().tempo.bpmToY ((double) toBpm, y))
            return fail ("toBpm is outside the tempo lane's range: " + toBpm.toString());
        out.spec.to.y = y;
        destination = true;
    }
    if (const auto dxBeats = gestureParam (params, "dxBeats"); isGestureValueGiven (dxBeats))
    {
        out.spec.to.x += (float) (gestureNumber (params, "dxBeats", 0.0) * ppb);
        destination = true;
    }
    for (const char* name : {"dx", "dy"})
        if (isGestureValueGiven (gestureParam (params, name)))
        {
            (juce::String (name) == "dx" ? out.spec.to.x : out.spec.to.y) += (float) gestureNumber (params, name, 0.0);
            destination = true;
        }
    // The flag records that a destination was given, not that the point moved.
    if (! destination)
        return fail ("a drag needs a destination (to, toBeat, toBpm, dxBeats, dx or dy): " + fromText);
    return juce::Result::ok();
}
} // namespace Virodad::LanesGesture
