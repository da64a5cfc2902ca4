#pragma once

// Maps the separation script's protocol lines onto the extraction overlay:
// 0.02..0.30 while model weights download, then 0.08 (no download this run)
// or 0.32 (after one) up to 0.88 while the audio is separated; the rest is
// the shell's import. The bar never moves back. Extraction worker only.

#include <juce_core/juce_core.h>

namespace Virodad
{
class StemExtractionProgress
{
public:
    // The PROGRESS value v (clamped to 0..100).
    void applyProgress (int value);
    // A STATUS text; a text starting "Downloading" opens a download phase.
    void applyStatus (const juce::String& text);

    double progress = -1.0;
    juce::String status{"Starting stem extraction..."};
    bool downloading = false, modelDownloaded = false;

private:
    double base() const noexcept { return modelDownloaded ? 0.32 : 0.08; }
};
} // namespace Virodad
