/*
 * Renders a source image at the physical pixel size the button covers on its display, then hands
 * that one bitmap to the JUCE image button for all three states. Resizing, hierarchy changes and
 * painting all lead to the same refresh, which renders again only when the pixel size differs.
 */
#include "widgets/SharpIconButton.h"

#include <cmath>

namespace Virodad
{
juce::Point<int> sharpIconPixelSize (int width, int height, double scale) noexcept
{
    // A NaN or infinite scale counts as 1; others are clamped, so width 24 at 1.5 gives 36 pixels.
    const double s = std::isfinite (scale) ? juce::jlimit (0.5, 8.0, scale) : 1.0;
    return {std::max (1, (int)std::lround (width * s)), std::max (1, (int)std::lround (height * s))};
}

void SharpIconButton::setSourceImage (const juce::Image& image, StateLook normal, StateLook over, StateLook down)
{
    source = image;
    looks[0] = normal;
    looks[1] = over;
    looks[2] = down;
    // Rendered sizes are at least 1x1, so a zero size never matches and forces a render even at
    // unchanged bounds.
    lastPixelSize = {};
    refreshIconImages();
}

void SharpIconButton::resized()
{
    juce::ImageButton::resized();
    refreshIconImages();
}

double SharpIconButton::displayScale() const
{
    const double global = juce::Desktop::getInstance().getGlobalScaleFactor();
    // Without a peer, the display under the button's screen bounds supplies the scale.
    if (auto* peer = getPeer())
        return global * peer->getPlatformScaleFactor();
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        return global * display->scale;
    return global;
}

void SharpIconButton::refreshIconImages()
{
    if (!source.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return;
    const auto size = sharpIconPixelSize (getWidth(), getHeight(), displayScale());
    if (size == lastPixelSize)
        return;
    lastPixelSize = size;

    juce::Image rendered (juce::Image::ARGB, size.x, size.y, true);
    {
        juce::Graphics g (rendered);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageWithin (source, 0, 0, size.x, size.y, juce::RectanglePlacement::centred);
    }
    // The button keeps its own bounds: the rendered pixels are drawn scaled into them.
    setImages (false, true, true, rendered, looks[0].opacity, looks[0].overlay, rendered, looks[1].opacity,
               looks[1].overlay, rendered, looks[2].opacity, looks[2].overlay, 0.0f);
}
void SharpIconButton::parentHierarchyChanged()
{
    refreshIconImages();
    juce::ImageButton::parentHierarchyChanged();
}

void SharpIconButton::paint (juce::Graphics& g)
{
    // Catches scale changes that arrive without a resize or hierarchy change.
    refreshIconImages();
    juce::ImageButton::paint (g);
}
} // namespace Virodad
