/*
 * Projects points and lines of meshes through a camera and draws them as flat 2D shapes. Matrices
 * are row-major and act on column vectors. draw fetches the combined camera matrix, multiplies in
 * each visible mesh's model matrix, and divides by w to reach the screen. There is no depth
 * sorting, so later shapes cover earlier ones.
 */
#include "widgets/Scene3D.h"

#include <cmath>

Scene3D::Matrix Scene3D::identity() noexcept
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The product applies b first and then a, so the order of arguments matters.
Scene3D::Matrix Scene3D::multiply (const Matrix& a, const Matrix& b) noexcept
{
    Matrix m {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a[(size_t)(r * 4 + k)] * b[(size_t)(k * 4 + c)];
            m[(size_t)(r * 4 + c)] = s;
        }
    return m;
}

// A zero vector comes back unchanged, which avoids dividing by zero.
Scene3D::Vec3 Scene3D::normalize (Vec3 v) noexcept
{
    const float length = std::sqrt (v.x * v.x + v.y * v.y + v.z * v.z);
    if (length <= 0.0f)
        return v;
    return {v.x / length, v.y / length, v.z / length};
}

// Each mesh has its own heap allocation, so the returned reference stays valid when the vector
// grows.
Scene3D::Mesh& Scene3D::addMesh()
{
    meshes.push_back (std::make_unique<Mesh>());
    return *meshes.back();
}

// Code that changes a camera value must set the matching dirty flag, or the old matrix stays in
// use. The returned reference is to a member that the next call overwrites.
const Scene3D::Matrix& Scene3D::viewProjection()
{
    if (projectionDirty)
    {
        const float f = 1.0f / std::tan (fieldOfView / 2.0f);
        projection = {};
        projection[0] = f / aspect;
        projection[5] = f;
        projection[10] = -(farPlane + nearPlane) / (farPlane - nearPlane);
        projection[11] = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
        // Makes w the distance in front of the eye, which draw relies on to detect what lies
        // behind it.
        projection[14] = -1.0f;
        projectionDirty = false;
    }
    if (viewDirty)
    {
        auto dot = [] (Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
        auto cross = [] (Vec3 a, Vec3 b) { return Vec3 {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
        const auto F = normalize ({target.x - eye.x, target.y - eye.y, target.z - eye.z});
        // Handedness flips only the sideways axis; U points towards up in both cases.
        const auto S = leftHanded ? normalize (cross (up, F)) : normalize (cross (F, up));
        const auto U = leftHanded ? cross (F, S) : cross (S, F);
        view = {S.x, S.y, S.z, -dot (S, eye), U.x, U.y, U.z, -dot (U, eye), -F.x, -F.y, -F.z, dot (F, eye), 0, 0, 0, 1};
        viewDirty = false;
    }
    combined = multiply (projection, view);
    return combined;
}

void Scene3D::draw (float lineThickness, juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto vp = viewProjection();
    const float cx = r.getX() + r.getWidth() / 2.0f, cy = r.getY() + r.getHeight() / 2.0f;
    const float hx = r.getWidth() / 2.0f, hy = r.getHeight() / 2.0f;
    struct Clip
    {
        float x, y, w;
    };
    for (const auto& mesh : meshes)
    {
        if (!mesh->visible)
            continue;
        const auto m = multiply (vp, mesh->model);
        auto transform = [&m] (float x, float y, float z)
        {
            return Clip {m[0] * x + m[1] * y + m[2] * z + m[3], m[4] * x + m[5] * y + m[6] * z + m[7],
                         m[12] * x + m[13] * y + m[14] * z + m[15]};
        };
        // Valid only for w above zero. y is subtracted because screen coordinates grow downwards.
        auto screen = [&] (const Clip& c) { return juce::Point<float> (cx + c.x / c.w * hx, cy - c.y / c.w * hy); };

        for (const auto& p : mesh->points)
        {
            const auto c = transform (p.x, p.y, p.z);
            if (c.w <= 0.0f)
                continue;
            const auto s = screen (c);
            g.setColour (juce::Colour (p.colour));
            g.fillEllipse (s.x - p.size / 2.0f, s.y - p.size / 2.0f, p.size, p.size);
        }
        for (const auto& l : mesh->lines)
        {
            auto a = transform (l.x1, l.y1, l.z1);
            auto b = transform (l.x2, l.y2, l.z2);
            if (a.w <= 0.0f && b.w <= 0.0f)
                continue;
            if (a.w <= 0.0f || b.w <= 0.0f)
            {
                if (a.w <= 0.001f && b.w <= 0.001f)
                    continue;
                // Cut the end behind the camera at w = 0.001 rather than let it wrap around.
                auto& behind = a.w <= 0.001f ? a : b;
                const auto& front = a.w <= 0.001f ? b : a;
                // Interpolates before the division by w, where the line is still straight. With
                // front.w = 2.001 and behind.w = -1.999, t is -2 / -4 = 0.5, so the cut falls
                // halfway. front.w is above 0.001 here, so the divisor is never zero.
                const float t = (0.001f - front.w) / (behind.w - front.w);
                behind = {front.x + (behind.x - front.x) * t, front.y + (behind.y - front.y) * t, 0.001f};
            }
            g.setColour (juce::Colour (l.colour));
            g.drawLine ({screen (a), screen (b)}, lineThickness);
        }
    }
}
