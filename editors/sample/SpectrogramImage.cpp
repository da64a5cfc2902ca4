/*
 * Turns a table of dB levels into a coloured picture by building a ramp of 256 colours once and
 * then looking up one step for each pixel.
 */
#include "editors/sample/SpectrogramImage.h"

namespace Virodad
{
std::array<juce::PixelRGB, 256> spectrogramRamp (juce::Colour base)
{
    const juce::Colour c0 (0xff05070a);
    const auto c1 = base.withMultipliedBrightness (0.9f);
    const auto c2 = base.brighter (0.25f);
    std::array<juce::PixelRGB, 256> ramp;
    for (int i = 0; i < 256; ++i)
    {
        const float t = (float)i / 255.0f;
        // Steps 0 to 127 blend c0 into c1, steps 128 to 255 blend c1 into c2; step 64 is about
        // halfway to c1.
        const auto c = t < 0.5f ? c0.interpolatedWith (c1, 2.0f * t) : c1.interpolatedWith (c2, 2.0f * (t - 0.5f));
        ramp[(size_t)i].setARGB (255, c.getRed(), c.getGreen(), c.getBlue());
    }
    return ramp;
}

bool renderSpectrogramImage (juce::Image& image, const std::vector<float>& table, juce::Colour base, float gainDb)
{
    if (!image.isValid())
        return false;
    const int w = image.getWidth(), h = image.getHeight();
    // A table of another size would be read past its end, so the image is left untouched.
    if (table.size() != (size_t)w * (size_t)h)
        return false;
    const auto ramp = spectrogramRamp (base);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        const float* row = table.data() + (size_t)y * (size_t)w;
        for (int x = 0; x < w; ++x)
        {
            const int index = spectrogramRampIndex (row[x], gainDb);
            const auto& p = ramp[(size_t)index];
            auto* pixel = data.getPixelPointer (x, y);
            // An RGB image takes the ramp's pixel as it is; other formats need the conversion in
            // setPixelColour.
            if (data.pixelFormat == juce::Image::RGB)
                reinterpret_cast<juce::PixelRGB*> (pixel)->set (p);
            else
                data.setPixelColour (x, y, juce::Colour (p.getRed(), p.getGreen(), p.getBlue()));
        }
    }
    return true;
}
} // namespace Virodad
