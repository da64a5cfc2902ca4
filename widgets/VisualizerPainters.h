#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The drawing bodies of the small animated displays: the output view's four
// graphic modes and the effect visualizers' curves. Free functions over value
// records that their owners keep current; they read the palette when they
// draw and change nothing. Message thread.
namespace Virodad
{
struct MasterLevels
{
    float peakLeft = 0.0f, peakRight = 0.0f, averageLeft = 0.0f, averageRight = 0.0f; // linear
};

// Rings of 512 samples each; column i reads (writeIndex + i * 512 / w) mod 512.
void paintOutputWaveform (juce::Graphics& g, juce::Rectangle<int> area, const float* left, const float* right,
                          int writeIndex);
// 48 levels 0..1 on the analyser's log axis; sampleRate <= 0 reads as 44100.
void paintOutputSpectrum (juce::Graphics& g, juce::Rectangle<float> area, const float* levels, double sampleRate);
// Two peak-and-average bars on a -48..+6 dB scale.
void paintVuMeters (juce::Graphics& g, juce::Rectangle<int> area, const MasterLevels& levels);
// Two average bars on a -50..0 dB scale.
void paintLoudnessBars (juce::Graphics& g, juce::Rectangle<int> area, const MasterLevels& levels);

// The meters' fractions of their scales (0..1).
float vuFraction (float level) noexcept;
float loudnessFraction (float level) noexcept;

struct ReverbModeInfo
{
    const char* name; // ReverbState::modeName
    float baseDecay, decayRange; // seconds: decay = base + range x size
};
const ReverbModeInfo& reverbModeInfo (int mode) noexcept; // clamped to 0..9

struct ReverbModeView
{
    int mode = 0;
    float size = 0.5f, damping = 0.5f, hold = 0.0f;
    float time = 0.0f; // animation seconds
    juce::String decayLabel;
};
// The seconds shown across the width.
float reverbDisplaySpan (const ReverbModeView& v) noexcept;
// One tail of the view's mode over `span` seconds (points + 1 points): filled at the
// opacity, outlined 1.1 px at 65 % of the colour; 0 dB at the top, -60 dB at the bottom.
void reverbModeDecayCurve (juce::Graphics& g, juce::Rectangle<float> area, float span, int points, float decay,
                           juce::Colour colour, float fillOpacity, const ReverbModeView& v);
void paintReverbModeCurves (juce::Graphics& g, juce::Rectangle<float> area, const ReverbModeView& v);

struct Reverb2View
{
    float decay = 2.0f, damping = 0.5f, amplitude = 0.5f, speed = 1.0f, time = 0.0f;
    bool ringStyle = false;
};
void paintReverb2Ribbon (juce::Graphics& g, juce::Rectangle<float> area, const Reverb2View& v);

struct BitcrusherView
{
    float time = 0.0f, bits = 16.0f, rate = 48000.0f, noise = 0.0f, jitter = 0.0f;
    bool smoothing = false;
    juce::String label;
};
// The quantiser's level count m and noise scale q for a bit depth.
void bitcrusherLevels (float bits, float& levels, float& noiseScale) noexcept;
void paintBitcrusherDisplay (juce::Graphics& g, juce::Rectangle<float> area, float centreY, const BitcrusherView& v);

// The micro-shift picture's "L" and "R" glyphs, laid out for one area.
struct MicroShiftLabelCache
{
    juce::Rectangle<float> area;
    juce::GlyphArrangement glyphs;
    int builds = 0; // how often the glyphs were laid out
};
// "L" and "R" in the bottom corners of the area (a 12 x 10 box whose top is
// 11 px above the bottom); the glyphs are laid out again only when the area moved.
void microShiftLabels (juce::Graphics& g, juce::Rectangle<float> area, MicroShiftLabelCache& cache);

void paintNewsHeadlineText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                            juce::Colour background, juce::Justification justification, bool highlighted);
} // namespace Virodad
