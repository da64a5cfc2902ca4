/*
 * Tests the Pan3D scene from the bare view up to the animated editor. The first tests drive a
 * Pan3DSceneView directly with mouse events, positions and the mono flag, and read the results
 * from its renderer. The later ones go through Pan3DInternalEffect, where state, controls and the
 * orbit angle decide what the scene shows. Most of these step the angle by hand with
 * advanceOrbit(); only the mute and collapse test needs a display and lets the real clock run.
 */
#include "effecteditors/Pan3DInternalEffect.h"

#include "Common/EffectRoutines.h"
#include "Common/SyncDivision.h"
#include "support/DesktopWindows.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using VirodadTest::mouseEventOn;
constexpr float pi = juce::MathConstants<float>::pi;

// Malformed JSON gives a void var rather than an exception, so a typo shows up as a failed
// expectation later on.
juce::var parsed (const char* json) { return juce::JSON::parse (json); }

struct OrbitCase
{
    const char* name;
    juce::ModifierKeys button;
    juce::Point<float> to;
    float wheel;
    // yawMoved is the change in yaw, while pitch and distance are the final values.
    float yawMoved, pitch, distance; // from the renderer's start: yaw pi, pitch 0.4, distance 22
};

class PannerOrbit : public ::testing::TestWithParam<OrbitCase>
{
};

TEST_P (PannerOrbit, MovesTheCameraWithinItsLimits)
{
    Pan3DSceneView view;
    view.setBounds (0, 0, 200, 200);
    const auto& c = GetParam();
    // Each drag starts at (100, 100), so the travel is the case's end point minus that.
    view.mouseDown (mouseEventOn (view, {100, 100}, c.button));
    view.mouseDrag (mouseEventOn (view, c.to, c.button));
    view.mouseUp (mouseEventOn (view, c.to));
    if (c.wheel != 0.0f)
    {
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = c.wheel;
        view.mouseWheelMove (mouseEventOn (view, c.to), wheel);
    }
    const auto& r = view.getRenderer();
    EXPECT_NEAR (r.getYaw() - pi, c.yawMoved, 1e-5f) << c.name;
    EXPECT_NEAR (r.getPitch(), c.pitch, 1e-5f) << c.name;
    EXPECT_NEAR (r.getDistance(), c.distance, 1e-5f) << c.name;
    EXPECT_FALSE (view.isDragging());
}

const auto left = juce::ModifierKeys::leftButtonModifier;
const auto right = juce::ModifierKeys::rightButtonModifier;

// The first case fixes the scale at 0.007 per pixel: 10 px right turns the yaw by -0.07, and 20 px
// down raises the pitch from 0.4 to 0.54. The 4900 px drag would add 34.3 and so must stop at 1.2.
// A positive wheel delta moves the camera nearer.
INSTANTIATE_TEST_SUITE_P (
    Pan3DScene, PannerOrbit,
    ::testing::Values (OrbitCase{"left drag orbits", left, {110, 120}, 0.0f, -0.07f, 0.54f, 22.0f},
                       OrbitCase{"pitch stops at 1.2", left, {100, 5000}, 0.0f, 0.0f, 1.2f, 22.0f},
                       OrbitCase{"pitch stops at -1.2", left, {100, -5000}, 0.0f, 0.0f, -1.2f, 22.0f},
                       OrbitCase{"right drag does nothing", right, {150, 150}, 0.0f, 0.0f, 0.4f, 22.0f},
                       OrbitCase{"wheel stops at the nearest", left, {100, 100}, 10.0f, 0.0f, 0.4f, 8.0f},
                       OrbitCase{"wheel stops at the farthest", left, {100, 100}, -10.0f, 0.0f, 0.4f, 52.0f}));

// Two sources in the accents, or the right one alone with a mono input; a
// move smaller than 0.0001 rebuilds nothing.
TEST (Pan3DScene, SourcesFollowPositionsAndTheMonoFlag)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto& p = ThemePalette::instance();
    Pan3DSceneView view;
    // A reference, not a copy: the checks below read the current points after each rebuild, which
    // needs the renderer to keep using the same container.
    const auto& points = view.getRenderer().getPoints();
    ASSERT_EQ (points.size(), 2u);
    EXPECT_EQ (points[0].colour, p.accent.primary.getARGB());
    EXPECT_EQ (points[1].colour, p.accent.secondary.getARGB());
    EXPECT_FLOAT_EQ (points[0].x, -0.3f);

    const int builds = view.getRenderer().getPointBuilds();
    // The left x moves from -0.3 by only 0.00005, below the threshold, and the rest is meant to
    // stay put.
    view.setSourcePositions (-0.30005f, 0.0f, 0.5f, 0.3f, 0.0f, 0.5f);
    EXPECT_EQ (view.getRenderer().getPointBuilds(), builds);
    // The arguments are x, y, z for the left source, then for the right. In the renderer y becomes
    // depth and z becomes height, and moving both sources costs a single rebuild.
    view.setSourcePositions (0.1f, 0.2f, 0.9f, -0.4f, -0.5f, 0.1f);
    EXPECT_EQ (view.getRenderer().getPointBuilds(), builds + 1);
    EXPECT_FLOAT_EQ (points[0].depth, 0.2f);
    EXPECT_FLOAT_EQ (points[0].height, 0.9f);
    EXPECT_FLOAT_EQ (points[1].x, -0.4f);

    view.setMono (true);
    ASSERT_EQ (points.size(), 1u);
    // The right source moves to index 0 in mono, keeping its own colour and position.
    EXPECT_EQ (points[0].colour, p.accent.secondary.getARGB());
    EXPECT_FLOAT_EQ (points[0].x, -0.4f);
    const int monoBuilds = view.getRenderer().getPointBuilds();
    view.setMono (true);
    EXPECT_EQ (view.getRenderer().getPointBuilds(), monoBuilds);
}

// The editor's mono switch and a restored state reach the scene; the path
// puts the sources where the shared path routine says.
TEST (Pan3DScene, TheEditorsSceneShowsTheStatesMonoFlagAndPathPositions)
{
    VirodadTest::prepareDesktopForWindows();
    Pan3DInternalEffect editor;
    editor.setBounds (0, 0, editor.getPanelWidth(), 320);
    EXPECT_TRUE (editor.getScene().isMono()) << "the default state sums to mono";
    EXPECT_EQ (editor.getScene().getWidth(), 213);
    editor.setState (parsed (R"({"monoInput": false, "preset": 3, "lz": 0.2, "rz": 0.7})"));
    EXPECT_FALSE (editor.getScene().isMono());
    // The angle is read back rather than assumed. No messages are dispatched between setState()
    // and these checks, so no clock tick can shift the sources in between.
    const auto at = Virodad::pan3dMotionPositions (3, editor.getOrbitAngle(), 0.2f, 0.7f);
    EXPECT_NEAR (editor.getScene().getLeft().x, at.lx, 1e-5f);
    EXPECT_NEAR (editor.getScene().getRight().z, at.rz, 1e-5f);

    std::vector<juce::var> sent;
    editor.onStateChanged = [&] (const juce::var& v) { sent.push_back (v); };
    editor.getControls().find ("Mono Input")->toggle->triggerClick();
    // The click is delivered by message, so the loop has to run before sent is read. Exactly one
    // state may arrive; the earlier setState() came before the callback was installed.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_TRUE ((bool) sent[0]["monoInput"]);
    EXPECT_TRUE (editor.getScene().isMono());
}

// One turn a second at the default 1/2 division and 120 BPM, ten seconds a
// turn at 0.1 Hz free; "Drift" wraps only after 16 turns; a new path starts
// at angle 0; no step is longer than a quarter second.
TEST (Pan3DScene, TheOrbitAdvancesByTheRateAndWrapsByThePath)
{
    VirodadTest::prepareDesktopForWindows();
    Pan3DInternalEffect editor;
    // At one turn a second, 0.25 s is a quarter turn, pi / 2. The 5 s step below counts as another
    // 0.25 s and brings the angle to pi.
    editor.advanceOrbit (0.25);
    EXPECT_NEAR (editor.getOrbitAngle(), 2.0f * pi * (float) Virodad::tempoSyncRateHz (8, 120.0) * 0.25f, 1e-4f);
    EXPECT_NEAR ((float) Virodad::tempoSyncRateHz (8, 120.0), 1.0f, 1e-6f);
    editor.advanceOrbit (5.0); // limited to 0.25 s
    EXPECT_NEAR (editor.getOrbitAngle(), pi, 1e-4f);
    editor.advanceOrbit (0.25);
    editor.advanceOrbit (0.25);
    // The two steps before complete the turn at 2 pi, so these 0.05 s leave 0.1 pi.
    editor.advanceOrbit (0.05);
    EXPECT_NEAR (editor.getOrbitAngle(), 0.1f * pi, 1e-4f) << "wrapped past one turn";

    editor.setState (parsed (R"({"tempoSync": false, "speed": 0.1})"));
    // Combo ids start at 1 and path numbers at 0, so id 9 is the path 8 used below. The
    // synchronous notification runs the change handler before the angle is checked.
    editor.getControls().find ("Mode")->combo->setSelectedId (9, juce::sendNotificationSync); // Drift
    EXPECT_EQ (editor.getOrbitAngle(), 0.0f) << "a new path starts from 0";
    for (int i = 0; i < 40 * 10; ++i) // 100 s: ten turns at 0.1 Hz
        editor.advanceOrbit (0.25);
    // Each step adds 0.05 pi, and 400 of them make 20 pi. The wider tolerance allows for rounding
    // that builds up over so many float additions.
    EXPECT_NEAR (editor.getOrbitAngle(), 20.0f * pi, 1e-2f) << "Drift does not wrap before 16 turns";
    for (int i = 0; i < 40 * 7; ++i)
        editor.advanceOrbit (0.25);
    // Seven more turns make 17; taking off the 16 at which the path wraps leaves one turn, 2 pi.
    EXPECT_NEAR (editor.getOrbitAngle(), 2.0f * pi, 1e-2f);
    const auto at = Virodad::pan3dMotionPositions (8, editor.getOrbitAngle(), 0.5f, 0.5f);
    EXPECT_NEAR (editor.getScene().getLeft().y, at.ly, 1e-5f);
}

// Muted or collapsed, the clock moves nothing; it goes on from where it stopped.
TEST (Pan3DScene, TheAnimationStopsWhileMutedOrCollapsed)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    Pan3DInternalEffect editor;
    editor.setBounds (0, 0, editor.getPanelWidth(), 320);
    editor.addToDesktop (0);
    editor.setVisible (true);
    // A loaded machine may take a while for the clock's first ticks.
    for (int waited = 0; waited < 3000 && editor.getOrbitAngle() <= 0.0f; waited += 50)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    const float moving = editor.getOrbitAngle();
    EXPECT_GT (moving, 0.0f);
    editor.setMuted (true);
    EXPECT_TRUE (editor.getScene().isDimmed());
    // Read after muting, so ticks that ran before it are included and the comparison can be exact.
    const float held = editor.getOrbitAngle();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (editor.getOrbitAngle(), held);
    editor.setMuted (false);
    // No messages are dispatched between unmuting and collapsing, so the clock gets no chance to
    // tick and held is still the right value below.
    editor.setCollapsed (true);
    editor.resized();
    EXPECT_FALSE (editor.getScene().isVisible());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (editor.getOrbitAngle(), held);
    editor.setCollapsed (false);
    editor.resized();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_GT (editor.getOrbitAngle(), held);
    // The bound is half a turn, or 0.5 s at the default rate. Normal running covers about 0.2 s
    // here, so adding the whole time spent paused would break it.
    EXPECT_LT (editor.getOrbitAngle(), held + 2.0f * pi * 0.5f) << "no jump after the pause";
    editor.removeFromDesktop();
}
} // namespace

// Picking a mode brings the scene in step with the state's mono flag.
TEST (Pan3DScene, PickingAModeBringsTheSceneToTheMonoFlag)
{
    VirodadTest::prepareDesktopForWindows();
    Pan3DInternalEffect editor;
    editor.setState (parsed (R"({"monoInput": false})"));
    ASSERT_FALSE (editor.getScene().isMono());
    // Set on the scene directly, past the editor, so the state still says false and only the mode
    // change can bring the scene back.
    editor.getScene().setMono (true); // out of step, as after a scene of its own
    editor.getControls().find ("Mode")->combo->setSelectedId (2, juce::sendNotificationSync); // Weave
    EXPECT_FALSE (editor.getScene().isMono());
    EXPECT_EQ (editor.getOrbitAngle(), 0.0f);
}
