/*
 * Checks how named parameters become a pointer gesture on the routing panel. Anchors such as
 * routing/node/bus:3 are looked up on the laid-out panel, so a rig must be loaded before build is
 * called. The first test plays the result against the canvas and reads the store; the second
 * inspects the built gesture and the error texts.
 */
#include "RoutingPanelRig.h"

#include "mixer/routing/RoutingGestureBuilder.h"

#include <gtest/gtest.h>

using namespace RoutingTest;
namespace S = VirodadStore;

namespace
{
juce::var params (std::initializer_list<std::pair<const char*, juce::var>> entries)
{
    // DynamicObject is reference counted, and the returned var keeps it alive, so nothing here
    // deletes it.
    auto* object = new juce::DynamicObject();
    for (const auto& [name, value] : entries)
        object->setProperty (name, value);
    return juce::var (object);
}

S::AppState withBus (const S::AppState& base)
{
    auto s = base;
    // The type decides the node name: the fourth track is addressed as bus:3 once it is a bus.
    s.tracks[3].type = S::TrackState::Type::Bus;
    s.tracks[3].name = "Bus";
    return s;
}

TEST (RoutingGestureBuilder, AScriptedWireConnectsTwoPorts)
{
    PanelRig rig;
    rig.load (withBus (rig.state()));
    Virodad::RoutingGesture::Built built;
    ASSERT_TRUE (Virodad::RoutingGesture::build (
                     *rig.panel, params ({{"from", "routing/port/track:1/output"}, {"to", "routing/port/bus:3/audio-in"}}), built)
                     .wasOk());
    Virodad::SyntheticPointerGesture gesture;
    gesture.start (rig.canvas(), built.spec);
    const auto busId = rig.state().tracks[3].trackId;
    // The new target is appended to the master, 0, and does not replace it.
    EXPECT_EQ (rig.state().tracks[1].effectOutputBusTargets, (std::vector<juce::int64> {0, busId}));
}

TEST (RoutingGestureBuilder, WheelKeysAndDestinations)
{
    PanelRig rig;
    rig.load (withBus (rig.state()));
    using Virodad::RoutingGesture::build;
    Virodad::RoutingGesture::Built built;
    ASSERT_TRUE (build (*rig.panel, params ({{"from", "routing/node/bus:3"}, {"kind", "wheel"}, {"notches", 250}}), built).wasOk());
    // The notch count is capped: 250 becomes 100.
    EXPECT_EQ (built.spec.wheelNotches, 100);
    EXPECT_EQ (built.labels, juce::StringArray ("Wheel up"));
    ASSERT_TRUE (build (*rig.panel, params ({{"from", "routing/node/bus:3"}, {"kind", "wheel"}, {"notches", -1.7}}), built).wasOk());
    // The sign picks the direction, and a fractional count such as -1.7 is accepted.
    EXPECT_EQ (built.labels, juce::StringArray ("Wheel down"));
    ASSERT_TRUE (build (*rig.panel, params ({{"from", "routing/node/bus:3"}, {"kind", "click"}, {"key", "Delete"}}), built).wasOk());
    EXPECT_EQ (built.keyLabel, "Delete");
    ASSERT_TRUE (build (*rig.panel, params ({{"from", "routing/node/bus:3"}, {"dx", 10}}), built).wasOk());
    // dx is given in canvas units, so the pointer travels dx times the zoom on screen.
    EXPECT_FLOAT_EQ (built.spec.to.x - built.spec.from.x, 10.0f * rig.panel->getZoom());

    const std::pair<juce::var, const char*> failures[] = {
        {params ({{"from", "routing/node/bus:3"}, {"kind", "wheel"}, {"notches", 0}}), "a wheel gesture needs non-zero notches"},
        {params ({{"from", "routing/node/bus:3"}}), "a drag needs a destination (to, dx or dy)"},
        {params ({{"from", "routing/node/bus:3"}, {"key", "ctrl+z"}, {"kind", "click"}}), "key must be delete, backspace or escape"},
        {params ({{"from", "lanes/markers"}}), "from must be a routing/... anchor: lanes/markers"},
        {params ({{"from", "routing/node/bus:9"}}), "from anchor not found on screen: routing/node/bus:9"},
        {params ({{"from", "routing/node/bus:3"}, {"to", "routing/node/bus:9"}}), "to anchor not found on screen: routing/node/bus:9"},
    };
    for (const auto& [p, message] : failures)
        EXPECT_EQ (build (*rig.panel, p, built).getErrorMessage(), message);
}
} // namespace
