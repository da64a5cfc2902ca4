/*
 * Compares the raster's strokes and fills with a second drawing of the same shape: the framework's
 * own path renderer, or the raster itself taking another route. Both pictures start from equal
 * software images, and the tests then compare total alpha, single pixels or the largest channel
 * difference. The tolerance follows the shape: edge pixels may differ a little, while runs of
 * whole pixels must match exactly. Several tests send one raster through many targets, formats and
 * traces, so a call must leave nothing behind that shows in the next.
 */
#include "widgets/PolylineRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Points = std::vector<juce::Point<float>>;
using Virodad::PolylineRaster;

// Cleared to transparent, because ink adds up every alpha and leftover memory would count as
// drawing.
juce::Image blank (int w = 120, int h = 80) { return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType()); }

int alphaAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha(); }

// Total coverage in units of one opaque pixel: two pixels of alpha 51 and 204 add up to 255 and
// count as 1.0.
double ink (const juce::Image& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += alphaAt (image, x, y);
    return sum / 255.0;
}

// Needs at least one point, as p[0] is read unchecked. The path is left open for strokes; a caller
// that fills it adds the way back and closes it.
juce::Path pathOf (const Points& p)
{
    juce::Path path;
    path.startNewSubPath (p[0]);
    for (size_t i = 1; i < p.size(); ++i)
        path.lineTo (p[i]);
    return path;
}

// x rises from 10 to 110 and y swings between 15 and 65, so the whole trace fits a 120 by 80 image
// and x never falls.
Points zigzag() // a point per pixel, as the waveform draws
{
    Points p;
    for (int i = 0; i <= 100; ++i)
        p.push_back ({10.0f + (float) i, 40.0f - 25.0f * std::sin ((float) i * 0.13f)});
    return p;
}

Points shallowRow() // three pixels apart, as a 3D field row
{
    Points p;
    for (int i = 0; i <= 30; ++i)
        p.push_back ({8.0f + 3.3f * (float) i, 50.0f - 6.0f * std::sin ((float) i * 0.2f) * std::sin (0.1f * (float) i)});
    return p;
}

// A stroke of the raster against the framework's own stroke of the same polyline (round joins,
// butt ends): the same amount of ink within a few per cent, in the same places.
TEST (PolylineRaster, StrokesInkWhatTheFrameworksStrokeInks)
{
    struct Case
    {
        const char* name;
        Points points;
    };
    // Only the corner case has x falling, from 90 to 60. The vertical step repeats x 40, the edge
    // between rising and falling, and the steep line drops 70 pixels over 4.5.
    const Case cases[] = {{"zigzag", zigzag()},
                          {"shallow row", shallowRow()},
                          {"steep", {{30.0f, 5.0f}, {34.5f, 75.0f}}},
                          {"a vertical step", {{10.0f, 50.0f}, {40.0f, 50.0f}, {40.0f, 20.0f}, {100.0f, 24.0f}}},
                          {"corner", {{10.0f, 10.0f}, {90.0f, 12.0f}, {60.0f, 70.0f}}}};
    for (const auto& c : cases)
        for (const float width : {0.3f, 0.55f, 1.0f, 1.6f, 2.4f})
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (width));
            auto ours = blank(), theirs = blank();
            PolylineRaster raster;
            raster.stroke ({&ours, {}, ours.getBounds()}, c.points.data(), (int) c.points.size(), width, juce::Colours::white);
            {
                juce::Graphics g (theirs);
                g.setColour (juce::Colours::white);
                g.strokePath (pathOf (c.points), juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
            }
            // Ink is compared as a ratio, so long and short shapes share one limit: against 100
            // from the framework, 1.6 wide accepts 90 to 110 and 0.55 wide accepts 80 to 120.
            const double a = ink (ours), b = ink (theirs);
            // Thin lines: the framework's coverage is exact; ours a pixel-wide line at the width's share.
            EXPECT_NEAR (a / b, 1.0, width < 1.0f ? 0.2 : 0.1) << a << " against " << b;
            // Equal ink could still lie in the wrong places, so pixels are counted too. Strong
            // means clearly inked by the framework, missed means strong there and faint here,
            // strayed the reverse. With 200 strong pixels, 200 / 50 + 1 = 5 of either are
            // accepted; the 1 leaves room where a thin line has hardly any strong ones.
            int missed = 0, strayed = 0, strong = 0;
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 120; ++x)
                {
                    const int ta = alphaAt (theirs, x, y), oa = alphaAt (ours, x, y);
                    strong += ta > 160 ? 1 : 0;
                    missed += ta > 160 && oa < 60 ? 1 : 0;
                    strayed += oa > 160 && ta < 20 ? 1 : 0;
                }
            EXPECT_LE (missed, strong / 50 + 1);
            EXPECT_LE (strayed, strong / 50 + 1);
        }
}

// A trace whose x never falls is walked column by column; the same trace backwards takes the
// walk along its segments. Both measure the same distances, so they leave the same pixels, up
// to the segment walk's cover steps (255ths of the reach), with several layers and at scale 2.
TEST (PolylineRaster, TheColumnWalkDrawsWhatTheSegmentWalkDraws)
{
    const PolylineRaster::Layer layers[] = {{2.4f, juce::Colours::cyan.withAlpha (0.5f)},
                                            {0.85f, juce::Colours::cyan.withAlpha (0.9f)},
                                            {0.3f, juce::Colours::white.withAlpha (0.55f)}};
    // Two edge cases for a walk by columns: a rise with x fixed at 40, and the point 55, 20 given
    // twice, which makes a segment of no length.
    const Points vertical{{10.0f, 50.0f}, {40.0f, 50.0f}, {40.0f, 20.0f}, {55.0f, 20.0f}, {55.0f, 20.0f}, {100.0f, 30.0f}};
    for (const auto& points : {zigzag(), shallowRow(), vertical})
        for (const float scale : {1.0f, 2.0f})
            for (const int layerCount : {1, 3})
            {
                SCOPED_TRACE (juce::String (points.size()) + " points at scale " + juce::String (scale) + ", " + juce::String (layerCount) + " layers");
                // Sized for scale 2: the zigzag ends at x 110 and reaches y 65, which become 220
                // and 130 and still fit 240 by 160.
                auto forwards = blank (240, 160), backwards = blank (240, 160);
                const Points reversed (points.rbegin(), points.rend());
                PolylineRaster raster;
                raster.stroke ({&forwards, {}, forwards.getBounds(), scale}, points.data(), (int) points.size(), layers, layerCount);
                raster.stroke ({&backwards, {}, backwards.getBounds(), scale}, reversed.data(), (int) reversed.size(), layers, layerCount);
                // The largest difference in a premultiplied channel anywhere in the image, so one
                // bad pixel is enough to fail; an average would hide it.
                int worst = 0;
                for (int y = 0; y < 160; ++y)
                    for (int x = 0; x < 240; ++x)
                    {
                        const auto a = forwards.getPixelAt (x, y).getPixelARGB(), b = backwards.getPixelAt (x, y).getPixelARGB();
                        worst = juce::jmax (worst, juce::jmax (std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                                                               std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue())));
                    }
                EXPECT_LE (worst, 3);
                // Two empty pictures would also agree, so something must have been drawn.
                EXPECT_GT (ink (forwards), 10.0);
            }
}

TEST (PolylineRaster, EndsAreButtAndJointsAreBlendedOnce)
{
    auto image = blank();
    PolylineRaster raster;
    // The line runs through the centre of row 20 and is 2 wide, covering y 19.5 to 21.5, so that
    // row is wholly inside. White at alpha 0.5 gives about 128. If the two segments were blended
    // one after the other, the joint at x 30 would take 0.5 + 0.5 * 0.5 = 0.75, about 191.
    const Points line{{10.0f, 20.5f}, {30.0f, 20.5f}, {50.0f, 20.5f}};
    raster.stroke ({&image, {}, image.getBounds()}, line.data(), 3, 2.0f, juce::Colours::white.withAlpha (0.5f));
    EXPECT_EQ (alphaAt (image, 9, 20), 0) << "nothing before the start";
    EXPECT_EQ (alphaAt (image, 50, 20), 0) << "nothing after the end";
    // Half alpha everywhere along it, the joint included: one blend per pixel.
    for (const int x : {10, 29, 30, 31, 49})
        EXPECT_NEAR (alphaAt (image, x, 20), 128, 2) << x;
    EXPECT_EQ (alphaAt (image, 30, 17), 0);
}

// A target placed away from the origin draws what a full image draws there, and nothing outside its clip.
TEST (PolylineRaster, TargetsKeepToTheirPlaceAndClip)
{
    const auto points = zigzag();
    auto full = blank();
    PolylineRaster raster;
    raster.stroke ({&full, {}, full.getBounds()}, points.data(), (int) points.size(), 1.6f, juce::Colours::orange);
    auto part = blank (60, 40);
    // The part image covers x 30 to 90 and y 20 to 60 of the full picture. The clip is given in
    // the full picture's coordinates too: x 40 to 70 and y 25 to 55.
    const juce::Point<int> origin (30, 20);
    const juce::Rectangle<int> clip (40, 25, 30, 30);
    raster.stroke ({&part, origin, clip}, points.data(), (int) points.size(), 1.6f, juce::Colours::orange);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
        {
            // Part pixel 10, 5 is 40, 25 in the full picture, the first one inside the clip; 9, 5
            // is outside and must still be transparent.
            const auto at = origin + juce::Point<int> (x, y);
            const auto shown = part.getPixelAt (x, y).getARGB();
            EXPECT_EQ (shown, clip.contains (at) ? full.getPixelAt (at.x, at.y).getARGB() : 0u) << x << "," << y;
        }
}

// Filled against the framework's fill of the same area (the trace closed along the level) with the
// same gradient: the same ink, and the same colour inside.
TEST (PolylineRaster, FillToALevelMatchesTheFrameworksGradientFill)
{
    const auto points = zigzag();
    // The level lies in the middle of the trace's swing, 15 to 65, so the fill hangs below it in
    // places and stands above it in others.
    const float level = 40.0f;
    const auto c1 = juce::Colours::cyan.withAlpha (0.6f), c2 = juce::Colours::cyan.withAlpha (0.05f);
    auto ours = blank(), theirs = blank();
    PolylineRaster raster;
    raster.fillToLevel ({&ours, {}, ours.getBounds()}, points.data(), (int) points.size(), level, c1, 10.0f, c2, 70.0f);
    {
        // The way back runs along the level, from the last x to the first, which closes the area
        // the raster fills.
        auto path = pathOf (points);
        path.lineTo (points.back().x, level);
        path.lineTo (points.front().x, level);
        path.closeSubPath();
        juce::Graphics g (theirs);
        g.setGradientFill (juce::ColourGradient (c1, 0.0f, 10.0f, c2, 0.0f, 70.0f, false));
        g.fillPath (path);
    }
    EXPECT_NEAR (ink (ours) / ink (theirs), 1.0, 0.03);
    for (const auto& [x, y] : {std::pair (30, 22), std::pair (60, 55), std::pair (80, 45)})
        EXPECT_NEAR (alphaAt (ours, x, y), alphaAt (theirs, x, y), 3) << x << "," << y;
    EXPECT_EQ (alphaAt (ours, 9, 30), 0) << "nothing left of the trace";
}

// The fill between two traces against the framework's fill of the closed region (one trace out,
// the other back) over a ground with detail, in both formats: the same ink, pixels well inside
// equal to the last bit (the run blend is the framework's blend), edges close.
TEST (PolylineRaster, FillBetweenTwoTracesMatchesTheFrameworksFillOfTheRegion)
{
    // y is called with the point's index, not with its x: a step of 2 from 5 puts index 28 at x
    // 61.
    auto trace = [] (float x0, float step, int n, auto y) {
        Points p;
        for (int i = 0; i < n; ++i)
            p.push_back ({x0 + step * (float) i, y ((float) i)});
        return p;
    };
    auto flat = [] (float) { return 30.0f; };
    struct Case
    {
        const char* name;
        Points a, b;
    };
    // The dip has both traces on y 30 near the ends and 22 apart at index 28. The crossing ones
    // meet between points, where 20 + 0.7i = 60 - 0.7i, i about 28.6, and swap sides there. The
    // last pair runs from x 8 to 107 on both sides with 34 points against 67, so points cannot be
    // paired by index.
    const Case cases[] = {
        {"a dip that meets the line outside it", trace (5.0f, 2.0f, 56, flat),
         trace (5.0f, 2.0f, 56, [] (float i) { return 30.0f + 22.0f * std::exp (-0.02f * (i - 28.0f) * (i - 28.0f)); })},
        {"traces that cross", trace (5.0f, 2.0f, 56, [] (float i) { return 20.0f + i * 0.7f; }),
         trace (5.0f, 2.0f, 56, [] (float i) { return 60.0f - i * 0.7f; })},
        {"points at other places", trace (8.0f, 3.0f, 34, [] (float i) { return 15.0f + 4.0f * std::sin (i * 0.4f); }),
         trace (8.0f, 1.5f, 67, [] (float i) { return 55.0f + 6.0f * std::sin (i * 0.15f); })},
    };
    const auto colour = juce::Colours::orange.withAlpha (0.42f);
    for (const auto format : {juce::Image::ARGB, juce::Image::RGB})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (format == juce::Image::RGB ? " (RGB)" : " (ARGB)"));
            juce::Image ground (format, 120, 80, true, juce::SoftwareImageType());
            {
                juce::Graphics g (ground);
                // The ARGB ground is half transparent in the stripes and empty between them, so
                // blending onto partial and zero alpha is covered; RGB has no alpha to keep, so
                // its stripes are opaque.
                g.setColour (juce::Colour (0xff5060a0).withAlpha (format == juce::Image::RGB ? 1.0f : 0.5f));
                for (int x = 0; x < 120; x += 7)
                    g.fillRect (x, 0, 3, 80);
            }
            // createCopy is needed, as assigning a juce::Image only shares the pixels and both
            // drawings would land in the ground.
            auto ours = ground.createCopy(), theirs = ground.createCopy();
            PolylineRaster raster;
            raster.fillBetween ({&ours, {}, ours.getBounds()}, c.a.data(), (int) c.a.size(), c.b.data(), (int) c.b.size(), colour);
            {
                auto path = pathOf (c.a);
                for (auto q = c.b.rbegin(); q != c.b.rend(); ++q)
                    path.lineTo (*q);
                path.closeSubPath();
                juce::Graphics g (theirs);
                g.setColour (colour);
                g.fillPath (path);
            }
            // Ink: how far each picture moved from the ground.
            double moved[2] = {0.0, 0.0};
            int worst = 0, inside = 0, unequalInside = 0;
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 120; ++x)
                {
                    const auto g0 = ground.getPixelAt (x, y), o = ours.getPixelAt (x, y), t = theirs.getPixelAt (x, y);
                    auto distance = [] (juce::Colour pc, juce::Colour qc) { // premultiplied, as stored
                        const auto p = pc.getPixelARGB(), q = qc.getPixelARGB();
                        return juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                           std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
                    };
                    // The ground is not blank, so summing alpha would not do: each pixel adds its
                    // largest channel difference from the ground instead.
                    moved[0] += distance (o, g0), moved[1] += distance (t, g0);
                    worst = juce::jmax (worst, distance (o, t));
                    // Well inside: the pixel and its neighbours all fully covered in the framework's fill.
                    bool whole = x > 0 && y > 0 && x < 119 && y < 79;
                    // Any change from the ground in the framework's picture counts as covered, and
                    // the scan stops at the first neighbour without one. The border test above
                    // keeps x + dx and y + dy inside the image.
                    for (int dy = -1; whole && dy <= 1; ++dy)
                        for (int dx = -1; whole && dx <= 1; ++dx)
                            whole = distance (theirs.getPixelAt (x + dx, y + dy), ground.getPixelAt (x + dx, y + dy)) > 0;
                    if (whole)
                    {
                        ++inside;
                        unequalInside += o != t ? 1 : 0;
                    }
                }
            // Guards the division below: no change at all in the framework's picture would make
            // the ratio meaningless.
            ASSERT_GT (moved[1], 0.0);
            EXPECT_NEAR (moved[0] / moved[1], 1.0, 0.04);
            EXPECT_GT (inside, 50);
            EXPECT_LE (unequalInside, inside / 20) << "of " << inside;
            EXPECT_LE (worst, 40);
        }
    // Nothing where the traces do not both reach, nothing from an empty colour or a missing trace.
    auto image = blank();
    PolylineRaster raster;
    // The first trace spans x 40 to 78 and the second 5 to 43, so only x 40 to 43 may be filled.
    // Pixel 42 lies in that strip; 30 and 50 each have one trace only.
    const auto a = trace (40.0f, 2.0f, 20, flat), b = trace (5.0f, 2.0f, 20, [] (float) { return 60.0f; });
    raster.fillBetween ({&image, {}, image.getBounds()}, a.data(), (int) a.size(), b.data(), (int) b.size(), juce::Colours::white);
    EXPECT_EQ (alphaAt (image, 30, 45), 0) << "left of the first trace";
    EXPECT_GT (alphaAt (image, 42, 45), 250);
    EXPECT_EQ (alphaAt (image, 50, 45), 0) << "right of the second trace";
    const double drawn = ink (image);
    raster.fillBetween ({&image, {}, image.getBounds()}, a.data(), (int) a.size(), nullptr, 0, juce::Colours::white);
    raster.fillBetween ({&image, {}, image.getBounds()}, a.data(), (int) a.size(), b.data(), (int) b.size(), juce::Colours::transparentWhite);
    EXPECT_EQ (ink (image), drawn);
}

// Whole pixels are blended in runs, many at a time: over a ground of every channel value and
// run lengths either side of the batch size, each pixel as the framework's own blend leaves it.
TEST (PolylineRaster, WholePixelRunsBlendAsTheFrameworkBlends)
{
    for (const auto format : {juce::Image::ARGB, juce::Image::RGB})
        for (const int length : {1, 5, 15, 16, 17, 47, 48, 49, 101})
            for (const auto colour : {juce::Colour (0x6bff8020), juce::Colour (0xff10e0a0), juce::Colour (0x03ffffff)})
            {
                SCOPED_TRACE (juce::String (length) + " pixels of " + colour.toString() + (format == juce::Image::RGB ? " (RGB)" : " (ARGB)"));
                juce::Image ground (format, 120, 12, true, juce::SoftwareImageType());
                // Red, green and blue vary without wrapping: x * 2 + y ends at 249, y * 21 at 231.
                // In ARGB the alpha runs from 128 to 247, so that ground is never fully opaque.
                for (int y = 0; y < 12; ++y)
                    for (int x = 0; x < 120; ++x)
                        ground.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 2 + y), (juce::uint8) (255 - x * 2), (juce::uint8) (y * 21),
                                                               (juce::uint8) (format == juce::Image::RGB ? 255 : 128 + x)));
                auto ours = ground.createCopy(), theirs = ground.createCopy();
                // Edges on whole coordinates leave no partly covered pixel: with a length of 48
                // the fill takes columns 3 to 50 and rows 2 to 9, the same as the fillRect below.
                const Points top{{3.0f, 2.0f}, {3.0f + (float) length, 2.0f}}, bottom{{3.0f, 10.0f}, {3.0f + (float) length, 10.0f}};
                PolylineRaster raster;
                raster.fillBetween ({&ours, {}, ours.getBounds()}, top.data(), 2, bottom.data(), 2, colour);
                {
                    juce::Graphics g (theirs);
                    g.setColour (colour);
                    g.fillRect (3, 2, length, 8);
                }
                // Counts over the whole image, so a run that goes one pixel past its end also
                // fails.
                int unequal = 0;
                for (int y = 0; y < 12; ++y)
                    for (int x = 0; x < 120; ++x)
                        unequal += ours.getPixelAt (x, y) != theirs.getPixelAt (x, y) ? 1 : 0;
                EXPECT_EQ (unequal, 0);
            }
}

TEST (PolylineRaster, AFillCopiedFromAFilledPictureMatchesTheBlendedFill)
{
    // Over a ground with detail, in both formats: the copy takes whole pixels from the filled
    // picture and mixes the edge pixels, which is what blending the gradient there gives.
    const auto points = zigzag();
    const auto c1 = juce::Colours::orange.withAlpha (0.5f), c2 = juce::Colours::orange.withAlpha (0.04f);
    for (const auto format : {juce::Image::ARGB, juce::Image::RGB})
    {
        juce::Image ground (format, 120, 80, false, juce::SoftwareImageType());
        {
            juce::Graphics g (ground);
            g.fillAll (juce::Colour (0xff181c20));
            g.setColour (juce::Colour (0xff5060a0));
            for (int x = 0; x < 120; x += 7)
                g.fillRect (x, 0, 2, 80);
        }
        auto blended = ground.createCopy(), copied = ground.createCopy(), filled = ground.createCopy();
        PolylineRaster raster;
        raster.fillToLevel ({&blended, {}, blended.getBounds()}, points.data(), (int) points.size(), 70.0f, c1, 5.0f, c2, 70.0f);
        // The filled picture must be ready before the copy: the same gradient, 5 to 70, over the
        // whole image on the same ground, so each pixel already holds what blending there would
        // give.
        raster.fillGradient ({&filled, {}, filled.getBounds()}, {0.0f, 0.0f, 120.0f, 80.0f}, c1, 5.0f, c2, 70.0f);
        raster.fillToLevelFrom ({&copied, {}, copied.getBounds()}, points.data(), (int) points.size(), 70.0f, filled);
        int worst = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x)
            {
                const auto a = blended.getPixelAt (x, y), b = copied.getPixelAt (x, y);
                worst = juce::jmax (worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
            }
        EXPECT_LE (worst, 2) << "format " << (int) format;
        EXPECT_EQ (copied.getPixelAt (5, 30), ground.getPixelAt (5, 30)) << "nothing left of the trace";
        EXPECT_NE (copied.getPixelAt (60, 60), ground.getPixelAt (60, 60));
    }
    // A filled picture of another size or format is refused, leaving the pixels.
    auto image = blank(), other = blank (60, 80);
    PolylineRaster raster;
    raster.fillToLevelFrom ({&image, {}, image.getBounds()}, points.data(), (int) points.size(), 70.0f, other);
    EXPECT_EQ (ink (image), 0.0);
}

TEST (PolylineRaster, OpaqueImagesBlendAsTransparentOnesDoOverTheSameGround)
{
    const auto points = shallowRow();
    auto rgb = juce::Image (juce::Image::RGB, 120, 80, false, juce::SoftwareImageType());
    auto argb = blank();
    // The same opaque ground in both: with alpha 255 underneath, the ARGB result stays opaque and
    // can be compared with RGB as whole ARGB values.
    for (auto* image : {&rgb, &argb})
        image->clear (image->getBounds(), juce::Colour (0xff202428));
    PolylineRaster raster;
    for (auto* image : {&rgb, &argb})
    {
        raster.stroke ({image, {}, image->getBounds()}, points.data(), (int) points.size(), 1.6f, juce::Colours::magenta.withAlpha (0.7f));
        raster.fillToLevel ({image, {}, image->getBounds()}, points.data(), (int) points.size(), 60.0f, juce::Colours::magenta.withAlpha (0.2f),
                            40.0f, juce::Colours::magenta.withAlpha (0.0f), 60.0f);
    }
    for (int y = 0; y < 80; y += 3)
        for (int x = 0; x < 120; x += 3)
            EXPECT_EQ (rgb.getPixelAt (x, y).getARGB(), argb.getPixelAt (x, y).getARGB()) << x << "," << y;
}

TEST (PolylineRaster, NothingToDrawLeavesThePixels)
{
    auto image = blank();
    PolylineRaster raster;
    const PolylineRaster::Target all{&image, {}, image.getBounds()};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Points one{{5.0f, 5.0f}}, badPoint{{5.0f, 5.0f}, {nan, 9.0f}}, fine{{5.0f, 5.0f}, {50.0f, 30.0f}};
    // All of these go into one image and the ink is read once at the end, so a stray pixel from
    // any call shows. They cover too few points, a NaN coordinate, zero width, zero alpha, an
    // empty clip, a null image and a NaN level.
    raster.stroke (all, one.data(), 1, 2.0f, juce::Colours::white);
    raster.stroke (all, badPoint.data(), 2, 2.0f, juce::Colours::white);
    raster.stroke (all, fine.data(), 2, 0.0f, juce::Colours::white);
    raster.stroke (all, fine.data(), 2, 2.0f, juce::Colours::transparentWhite);
    raster.stroke ({&image, {}, {}}, fine.data(), 2, 2.0f, juce::Colours::white);
    raster.stroke ({nullptr, {}, image.getBounds()}, fine.data(), 2, 2.0f, juce::Colours::white);
    raster.fillToLevel (all, badPoint.data(), 2, 20.0f, juce::Colours::white, 0.0f, juce::Colours::white, 80.0f);
    raster.fillToLevel (all, fine.data(), 2, nan, juce::Colours::white, 0.0f, juce::Colours::white, 80.0f);
    EXPECT_EQ (ink (image), 0.0);
    // A point repeated is a dot, not nothing.
    const Points dot{{20.5f, 20.5f}, {20.5f, 20.5f}};
    // Two equal points have no direction, yet width 2 around 20.5 covers pixel 20 from edge to
    // edge. A count of 1, as above, draws nothing.
    raster.stroke (all, dot.data(), 2, 2.0f, juce::Colours::white);
    EXPECT_GT (alphaAt (image, 20, 20), 200);
}
} // namespace
