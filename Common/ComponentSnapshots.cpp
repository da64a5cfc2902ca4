/*
 * Renders a component to a PNG file and compares two image files pixel by pixel. Both routes hand
 * failures back as text: the writer returns false and fills the caller's string, while the
 * comparison returns early with the reason in its result. The comparison loads both files through
 * one helper that brings them to the same pixel format, and reads pixels only once their sizes
 * agree.
 */
#include "Common/ComponentSnapshots.h"

#include <cstring>

namespace Virodad
{
bool saveComponentSnapshotPng (juce::Component& component, const juce::File& target, juce::String& error)
{
    const int w = component.getWidth(), h = component.getHeight();
    if (w <= 0 || h <= 0)
    {
        error = "component has no size (" + juce::String (w) + "x" + juce::String (h) + ")";
        return false;
    }
    // Starts fully transparent, so areas the component leaves unpainted stay that way. The
    // software type keeps the pixels in ordinary memory.
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    {
        // The inner scope ends the Graphics object before the image is encoded.
        juce::Graphics g (image);
        // The true makes painting ignore the component's own alpha level.
        component.paintEntireComponent (g, true);
    }
    // A directory that already exists counts as success here.
    if (!target.getParentDirectory().createDirectory())
    {
        error = "could not create directory: " + target.getParentDirectory().getFullPathName();
        return false;
    }
    // FileOutputStream appends to an existing file, so the old one has to go first.
    target.deleteFile();
    juce::FileOutputStream out (target, 16384);
    if (!out.openedOk())
    {
        error = "could not open for writing: " + target.getFullPathName();
        return false;
    }
    juce::PNGImageFormat png;
    if (!png.writeImageToStream (image, out))
    {
        error = "PNG encode failed: " + target.getFullPathName();
        return false;
    }
    return true;
}

namespace
{
bool loadImage (const juce::File& file, juce::Image& image, juce::String& error)
{
    if (!file.existsAsFile())
    {
        error = "file not found: " + file.getFullPathName();
        return false;
    }
    image = juce::ImageFileFormat::loadFrom (file);
    if (!image.isValid())
    {
        error = "could not decode image: " + file.getFullPathName();
        return false;
    }
    // A file without alpha may decode to three bytes per pixel; the comparison loop reads four
    // from each pixel.
    image = image.convertedToFormat (juce::Image::ARGB);
    return true;
}
} // namespace

GoldenImageComparison compareImageWithGolden (const juce::File& actualFile, const juce::File& goldenFile,
                                              int channelTolerance, double maxDifferingPercentage)
{
    GoldenImageComparison result;
    juce::Image actual, golden;
    // Stops at the first file that fails, so the error names that one and comparable and match
    // stay false.
    if (!loadImage (actualFile, actual, result.error) || !loadImage (goldenFile, golden, result.error))
        return result;

    result.actualWidth = actual.getWidth();
    result.actualHeight = actual.getHeight();
    result.goldenWidth = golden.getWidth();
    result.goldenHeight = golden.getHeight();
    if (actual.getBounds() != golden.getBounds())
    {
        result.error = "size mismatch: actual " + juce::String (result.actualWidth) + "x" + juce::String (result.actualHeight)
                       + " vs golden " + juce::String (result.goldenWidth) + "x" + juce::String (result.goldenHeight);
        return result;
    }

    result.comparable = true;
    // A negative tolerance acts as 0, where any difference counts.
    const int tolerance = juce::jmax (0, channelTolerance);
    const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (golden, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto* pa = a.getPixelPointer (x, y);
            const auto* pb = b.getPixelPointer (x, y);
            // The pixel's worst channel decides: differences of 0, 3, 1 and 0 give 3, which counts
            // one pixel at tolerance 2 and none at 3.
            int difference = 0;
            for (int c = 0; c < 4; ++c)
                difference = juce::jmax (difference, std::abs ((int)pa[c] - (int)pb[c]));
            result.largestChannelDifference = juce::jmax (result.largestChannelDifference, difference);
            if (difference > tolerance)
                ++result.differingPixels;
        }
    // Multiplied as doubles, since the product of two ints could overflow.
    const double pixels = (double)actual.getWidth() * (double)actual.getHeight();
    result.differingPercentage = pixels > 0.0 ? (double)result.differingPixels / pixels * 100.0 : 0.0;
    // The limit is inclusive, so a limit of 0 accepts identical images; 50 differing pixels of
    // 200x100 are 0.25 percent and pass a limit of 0.5.
    result.match = maxDifferingPercentage >= result.differingPercentage;
    return result;
}
} // namespace Virodad
