/*
 * Checks a drawn image against a PNG on disk with some tolerance. The stored file is rewritten
 * first if the environment asks for it, then loaded and compared by size and by count of differing
 * pixels; a picture with too many is saved for inspection.
 */
#include "support/GoldenImages.h"

#include <cstdlib>

namespace VirodadTest
{
// Walks the area of a only, so both images should have the same size; matchesGolden makes sure of
// that first.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // A difference of exactly 8 still passes, and a pixel counts once however many
            // channels are off.
            if (std::abs (p.getRed() - q.getRed()) > 8 || std::abs (p.getGreen() - q.getGreen()) > 8 ||
                std::abs (p.getBlue() - q.getBlue()) > 8 || std::abs (p.getAlpha() - q.getAlpha()) > 8)
                ++n;
        }
    return n;
}

::testing::AssertionResult matchesGolden (const juce::Image& image, const juce::File& file)
{
    if (juce::SystemStats::getEnvironmentVariable ("VIRODAD_UPDATE_GOLDENS", {}).isNotEmpty())
    {
        file.getParentDirectory().createDirectory();
        // juce::FileOutputStream appends to an existing file, so the old PNG has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    const auto golden = juce::ImageFileFormat::loadFrom (file);
    if (!golden.isValid())
        return ::testing::AssertionFailure() << "no golden image at " << file.getFullPathName();
    if (golden.getBounds() != image.getBounds())
        return ::testing::AssertionFailure() << "golden " << file.getFileName() << " has another size";
    const int differing = differingPixels (image, golden);
    // Integer division rounds the allowance down: 25 by 10 pixels allow 2, and fewer than 100
    // pixels allow none.
    if (differing > image.getWidth() * image.getHeight() / 100)
    {
        // The picture that was drawn goes beside the test programs, to look at.
        const auto failed = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                .getParentDirectory()
                                .getChildFile ("golden-failures")
                                .getChildFile (file.getFileNameWithoutExtension() + "-" + juce::Uuid().toDashedString() + ".png");
        // The fresh Uuid in the name keeps repeated or parallel runs from overwriting each other's
        // pictures.
        failed.getParentDirectory().createDirectory();
        if (juce::FileOutputStream out (failed); out.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, out);
        return ::testing::AssertionFailure() << differing << " pixels differ from " << file.getFileName() << " (drawn: "
                                             << failed.getFullPathName() << ")";
    }
    return ::testing::AssertionSuccess();
}
} // namespace VirodadTest
