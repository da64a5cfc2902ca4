/*
 * Turns points around a listener into lines and dots for Scene3D, and steers an orbiting camera
 * with the mouse. The scene keeps two meshes: a fixed one built once, and one that setPoints
 * rebuilds. Orbit, zoom and viewport changes each store their value and then call updateCamera,
 * which derives the whole camera again. The view passes mouse and size events on to the scene, and
 * its paint draws the panel before the scene. In these coordinates y points up and the listener
 * faces positive z.
 */
#include "dialogs/Spatial3DView.h"

#include "theme/ThemedDrawing.h"

#include <cmath>

namespace Virodad
{
namespace
{
constexpr float floorHeight = -0.6f;
constexpr juce::uint32 headColour = 0xffa8a8a8;

juce::uint32 withAlpha (juce::uint32 colour, float alpha)
{
    // Replaces the colour's own alpha instead of scaling it.
    return juce::Colour (colour).withAlpha (alpha).getARGB();
}

void addLine (Scene3D::Mesh& mesh, float x1, float y1, float z1, float x2, float y2, float z2, juce::uint32 colour)
{
    mesh.lines.push_back ({x1, y1, z1, x2, y2, z2, colour});
}
} // namespace

Spatial3DScene::Spatial3DScene()
{
    scene.leftHanded = true; // the listener's right (positive azimuth) on the right of the screen
    // Both pointers are kept for the scene's lifetime, so adding a mesh must not move an earlier
    // one.
    fixed = &scene.addMesh();
    pointMesh = &scene.addMesh();
    buildFixedGeometry();
    buildPointGeometry();
    updateCamera();
}

void Spatial3DScene::buildFixedGeometry()
{
    auto& m = *fixed;
    // Eleven lines each way, 1.5 apart, from -7.5 to 7.5; the two through the centre are stronger.
    for (int i = -5; i <= 5; ++i)
    {
        const float c = 1.5f * (float)i;
        const auto colour = withAlpha (0xff525252, i == 0 ? 0.75f : 0.38f);
        addLine (m, -7.5f, floorHeight, c, 7.5f, floorHeight, c, colour);
        addLine (m, c, floorHeight, -7.5f, c, floorHeight, 7.5f, colour);
    }
    const auto head = withAlpha (headColour, 0.55f);
    constexpr int segments = 20;
    // The head is a flat ring of 20 chords, 18 degrees each, starting at the front; the last one
    // ends at a full turn and closes it.
    for (int k = 0; k < segments; ++k)
    {
        const float t0 = (float)k / segments * juce::MathConstants<float>::twoPi;
        const float t1 = (float)(k + 1) / segments * juce::MathConstants<float>::twoPi;
        addLine (m, 0.55f * std::sin (t0), 0.0f, 0.55f * std::cos (t0), 0.55f * std::sin (t1), 0.0f, 0.55f * std::cos (t1), head);
    }
    const auto nose = withAlpha (headColour, 0.7f);
    // A triangle on the ring's front edge, its tip at z = 0.9, shows which way the listener faces.
    addLine (m, -0.18f, 0.0f, 0.55f, 0.18f, 0.0f, 0.55f, nose);
    addLine (m, 0.18f, 0.0f, 0.55f, 0.0f, 0.0f, 0.9f, nose);
    addLine (m, 0.0f, 0.0f, 0.9f, -0.18f, 0.0f, 0.55f, nose);
    const auto ears = withAlpha (headColour, 0.5f);
    for (const float side : {-1.0f, 1.0f})
    {
        addLine (m, side * 0.55f, -0.22f, 0.0f, side * 0.7f, 0.0f, 0.0f, ears);
        addLine (m, side * 0.7f, 0.0f, 0.0f, side * 0.55f, 0.22f, 0.0f, ears);
    }
    addLine (m, 0.0f, floorHeight, 0.0f, 0.0f, 0.0f, 0.0f, withAlpha (headColour, 0.25f));
}

void Spatial3DScene::buildPointGeometry()
{
    auto& m = *pointMesh;
    m.points.clear();
    m.lines.clear();
    for (const auto& p : points)
    {
        // A point at x = 1 lands at 7.5, on the edge of the grid. Height 0 is the level of the
        // head, not the floor, which lies 0.6 lower.
        const float x = 7.5f * p.x, y = 7.0f * p.height, z = 7.5f * p.depth;
        const auto dot = [&m, x, y, z, &p] (float size, float alpha) { m.points.push_back ({x, y, z, size, withAlpha (p.colour, alpha)}); };
        addLine (m, x, floorHeight, z, x, y, z, withAlpha (p.colour, p.isSpeaker ? 0.14f : 0.22f));
        if (p.isSpeaker)
        {
            // Stacked dots, from wide and faint to small and strong, look like a glow around a
            // core. Speakers get fainter ones than sources.
            dot (5.0f, 0.22f);
            dot (3.0f, 0.55f);
        }
        else
        {
            dot (10.0f, 0.14f);
            dot (6.5f, 0.3f);
            dot (4.2f, 0.95f);
        }
    }
    ++pointBuilds;
}

void Spatial3DScene::setPoints (std::vector<Point> newPoints)
{
    points = std::move (newPoints);
    buildPointGeometry();
}

void Spatial3DScene::updateCamera()
{
    // Spherical angles to a position around the origin. The starting values (yaw pi, pitch 0.4,
    // distance 22) give about (0, 8.6, -20.3): behind the listener and above, looking to the
    // front.
    scene.eye = {std::sin (yaw) * std::cos (pitch) * distance, std::sin (pitch) * distance,
                 std::cos (yaw) * std::cos (pitch) * distance};
    // The camera looks at a spot above the head, while the distance is measured from the origin.
    scene.target = {0.0f, 2.45f, 0.0f};
    scene.up = {0.0f, 1.0f, 0.0f};
    scene.fieldOfView = 0.9075712f;
    // An empty viewport, as before the first layout, counts as square, which avoids dividing by
    // zero. Very narrow ones stop at 0.2.
    const float aspect = viewport.getHeight() < 1 ? 1.0f : (float)viewport.getWidth() / (float)viewport.getHeight();
    scene.aspect = std::max (0.2f, aspect);
    scene.nearPlane = 0.1f;
    scene.farPlane = 120.0f;
    scene.viewDirty = scene.projectionDirty = true;
}

void Spatial3DScene::orbit (float dx, float dy)
{
    yaw -= dx * 0.007f;
    // 1.2 radians is about 69 degrees, short of straight up or down, where the view direction
    // would line up with the up vector. Yaw needs no limit because it is only used in sine and
    // cosine.
    pitch = juce::jlimit (-1.2f, 1.2f, pitch + dy * 0.007f);
    updateCamera();
}

void Spatial3DScene::zoom (float delta)
{
    // A wheel step of 0.5 moves the camera 3 units closer, from 22 to 19. Even at 52 the grid
    // stays well inside the far plane.
    distance = juce::jlimit (8.0f, 52.0f, distance - delta * 6.0f);
    updateCamera();
}

void Spatial3DScene::setViewport (juce::Rectangle<int> area)
{
    viewport = area;
    updateCamera();
}

void Spatial3DScene::render (juce::Graphics& g, juce::Rectangle<float> area)
{
    scene.draw (1.0f, g, area); // the fixed geometry first, then the points
}

//==============================================================================
Spatial3DView::Spatial3DView() = default;
Spatial3DView::~Spatial3DView() = default;

void Spatial3DView::setPoints (std::vector<Spatial3DScene::Point> points)
{
    scene.setPoints (std::move (points));
    repaint();
}

void Spatial3DView::mouseDown (const juce::MouseEvent& e)
{
    // Drags begun with another button are ignored, because mouseDrag acts only while dragging is
    // set.
    if (!e.mods.isLeftButtonDown())
        return;
    dragging = true;
    lastMouse = e.position;
}

void Spatial3DView::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    scene.orbit (e.position.x - lastMouse.x, e.position.y - lastMouse.y);
    // Moved along each time, so the next orbit gets only the new movement, not the whole drag.
    lastMouse = e.position;
    repaint();
}

void Spatial3DView::mouseUp (const juce::MouseEvent&) { dragging = false; }

void Spatial3DView::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    scene.zoom (wheel.deltaY);
    repaint();
}

void Spatial3DView::resized()
{
    scene.setViewport (getLocalBounds().reduced (6)); // reduced never goes below zero
}

void Spatial3DView::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat().reduced (2.0f);
    if (r.getWidth() < 4.0f || r.getHeight() < 4.0f)
        return;
    fillThemedPanel (g, r, 4.0f, 1.0f, 1.0f, 1.0f, false);
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillRoundedRectangle (r, 4.0f);

    const auto whole = r.toNearestInt();
    // The scene needs at least 17 px each way (17 - 8 = 9); below that only the panel is drawn.
    if (whole.getWidth() - 8 < 9 || whole.getHeight() - 8 < 9)
        return;
    juce::Graphics::ScopedSaveState saved (g);
    const auto inner = whole.reduced (5);
    // Keeps lines that run past the view off the panel's border; the saved state restores the clip
    // on return.
    g.reduceClipRegion (inner);
    scene.render (g, inner.toFloat());
}
} // namespace Virodad
