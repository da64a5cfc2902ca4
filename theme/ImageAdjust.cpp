/*
 * Rescales the saturation and brightness of an image's pixels in place, keeping hue and alpha.
 */
#include "theme/ImageAdjust.h"

namespace Virodad
{
void scaleImageSaturationAndBrightness (juce::Image& image, float saturation, float brightness)
{
    if (!image.isValid())
        return;
    // juce::Image copies share pixel data, so other handles to this image change too.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            if (c.getAlpha() == 0)
                continue;
            float h = 0, s = 0, b = 0;
            c.getHSB (h, s, b);
            // Brightness 0.8 times 1.5 gives 1.2, held at 1.0. Greys have saturation 0 and stay
            // grey.
            pixels.setPixelColour (x, y,
                                   juce::Colour::fromHSV (h, juce::jlimit (0.0f, 1.0f, s * saturation),
                                                          juce::jlimit (0.0f, 1.0f, b * brightness), c.getFloatAlpha()));
        }
}
} // namespace Virodad
