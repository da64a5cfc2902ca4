/*
 * Turns the engine's water surface into a picture and mouse presses into drops and walls.
 * renderWaterImage copies a snapshot, maps each cell through a table of 256 colours and reports
 * whether the picture changed; paint then only scales the finished image into viewSquare and draws
 * the markers, frame and hint over it. rebuildColourTable fills the table and marks the image
 * stale, so the next render runs even if the water stands still. Presses are scaled over the same
 * square and queued on the engine's surface.
 */
#include "instrumentpanels/water/WaterInstrumentComponent.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

namespace
{
constexpr juce::uint32 darkWater = 0xff111111;

// Packs a colour into one 32-bit word with its channels already multiplied by alpha, ready to be
// stored as a pixel. Red 200 at alpha 128 becomes (25600 + 127) / 256 = 100. Opaque colours bypass
// the formula, which would turn 255 into 254.
std::uint32_t premultiplied (juce::Colour c)
{
    const std::uint32_t a = c.getAlpha();
    if (a == 255)
        return c.getARGB();
    if (a == 0)
        return 0;
    const auto scale = [a] (std::uint32_t channel) { return (channel * a + 127) / 256; };
    return (a << 24) | (scale (c.getRed()) << 16) | (scale (c.getGreen()) << 8) | scale (c.getBlue());
}

// Takes a quarter off the colour's saturation and scales its brightness, which lets the table
// below be written with plain RGB values.
juce::Colour realisticStop (int r, int g, int b, float brightness = 1.0f)
{
    const auto c = juce::Colour ((juce::uint8) r, (juce::uint8) g, (juce::uint8) b);
    return c.withSaturation (c.getSaturation() * 0.75f).withBrightness (c.getBrightness() * brightness);
}

void paintPickupMarker (juce::Graphics& g, juce::Rectangle<int> view, int column, juce::Colour colour,
                        const juce::String& label)
{
    const float cellW = (float) view.getWidth() / 128.0f, cellH = (float) view.getHeight() / 128.0f;
    // The frame spans 33 of the view's 128 cells, from 16 before the given column, and vertically
    // from cell 48 to 81. Column 64 in a view 256 pixels wide runs from pixel 96 to 162.
    const juce::Rectangle<float> r ((float) view.getX() + (float) (column - 16) * cellW, (float) view.getY() + 48.0f * cellH,
                                    33.0f * cellW, 33.0f * cellH);
    g.setColour (colour.withAlpha (0.3f));
    g.drawRect (r, 1.4f);
    if (label.isEmpty())
        return;
    g.setColour (colour.withAlpha (0.7f));
    g.setFont (juce::Font (9.5f, juce::Font::bold));
    g.drawText (label, juce::Rectangle<float> (r.getX() + 3.0f, r.getY() + 1.0f, 14.0f, 12.0f), juce::Justification::topLeft,
                false);
}
} // namespace

// The result depends on colourSchemeCopy and, outside scheme 2, on the theme accent, so it has to
// run again when either changes.
void WaterInstrumentComponent::rebuildColourTable()
{
    if (colourSchemeCopy == 2)
    {
        const float positions[] = {0.0f, 0.5f, 0.72f, 0.86f, 0.94f, 1.0f};
        const juce::Colour stops[] = {juce::Colours::black,         realisticStop (5, 12, 30, 0.8f),
                                      realisticStop (9, 26, 66),    realisticStop (20, 74, 154),
                                      realisticStop (79, 200, 230), juce::Colours::white};
        for (int i = 0; i < 256; ++i)
        {
            const float p = (float) i / 255.0f;
            int j = 0;
            // Finds the pair of stops around p; stopping at 4 keeps j + 1 inside the six entries.
            // Entry 128 has p = 0.502, just past the stop at 0.5, so it blends from stop 1 towards
            // stop 2 by about 0.01.
            while (j < 4 && positions[j + 1] < p)
                ++j;
            const float f = juce::jlimit (0.0f, 1.0f, (p - positions[j]) / (positions[j + 1] - positions[j]));
            colourTable[(size_t) i] = premultiplied (stops[j].interpolatedWith (stops[j + 1], f));
        }
        imageStale = true;
        return;
    }
    const auto accent = ThemePalette::instance().accent.primary;
    for (int i = 0; i < 256; ++i)
        colourTable[(size_t) i] = premultiplied (juce::Colour (darkWater).interpolatedWith (accent, (float) i / 255.0f));
    imageStale = true;
}

// Returns true only when the pixels were rewritten. Without an engine, a readable snapshot or a
// surface of the expected size, the last picture stays.
bool WaterInstrumentComponent::renderWaterImage()
{
    auto* e = liveEngine();
    if (e == nullptr)
        return false;
    const auto& slotA = e->getSurface().snapshotSlotA();
    const auto& slotB = e->getSurface().snapshotSlotB();
    if (!readWaterSnapshotFloats (*e, surfaceCopy, slotA.surface, slotB.surface)
        || !readWaterSnapshotBytes (*e, wallsCopy, slotA.walls, slotB.walls))
        return false;
    if (surfaceCopy.size() != (size_t) WaterSurface::cells)
        return false;
    // A still surface (the engine idle) leaves the picture as it is.
    if (!imageStale && surfaceCopy == shownSurface && wallsCopy == shownWalls)
        return false;
    shownSurface = surfaceCopy;
    shownWalls = wallsCopy;
    imageStale = false;
    // Walls of an unexpected size are ignored and the water is drawn without them.
    const bool haveWalls = wallsCopy.size() == (size_t) WaterSurface::cells;
    const auto wall = ThemePalette::instance().accent.primary;
    const auto wallColour = wall.withBrightness (wall.getBrightness() * 0.4f);
    // The wall colour is forced opaque, so it needs no premultiplying before it goes into the
    // pixels.
    const auto wallArgb = wallColour.withSaturation (wallColour.getSaturation() * 0.7f).withAlpha (1.0f).getARGB();
    const bool realistic = colourSchemeCopy == 2;
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < imageSize; ++y)
    {
        auto* row = reinterpret_cast<std::uint32_t*> (pixels.getLinePointer (y));
        for (int x = 0; x < imageSize; ++x)
        {
            const auto cell = (size_t) (y * imageSize + x);
            if (haveWalls && wallsCopy[cell] != 0)
            {
                row[x] = wallArgb;
                continue;
            }
            const float h = surfaceCopy[cell];
            // Scheme 2 keeps the sign of the height: -10 maps to 0, still water to 0.5 and 10 to
            // 1. The others use the distance from rest, so -1 and 1 both give 0.5, entry 127, and
            // anything beyond 2 takes the last entry.
            const float v = realistic ? h / 20.0f + 0.5f : std::abs (h) * 0.5f;
            row[x] = colourTable[(size_t) (juce::jlimit (0.0f, 1.0f, v) * 255.0f)];
        }
    }
    return true;
}

void WaterInstrumentComponent::paint (juce::Graphics& g)
{
    Virodad::fillThemedPanel (g, getLocalBounds().toFloat().reduced (0.5f), 4.0f);
    if (waterArea.isEmpty())
        return;
    g.setColour (juce::Colour (darkWater));
    g.fillRect (waterArea);
    if (viewSquare.isEmpty())
        return;
    if (isMuted())
    {
        // A juce::Image shares its pixels when assigned, so the dimming works on a real copy.
        // Changing the original would leave it dimmed until the water moved again.
        auto dimmed = image.createCopy();
        Virodad::scaleImageSaturationAndBrightness (dimmed, 0.16f, 0.9f);
        g.drawImage (dimmed, viewSquare.toFloat());
    }
    else
    {
        g.drawImage (image, viewSquare.toFloat());
    }
    const int c = juce::roundToInt (juce::jlimit (0.0f, 1.0f, stereoCopy) * 48.0f);
    // A stereo value of 0.5 puts the pickups at columns 40 and 88. The limits keep the 33-cell
    // frames inside the view: at 111 the frame covers cells 95 to 128. Only when both fall on the
    // same column is a single unlabelled frame drawn.
    const int left = juce::jlimit (16, 111, 64 - c), right = juce::jlimit (16, 111, 64 + c);
    if (left == right)
        paintPickupMarker (g, viewSquare, left, juce::Colours::white, {});
    else
    {
        paintPickupMarker (g, viewSquare, left, juce::Colour (0xff6cc4ff), "L");
        paintPickupMarker (g, viewSquare, right, juce::Colour (0xffff9e5c), "R");
    }
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawRect (viewSquare.toFloat(), 1.0f);
    if (hintVisible)
    {
        const juce::Rectangle<float> box ((float) viewSquare.getX() + 12.0f, (float) viewSquare.getY() + 10.0f,
                                          (float) juce::jmax (viewSquare.getWidth() - 24, 0), 38.0f);
        g.setColour (juce::Colours::black.withAlpha (0.29f));
        g.fillRoundedRectangle (box, 6.0f);
        g.setColour (juce::Colours::white.withAlpha (0.85f));
        g.setFont (juce::Font (12.0f));
        g.drawFittedText ("left click: Add water drops\nright click: Add wall", box.toNearestInt(),
                          juce::Justification::centred, 2, 0.85f);
    }
}

void WaterInstrumentComponent::mouseDown (const juce::MouseEvent& e)
{
    handleViewPress (e);
}

void WaterInstrumentComponent::mouseDrag (const juce::MouseEvent& e)
{
    handleViewPress (e);
}

// Serves both press and drag, so a held button keeps drawing, pauses outside the square and
// resumes inside it. The emptiness test also protects the divisions below.
void WaterInstrumentComponent::handleViewPress (const juce::MouseEvent& e)
{
    auto* engine = liveEngine();
    const auto at = e.getPosition();
    if (viewSquare.isEmpty() || engine == nullptr || !viewSquare.contains (at))
        return;
    if (hintVisible)
    {
        hintVisible = false;
        repaint (viewSquare);
    }
    // Positions become fractions of the square, whatever its size on screen: 150 pixels into a
    // side of 300 is 0.5.
    const float x = (float) (e.position.x - (float) viewSquare.getX()) / (float) viewSquare.getWidth();
    const float y = (float) (e.position.y - (float) viewSquare.getY()) / (float) viewSquare.getHeight();
    // A full queue loses the point; the user sees no drop and draws on.
    if (e.mods.isRightButtonDown())
        engine->getSurface().queueWallPoint (x, y);
    else
        engine->getSurface().queueDrop (x, y, 15.0f);
}

void WaterInstrumentComponent::WaveformPreview::paintContent (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (darkWater));
    g.fillRoundedRectangle (bounds, 6.0f);
    const auto& palette = ThemePalette::instance();
    g.setColour (palette.combo.outline);
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                            juce::jmax (0.0f, bounds.getHeight() - 1.0f), 6.0f, 1.0f);
    const auto n = values.size();
    // With fewer than four values only the box and its outline appear; the divisor n - 1 below is
    // therefore at least 3.
    if (n < 4)
        return;
    const float top = bounds.getY() + 4.0f, bottom = bounds.getBottom() - 4.0f, middle = (top + bottom) / 2.0f;
    const float left = bounds.getX() + 4.0f, right = bounds.getRight() - 4.0f;
    g.setColour (juce::Colour (0xff252528));
    g.drawLine (left, middle, right, middle, 1.0f);
    const float a = juce::jmax (bottom - top, 1.0f) * 0.48f;
    // Two paths share the points: the open one is the stroked line, while the closed one starts
    // and ends on the middle line so that the fill lies between it and the curve.
    juce::Path open, closed;
    closed.startNewSubPath (left, middle);
    for (size_t i = 0; i < n; ++i)
    {
        // A value of 5 reaches the full amplitude and larger ones are clipped. In a preview 60
        // high the amplitude is about 25, so 2.5 lies some 12.5 pixels above the middle.
        const juce::Point<float> p (left + (float) i / (float) (n - 1) * (right - left),
                                    middle - juce::jlimit (-1.0f, 1.0f, values[i] / 5.0f) * a);
        if (i == 0)
            open.startNewSubPath (p);
        else
            open.lineTo (p);
        closed.lineTo (p);
    }
    closed.lineTo (right, middle);
    closed.closeSubPath();
    const auto accent = palette.accent.primary;
    Virodad::fillPathWithFadeGradient (g, closed, {left, top, right - left, bottom - top}, accent);
    Virodad::strokeGlowPath (g, open, accent, 1.0f);
}
