/*
 * Checks that painting an image in horizontal bands gives the same pixels as painting it in one
 * pass. The same drawing function runs once on a plain Graphics and once through
 * BandedImagePaint::paint, and the two images are compared exactly. Further tests cover painting
 * over existing content and the number of bands for a given height. The drawing function may run
 * for several bands at once, so what it shares must be locked.
 */
#include "widgets/BandedImagePaint.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

namespace
{
// Long anti-aliased curves across every band, a gradient and text: what the routing canvas draws.
void drawPicture (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::darkblue, 0, 0, juce::Colours::black, 0, 700, false));
    g.fillRect (0, 0, 640, 700);
    // The strokes are 0.5 to 2.9 px wide and partly transparent, so a row painted twice, left out
    // or shifted by a fraction would change pixels.
    for (int i = 0; i < 60; ++i)
    {
        juce::Path p;
        p.startNewSubPath (10.0f + (float)i * 3.1f, 5.0f + (float)i * 0.7f);
        p.cubicTo (300.0f, 100.0f + (float)i, 200.0f, 600.0f - (float)i * 2.0f, 620.0f - (float)i * 1.3f, 690.0f - (float)i * 0.9f);
        g.setColour (juce::Colour::fromHSV ((float)i / 60.0f, 0.7f, 0.9f, 0.72f));
        g.strokePath (p, juce::PathStrokeType (0.5f + (float)(i % 5) * 0.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    // JUCE lays text out with tables it fills without a lock: one band at a time.
    static std::mutex textLock;
    // The mutex is static, so all bands share it. It is held to the end of the function, while the
    // fills and curves above run unlocked.
    const std::scoped_lock lock (textLock);
    g.setColour (juce::Colours::white);
    g.setFont (11.0f);
    for (int y = 3; y < 700; y += 37)
        g.drawText ("Track " + juce::String (y), 40.5f, (float)y + 0.25f, 120.0f, 18.0f, juce::Justification::centredLeft, true);
}

// Both images must have the same size, since the loops run over the first one's.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (BandedImagePaint, BandsGiveThePixelsOfOnePass)
{
    juce::ScopedJuceInitialiser_GUI gui;
    for (const auto format : {juce::Image::RGB, juce::Image::ARGB})
        for (const float scale : {1.0f, 1.5f})
        {
            const int w = juce::roundToInt (640 * scale), h = juce::roundToInt (700 * scale);
            juce::Image single (format, w, h, true), banded (format, w, h, true);
            {
                juce::Graphics g (single);
                g.addTransform (juce::AffineTransform::scale (scale));
                drawPicture (g);
            }
            // The callback applies the scale itself, so both paths draw with the same transform.
            Virodad::BandedImagePaint::paint (banded, [scale] (juce::Graphics& g) {
                g.addTransform (juce::AffineTransform::scale (scale));
                drawPicture (g);
            }, false);
            // With a single band the comparison would prove nothing.
            EXPECT_GT (Virodad::BandedImagePaint::bandCountFor (h), 1);
            EXPECT_TRUE (samePixels (single, banded)) << "format " << (int)format << " scale " << scale;
        }
}

TEST (BandedImagePaint, OverTheTargetKeepsWhatIsUnderTheDrawing)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Image image (juce::Image::RGB, 300, 600, false);
    // The image was created without clearing, so its pixels are undefined until this fill.
    image.clear (image.getBounds(), juce::Colours::red);
    Virodad::BandedImagePaint::paint (image, [] (juce::Graphics& g) {
        g.setColour (juce::Colours::blue);
        g.fillRect (0, 290, 300, 20); // across the first band edge
    }, true);
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (10, 599), juce::Colours::red);
    // Rows 290 and 309 are the first and last of the rectangle, and 299 and 300 are neighbours in
    // its middle, where a gap or a shift at a band edge would show.
    for (const int y : {290, 299, 300, 309})
        EXPECT_EQ (image.getPixelAt (150, y), juce::Colours::blue) << y;
}

TEST (BandedImagePaint, ASmallImageIsOneBand)
{
    // An empty image still counts as one band, not none.
    EXPECT_EQ (Virodad::BandedImagePaint::bandCountFor (0), 1);
    EXPECT_EQ (Virodad::BandedImagePaint::bandCountFor (150), 1);
    EXPECT_LE (Virodad::BandedImagePaint::bandCountFor (4000), 4);
}
