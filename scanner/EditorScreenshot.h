#pragma once

// Cover pictures of plug-in editors: drawn into an image in this process and
// saved as a PNG 320 pixels wide under "Virodad/plugin_covers". Made once: an
// existing cover is reused without opening the editor.

#include <juce_audio_processors/juce_audio_processors.h>

namespace Zurozuvu
{
juce::File coverFolder();

// The cover's base name: unique id, "_", the 64-bit hash of the file-or-identifier in hexadecimal.
juce::String coverBaseName (const juce::PluginDescription& description);

// The cover's full path, or empty when no cover could be made. Log lines only
// when verbose and a log file is given.
juce::String captureEditorScreenshot (juce::AudioPluginInstance& instance, const juce::String& baseName,
                                      const juce::File& logFile, bool verbose);

// An image with fewer than 5 % (and at least one) of its sampled pixels visible and not near black.
bool isImageBlank (const juce::Image& image);

// The cover size for a captured image: 320 wide, the height scaled and truncated.
juce::Rectangle<int> coverSizeFor (int width, int height);

// Runs the message loop of the calling (message) thread for that long.
void pumpMessagesFor (int milliseconds);
} // namespace Zurozuvu
