/*
 * Turns a set of named parameters into a pointer gesture on the beats editor: which component is
 * pressed, where, and where a drag ends. The starting anchor is resolved first, since each later
 * check depends on what was found there. A drag's end point then starts at the press point and is
 * altered by each destination given, in a fixed order, all in the pressed component's coordinates.
 * Problems come back as a failed Result with a message naming the parameter at fault, and nothing
 * is performed here.
 */
#include "editors/beats/BeatsGestureBuilder.h"

#include "editors/beats/BeatsEditorContainer.h"
#include "editors/beats/BeatsGridGeometry.h"
#include "Common/gestures/GestureParams.h"
#include "widgets/gestures/GestureBuilderSupport.h"

namespace Virodad::BeatsGesture
{
namespace
{
using Kind = SyntheticPointerGesture::Kind;

juce::Result fail (const juce::String& message)
{
    return juce::Result::fail (message);
}

// Where an anchor is, in the coordinates of the component that shows it.
bool resolve (BeatsEditorContainer& container, const juce::String& text, juce::Component*& component,
              juce::Point<float>& centre)
{
    // The prefix is tested as well because fromFirstOccurrenceOf would also find "beats/" in the
    // middle of the text.
    const auto parsed = BeatsAnchor::parse (text.fromFirstOccurrenceOf ("beats/", false, false));
    if (! text.startsWith ("beats/") || ! parsed)
        return false;
    const auto target = container.resolveAnchor (*parsed);
    if (! target.found || target.component == nullptr)
        return false;
    // The outputs are written just on success, so a caller's values survive a failed lookup.
    component = target.component;
    centre = target.area.toFloat().getCentre();
    return true;
}
} // namespace

juce::Result build (BeatsEditorContainer& container, const juce::var& params, Built& out, juce::Component* popupHost)
{
    // Clears what an earlier call left. A later failure can leave out partly filled, so it may be
    // used only when the Result is ok.
    out = {};
    const auto fromText = gestureParam (params, "from").toString();
    const auto from = parseAnchor (fromText);
    if (! from.valid)
        return fail ("from must be a beats/... anchor: " + fromText);
    if (from.kind == Anchor::wholeRow)
        return fail ("a drum row is a ring, not a press point - name one of its parts (name, mute, vol...): " + fromText);

    int kind = Kind::drag;
    if (! SyntheticPointerGesture::kindFromName (gestureParam (params, "kind").toString(), false, kind))
        return fail ("kind must be drag, click or hover");

    juce::Component* component = nullptr;
    juce::Point<float> centre;
    if (! resolve (container, fromText, component, centre))
        return fail ("from anchor not in view: " + fromText);
    // Steps are the one kind of start that has a row here; for the rest fromRow stays -1, and the
    // checks below turn away the parameters that would need it.
    const bool onStep = from.kind == Anchor::stepCell || from.kind == Anchor::stepValue;
    const int fromRow = onStep ? container.rowForAnchorText (from.row) : -1;
    out.target = component;
    out.spec.kind = kind;
    // Both ends begin at the anchor's centre. A click or hover stays there, and a drag that sets
    // one axis keeps the other: toStep changes x alone, toVelocity y alone.
    out.spec.from = out.spec.to = centre;

    const auto buttonText = gestureParam (params, "button").toString();
    if (buttonText.isNotEmpty() && buttonText != "left" && buttonText != "right")
        return fail ("button must be left or right");
    if (buttonText == "right")
    {
        if ((kind != Kind::drag && kind != Kind::click) || ! onStep)
            return fail ("the right button clicks or drags on a step: " + fromText);
        out.spec.rightButton = true;
    }

    const auto choose = gestureParam (params, "choose").toString();
    if (choose.isNotEmpty() && (kind != Kind::click || dynamic_cast<juce::ComboBox*> (component) == nullptr))
        return fail ("choose picks an item with a click on a dropdown: " + fromText);

    const char* const destinations[] = {"to", "toStep", "toRow", "toVelocity", "toPan", "toValue"};
    if (kind != Kind::drag)
    {
        if (kind == Kind::click)
            if (const auto r = installClickAction (*component, choose, fromText, popupHost, out.spec, out.menu); r.failed())
                return r;
        // A destination on a click or hover is refused, not ignored, so that a caller who forgot
        // to ask for a drag finds out.
        for (const auto* name : destinations)
            if (isGestureValueGiven (gestureParam (params, name)))
                return fail (juce::String (name) + " is a drag's destination: " + fromText);
    }
    else
    {
        // Knobs are told apart from the name because toValue works on knobs alone, while either
        // can start a drag.
        const bool onKnob = from.kind == Anchor::rowPart && (from.part == "pitch" || from.part == "vol" || from.part == "pan");
        if (! onStep && ! onKnob && ! (from.kind == Anchor::rowPart && from.part == "name"))
            return fail ("a drag starts on a step, a drum row's knob or its name: " + fromText);
        auto& to = out.spec.to;
        bool hasDestination = false;

        if (const auto toText = gestureParam (params, "to").toString(); toText.isNotEmpty())
        {
            juce::Component* toComponent = nullptr;
            juce::Point<float> toCentre;
            if (! parseAnchor (toText).valid || ! resolve (container, toText, toComponent, toCentre))
                return fail ("to anchor not in view: " + toText);
            // The two anchors may lie in different components, so the end point is converted to
            // the coordinates of the one pressed.
            to = component->getLocalPoint (toComponent, toCentre);
            hasDestination = true;
        }
        const auto toStep = gestureParam (params, "toStep");
        const auto toRow = gestureParam (params, "toRow");
        const auto toVelocity = gestureParam (params, "toVelocity");
        const auto toPan = gestureParam (params, "toPan");
        // Refusing these here means the level sums below always have a row that came from a step.
        if (! onStep && (isGestureValueGiven (toStep) || isGestureValueGiven (toRow) || isGestureValueGiven (toVelocity) || isGestureValueGiven (toPan)))
            return fail ("toStep, toRow, toVelocity and toPan drag from a step: " + fromText);
        const auto cellWidth = (float) container.getGrid().getCellWidth();
        if (isGestureValueGiven (toStep))
        {
            // Anything but a whole number becomes -1 and fails the range test. Steps count from 0,
            // so a pattern of 16 takes 0 to 15.
            const auto n = isGestureInteger (toStep) ? (juce::int64) toStep : -1;
            if (n < 0 || n >= container.shownStepCount())
                return fail ("toStep is not a step of this pattern: " + toStep.toString());
            // Aims at the middle of the cell: with a width of 28, 14 pixels right of its left
            // edge. This replaces an x set by "to".
            to.x = (float) BeatsGridGeometry::stepLeft ((int) n, (int) cellWidth) + cellWidth / 2.0f;
            hasDestination = true;
        }
        int row = fromRow;
        if (isGestureValueGiven (toRow))
        {
            row = container.rowForAnchorText (toRow.toString().trim());
            if (row < 0)
                return fail ("toRow is not a drum row of this kit: " + toRow.toString());
            // Puts the end point 15.5 pixels below the top of the row, clear of its edges.
            to.y = (float) (row * BeatsGridGeometry::rowHeight) + 15.5f;
            hasDestination = true;
        }
        // Velocity and pan are both expressed as a height in the row, so one would overwrite the
        // other.
        if (isGestureValueGiven (toVelocity) && isGestureValueGiven (toPan))
            return fail ("a drag sets a velocity OR a pan: " + fromText);
        if (isGestureValueGiven (toVelocity))
        {
            const auto v = isGestureNumber (toVelocity) ? (double) toVelocity : -1.0;
            // Written as a negated range so that NaN fails too. Zero is refused, unlike the lower
            // end of the pan range.
            if (! (v > 0.0 && v <= 1.0))
                return fail ("toVelocity must be in (0, 1]: " + toVelocity.toString());
            to.y = BeatsGridGeometry::levelY (fromRow, (float) v);
            hasDestination = true;
        }
        if (isGestureValueGiven (toPan))
        {
            const auto p = isGestureNumber (toPan) ? (double) toPan : -2.0;
            if (! (p >= -1.0 && p <= 1.0))
                return fail ("toPan must be in [-1, 1]: " + toPan.toString());
            // Maps the pan range to the 0 to 1 scale that levelY is also given for velocities: -1
            // gives 0, 0 gives 0.5 and 1 gives 1.
            to.y = BeatsGridGeometry::levelY (fromRow, (float) ((p + 1.0) / 2.0));
            hasDestination = true;
        }
        if (const auto toValue = gestureParam (params, "toValue"); isGestureValueGiven (toValue))
        {
            auto* slider = dynamic_cast<juce::Slider*> (component);
            if (! onKnob || slider == nullptr)
                return fail ("toValue turns a drum row's knob (pitch, vol, pan): " + fromText);
            if (! isGestureNumber (toValue))
                return fail ("toValue must be a number: " + toValue.toString());
            const auto style = slider->getSliderStyle();
            // The sum below is a vertical distance, which means nothing to a slider that turns in
            // another way.
            if (style != juce::Slider::RotaryVerticalDrag && style != juce::Slider::RotaryHorizontalVerticalDrag)
                return fail ("the knob does not turn with a vertical drag: " + fromText);
            const auto v = juce::jlimit (slider->getMinimum(), slider->getMaximum(), (double) toValue);
            // The drag sensitivity is the number of pixels for the full range. Going from
            // proportion 0.5 to 0.7 at a sensitivity of 250 takes 50 pixels, subtracted because y
            // grows downwards and dragging up raises the value.
            to.y -= (float) (slider->getMouseDragSensitivity()
                             * (slider->valueToProportionOfLength (v) - slider->valueToProportionOfLength (slider->getValue())));
            hasDestination = true;
        }
        // Offsets come last and are added, so they shift whatever the other parameters set. With
        // nothing else given, they count from the press point.
        for (const auto* axis : {"dx", "dy"})
            if (const auto v = gestureParam (params, axis); isGestureNumber (v))
            {
                (juce::String (axis) == "dx" ? to.x : to.y) += (float) (double) v;
                hasDestination = true;
            }
        if (! hasDestination)
            return fail ("a drag needs a destination (to, toStep, toRow, toVelocity, toPan, toValue, dx or dy): " + fromText);
    }

    const auto keyText = gestureParam (params, "key").toString().trim();
    // Compares the pressed component itself, so a gesture that starts on a row's knob or name
    // can't carry a key.
    if (keyText.isNotEmpty() && out.target != &container.getGrid())
        return fail ("a key goes to the step grid - press it after a gesture on a step or the grid: " + fromText);
    return readGestureKey (params, out.spec, out.keyLabel);
}
} // namespace Virodad::BeatsGesture
