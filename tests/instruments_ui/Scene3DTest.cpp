#include "widgets/Scene3D.h"

#include <gtest/gtest.h>

namespace
{
juce::Image render (Scene3D& scene, float thickness = 2.0f)
{
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (image);
    scene.draw (thickness, g, {0.0f, 0.0f, 200.0f, 200.0f});
    return image;
}

int litPixels (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return n;
}
} // namespace

TEST (Scene3D, TheOriginProjectsToTheCentre)
{
    Scene3D scene;
    auto& mesh = scene.addMesh();
    mesh.points.push_back ({0, 0, 0, 6, 0xffff0000});
    const auto image = render (scene);
    EXPECT_EQ (image.getPixelAt (100, 100).getRed(), 255);
    EXPECT_EQ (image.getPixelAt (110, 100).getAlpha(), 0);
    const auto& vp = scene.viewProjection();
    EXPECT_FALSE (scene.viewDirty || scene.projectionDirty);
    EXPECT_NEAR (vp[15], 5.0f, 1e-5f); // w of the origin: its distance from the eye

    // One unit to the right at the origin's depth: f / 5 of the half-width away.
    mesh.points[0] = {1, 0, 0, 4, 0xff00ff00};
    const auto right = render (scene);
    const int expected = (int)std::lround (100.0 + 100.0 / std::tan (0.7853982 / 2.0) / 5.0);
    EXPECT_GT (right.getPixelAt (expected, 100).getGreen(), 200);
}

TEST (Scene3D, PointsBehindTheEyeAndHiddenMeshesDrawNothing)
{
    Scene3D scene;
    auto& behind = scene.addMesh();
    behind.points.push_back ({0, 0, 5, 10, 0xffffffff}); // at the eye: w = 0
    behind.points.push_back ({0, 0, 8, 10, 0xffffffff}); // behind it
    EXPECT_EQ (litPixels (render (scene)), 0);
    auto& hidden = scene.addMesh();
    hidden.points.push_back ({0, 0, 0, 10, 0xffffffff});
    hidden.visible = false;
    EXPECT_EQ (litPixels (render (scene)), 0);
    hidden.visible = true;
    EXPECT_GT (litPixels (render (scene)), 0);
}

TEST (Scene3D, ALineThroughTheCameraPlaneIsCutNotWrapped)
{
    Scene3D scene;
    auto& mesh = scene.addMesh();
    // From in front of the camera, slightly right, to far behind it.
    mesh.lines.push_back ({0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 20.0f, 0xffffffff});
    const auto image = render (scene, 1.0f);
    // The visible part runs from the point's projection off to the right; nothing lands on the left half.
    int left = 0, rightSide = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                (x < 100 ? left : rightSide)++;
    EXPECT_EQ (left, 0);
    EXPECT_GT (rightSide, 0);

    // Both ends behind: nothing.
    mesh.lines[0] = {0, 0, 6, 1, 1, 9, 0xffffffff};
    EXPECT_EQ (litPixels (render (scene)), 0);
}

TEST (Scene3D, CameraChangesTakeEffectThroughTheDirtyFlags)
{
    Scene3D scene;
    auto& mesh = scene.addMesh();
    mesh.points.push_back ({0, 0, 0, 6, 0xffffffff});
    scene.viewProjection();
    scene.eye = {0, 0, -5};
    EXPECT_GT (render (scene).getPixelAt (100, 100).getAlpha(), 0); // not dirty: the old view still holds
    scene.target = {0, 0, -10};
    scene.viewDirty = true;
    EXPECT_EQ (litPixels (render (scene)), 0); // looking away from the origin
    EXPECT_EQ (Scene3D::normalize ({0, 0, 0}).x, 0.0f);
}

TEST (Scene3D, ALineWithBothEndsInFrontIsDrawnAsItIsEvenVeryCloseToTheCamera)
{
    // One end only 0.0004 in front of the eye: both w are above 0, so the
    // line runs to its own projection (off the right edge), not to a cut end.
    Scene3D scene;
    auto& mesh = scene.addMesh();
    mesh.lines.push_back ({0.0002f, 0.0f, 4.9996f, 0.0f, 0.0f, 0.0f, 0xffffffff});
    const auto image = render (scene, 2.0f);
    EXPECT_GT (image.getPixelAt (120, 100).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (180, 100).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (198, 100).getAlpha(), 0);
}
