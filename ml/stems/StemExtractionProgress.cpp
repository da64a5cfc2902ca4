#include "ml/stems/StemExtractionProgress.h"

namespace Virodad
{
void StemExtractionProgress::applyProgress (int value)
{
    const double p = juce::jlimit (0, 100, value) / 100.0;
    // Clamped: 0.32 + 0.56 comes out a hair above 0.88 in doubles.
    const double candidate = juce::jmin (0.88, downloading ? 0.02 + 0.28 * p : base() + (0.88 - base()) * p);
    progress = juce::jmax (progress, candidate);
}

void StemExtractionProgress::applyStatus (const juce::String& text)
{
    const bool d = text.startsWith ("Downloading");
    if (d != downloading)
    {
        if (d)
            modelDownloaded = true;
        else
            progress = juce::jmax (progress, base()); // a download phase has ended
    }
    downloading = d;
    status = text;
}
} // namespace Virodad
