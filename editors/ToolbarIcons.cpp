/*
 * Loads toolbar icons, recolours them, puts them on image buttons and draws the divider between
 * groups. Embedded data is tried before a file on disk, and when both fail the result is an
 * invalid image. That is how a missing icon travels on: tinting passes it through as an empty
 * image, and the play button's images are then left as they were.
 */
#include "editors/ToolbarIcons.h"

#include "resources/BinaryData.h"
#include "theme/ResourcesFolder.h"
#include "theme/ThemePalette.h"

#include <algorithm>

namespace Virodad
{
juce::Image loadToolbarIcon (const juce::String& resourceId, const juce::String& fileName)
{
    return loadToolbarIcon (resourceId, fileName, findResourcesFolder());
}

juce::Image loadToolbarIcon (const juce::String& resourceId, const juce::String& fileName,
                             const juce::File& resourcesFolder)
{
    int size = 0;
    // Embedded data that does not decode falls through to the file as well.
    if (const auto* data = BinaryData::getBinaryResource (resourceId.toRawUTF8(), size); data != nullptr && size > 0)
        if (auto image = juce::ImageFileFormat::loadFrom (data, (size_t)size); image.isValid())
            return image;
    // With no name or no folder there is no path to build.
    if (fileName.isEmpty() || resourcesFolder == juce::File())
        return {};
    const auto file = resourcesFolder.getChildFile (fileName);
    return file.existsAsFile() ? juce::ImageFileFormat::loadFrom (file) : juce::Image();
}

juce::Image tintToolbarIcon (const juce::Image& icon, juce::Colour colour)
{
    if (!icon.isValid())
        return {};
    const int w = icon.getWidth(), h = icon.getHeight();
    const juce::Image::BitmapData in (icon, juce::Image::BitmapData::readOnly);
    // The first pass finds the brightness that will count as full cover, from pixels more than
    // about half opaque.
    float brightest = 0.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            // Faint edge pixels read back brighter than they were drawn: they do not count.
            if (const auto c = in.getPixelColour (x, y); c.getAlpha() > 128)
                brightest = std::max (brightest, c.getPerceivedBrightness());
    // Still zero when no pixel counted or those that did are black; 1 avoids dividing by zero.
    if (brightest <= 0.0f)
        brightest = 1.0f;

    juce::Image tinted (juce::Image::ARGB, w, h, true);
    juce::Image::BitmapData out (tinted, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto c = in.getPixelColour (x, y);
            // With a brightest value of 0.8, an opaque pixel of 0.4 gets cover 0.5. The cap holds
            // faint pixels brighter than that maximum at 1.
            const float cover = c.getFloatAlpha() * std::min (1.0f, c.getPerceivedBrightness() / brightest);
            // Multiplies the tint's own alpha, so a half-transparent colour stays at most half
            // opaque.
            out.setPixelColour (x, y, colour.withMultipliedAlpha (cover));
        }
    return tinted;
}

void drawToolbarDivider (juce::Graphics& g, const juce::Component& divider)
{
    g.setColour (ThemePalette::instance().border.divider);
    // A divider 30 wide and 24 high gets a line from x 14.5 to 15.5 and from y 2 to 22.
    g.fillRect (juce::Rectangle<float> ((float)divider.getWidth() / 2.0f - 0.5f, 2.0f, 1.0f,
                                        (float)divider.getHeight() - 4.0f));
}
void setToolbarIconImages (juce::ImageButton& button, const juce::Image& image, float normalOpacity)
{
    // The leading false keeps the button's size; the image is scaled to fit it instead.
    button.setImages (false, true, true, image, normalOpacity, {}, image, 0.8f, {}, image, 1.0f, {});
}

void showPlayButtonState (juce::ImageButton& button, bool previewing, const juce::Image& playIcon,
                          const juce::Image& stopIcon, const juce::String& playTooltip)
{
    button.setButtonText (previewing ? "Stop" : "Play");
    button.setTooltip (previewing ? juce::String ("Stop preview") : playTooltip);
    if (const auto& icon = previewing ? stopIcon : playIcon; icon.isValid())
        setToolbarIconImages (button, icon, 0.6f);
}
} // namespace Virodad
