#pragma once

#include "widgets/Scene3D.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Virodad
{
// A wireframe listener in a room: floor grid, a head facing the front, and
// coloured points (speakers and sources) with lines down to the floor, seen by
// a camera orbiting the listener. The geometry is rebuilt only when the points
// change; turning and zooming move the camera. Message thread only.
class Spatial3DScene
{
public:
    struct Point
    {
        float x = 0.0f, depth = 0.0f, height = 0.0f; // room units, 1 = the speaker radius
        juce::uint32 colour = 0xffffffff;
        bool isSpeaker = false;
    };

    Spatial3DScene();

    void setPoints (std::vector<Point> points);
    const std::vector<Point>& getPoints() const noexcept { return points; }
    void orbit (float dx, float dy);
    void zoom (float delta);
    void setViewport (juce::Rectangle<int> area);
    void updateCamera();
    void render (juce::Graphics& g, juce::Rectangle<float> area);

    float getDistance() const noexcept { return distance; }
    float getYaw() const noexcept { return yaw; }
    float getPitch() const noexcept { return pitch; }
    const Scene3D& getScene() const noexcept { return scene; }
    // Rebuilds of the point geometry so far.
    int getPointBuilds() const noexcept { return pointBuilds; }

private:
    std::vector<Point> points;
    float distance = 22.0f, yaw = 3.1415927f, pitch = 0.4f;
    Scene3D scene;
    Scene3D::Mesh* fixed = nullptr;
    Scene3D::Mesh* pointMesh = nullptr;
    juce::Rectangle<int> viewport;
    int pointBuilds = 0;

    void buildFixedGeometry();
    void buildPointGeometry();
};

// Shows a Spatial3DScene; the left button turns it, the wheel zooms.
class Spatial3DView : public juce::Component
{
public:
    Spatial3DView();
    ~Spatial3DView() override;

    void setPoints (std::vector<Spatial3DScene::Point> points);
    Spatial3DScene& getScene() noexcept { return scene; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    Spatial3DScene scene;
    bool dragging = false;
    juce::Point<float> lastMouse;
};
} // namespace Virodad
