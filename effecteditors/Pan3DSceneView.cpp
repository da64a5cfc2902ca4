/*
 * Shows the two sources around the listener in a 3D view that the mouse can turn and zoom.
 * Positions and the mono flag are kept here and turned into the renderer's point list by
 * rebuildSourceMarkers, which must run after either changes. Painting only draws that list over a
 * cached panel image.
 */
#include "effecteditors/Pan3DSceneView.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

// The renderer needs its first points here, because setSourcePositions returns early when given
// the starting positions.
Pan3DSceneView::Pan3DSceneView()
{
    setOpaque (false);
    rebuildSourceMarkers();
}

void Pan3DSceneView::setSourcePositions (float lx, float ly, float lz, float rx, float ry, float rz)
{
    // The comparison is with the stored positions, which an ignored call leaves alone, so slow
    // movement still adds up: of two steps of 0.00006, the second is drawn.
    auto near = [] (float a, float b) { return std::abs (a - b) <= 0.0001f; };
    if (near (lx, left.x) && near (ly, left.y) && near (lz, left.z) && near (rx, right.x) && near (ry, right.y)
        && near (rz, right.z))
        return;
    left = {lx, ly, lz};
    right = {rx, ry, rz};
    rebuildSourceMarkers();
    repaint();
}

void Pan3DSceneView::rebuildSourceMarkers()
{
    // The panner's x is the listener's right, y the front, z the height.
    const auto& p = ThemePalette::instance();
    std::vector<Virodad::Spatial3DScene::Point> points;
    if (!mono)
        points.push_back ({left.x, left.y, left.z, p.accent.primary.getARGB(), false});
    points.push_back ({right.x, right.y, right.z, p.accent.secondary.getARGB(), false});
    renderer.setPoints (std::move (points));
}

void Pan3DSceneView::setMono (bool shouldBeMono)
{
    if (mono == shouldBeMono)
        return;
    mono = shouldBeMono;
    rebuildSourceMarkers();
    repaint();
}

void Pan3DSceneView::resized()
{
    renderer.setViewport (getLocalBounds().reduced (6));
}

void Pan3DSceneView::paintContent (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    if (b.getWidth() - 4.0f < 4.0f || b.getHeight() - 4.0f < 4.0f)
        return;
    const auto panel = b.reduced (2.0f);
    // The panel under the scene changes only with the size and the theme.
    const auto generation = ThemePalette::instance().generation;
    // The theme's generation counter is part of the test, so a theme change redraws the panel even
    // at the same size.
    if (backdrop.getWidth() != getWidth() || backdrop.getHeight() != getHeight() || backdropGeneration != generation)
    {
        backdrop = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics bg (backdrop);
        Virodad::fillThemedPanel (bg, panel, 4.0f, 1.0f, 1.0f, 1.0f, false);
        bg.setColour (juce::Colours::black.withAlpha (0.3f));
        bg.fillRoundedRectangle (panel, 4.0f);
        backdropGeneration = generation;
    }
    g.drawImageAt (backdrop, 0, 0);
    const auto inner = panel.toNearestInt().reduced (5);
    // The insets take 7 px from each side, so the scene is drawn from a size of 31 px upwards.
    if (inner.getWidth() < 17 || inner.getHeight() < 17)
        return;
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (inner);
    renderer.render (g, inner.toFloat());
}

void Pan3DSceneView::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;
    dragging = true;
    lastPointer = e.position;
}

void Pan3DSceneView::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    // orbit is given the movement since the last event, so lastPointer must advance with each one
    // or the turn would be counted again.
    const auto d = e.position - lastPointer;
    renderer.orbit (d.x, d.y);
    lastPointer = e.position;
    repaint();
}

void Pan3DSceneView::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void Pan3DSceneView::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    renderer.zoom (wheel.deltaY);
    repaint();
}
