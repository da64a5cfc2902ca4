#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace Virodad::Platform
{
// A new file opened for writing only when nothing (file, folder or link) has
// that name yet; null otherwise. Stands in for CreateFileW with CREATE_NEW.
std::unique_ptr<juce::OutputStream> createFileExclusively (const juce::File& file);

// The user's download folder: XDG_DOWNLOAD_DIR of "user-dirs.dirs", else
// "Downloads" in the home folder. Stands in for the Downloads known folder.
juce::File userDownloadsFolder();
} // namespace Virodad::Platform
