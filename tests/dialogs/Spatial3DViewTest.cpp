/*
 * Tests the 3D speaker and source view at two levels: the scene's numbers (camera angles,
 * distance, generated lines and points) and the pixels it paints. Mouse events are handed straight
 * to the view, which moves the camera in its scene, and the view is then painted into an image
 * without a window. Points are given in listener coordinates, x to the right, y ahead and z up,
 * and the scene turns them into room units. The picture tests reset the shared theme palette first
 * so that earlier colour changes cannot affect them.
 */
#include "dialogs/Spatial3DView.h"

#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Virodad::Spatial3DScene;
using Virodad::Spatial3DView;

juce::Image paintView (Spatial3DView& view)
{
    // The image starts fully transparent, so a pixel with any alpha was painted by the view. The
    // small-view test relies on this.
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g (image);
    view.paintEntireComponent (g, true);
    return image;
}

// A 5.1 ring of speakers (the LFE left out) and a track's two sources 30 degrees either side of the front.
std::vector<Spatial3DScene::Point> surroundPoints()
{
    std::vector<Spatial3DScene::Point> points;
    const auto at = [] (float azimuthDeg, float elevationDeg, juce::uint32 colour, bool speaker)
    {
        // Degrees to radians, then a point on the unit sphere with azimuth 0 straight ahead and
        // positive to the right. For example, -30 degrees at elevation 0 gives x = -0.5, y =
        // 0.866, z = 0.
        const float a = azimuthDeg * 0.017453292f, e = elevationDeg * 0.017453292f;
        return Spatial3DScene::Point{std::sin (a) * std::cos (e), std::cos (a) * std::cos (e), std::sin (e), colour, speaker};
    };
    for (const float az : {-30.0f, 30.0f, 0.0f, -110.0f, 110.0f})
        points.push_back (at (az, 0.0f, 0xffaab4cc, true));
    points.push_back (at (-30.0f, 20.0f, 0xff00d4ff, false));
    points.push_back (at (30.0f, 20.0f, 0xffff006e, false));
    return points;
}

TEST (Spatial3DView, DraggingTurnsTheCameraWithinItsPitchLimits)
{
    Spatial3DView view;
    view.setSize (300, 240);
    auto& scene = view.getScene();
    EXPECT_FLOAT_EQ (scene.getDistance(), 22.0f);
    EXPECT_FLOAT_EQ (scene.getYaw(), 3.1415927f);
    EXPECT_FLOAT_EQ (scene.getPitch(), 0.4f);
    const auto before = paintView (view);

    // Down raises the pitch and stops at 1.2; up stops at -1.2.
    const juce::Point<float> start (150.0f, 120.0f);
    view.mouseDown (VirodadTest::mouseEventOn (view, start, juce::ModifierKeys::leftButtonModifier));
    view.mouseDrag (VirodadTest::dragEventOn (view, start, start.translated (0.0f, 100.0f), juce::ModifierKeys::leftButtonModifier));
    // A pixel of drag is 0.007 radians: 0.4 + 100 x 0.007 = 1.1, still inside the limits.
    EXPECT_NEAR (scene.getPitch(), 1.1f, 1.0e-5f);
    view.mouseDrag (VirodadTest::dragEventOn (view, start, start.translated (0.0f, 400.0f), juce::ModifierKeys::leftButtonModifier));
    // Unlimited, this would be 0.4 + 400 x 0.007 = 3.2, so the value shows the stop and not the
    // end of the drag.
    EXPECT_FLOAT_EQ (scene.getPitch(), 1.2f);
    view.mouseDrag (VirodadTest::dragEventOn (view, start, start.translated (0.0f, -2000.0f), juce::ModifierKeys::leftButtonModifier));
    EXPECT_FLOAT_EQ (scene.getPitch(), -1.2f);
    // Sideways has no limit.
    view.mouseDrag (VirodadTest::dragEventOn (view, start, start.translated (3000.0f, -2000.0f), juce::ModifierKeys::leftButtonModifier));
    // Dragging right lowers the yaw by 21 radians here, more than three full turns, and the value
    // is not wrapped. The tolerance is wider because float error grows with the larger numbers.
    EXPECT_NEAR (scene.getYaw(), 3.1415927f - 3000.0f * 0.007f, 1.0e-3f);
    view.mouseUp (VirodadTest::mouseEventOn (view, start));
    EXPECT_GT (VirodadTest::differingPixels (paintView (view), before), 100) << "the picture turned";

    // Only the left button turns.
    const auto yaw = scene.getYaw();
    view.mouseDown (VirodadTest::mouseEventOn (view, start, juce::ModifierKeys::rightButtonModifier));
    view.mouseDrag (VirodadTest::dragEventOn (view, start, start.translated (50.0f, 0.0f), juce::ModifierKeys::rightButtonModifier));
    EXPECT_FLOAT_EQ (scene.getYaw(), yaw);
    // The one build is from construction, as this test sets no points.
    EXPECT_EQ (scene.getPointBuilds(), 1) << "turning never rebuilds the geometry";
}

// Mean x of the pixels close to a pure colour, or -1 when none are drawn.
float meanXOf (const juce::Image& image, juce::Colour colour)
{
    // The sum is kept in double so that adding many x values loses no precision before the
    // division.
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Each channel may be off by less than 60, which lets in shaded and blended edge
            // pixels. For 0xffff2020 that means red above 195 with green and blue below 92. A
            // caller has to pick colours that nothing else in the picture comes near.
            if (std::abs (c.getRed() - colour.getRed()) < 60 && std::abs (c.getGreen() - colour.getGreen()) < 60
                && std::abs (c.getBlue() - colour.getBlue()) < 60 && c.getBrightness() > 0.6f)
            {
                sum += x;
                ++count;
            }
        }
    return count > 0 ? (float)(sum / count) : -1.0f;
}

// Seen from behind the listener, negative azimuths are on the left; turning
// the camera half way round puts them on the right.
TEST (Spatial3DView, TheListenersLeftIsOnTheLeftOfTheScreenFromBehind)
{
    ThemePalette::resetToDefaultsForTesting();
    const juce::Colour red (0xffff2020), green (0xff20ff20);
    Spatial3DView view;
    view.setSize (300, 240);
    // Left (-90), right (+90); x grows toward the listener's right.
    view.setPoints ({{-1.0f, 0.0f, 0.0f, red.getARGB(), false}, {1.0f, 0.0f, 0.0f, green.getARGB(), false}});
    const float centre = 150.0f;
    auto image = paintView (view);
    const float left = meanXOf (image, red), right = meanXOf (image, green);
    // A result of -1 means the colour was not found. It would pass the "left of centre" check
    // below, so it is ruled out first.
    ASSERT_GE (left, 0.0f);
    ASSERT_GE (right, 0.0f);
    EXPECT_LT (left, centre - 40.0f);
    EXPECT_GT (right, centre + 40.0f);

    // A source straight ahead sits on the centre line, beyond the head.
    view.setPoints ({{0.0f, 1.0f, 0.0f, red.getARGB(), false}});
    // With x = 0 the point projects onto the vertical centre line; the tolerance covers the
    // rounding of a dot to whole pixels.
    EXPECT_NEAR (meanXOf (paintView (view), red), centre, 3.0f);

    const juce::Point<float> start (10.0f, 120.0f);
    view.setPoints ({{-1.0f, 0.0f, 0.0f, red.getARGB(), false}});
    view.mouseDown (VirodadTest::mouseEventOn (view, start, juce::ModifierKeys::leftButtonModifier));
    // The distance is pi / 0.007, about 449 pixels, which takes the yaw from pi to 0. The drag
    // ends outside the 300-pixel view, which does not cut it short.
    view.mouseDrag (VirodadTest::dragEventOn (view, start, start.translated (3.1415927f / 0.007f, 0.0f),
                                              juce::ModifierKeys::leftButtonModifier));
    view.mouseUp (VirodadTest::mouseEventOn (view, start));
    EXPECT_NEAR (view.getScene().getYaw(), 0.0f, 1.0e-3f) << "in front of the listener, facing it";
    EXPECT_GT (meanXOf (paintView (view), red), centre + 40.0f);
}

TEST (Spatial3DView, TheWheelZoomsBetweenEightAndFiftyTwo)
{
    Spatial3DView view;
    view.setSize (300, 240);
    // The braces zero the other fields, so only the vertical delta has an effect.
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 1.0f;
    view.mouseWheelMove (VirodadTest::mouseEventOn (view, {10.0f, 10.0f}), wheel);
    // One unit forward brings the camera 6 closer, from 22 to 16. Five more reach the stop at 8
    // long before they are used up.
    EXPECT_FLOAT_EQ (view.getScene().getDistance(), 16.0f);
    for (int i = 0; i < 5; ++i)
        view.mouseWheelMove (VirodadTest::mouseEventOn (view, {10.0f, 10.0f}), wheel);
    EXPECT_FLOAT_EQ (view.getScene().getDistance(), 8.0f);
    // A negative delta moves away. The steps are large enough to run past the far stop from the
    // near one.
    wheel.deltaY = -3.0f;
    for (int i = 0; i < 5; ++i)
        view.mouseWheelMove (VirodadTest::mouseEventOn (view, {10.0f, 10.0f}), wheel);
    EXPECT_FLOAT_EQ (view.getScene().getDistance(), 52.0f);
}

TEST (Spatial3DView, PointsBuildTheirGeometryOnce)
{
    Spatial3DScene scene;
    // Grid (22 lines), head (20), nose (3), ears (4), stem (1); no points yet.
    EXPECT_EQ (scene.getScene().meshes[0]->lines.size(), 50u);
    EXPECT_TRUE (scene.getScene().meshes[1]->lines.empty());
    EXPECT_TRUE (scene.getScene().meshes[1]->points.empty());

    scene.setPoints ({{0.0f, 1.0f, 0.0f, 0xff112233, true}, {0.5f, 0.5f, 0.5f, 0xff445566, false}});
    const auto& m = *scene.getScene().meshes[1];
    // Each point gives one line from the floor up to it. The dots follow in input order: 0 and 1
    // are the speaker's, 2 to 4 the source's.
    ASSERT_EQ (m.lines.size(), 2u);
    ASSERT_EQ (m.points.size(), 5u) << "two dots for a speaker, three for a source";
    // The speaker straight ahead: from the floor under it up to it, at 7.5 room units.
    EXPECT_FLOAT_EQ (m.lines[0].z1, 7.5f);
    EXPECT_FLOAT_EQ (m.lines[0].y1, -0.6f);
    EXPECT_FLOAT_EQ (m.lines[0].y2, 0.0f);
    EXPECT_EQ (juce::Colour (m.lines[0].colour).getAlpha(), juce::Colour::fromFloatRGBA (0, 0, 0, 0.14f).getAlpha());
    EXPECT_FLOAT_EQ (m.points[0].size, 5.0f);
    EXPECT_FLOAT_EQ (m.points[2].y, 3.5f) << "height 0.5 is 7 x 0.5 up";
    EXPECT_FLOAT_EQ (m.points[4].size, 4.2f);
    // Alpha is set to full on the drawn dot before comparing, so only its colour is checked
    // against the source's.
    EXPECT_EQ (juce::Colour (m.points[4].colour).withAlpha (1.0f), juce::Colour (0xff445566));
    // One build at construction and one for setPoints.
    EXPECT_EQ (scene.getPointBuilds(), 2);
}

TEST (Spatial3DView, SmallViewsShowThePanelOrNothing)
{
    ThemePalette::resetToDefaultsForTesting();
    const auto nonEmpty = [] (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return true;
        return false;
    };
    // The widths sit on both sides of each limit: the panel appears from 8 and the scene from 21.
    const struct
    {
        int width;
        bool panel, scene;
    } cases[] = {{7, false, false}, {8, true, false}, {20, true, false}, {21, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        Spatial3DView view;
        view.setSize (c.width, 200);
        // Painted before points are set and the camera moves, so a later difference proves that
        // the scene is drawn. At 20 and below the two pictures must be identical.
        const auto empty = paintView (view);
        EXPECT_EQ (nonEmpty (empty), c.panel);
        view.setPoints (surroundPoints());
        view.getScene().zoom (10.0f); // close in, so points fall inside a narrow view
        EXPECT_EQ (VirodadTest::differingPixels (paintView (view), empty) > 0, c.scene);
    }
}

TEST (Spatial3DView, Picture)
{
    ThemePalette::resetToDefaultsForTesting();
    Spatial3DView view;
    view.setSize (412, 392);
    view.setPoints (surroundPoints());
    const auto image = paintView (view);
    // Writes the picture out only when the variable names a folder. It comes before the
    // comparison, so the file is there to look at even when the comparison fails.
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        const auto file = juce::File (dir).getChildFile ("spatial_3d_view.png");
        // A JUCE file stream appends to an existing file, so an old picture has to be removed
        // first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/dialogs/golden/spatial_3d_view.png")));
}
} // namespace
