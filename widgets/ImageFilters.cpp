/*
 * Recolours, darkens, sharpens or blurs a picture in place. Each filter unpacks the image into
 * float pixels on a 0..255 scale, computes on those and writes the whole picture back at the end,
 * so values may leave the range in between and are rounded and limited once. Filters that look at
 * one pixel at a time go through eachPixel, the small kernels through convolve3x3, and the
 * vignette and the blur run their own loops. An invalid image is left alone. The blur alone
 * changes alpha.
 */
#include "widgets/ImageFilters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Virodad::ImageFilters
{
namespace
{
struct Rgba
{
    float r, g, b, a;
};

// Unpremultiplied colour planes of the picture, written back premultiplied.
struct Planes
{
    // Declared before pixels because the constructor sets both sizes first and then allocates
    // width * height entries, stored row by row.
    int width = 0, height = 0;
    std::vector<Rgba> pixels;

    explicit Planes (const juce::Image& image) : width (image.getWidth()), height (image.getHeight())
    {
        pixels.resize ((size_t)width * (size_t)height);
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto c = data.getPixelColour (x, y);
                pixels[(size_t)(y * width + x)] = {(float)c.getRed(), (float)c.getGreen(), (float)c.getBlue(), (float)c.getAlpha()};
            }
    }

    Rgba& at (int x, int y) { return pixels[(size_t)(y * width + x)]; }
    // Coordinates outside the picture take the nearest edge pixel, so a kernel can reach over the
    // border: x = -1 reads column 0. The picture must hold at least one pixel.
    const Rgba& clampedAt (int x, int y) const
    {
        return pixels[(size_t)(std::clamp (y, 0, height - 1) * width + std::clamp (x, 0, width - 1))];
    }

    void writeTo (juce::Image& image) const
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        // Rounds to nearest and then limits, so an overshoot such as 272.5 becomes 255 instead of
        // wrapping round in the 8-bit cast.
        const auto byte = [] (float v) { return (juce::uint8)std::clamp ((int)std::lround (v), 0, 255); };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto& p = pixels[(size_t)(y * width + x)];
                data.setPixelColour (x, y, juce::Colour (byte (p.r), byte (p.g), byte (p.b), byte (p.a)));
            }
    }
};

template <typename Fn> void eachPixel (juce::Image& image, Fn&& fn)
{
    if (!image.isValid())
        return;
    Planes planes (image);
    for (auto& p : planes.pixels)
        fn (p);
    planes.writeTo (image);
}

void convolve3x3 (juce::Image& image, const float (&kernel)[9], float divisor)
{
    if (!image.isValid())
        return;
    const Planes source (image);
    // Results go to a second copy, since neighbours still to be computed need the unfiltered
    // values. Copying also carries alpha over, which the loop never writes.
    Planes out = source;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
        {
            float r = 0, g = 0, b = 0;
            for (int k = 0; k < 9; ++k)
            {
                // k walks the kernel row by row: k = 5 gives x + 1 and y + 0, the right-hand
                // neighbour.
                const auto& s = source.clampedAt (x + k % 3 - 1, y + k / 3 - 1);
                r += s.r * kernel[k];
                g += s.g * kernel[k];
                b += s.b * kernel[k];
            }
            auto& o = out.at (x, y);
            o.r = r / divisor;
            o.g = g / divisor;
            o.b = b / divisor;
        }
    out.writeTo (image);
}
} // namespace

void applySepia (juce::Image& image)
{
    eachPixel (image,
               [] (Rgba& p)
               {
                   // All three sums are taken before p is written, because each needs the original
                   // red, green and blue.
                   const float r = p.r * 0.393f + p.g * 0.769f + p.b * 0.189f;
                   const float g = p.r * 0.349f + p.g * 0.686f + p.b * 0.168f;
                   const float b = p.r * 0.272f + p.g * 0.534f + p.b * 0.131f;
                   p.r = r, p.g = g, p.b = b;
               });
}

void applyVignette (juce::Image& image, float amount, float radius, float falloff)
{
    if (!image.isValid())
        return;
    Planes planes (image);
    const float cx = (float)planes.width / 2.0f, cy = (float)planes.height / 2.0f;
    const float halfDiagonal = std::sqrt (cx * cx + cy * cy);
    const float start = std::clamp (radius, 0.0f, 1.0f);
    // The small constant keeps the division below defined when falloff is 0 or radius is 1. With
    // radius 0.5 and falloff 0.5 the span is 0.251, so the darkening is complete at about three
    // quarters of the half-diagonal.
    const float span = std::max (0.001f, std::clamp (falloff, 0.0f, 1.0f) * (1.0f - start) + 0.001f);
    for (int y = 0; y < planes.height; ++y)
        for (int x = 0; x < planes.width; ++x)
        {
            // Distance runs from the picture's centre to the pixel's centre, hence the half-pixel
            // offset, as a share of the half-diagonal.
            const float d = std::hypot ((float)x + 0.5f - cx, (float)y + 0.5f - cy) / std::max (1.0f, halfDiagonal);
            const float t = std::clamp ((d - start) / span, 0.0f, 1.0f);
            // The cubic t * t * (3 - 2t) eases in and out, so no ring shows where the fade starts
            // or ends. At t = 1 a pixel keeps 1 - amount of its colour.
            const float keep = 1.0f - std::clamp (amount, 0.0f, 1.0f) * t * t * (3.0f - 2.0f * t);
            auto& p = planes.at (x, y);
            p.r *= keep, p.g *= keep, p.b *= keep;
        }
    planes.writeTo (image);
}

void applySoften (juce::Image& image)
{
    convolve3x3 (image, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9.0f);
}

void applySharpen (juce::Image& image)
{
    // The weights add up to 1, so evenly coloured areas stay as they are and only differences
    // between neighbours grow.
    convolve3x3 (image, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1.0f);
}

void applyInvert (juce::Image& image)
{
    eachPixel (image, [] (Rgba& p) { p.r = 255.0f - p.r, p.g = 255.0f - p.g, p.b = 255.0f - p.b; });
}

void applyContrast (juce::Image& image, float amount)
{
    const float factor = (100.0f + std::clamp (amount, -100.0f, 100.0f)) / 100.0f;
    // Scales the distance from 127.5. At amount 100 the factor is 2, so 200 becomes 272.5 and is
    // written as 255; at -100 every channel lands on 127.5.
    const auto push = [factor] (float v) { return (v / 255.0f - 0.5f) * factor * 255.0f + 127.5f; };
    eachPixel (image, [&] (Rgba& p) { p.r = push (p.r), p.g = push (p.g), p.b = push (p.b); });
}

void applyHueSaturationLightness (juce::Image& image, float hue, float saturation, float lightness)
{
    const float hueTurn = std::clamp (hue, -180.0f, 180.0f) / 360.0f;
    const float satScale = 1.0f + std::clamp (saturation, -100.0f, 100.0f) / 100.0f;
    const float light = std::clamp (lightness, -100.0f, 100.0f) / 100.0f;
    eachPixel (image,
               [&] (Rgba& p)
               {
                   auto c = juce::Colour::fromFloatRGBA (p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, 1.0f);
                   float h, s, l;
                   c.getHSL (h, s, l);
                   // Subtracting the floor wraps hue into one turn in both directions: 0.9 + 0.25
                   // gives 0.15, and 0.1 - 0.25 gives 0.85.
                   h = h + hueTurn - std::floor (h + hueTurn);
                   s = std::clamp (s * satScale, 0.0f, 1.0f);
                   // Moves lightness by a share of the room left towards white or black: from 0.4,
                   // a light of 0.5 gives 0.7 and -0.5 gives 0.2.
                   l = light >= 0.0f ? l + (1.0f - l) * light : l * (1.0f + light);
                   c = juce::Colour::fromHSL (h, s, std::clamp (l, 0.0f, 1.0f), 1.0f);
                   p.r = c.getFloatRed() * 255.0f, p.g = c.getFloatGreen() * 255.0f, p.b = c.getFloatBlue() * 255.0f;
               });
}

void applyStackBlur (juce::Image& image, int radius)
{
    if (!image.isValid())
        return;
    radius = std::clamp (radius, 1, 254);
    Planes planes (image);
    std::vector<float> weights ((size_t)(2 * radius + 1));
    float total = 0.0f;
    for (int i = -radius; i <= radius; ++i)
        total += weights[(size_t)(i + radius)] = (float)(radius + 1 - std::abs (i));
    // One pass along x, then one along y, each from a copy of the pass before.
    for (int pass = 0; pass < 2; ++pass)
    {
        const Planes source = planes;
        for (int y = 0; y < planes.height; ++y)
            for (int x = 0; x < planes.width; ++x)
            {
                float r = 0, g = 0, b = 0, a = 0;
                for (int i = -radius; i <= radius; ++i)
                {
                    const auto& s = pass == 0 ? source.clampedAt (x + i, y) : source.clampedAt (x, y + i);
                    const float w = weights[(size_t)(i + radius)];
                    r += s.r * w, g += s.g * w, b += s.b * w, a += s.a * w;
                }
                planes.at (x, y) = {r / total, g / total, b / total, a / total};
            }
    }
    planes.writeTo (image);
}
} // namespace Virodad::ImageFilters
