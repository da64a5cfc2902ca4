#include "remote/ImageComparison.h"

#include <cstdlib>

namespace Virodad
{
namespace
{
bool loadImage (const juce::File& file, juce::Image& image, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "file not found: " + file.getFullPathName();
        return false;
    }
    image = juce::ImageFileFormat::loadFrom (file);
    if (! image.isValid())
    {
        error = "could not decode image: " + file.getFullPathName();
        return false;
    }
    return true;
}
} // namespace

ImageComparison compareImages (const juce::Image& actualImage, const juce::Image& goldenImage, int channelTolerance,
                               double maxDiffPixelPct)
{
    ImageComparison result;
    const auto actual = actualImage.convertedToFormat (juce::Image::ARGB);
    const auto golden = goldenImage.convertedToFormat (juce::Image::ARGB);
    result.actualWidth = actual.getWidth();
    result.actualHeight = actual.getHeight();
    result.goldenWidth = golden.getWidth();
    result.goldenHeight = golden.getHeight();
    if (result.actualWidth != result.goldenWidth || result.actualHeight != result.goldenHeight)
    {
        result.error = "size mismatch: actual " + juce::String (result.actualWidth) + "x" + juce::String (result.actualHeight)
                       + " vs golden " + juce::String (result.goldenWidth) + "x" + juce::String (result.goldenHeight);
        return result;
    }

    result.comparable = true;
    const auto tolerance = std::max (channelTolerance, 0);
    const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData g (golden, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < result.actualHeight; ++y)
    {
        const auto* rowA = a.getLinePointer (y);
        const auto* rowG = g.getLinePointer (y);
        for (int x = 0; x < result.actualWidth; ++x)
        {
            int delta = 0;
            for (int c = 0; c < 4; ++c)
                delta = std::max (delta, std::abs (static_cast<int> (rowA[x * a.pixelStride + c]) - static_cast<int> (rowG[x * g.pixelStride + c])));
            result.maxChannelDelta = std::max (result.maxChannelDelta, delta);
            if (delta > tolerance)
                ++result.diffPixelCount;
        }
    }
    const auto area = static_cast<double> (result.actualWidth) * result.actualHeight;
    result.diffPixelPct = area > 0.0 ? static_cast<double> (result.diffPixelCount) / area * 100.0 : 0.0;
    result.match = maxDiffPixelPct >= result.diffPixelPct;
    return result;
}

ImageComparison compareImageFiles (const juce::File& actualFile, const juce::File& goldenFile, int channelTolerance,
                                   double maxDiffPixelPct)
{
    ImageComparison result;
    juce::Image actual, golden;
    if (! loadImage (actualFile, actual, result.error))
        return result;
    result.actualWidth = actual.getWidth();
    result.actualHeight = actual.getHeight();
    if (! loadImage (goldenFile, golden, result.error))
        return result;
    return compareImages (actual, golden, channelTolerance, maxDiffPixelPct);
}

juce::var imageComparisonToVar (const ImageComparison& c)
{
    auto* data = new juce::DynamicObject();
    data->setProperty ("comparable", c.comparable);
    data->setProperty ("match", c.match);
    data->setProperty ("actualWidth", c.actualWidth);
    data->setProperty ("actualHeight", c.actualHeight);
    data->setProperty ("goldenWidth", c.goldenWidth);
    data->setProperty ("goldenHeight", c.goldenHeight);
    data->setProperty ("diffPixelCount", c.diffPixelCount);
    data->setProperty ("diffPixelPct", c.diffPixelPct);
    data->setProperty ("maxChannelDelta", c.maxChannelDelta);
    if (c.error.isNotEmpty())
        data->setProperty ("error", c.error);
    return juce::var (data);
}
} // namespace Virodad
