/*
 * Draws the same laid-out lines through JUCE and through GlyphEdgeTables and requires identical
 * pixels. laidOut builds a line and prepares it, which has to happen before tables.draw, and
 * differingPixels does the comparison. The first test covers fonts, colours and transforms, the
 * second the refusal path and the current-tables scope, and the third bands painted in parallel.
 * In the parallel case the prepared lines are shared for reading, while each band draws with its
 * own tables object.
 */
#include "widgets/BandedImagePaint.h"
#include "widgets/GlyphEdgeTables.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

namespace
{
using Line = Virodad::GlyphEdgeTables::Line;

Line laidOut (const juce::Font& font, const juce::String& text, float width, bool ellipsis)
{
    Line line{font, {}, {}, {}};
    line.glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, width, ellipsis);
    line.glyphs.justifyGlyphs (0, line.glyphs.getNumGlyphs(), 0.0f, 0.0f, width, 18.0f, juce::Justification::centredLeft);
    // Comes last, once the glyphs are curtailed and justified, so the prepared numbers match the
    // final arrangement: one per glyph, dots included.
    Virodad::GlyphEdgeTables::prepare (line);
    return line;
}

// Walks the size of the first image, so both images must have the same dimensions. Zero means they
// are identical, with no tolerance.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}
} // namespace

// Text drawn from a band's own tables leaves the pixels JUCE's glyph cache leaves: plain and
// bold, bright colours (which JUCE draws heavier) and dim ones, whole and fractional places,
// a moved and a scaled context (a zoomed canvas), a curtailed line's dots and a character no
// font has.
TEST (GlyphEdgeTables, DrawTheGlyphsJuceDraws)
{
    // Text and image drawing need JUCE's GUI side initialised, and a plain test program does not
    // do that by itself.
    juce::ScopedJuceInitialiser_GUI gui;
    struct Case
    {
        const char* what;
        juce::Font font;
        juce::String text;
        juce::Colour colour;
        juce::AffineTransform context;
        juce::Point<float> at;
    };
    const Case cases[] = {
        {"plain, whole pixels", juce::Font (10.0f), "Track 12 -> Bus", juce::Colours::white, {}, {8.0f, 4.0f}},
        {"bold, fractional", juce::Font (12.5f, juce::Font::bold), "Drums 100%", juce::Colour (0xffc0ffd0), {}, {8.37f, 4.61f}},
        {"dim, moved", juce::Font (7.8f), "INST AUDIO", juce::Colour (0x9950a0ff), juce::AffineTransform::translation (3.0f, 5.0f), {1.2f, 2.5f}},
        {"zoomed", juce::Font (10.5f), "Audio Inputs", juce::Colours::lightgreen, juce::AffineTransform::scale (1.37f).translated (-4.3f, 2.9f), {5.5f, 3.25f}},
        {"squeezed", juce::Font (11.0f), "Keys", juce::Colours::orange, juce::AffineTransform::scale (1.6f, 1.1f), {2.0f, 1.0f}},
        {"curtailed", juce::Font (10.0f), "A rather long send label", juce::Colours::white, {}, {4.0f, 4.0f}},
        {"a character no font has", juce::Font (10.0f), juce::String::fromUTF8 ("X\xee\x80\x80Y"), juce::Colours::white, {}, {4.0f, 4.0f}},
    };
    // One object serves all the cases, so tables kept from an earlier font or scale must not leak
    // into a later one.
    Virodad::GlyphEdgeTables tables;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The case's name selects the width: at 60 pixels the long label is cut and gets its dots,
        // while the other texts are given 200.
        const auto line = laidOut (c.font, c.text, juce::String (c.what) == "curtailed" ? 60.0f : 200.0f, true);
        ASSERT_EQ ((int)line.glyphNumbers.size(), line.glyphs.getNumGlyphs());
        // The two formats are blended by different pixel code, so a match in one does not prove
        // the other.
        for (const auto format : {juce::Image::RGB, juce::Image::ARGB})
        {
            juce::Image theirs (format, 240, 48, true), ours (format, 240, 48, true);
            for (auto* image : {&theirs, &ours})
            {
                juce::Graphics g (*image);
                g.fillAll (juce::Colour (0xff202428));
                g.addTransform (c.context);
                g.setColour (c.colour);
                const auto at = juce::AffineTransform::translation (c.at.x, c.at.y);
                // Both images get the same background, context transform and colour; just the
                // glyph drawing differs.
                if (image == &theirs)
                    line.glyphs.draw (g, at);
                else
                    ASSERT_TRUE (tables.draw (g, line, at));
            }
            EXPECT_EQ (differingPixels (theirs, ours), 0);
        }
    }
}

// A turned drawing (or anything but the software renderer) is left to JUCE: nothing drawn, false.
TEST (GlyphEdgeTables, LeaveATurnedDrawingToJuce)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto line = laidOut (juce::Font (10.0f), "Bus 3", 100.0f, false);
    juce::Image image (juce::Image::ARGB, 80, 40, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::rotation (0.3f));
    g.setColour (juce::Colours::white);
    Virodad::GlyphEdgeTables tables;
    EXPECT_FALSE (tables.draw (g, line, juce::AffineTransform::translation (10.0f, 10.0f)));
    // Compared with an untouched image, which shows that the refusal comes before any pixel is
    // written. A caller can then draw the line another way without doubling it.
    EXPECT_EQ (differingPixels (image, juce::Image (juce::Image::ARGB, 80, 40, true)), 0);
    EXPECT_EQ (Virodad::GlyphEdgeTables::current(), nullptr);
    {
        // Use makes the tables current for its own scope, and the null check after the block shows
        // that leaving it puts back the earlier state.
        const Virodad::GlyphEdgeTables::Use use (tables);
        EXPECT_EQ (Virodad::GlyphEdgeTables::current(), &tables);
    }
    EXPECT_EQ (Virodad::GlyphEdgeTables::current(), nullptr);
}

// Bands drawing the same lines at once, each from its own tables, give the picture one pass gives.
TEST (GlyphEdgeTables, BandsDrawingAtOnceGiveOnePassesPicture)
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::vector<Line> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back (laidOut (juce::Font (9.0f + (float)(i % 4)), "Track " + juce::String (i) + " -> Bus " + juce::String (i % 7), 150.0f, true));
    auto draw = [&lines] (juce::Graphics& g) {
        for (size_t i = 0; i < lines.size(); ++i)
        {
            g.setColour (juce::Colour::fromHSV ((float)i / 40.0f, 0.5f, 0.9f, 1.0f));
            // Starts at fractional places and steps by 17.6 pixels, so the glyphs fall on varying
            // subpixel offsets. The last line begins at 7 + 39 * 17.6 = 693.4, still inside the
            // 720 pixel height.
            lines[i].glyphs.draw (g, juce::AffineTransform::translation (10.3f + (float)(i % 3) * 160.0f, 7.0f + (float)i * 17.6f));
        }
    };
    juce::Image single (juce::Image::RGB, 520, 720, true), banded (juce::Image::RGB, 520, 720, true);
    {
        juce::Graphics g (single);
        g.fillAll (juce::Colours::black);
        draw (g);
    }
    std::array<Virodad::GlyphEdgeTables, 8> tables;
    // Atomic because bands may start on several threads at once. Each callback takes the next
    // number, so with at most eight bands no two share a tables object, which draw would otherwise
    // fill from two threads.
    std::atomic<int> next{0};
    Virodad::BandedImagePaint::paintBands (banded, [&] (juce::Graphics& g, juce::Image&, int) {
        auto& mine = tables[(size_t)next++ % tables.size()];
        g.fillAll (juce::Colours::black); // the band's pixels start undefined
        for (size_t i = 0; i < lines.size(); ++i)
        {
            g.setColour (juce::Colour::fromHSV ((float)i / 40.0f, 0.5f, 0.9f, 1.0f));
            // Position and colour have to repeat the single pass exactly, or the images differ for
            // reasons unrelated to the tables. A failed assertion here returns from the band's
            // lambda, not from the test.
            ASSERT_TRUE (mine.draw (g, lines[i], juce::AffineTransform::translation (10.3f + (float)(i % 3) * 160.0f, 7.0f + (float)i * 17.6f)));
        }
    }, false, 8);
    // Guards the comparison itself: if the picture were painted as one band, equal pixels would
    // say nothing about drawing at once.
    EXPECT_GT (Virodad::BandedImagePaint::bandCountFor (720, 8), 4);
    EXPECT_EQ (differingPixels (single, banded), 0);
}
