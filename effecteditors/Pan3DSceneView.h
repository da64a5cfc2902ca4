#pragma once

#include "dialogs/Spatial3DView.h"
#include "widgets/SectionSwitches.h"

// The 3D panner's scene: the listener with the two sources where the editor
// puts them (the right one alone with a mono input). A left drag orbits the
// camera, the wheel zooms; the geometry is rebuilt only when a source moved
// or the mono flag changed. Dimmed while the slot is muted. Message thread.
class Pan3DSceneView : public Virodad::MutedVisualizerComponent
{
public:
    struct Position
    {
        float x, y, z;
    };

    Pan3DSceneView();

    // Nothing when every value is within 0.0001 of the shown one; otherwise
    // the sources are rebuilt and the scene repainted.
    void setSourcePositions (float lx, float ly, float lz, float rx, float ry, float rz);
    // The renderer's source list from the positions and the mono flag.
    void rebuildSourceMarkers();
    // Rebuilds and repaints when the flag changed.
    void setMono (bool shouldBeMono);
    bool isMono() const noexcept { return mono; }

    Position getLeft() const noexcept { return left; }
    Position getRight() const noexcept { return right; }
    const Virodad::Spatial3DScene& getRenderer() const noexcept { return renderer; }
    bool isDragging() const noexcept { return dragging; }

    void paintContent (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    Position left{-0.3f, 0.0f, 0.5f}, right{0.3f, 0.0f, 0.5f};
    bool mono = false;
    bool dragging = false;
    juce::Point<float> lastPointer;
    Virodad::Spatial3DScene renderer;
    juce::Image backdrop;
    juce::uint64 backdropGeneration = 0;
};
