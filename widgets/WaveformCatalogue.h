#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

// How the synth's 29 waveforms are presented: ids 1..29 (the engine's stored
// index plus 1) with names, shape-control labels and tooltips, categories and
// search keywords, the browsing order and the small icon of each.
namespace WaveformCatalogue
{
constexpr int count = 29;

struct WaveformShapeInfo
{
    const char* label;
    const char* tooltip;
    bool active;
};

// 0 Analog, 1 Digital, 2 FM & Sync, 3 Formant, 4 Texture; -1 stands for "All".
const char* categoryName (int category);
int categoryOf (int id);
const char* keywordsOf (int id);

// The order of the bar's arrows and of the picker.
const std::array<int, count>& displayOrder();

// The synth's own oscillator, for the icons drawn from it (ids 20..27 and 29):
// `run` writes `samples` values of waveform `id` at `shape`, 48 kHz and
// `frequency` Hz after `skip` values thrown away; `lfsrClockMultiple` is the
// oscillator's shift-register clock multiple at a shape. Installed once at
// start-up by the instrument panels' layer (this layer links no instrument
// code); until then those icons draw a plain sine.
struct OscillatorSource
{
    std::function<void (int id, float shape, double frequency, int skip, float* out, int samples)> run;
    std::function<int (float shape)> lfsrClockMultiple;
};
void setOscillatorSource (OscillatorSource source);
} // namespace WaveformCatalogue

juce::String waveformDisplayName (int id);
WaveformCatalogue::WaveformShapeInfo waveformShapeInfo (int id);

// The icon of one waveform at a shape value, sampled with the given number of points.
void buildWaveformIconPath (juce::Path& path, int id, juce::Rectangle<float> area, float shape, int points);
void drawWaveformIcon (juce::Graphics& g, int id, juce::Rectangle<float> area, juce::Colour colour);
