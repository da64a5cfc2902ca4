/*
 * Turns a set of named parameters into a synthetic pointer gesture on the piano roll: what to
 * press, where, and how the pointer moves. The "from" anchor is parsed and resolved to a component
 * and an area, whose centre becomes the start point. The gesture kind then decides which further
 * parameters are allowed and how they fill the spec, and the key is read last for all kinds.
 * Points are in the coordinates of the target component. The first parameter that does not fit
 * ends the work with a message, so the output should be used only when the result is a success.
 */
#include "editors/pianoroll/PianoRollGestureBuilder.h"

#include "editors/PianoRollContainer.h"
#include "Common/gestures/GestureParams.h"
#include "widgets/gestures/GestureBuilderSupport.h"

namespace Virodad::PianoRollGesture
{
namespace
{
using Kind = SyntheticPointerGesture::Kind;

juce::Result fail (const juce::String& message)
{
    return juce::Result::fail (message);
}
} // namespace

juce::Result build (PianoRollContainer& container, const juce::var& params, Built& out, juce::Component* popupHost)
{
    // Nothing from an earlier gesture survives in a reused object. A failure further down can
    // still leave it partly filled.
    out = {};
    const auto fromText = gestureParam (params, "from").toString();
    const auto from = parseAnchor (fromText);
    if (! from.valid)
        return fail ("from must be a pianoroll/... anchor: " + fromText);
    if (from.kind == Anchor::note)
        return fail ("a note cell is a ring, not a press point - name a grid point or a part of a note: " + fromText);

    int kind = Kind::drag;
    if (! SyntheticPointerGesture::kindFromName (gestureParam (params, "kind").toString(), true, kind))
        return fail ("kind must be drag, click, hover or wheel");

    juce::Component* component = nullptr;
    juce::Rectangle<float> area;
    // A well-formed anchor may still name something that is not on show, so resolving it is a
    // second check with its own message.
    if (! container.resolveUiPath (fromText, component, area) || component == nullptr)
        return fail ("from anchor not in view: " + fromText);
    auto& grid = container.getRoll();
    auto& velocityLane = container.getLane();
    out.target = component;
    out.spec.kind = kind;
    // Both ends start at the centre, so a click needs no more, and the relative drag parameters
    // below add to a known point.
    out.spec.from = out.spec.to = area.getCentre();

    const auto buttonText = gestureParam (params, "button").toString();
    // An empty button means the left one, which the spec is not told about explicitly.
    if (buttonText.isNotEmpty() && buttonText != "left" && buttonText != "right")
        return fail ("button must be left or right");
    if (buttonText == "right")
    {
        if ((kind != Kind::drag && kind != Kind::click) || component != &grid)
            return fail ("the right button clicks or drags on the grid or a note: " + fromText);
        out.spec.rightButton = true;
    }

    const auto choose = gestureParam (params, "choose").toString();
    // This is tested before the kinds branch, so a stray "choose" fails on a drag, hover or wheel
    // instead of being ignored.
    if (choose.isNotEmpty() && (kind != Kind::click || dynamic_cast<juce::ComboBox*> (component) == nullptr))
        return fail ("choose picks an item with a click on a dropdown: " + fromText);

    if (kind == Kind::click)
    {
        if (from.kind == Anchor::control && from.name == "quantize/options")
        {
            // Both lambdas are kept in the output and may run after the container or the host is
            // gone. The safe pointers then read as null: the menu comes back empty and the press
            // does nothing.
            juce::Component::SafePointer<PianoRollContainer> safe (&container);
            juce::Component::SafePointer<juce::Component> host (popupHost);
            out.menu = [safe] { return safe != nullptr ? safe->buildQuantizeMenu() : juce::PopupMenu(); };
            out.spec.pressAction = [safe, host] {
                if (safe != nullptr)
                    safe->showQuantizeMenu (host.getComponent());
            };
        }
        else if (const auto r = installClickAction (*component, choose, fromText, popupHost, out.spec, out.menu); r.failed())
            return r;
    }
    else if (kind == Kind::wheel)
    {
        if (component != &grid)
            return fail ("the wheel turns over the grid or the keyboard: " + fromText);
        const auto notches = gestureParam (params, "notches");
        if (! isGestureInteger (notches) || (juce::int64) notches == 0)
            return fail ("a wheel gesture needs non-zero integer notches: " + fromText);
        // The value is narrowed from 64 bits by clamping, not wrapping, so 5000000000 becomes
        // 2147483647 and keeps its sign.
        out.spec.wheelNotches = (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                                    (juce::int64) std::numeric_limits<int>::max(), (juce::int64) notches);
        // The wheel goes to the container, with the point converted to match, because
        // mouseWheelMove() there ignores events whose component is the roll itself.
        out.spec.from = out.spec.to = container.getLocalPoint (component, out.spec.from);
        out.target = &container;
    }
    else if (kind == Kind::drag)
    {
        if (component != &grid && component != &velocityLane)
            return fail ("a drag starts on the grid, a note, a key or a velocity bar: " + fromText);
        const auto pixelsPerBeat = 50.0 * grid.getHorizontalZoom();
        bool hasDestination = false;
        // The destination is built up in a fixed order. "to" sets the point, "toBeat" replaces x,
        // "dxBeats" and "dNotes" add to it, "toVelocity" replaces y, and "dx" and "dy" add last.
        // They can be combined, for example an anchor with a small pixel offset.
        auto& to = out.spec.to;

        if (const auto toText = gestureParam (params, "to").toString(); toText.isNotEmpty())
        {
            juce::Component* toComponent = nullptr;
            juce::Rectangle<float> toArea;
            if (! parseAnchor (toText).valid || ! container.resolveUiPath (toText, toComponent, toArea) || toComponent == nullptr)
                return fail ("to anchor not in view: " + toText);
            // The end point may belong to another component, but the drag is expressed in the
            // coordinates of the one it starts on.
            to = component->getLocalPoint (toComponent, toArea.getCentre());
            hasDestination = true;
        }
        if (const auto v = gestureParam (params, "toBeat"); isGestureNumber (v))
        {
            // Beat 0 lies at x 60 on the surface: beat 4 at zoom 1.5 is 4 * 75 + 60 = 360.
            to.x = (float) ((double) v * pixelsPerBeat + 60.0);
            hasDestination = true;
        }
        if (const auto v = gestureParam (params, "dxBeats"); isGestureNumber (v))
        {
            to.x += (float) ((double) v * pixelsPerBeat);
            hasDestination = true;
        }
        if (const auto v = gestureParam (params, "dNotes"); isGestureNumber (v))
        {
            if (component != &grid)
                return fail ("dNotes moves in pitch - from the grid, a note or a key: " + fromText);
            const auto d = (double) v;
            const auto rowHeight = juce::jmax (1.0, 8.0 * grid.getVerticalZoom());
            // Higher pitches lie further up, so y shrinks. A quarter row is added in the direction
            // of travel: 2 notes at 8 pixels per row move 18 pixels. From the centre of a row,
            // that still ends inside the intended one.
            to.y -= (float) (rowHeight * (d + 0.25 * (d > 0.0 ? 1.0 : d < 0.0 ? -1.0 : 0.0)));
            hasDestination = true;
        }
        if (const auto v = gestureParam (params, "toVelocity"); isGestureNumber (v))
        {
            if (from.kind != Anchor::velocityBar)
                return fail ("toVelocity drags a velocity bar: " + fromText);
            // This sets y outright, so a height taken from "to" is lost, while a later "dy" still
            // counts.
            to.y = velocityLane.velocityToY ((int) v);
            hasDestination = true;
        }
        for (const auto* axis : {"dx", "dy"})
            if (const auto v = gestureParam (params, axis); isGestureNumber (v))
            {
                (juce::String (axis) == "dx" ? to.x : to.y) += (float) (double) v;
                hasDestination = true;
            }
        // The flag records that a parameter was given, not that the point moved, so a "dx" of 0 is
        // accepted as a destination.
        if (! hasDestination)
            return fail ("a drag needs a destination (to, toBeat, dxBeats, dNotes, toVelocity, dx or dy): " + fromText);
    }

    return readGestureKey (params, out.spec, out.keyLabel);
}
} // namespace Virodad::PianoRollGesture
