/*
 * Paints a component off screen into an image, and saves such images as PNG files when an
 * environment variable names a folder.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace EditorTest
{
inline juce::Image paintOf (juce::Component& c)
{
    // At least one pixel each way, so a component without a size still gives a valid image.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

// Screenshots for looking at, written only when VIRODAD_SCREENSHOT_DIR names a folder.
inline void saveShot (const juce::Image& image, const juce::String& name)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {});
    if (dir.isEmpty())
        return;
    juce::File folder (dir);
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so an earlier shot has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

inline void saveShot (juce::Component& c, const juce::String& name)
{
    // Checked before painting, so an ordinary run has no extra paint.
    if (juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}).isNotEmpty())
        saveShot (paintOf (c), name);
}
} // namespace EditorTest
