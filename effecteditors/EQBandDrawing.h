#pragma once

#include "effecteditors/EQGraphDrawing.h"
#include "widgets/PolylineRaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing shared by the equaliser editors (band colours are the curve EQ's,
// `eqBandColour`): the small band-type curves, the analyser spectrum, the logarithmic frequency grid, and the
// analyser's rise-fast, fall-slow smoothing. Message thread; no state.
// 0 peak, 1 low shelf, 2 high shelf.
void drawBandTypeIcon (juce::Graphics& g, int type, juce::Rectangle<float> area, float strokeWidth);
// 96 values (0..1) spread from 40 Hz to min(sampleRate / 2, 18 kHz); nothing without a held spectrum.
void drawSpectrumBins (const float* bins96, bool held, juce::Graphics& g, juce::Rectangle<float> plot, double sampleRate);
// The same picture drawn straight into a picture's pixels (graphs that repaint it every frame):
// the area is copied from filled, the target's picture with fillSpectrumArea laid over it, or
// without one blended in.
void drawSpectrumBins (const float* bins96, bool held, Virodad::PolylineRaster& raster, const Virodad::PolylineRaster::Target& target,
                       const juce::Image* filled, juce::Rectangle<float> plot, double sampleRate);
// The spectrum area's gradient over the whole plot.
void fillSpectrumArea (Virodad::PolylineRaster& raster, const Virodad::PolylineRaster::Target& target, juce::Rectangle<float> plot);
void smoothSpectrumFrame (float* stored96, const float* new96, float rise, float fall) noexcept;
// A new analyser frame into the shown spectrum: the first one as it is, later
// ones smoothed (quick rise, slower fall). True when a shown bin changed.
bool takeSpectrumFrame (float* stored96, const float* new96, bool& held) noexcept;
