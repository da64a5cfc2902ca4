/*
 * Draws dashed lines and round-ended bars by blending pixels directly in an image's memory. Both
 * public functions take the same path: cut the work area to the image, return early when nothing
 * would show, map the pixels, then run the template for the image's pixel format. An image that is
 * neither RGB nor ARGB is left unchanged. The inner loops form pixel pointers without further
 * bounds checks, so they rely on that cut being made first.
 */
#include "mixer/visual/RoomRaster.h"

#include <cmath>

namespace Virodad::VisualMixer
{
namespace
{
template <typename Pixel>
void blendLine (juce::Image::BitmapData& bits, juce::Rectangle<int> clip, juce::Point<float> a, juce::Point<float> b, float width,
                float on, float off, juce::PixelARGB ink)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    // From (10, 0) to (13, 40) the line is steep, so it is walked by rows with a slope of 3 / 40 =
    // 0.075 pixels per row. An exact diagonal also goes by rows.
    const bool steep = std::abs (dy) >= std::abs (dx);
    // Walk the longer axis a pixel at a time; the other axis moves by slope per step.
    const float major0 = steep ? a.y : a.x, major1 = steep ? b.y : b.x;
    const float minor0 = steep ? a.x : a.y, run = major1 - major0;
    // Also keeps the division below away from zero, for a line whose two ends coincide.
    if (std::abs (run) < 1.0e-4f)
        return;
    const float slope = (steep ? dx : dy) / run;
    // The line's width measured along the shorter axis.
    const float across = width * std::sqrt (1.0f + slope * slope), half = 0.5f * across;
    // lengthPerStep turns steps along the longer axis into true length, so dashes keep their size
    // at any angle: at 45 degrees one step is about 1.41 pixels. With off at 0 the remainder stays
    // below on and the line is solid.
    const float period = on + off, lengthPerStep = std::sqrt (1.0f + slope * slope);
    const int first = (int)std::floor (std::min (major0, major1)), last = (int)std::ceil (std::max (major0, major1));
    const int clipMajor0 = steep ? clip.getY() : clip.getX(), clipMajor1 = steep ? clip.getBottom() : clip.getRight();
    const int clipMinor0 = steep ? clip.getX() : clip.getY(), clipMinor1 = steep ? clip.getRight() : clip.getBottom();
    // Clipping only skips steps; the dash phase is still measured from the line's start, so dashes
    // do not shift when the clip changes.
    for (int m = std::max (first, clipMajor0); m < std::min (last, clipMajor1); ++m)
    {
        // The part of this row (or column) the line covers, for the ends.
        const float lo = std::max ((float)m, std::min (major0, major1)), hi = std::min ((float)m + 1.0f, std::max (major0, major1));
        if (hi <= lo)
            continue;
        const float centre = 0.5f * (lo + hi);
        const float along = std::abs (centre - major0) * lengthPerStep;
        // With on 4 and off 3, a length of 5.5 falls in a gap, while 7.5 leaves 0.5 and is drawn.
        if (std::fmod (along, period) >= on)
            continue;
        const float c = minor0 + (centre - major0) * slope, left = c - half, right = c + half;
        const float share = hi - lo;
        for (int n = std::max ((int)std::floor (left), clipMinor0); n < std::min ((int)std::ceil (right), clipMinor1); ++n)
        {
            // Overlap across the line times the share of the step it fills. A line from 4.4 to 5.6
            // covers pixels 4 and 5 by 0.6 each; in an end step filled by half, that becomes 0.3.
            const float cover = (std::min (right, (float)n + 1.0f) - std::max (left, (float)n)) * share;
            if (cover <= 0.0f)
                continue;
            auto* p = reinterpret_cast<Pixel*> (steep ? bits.getPixelPointer (n, m) : bits.getPixelPointer (m, n));
            p->blend (ink, (juce::uint32)juce::jlimit (0, 256, (int)(cover * 256.0f + 0.5f)));
        }
    }
}
template <typename Pixel>
void blendBar (juce::Image::BitmapData& bits, juce::Rectangle<int> box, juce::Point<float> a, juce::Point<float> b, float radius,
               juce::PixelARGB ink)
{
    const float dx = b.x - a.x, dy = b.y - a.y, lengthSquared = dx * dx + dy * dy;
    // A bar of no length gets 0 here, so t stays 0 below and a round dot is drawn at a.
    const float inv = lengthSquared > 1.0e-8f ? 1.0f / lengthSquared : 0.0f;
    for (int y = box.getY(); y < box.getBottom(); ++y)
    {
        const float py = (float)y + 0.5f - a.y;
        auto* p = reinterpret_cast<Pixel*> (bits.getPixelPointer (box.getX(), y));
        for (int x = box.getX(); x < box.getRight(); ++x, p = juce::addBytesToPointer (p, bits.pixelStride))
        {
            const float px = (float)x + 0.5f - a.x;
            // The nearest point on the segment, as a fraction of its length. Clamping it makes the
            // ends round, since past an end the distance is measured to the end point itself.
            const float t = juce::jlimit (0.0f, 1.0f, (px * dx + py * dy) * inv);
            const float ex = px - t * dx, ey = py - t * dy;
            // Fades over one pixel centred on the edge: with radius 3, a distance of 2.5 gives
            // full cover, 3 gives half and 3.5 gives none.
            const float cover = radius + 0.5f - std::sqrt (ex * ex + ey * ey);
            if (cover <= 0.0f)
                continue;
            p->blend (ink, cover >= 1.0f ? 256u : (juce::uint32)(cover * 256.0f + 0.5f));
        }
    }
}
} // namespace

void fillRoundedBar (juce::Image& image, juce::Rectangle<int> clip, juce::Point<float> from, juce::Point<float> to, float thickness,
                     juce::Colour colour)
{
    const float radius = 0.5f * thickness;
    // The margin exceeds the radius by 1 because the soft edge reaches half a pixel beyond it.
    const auto box = juce::Rectangle<float> (from, to).expanded (radius + 1.0f).getSmallestIntegerContainer().getIntersection (
        clip.getIntersection (image.getBounds()));
    if (box.isEmpty() || colour.getAlpha() == 0 || radius <= 0.0f)
        return;
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::readWrite);
    const auto ink = colour.getPixelARGB();
    if (image.getFormat() == juce::Image::RGB)
        blendBar<juce::PixelRGB> (bits, box, from, to, radius, ink);
    else if (image.getFormat() == juce::Image::ARGB)
        blendBar<juce::PixelARGB> (bits, box, from, to, radius, ink);
}

void drawDashedHairline (juce::Image& image, juce::Rectangle<int> clip, juce::Point<float> from, juce::Point<float> to, float width,
                         float on, float off, juce::Colour colour)
{
    clip = clip.getIntersection (image.getBounds());
    if (clip.isEmpty() || colour.getAlpha() == 0 || on <= 0.0f)
        return;
    // Needs readWrite, since blending reads the pixels already there.
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::readWrite);
    const auto ink = colour.getPixelARGB(); // premultiplied
    if (image.getFormat() == juce::Image::RGB)
        blendLine<juce::PixelRGB> (bits, clip, from, to, width, on, off, ink);
    else if (image.getFormat() == juce::Image::ARGB)
        blendLine<juce::PixelARGB> (bits, clip, from, to, width, on, off, ink);
}
} // namespace Virodad::VisualMixer
