#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// A small software 3D scene of coloured points and line segments seen by one
// perspective camera, drawn with juce::Graphics: no depth buffer, later
// meshes paint over earlier ones. Message thread only.
class Scene3D
{
public:
    using Matrix = std::array<float, 16>; // row-major, column vectors: p' = M x p
    struct Vec3
    {
        float x = 0, y = 0, z = 0;
    };

    struct Point
    {
        float x = 0, y = 0, z = 0, size = 1;
        std::uint32_t colour = 0xffffffff;
    };
    struct Line
    {
        float x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
        std::uint32_t colour = 0xffffffff;
    };
    struct Mesh
    {
        std::vector<Point> points;
        std::vector<Line> lines;
        Matrix model = identity();
        std::uint32_t colour = 0xffffffff;
        bool visible = true;
    };

    Scene3D() = default;

    // The scene keeps the mesh; it stays valid while the scene lives.
    Mesh& addMesh();
    const Matrix& viewProjection();
    void draw (float lineThickness, juce::Graphics& g, juce::Rectangle<float> viewport);

    static Matrix identity() noexcept;
    static Matrix multiply (const Matrix& a, const Matrix& b) noexcept;
    static Vec3 normalize (Vec3 v) noexcept;

    std::vector<std::unique_ptr<Mesh>> meshes;
    // Camera: set viewDirty after changing eye, target or up, projectionDirty after the others.
    Vec3 eye {0, 0, 5}, target {0, 0, 0}, up {0, 1, 0};
    float fieldOfView = 0.7853982f, aspect = 1.0f, nearPlane = 0.1f, farPlane = 100.0f;
    Matrix view = identity(), projection = identity();
    bool viewDirty = true, projectionDirty = true;
    // A world with x to the right, y up and z to the front (left-handed) keeps
    // +x on the right of the screen; the default right-handed world mirrors it.
    bool leftHanded = false;

private:
    Matrix combined = identity();
};
