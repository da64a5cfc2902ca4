/*
 * Checks a gesture's parameters one after another and fills the caller's description from them,
 * stopping at the first bad value with a message that says what was wrong. Each anchor is first
 * parsed as text by the routing graph and then looked up on the panel, whose rectangle gives its
 * centre as a start or end point. Wheel and drag then read their own parameters, and the key is
 * read last, whatever the kind.
 */
#include "mixer/routing/RoutingGestureBuilder.h"

#include "mixer/routing/RoutingGraph.h"
#include "mixer/routing/RoutingGraphPanel.h"
#include "Common/gestures/GestureParams.h"

#include <algorithm>

namespace Virodad::RoutingGesture
{
juce::Result build (RoutingGraphPanel& panel, const juce::var& params, Built& out)
{
    using Kind = SyntheticPointerGesture::Kind;
    // A failure further down leaves this partly filled, so it counts only when the Result is ok.
    out = {};
    const auto fromText = gestureParam (params, "from").toString();
    if (! RoutingGraph::parseAnchorPath (fromText).valid)
        return juce::Result::fail ("from must be a routing/... anchor: " + fromText);

    int kind = Kind::drag;
    if (! SyntheticPointerGesture::kindFromName (gestureParam (params, "kind").toString(), true, kind))
        return juce::Result::fail ("kind must be drag, click, hover or wheel");

    juce::Rectangle<float> area;
    if (! panel.resolveAnchor (fromText, area))
        return juce::Result::fail ("from anchor not found on screen: " + fromText);
    out.spec.kind = kind;
    // Both ends start out equal, so a click, hover or wheel stays in place and a drag without "to"
    // measures dx and dy from here.
    out.spec.from = out.spec.to = area.getCentre();

    if (kind == Kind::wheel)
    {
        const auto notches = gestureParam (params, "notches");
        // Limited as a double first, since casting one outside the int range is undefined. The
        // cast drops fractions, so 0.5 becomes 0 and is refused below.
        const auto n = isGestureNumber (notches) ? (int) juce::jlimit (-1.0e9, 1.0e9, (double) notches) : 0;
        if (n == 0)
            return juce::Result::fail ("a wheel gesture needs non-zero notches");
        out.spec.wheelNotches = juce::jlimit (-100, 100, n);
        out.labels.add (n > 0 ? "Wheel up" : "Wheel down");
    }
    else if (kind == Kind::drag)
    {
        auto& to = out.spec.to;
        if (const auto toText = gestureParam (params, "to").toString(); toText.isNotEmpty())
        {
            juce::Rectangle<float> toArea;
            if (! RoutingGraph::parseAnchorPath (toText).valid || ! panel.resolveAnchor (toText, toArea))
                return juce::Result::fail ("to anchor not found on screen: " + toText);
            to = toArea.getCentre();
        }
        else if (gestureNumber (params, "dx", 0.0) == 0.0 && gestureNumber (params, "dy", 0.0) == 0.0)
            return juce::Result::fail ("a drag needs a destination (to, dx or dy)");
        const auto zoom = panel.getZoom();
        // The offsets are in unzoomed graph units and also shift a "to" anchor: at zoom 0.5, dx
        // 100 adds 50 pixels.
        to += juce::Point<float> ((float) gestureNumber (params, "dx", 0.0), (float) gestureNumber (params, "dy", 0.0)) * zoom;
    }

    if (const auto keyText = gestureParam (params, "key").toString().trim().toLowerCase(); keyText.isNotEmpty())
    {
        const std::pair<const char*, std::pair<int, const char*>> keys[] = {
            {"delete", {juce::KeyPress::deleteKey, "Delete"}}, {"backspace", {juce::KeyPress::backspaceKey, "Backspace"}},
            {"escape", {juce::KeyPress::escapeKey, "Esc"}},    {"esc", {juce::KeyPress::escapeKey, "Esc"}}};
        const auto* found = std::find_if (std::begin (keys), std::end (keys), [&] (const auto& k) { return keyText == k.first; });
        if (found == std::end (keys))
            return juce::Result::fail ("key must be delete, backspace or escape");
        out.spec.key = juce::KeyPress (found->second.first);
        out.keyLabel = found->second.second;
        out.spec.hasKey = true;
    }
    return juce::Result::ok();
}
} // namespace Virodad::RoutingGesture
