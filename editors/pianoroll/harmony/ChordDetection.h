#pragma once

// Reads chords out of MIDI notes: the clips' notes laid on the timeline with
// their loops unrolled, cut into fixed windows, each window's best-scoring
// root and quality kept when confident enough, equal neighbours joined.
// Message thread.

#include "editors/pianoroll/harmony/HarmonyGuides.h"

#include <array>

namespace Virodad::Harmony
{
struct ChordDetectionSettings
{
    double windowBeats = 1.0;
    double minConfidence = 0.7;
    double bassRootBonus = 0.2;
    double minEnergy = 0.0001;
    double presenceLow = 0.05;
    double presenceHigh = 0.2;
};

struct DetectionNote
{
    double start = 0.0, length = 0.0;
    int pitch = 60;
};

struct DetectionClip
{
    double start = 0.0, length = 0.0, contentOffset = 0.0, loopLength = 0.0;
    std::vector<DetectionNote> notes;
};

struct PitchClassProfile
{
    std::array<double, 12> weight{};
    int bassPitchClass = -1;
    double bassWeight = 0.0;
    double totalWeight = 0.0;
    double windowLength = 0.0;
    int keyRoot = -1;
    int keyMask = 0;

    bool detectChord (const ChordDetectionSettings& settings, int& root, juce::String& qualityId, double& confidence,
                      int* bass = nullptr) const;
    // 0..7: 4 for the key's root, 2 for a root in the key, 1 when every tone is.
    int keyFitScore (int root, const std::vector<int>& intervals) const;
};

struct DetectedChord
{
    double start = 0.0, length = 0.0;
    int root = 0;
    juce::String qualityId;
    int bass = -1;
    double confidence = 0.0;
};

struct ChordDetectionResult
{
    std::vector<DetectedChord> chords;
    std::vector<std::pair<double, double>> clipRanges;
    bool hadNotes = false;
};

ChordDetectionResult detectChords (const std::vector<DetectionClip>& clips, const ChordDetectionSettings& settings,
                                   const HarmonyView* view = nullptr);
std::vector<DetectedChord> detectChordsInWindows (const std::vector<DetectionNote>& notes, double totalLength,
                                                  const ChordDetectionSettings& settings, const HarmonyView* view,
                                                  double originBeat);
PitchClassProfile buildPitchClassProfile (const std::vector<DetectionNote>& notes, double from, double to);
} // namespace Virodad::Harmony
