#pragma once

// Which key and chord are in force at a beat and how notes and chords relate
// to them: scale lookup with the project key as fallback, the harmony context,
// a clip's stretches of constant harmony, chord labels, key fit, row
// highlights, scale-stacked chords and the guide modes. Message thread.

#include "store/HarmonyTables.h"
#include "editors/pianoroll/harmony/HarmonyTimeline.h"

#include <optional>

namespace Virodad::Harmony
{
enum class GuideMode
{
    Off = 0,
    Scale = 1,
    Chords = 2,
    Both = 3
};

GuideMode parseGuideMode (const juce::String& key, GuideMode fallback);
juce::String guideModeKey (int mode);
juce::String guideModeDisplayName (int mode);

enum class ChordFit
{
    None = 0,
    InKey = 1,
    Borrowed = 2,
    OutOfKey = 3
};

juce::String chordFitName (int fit);

struct ActiveScale
{
    HarmonyScaleEvent scale;
    bool isProjectDefault = false;
};

HarmonyScaleEvent projectScale (int keyRoot, int scaleTypeIndex);
ActiveScale scaleAt (const Timeline& timeline, double beat, int keyRoot, int scaleTypeIndex);

// A non-owning view of the project's harmony.
struct HarmonyView
{
    const Timeline* timeline = nullptr;
    const std::vector<HarmonyChordEvent>* chordList = nullptr;
    int keyRoot = 0;
    int scaleTypeIndex = 0;

    ActiveScale scaleAt (double beat) const;
    const HarmonyChordEvent* chordAt (double beat) const;
    const std::vector<HarmonyChordEvent>& chords() const;
};

struct HarmonyContext
{
    bool hasScale = false;
    HarmonyScaleEvent scale{0.0, 0, "major"};
    bool scaleFromProject = false;
    bool hasChord = false;
    HarmonyChordEvent chord{0, 0.0, 4.0, 0, "maj", -1, 0};
    std::vector<int> scalePitchClasses;
    std::vector<int> chordPitchClasses;

    // The pitch-class lists follow from the rest and are not compared.
    bool operator== (const HarmonyContext& other) const;
};

struct HarmonySegment
{
    double start = 0.0, end = 0.0; // clip-local beats
    HarmonyContext context;
};

struct ChordLabel
{
    double start = 0.0, end = 0.0; // clip-local beats
    juce::String symbol, numeral;
};

inline double localToTimelineBeat (double local, double clipStart, double contentOffset)
{
    return local - contentOffset + clipStart;
}

HarmonyContext harmonyContextAt (const Timeline& timeline, double beat, int keyRoot, int scaleTypeIndex, GuideMode mode);
std::vector<int> sortedPitchClassSet (const std::vector<int>& values);
bool sameGuideHarmony (const HarmonyContext& a, const HarmonyContext& b, GuideMode mode);

std::vector<HarmonySegment> buildHarmonySegments (const Timeline& timeline, double clipLength, double clipStart,
                                                  double contentOffset, int keyRoot, int scaleTypeIndex,
                                                  GuideMode mode);
// The segment in force (the last one past the end); null for none.
const HarmonySegment* segmentAt (const std::vector<HarmonySegment>& segments, double localBeat);

std::vector<ChordLabel> chordLabelsInRange (const Timeline& timeline, double clipLength, double clipStart,
                                            double contentOffset, int keyRoot, int scaleTypeIndex, GuideMode mode);

juce::String romanNumeralInContext (int root, const juce::String& qualityId, const HarmonyContext& context);
ChordFit classifyChordFit (int root, const std::vector<int>& intervals, const HarmonyContext& context);
// 0 none, 1 scale tone, 2 chord tone.
int guideRowHighlight (int pitch, const HarmonyContext& context, GuideMode mode);
bool isKeyRootPitch (int pitch, const HarmonyContext& context);
// 0 none, 1 tonic, 2 dominant.
int tonicOrDominant (int pitch, const HarmonyContext& context);
// Every other scale tone above the root, count entries at most.
void scaleStackIntervals (int root, const HarmonyContext& context, int count, std::vector<int>& out);
} // namespace Virodad::Harmony
