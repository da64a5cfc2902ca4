/*
 * Paints a component into an off-screen image and encodes that to a file, stopping at the first
 * step that fails.
 */
#include "shell/ComponentPngCapture.h"

namespace Virodad
{
bool captureComponentToPng (juce::Component& component, const juce::File& file, juce::String& error)
{
    const auto width = component.getWidth(), height = component.getHeight();
    if (width <= 0 || height <= 0)
    {
        error = "component has no size (" + juce::String (width) + "x" + juce::String (height) + ")";
        return false;
    }
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        // The inner scope ends the drawing before the encoder reads the image.
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
    }

    const auto folder = file.getParentDirectory();
    if (! folder.createDirectory())
    {
        error = "could not create directory: " + folder.getFullPathName();
        return false;
    }
    // FileOutputStream opens an existing file at its end, so without the delete the new PNG would
    // land behind the old bytes.
    file.deleteFile();
    juce::FileOutputStream out (file, 16384);
    if (! out.openedOk())
    {
        error = "could not open for writing: " + file.getFullPathName();
        return false;
    }
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, out))
    {
        error = "PNG encode failed: " + file.getFullPathName();
        return false;
    }
    return true;
}
} // namespace Virodad
