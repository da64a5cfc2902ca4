#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// One non-destructive edit of a sample's audio. A clip keeps an ordered list
// of these and rebuilds the audio that plays from its source by applying them.
struct SampleEditOp
{
    enum Type : int
    {
        cut = 0,
        trim = 1,
        fadeIn = 2,
        fadeOut = 3,
        maximize = 4,
        denoise = 5,
        scale = 6,
        resample = 7,
        timeStretch = 8,
        pitchShift = 9,
        reverse = 10,
        toMono = 11,
        toStereo = 12
    };

    int type = cut;
    double startSec = 0.0; // range on the audio as it is when this edit applies
    double endSec = 0.0;   // not after startSec: the whole audio
    float value = 0.0f;    // meaning depends on the type
    int algorithm = 0;     // 1 = the higher-quality method (resample, stretch, pitch)

    bool isWholeClip() const noexcept { return !(endSec > startSec); }
};

// Exactly the same edit.
inline bool operator== (const SampleEditOp& a, const SampleEditOp& b) noexcept
{
    return a.type == b.type && a.startSec == b.startSec && a.endSec == b.endSec && a.value == b.value
           && a.algorithm == b.algorithm;
}

using SampleEditOpList = std::vector<SampleEditOp>;

SampleEditOp sampleEditOpFromVar (const juce::var& v);
juce::var sampleEditOpToVar (const SampleEditOp& op);

// The array of the operations; void for an empty list.
juce::var sampleEditOpsToVar (const SampleEditOpList& ops);

// Replaces the list with the operations of an array (no merging); anything
// else leaves the list empty.
void sampleEditOpsFromVar (SampleEditOpList& ops, const juce::var& v);

// Appends, merging with the last operation when it has the same type and
// range and the type can merge (maximize and later types).
void addSampleEditOp (SampleEditOpList& ops, const SampleEditOp& op);

// Sets the playing length of the whole clip: drops every whole-clip resample
// and time-stretch, then adds the new one with the higher-quality method.
void replaceWholeClipRateOp (SampleEditOpList& ops, int type, double value);
