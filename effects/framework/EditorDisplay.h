#pragma once

#include "effects/processors/Reverb2State.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <vector>

// What the effect editors draw of their effect, computed from the effect's
// parameters on the message thread; nothing here touches a processor.
namespace EditorDisplay
{
// The smoothed spectrum line: n points over the band values (0..1), quadratic
// segments through the midpoints, a straight last segment.
void buildSpectrumPath (juce::Path& path, int n, const float* bands, int bandCount, juce::Rectangle<float> area);

struct ArpPreviewEvent
{
    float beat = 0.0f;
    int note = 60;
    float velocity = 1.0f;
    float lengthBeats = 0.25f;
};

struct ArpPreviewSettings
{
    int mode = 0;
    int octaveRange = 2;
    float rateMs = 150.0f;
    bool tempoSync = true;
    int syncDivision = 3;
    int groove = 0;
};

// The arpeggiator preview: eight beats of steps over the base notes 60, 72 ...
std::vector<ArpPreviewEvent> buildArpPreview (const ArpPreviewSettings& settings);

struct LimiterCurveSettings
{
    int mode = 2;           // 0 legacy opto, 1 opto, 2 brickwall
    float threshold = 0.5f; // 0..1
    float gainDb = 0.0f;
    float ceilingDb = 0.0f;
};

// The limiter's output level for an input level, both in dB.
float limiterCurveOutputDb (const LimiterCurveSettings& settings, float inputDb, float outputFloorDb);

// The transfer curve (220 points) as a line and as a filled area.
void buildLimiterCurvePaths (const LimiterCurveSettings& settings, juce::Rectangle<float> area, float inputLowDb,
                             float inputHighDb, float outputLowDb, float outputHighDb, juce::Path& line,
                             juce::Path& fill);

struct PitchPreviewEntry
{
    int sourceNote = 0;
    int playedNote = 0;
    float level = 0.0f;
    bool outOfRange = false;
};

// The pitch editor's notes: the sounding notes (at most 8) with their
// sources, or three demonstration notes when nothing sounds.
std::vector<PitchPreviewEntry> buildPitchPreview (int offset, const std::array<float, 128>& levels);

} // namespace EditorDisplay
