/*
 * Finds images by path, embedded data first and the installed file second, and keeps the answers.
 * Tinted icons are made from those images and kept in a second cache beside the tint they were
 * made with, so a new accent colour rebuilds an icon when it is next asked for.
 */
#include "theme/ResourceImages.h"

#include "resources/BinaryData.h"
#include "theme/ThemePalette.h"

#include <map>

namespace
{
std::map<juce::String, juce::Image>& cache()
{
    static std::map<juce::String, juce::Image> images;
    return images;
}

struct TintedIcon
{
    juce::Colour tint;
    juce::Image image;
};

// One entry per path: an icon in a new tint replaces the old one, so accent changes do not make
// the cache grow.
std::map<juce::String, TintedIcon>& iconCache()
{
    static std::map<juce::String, TintedIcon> icons;
    return icons;
}

juce::Image decodeEmbedded (const juce::String& path)
{
    int size = 0;
    const auto* data = BinaryData::getBinaryResource (Virodad::resourceIdentifier (path).toRawUTF8(), size);
    return data != nullptr && size > 4 ? juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size)) : juce::Image();
}

juce::Image decodeInstalled (const juce::String& path)
{
    const auto file = Virodad::findResourcesFolder().getChildFile (path);
    return file.existsAsFile() ? juce::ImageFileFormat::loadFrom (file) : juce::Image();
}
} // namespace

namespace Virodad
{
// "icons/my star-2.png" becomes "my_star2_png". The folder is dropped, so paths with the same last
// part find the same embedded image.
juce::String resourceIdentifier (const juce::String& path)
{
    const auto last = path.fromLastOccurrenceOf ("/", false, false).replaceCharacters (" .", "__");
    juce::String id;
    for (auto c : last)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            id += c;
    return id;
}

juce::Image loadResourceImage (const juce::String& path)
{
    auto& images = cache();
    if (const auto found = images.find (path); found != images.end())
        return found->second;
    auto image = decodeEmbedded (path);
    if (!image.isValid())
        image = decodeInstalled (path);
    // A null image is stored too, so a file installed later is not found until
    // clearResourceImageCache has run.
    images.emplace (path, image);
    return image;
}

juce::Colour browserIconTint()
{
    return ThemePalette::instance().accent.primary.withMultipliedSaturation (0.7f).withMultipliedBrightness (0.8f);
}

juce::Image loadTintedBrowserIcon (const juce::String& path)
{
    const auto tint = browserIconTint();
    auto& icons = iconCache();
    if (const auto found = icons.find (path); found != icons.end() && found->second.tint == tint)
        return found->second.image;
    const auto source = loadResourceImage (path);
    juce::Image tinted;
    if (source.isValid())
    {
        tinted = juce::Image (juce::Image::ARGB, source.getWidth(), source.getHeight(), true);
        const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData out (tinted, juce::Image::BitmapData::writeOnly);
        // Only the source's alpha counts, its colours are ignored: a half-transparent pixel
        // becomes the tint at half its alpha.
        for (int y = 0; y < source.getHeight(); ++y)
            for (int x = 0; x < source.getWidth(); ++x)
                out.setPixelColour (x, y, tint.withMultipliedAlpha (in.getPixelColour (x, y).getFloatAlpha()));
    }
    icons[path] = {tint, tinted};
    return tinted;
}

void clearResourceImageCache()
{
    cache().clear();
    iconCache().clear();
}
} // namespace Virodad
