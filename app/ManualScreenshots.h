#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
struct ManualScreenshotExportResult
{
    int saved = 0;
    int failed = 0;
    juce::StringArray errors; // "<key>: <reason>"
    juce::File repositoryRoot;
};

// Writes a picture of every built-in device panel into the repository's
// documentation images; a panel that cannot be made counts as a failure.
// The panels' factories (instrument panels, effect editors) must be
// registered first. Message thread; takes minutes.
ManualScreenshotExportResult exportManualScreenshots (const juce::File& folder);

// Empties the process-wide caches of embedded images, so panels shot after a
// theme change draw fresh ones and none outlives the graphics at shutdown.
void clearResourceImageCaches();

// The source tree holding `start`, up to ten folders up; empty when none.
juce::File findRepositoryRoot (const juce::File& start);

// False for an image smaller than one pixel or a file that cannot be written.
bool writePngFile (const juce::Image& image, const juce::File& file);
} // namespace Virodad
