#include "shell/OutputScopeView.h"

#include "theme/ThemePalette.h"

// The source runs only from step(), after the FIFO member exists.
OutputScopeView::OutputScopeView() : TriggeredScope ([this] (juce::AudioBuffer<float>& buffer) { return fifo.read (buffer); })
{
    setSamplesPerPixel (4);
    setVerticalZoom (1.0f);
    setInterceptsMouseClicks (false, false);
    applyThemeColours();
}

void OutputScopeView::applyThemeColours()
{
    const auto& palette = ThemePalette::instance();
    if (coloursSet && palette.generation == coloursGeneration)
        return;
    coloursSet = true;
    coloursGeneration = palette.generation;
    // Channel 0 carries the right side, channel 1 the left.
    setTraceColour (0, palette.accent.secondary.withAlpha (0.6f));
    setTraceColour (1, palette.accent.primary.withAlpha (0.9f));
}
