/*
 * Paints a one-colour watermark in the middle of an area, from a picture reduced to its alpha.
 * Each paint that gets past the first checks resolves the artwork name, then reuses or rebuilds
 * two cached images: the mask, which depends on the name, and the scaled copy, which also depends
 * on the pixel size. The colour is applied while drawing, so a new colour rebuilds neither. The
 * on/off switch is one flag shared by all instances.
 */
#include "widgets/BackgroundLogo.h"

#include "resources/BinaryData.h"
#include "theme/BackgroundArtwork.h"

#include <cmath>

namespace
{
bool logoEnabled = true;
}

void setBackgroundLogoName (const juce::String& name)
{
    Virodad::setBackgroundArtworkName (name);
}

void setBackgroundLogoEnabled (bool enabled)
{
    logoEnabled = enabled;
}

bool isBackgroundLogoEnabled()
{
    return logoEnabled;
}

BackgroundLogo::BackgroundLogo (const char* resource) : defaultResource (resource) {}

void BackgroundLogo::resolve()
{
    // The artwork module logs an unknown name once and answers empty for it.
    auto wanted = Virodad::resolveBackgroundArtwork();
    if (wanted.isEmpty())
        wanted = defaultResource;
    // The flag makes the first call go through even if the wanted name equals the still empty
    // current one. Later calls drop both caches only when the name changes.
    if (resolvedOnce && wanted == currentResource)
        return;
    resolvedOnce = true;
    currentResource = wanted;
    mask = {};
    scaled = {};
    scaledWidth = scaledHeight = -1;
    maskLoaded = false;
}

juce::Image BackgroundLogo::makeMask (const juce::Image& source)
{
    if (!source.isValid())
        return {};
    auto image = source.convertedToFormat (juce::Image::ARGB);
    // Caps the per-pixel loop below: a 2048 x 600 picture becomes 1024 x 300. A very flat one
    // keeps at least one row.
    if (image.getWidth() > 1024)
        image = image.rescaled (1024, juce::jmax (1, image.getHeight() * 1024 / image.getWidth()),
                                juce::Graphics::highResamplingQuality);
    juce::Image out (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // The weights add up to 256, so the shift by 8 keeps luma within 0 to 255.
            const int luma = (77 * p.getRed() + 151 * p.getGreen() + 28 * p.getBlue()) >> 8;
            // Darkness times the source's own alpha: an opaque pixel of luma 100 gets 155, a
            // half-clear one (alpha 128) gets 77.
            const int alpha = luma < 245 ? (255 - luma) * p.getAlpha() / 255 : 0;
            out.setPixelAt (x, y, juce::Colour ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) alpha));
        }
    return out;
}

juce::Rectangle<int> BackgroundLogo::placeLogo (juce::Rectangle<int> area, float aspect, float widthFraction,
                                                float heightFraction, int maxWidth, int minWidth)
{
    int w = juce::jmin (maxWidth, (int) (area.getWidth() * widthFraction));
    const int heightLimit = (int) (area.getHeight() * heightFraction);
    // aspect is height over width. An 800 x 200 area with both fractions 0.5, a large maxWidth and
    // aspect 0.5 starts at w = 400, but the height limit of 100 cuts it to 200 x 100.
    if (aspect > 0.0f && heightLimit < (int) (w * aspect))
        w = (int) (heightLimit / aspect);
    const int h = juce::jmax ((int) (w * aspect), 1);
    // Being narrower than minWidth is not enough to drop the logo; its area must be small too.
    // With minWidth 100 the bound is 100 * 29 = 2900, so 80 x 40 stays and 60 x 30 is dropped.
    if (w < minWidth && h * w < minWidth * (int) std::ceil (minWidth * 0.28013698630136985))
        return {};
    return {area.getX() + area.getWidth() / 2 - w / 2, area.getY() + area.getHeight() / 2 - h / 2, w, h};
}

void BackgroundLogo::paint (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, float widthFraction,
                            float heightFraction, int maxWidth, int minWidth)
{
    if (!logoEnabled || area.getWidth() < 1 || area.getHeight() < 1 || colour.isTransparent())
        return;
    resolve();
    if (!maskLoaded)
    {
        // Set before loading, so a resource that is missing or cannot be decoded is tried once per
        // name and not on each paint.
        maskLoaded = true;
        ++maskBuilds;
        int size = 0;
        if (const auto* data = BinaryData::getBinaryResource (currentResource.toRawUTF8(), size); data != nullptr && size > 0)
            mask = makeMask (juce::ImageFileFormat::loadFrom (data, (size_t) size));
    }
    if (!mask.isValid())
        return;
    const float aspect = (float) mask.getHeight() / (float) juce::jmax (mask.getWidth(), 1);
    const auto place = placeLogo (area, aspect, widthFraction, heightFraction, maxWidth, minWidth);
    if (place.isEmpty())
        return;
    const float scale = juce::jlimit (0.5f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int pw = juce::jmax (juce::roundToInt (place.getWidth() * scale), 1);
    const int ph = juce::jmax (juce::roundToInt (place.getHeight() * scale), 1);
    // Only the size in physical pixels matters: a 200 x 100 place at scale 1.5 needs a 300 x 150
    // copy, and moving the area reuses it.
    if (!scaled.isValid() || scaledWidth != pw || scaledHeight != ph)
    {
        scaled = mask.rescaled (pw, ph, juce::Graphics::highResamplingQuality);
        scaledWidth = pw;
        scaledHeight = ph;
        ++scaleBuilds;
    }
    g.setColour (colour);
    // The last argument fills the image's alpha with the current colour, so the mask's white never
    // shows.
    g.drawImage (scaled, place.toFloat(), juce::RectanglePlacement::stretchToFit, true);
}
