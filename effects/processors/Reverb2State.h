#pragma once

#include <juce_core/juce_core.h>

// The Aero reverb's state: the parameters of its engines ("Shimmer" 0,
// "JPverb" 1, "Dark Star" 2) and of two retired engines whose keys are kept
// so that they survive a load and save. States older than version 1 are
// migrated on reading.
struct Reverb2State
{
    enum Mode
    {
        shimmerMode = 0,
        jpverbMode = 1,
        darkStarMode = 2
    };

    bool enabled = true;
    int mode = shimmerMode;
    float mix = 0.5f;
    float lpCutoff = 18000.0f;
    float hpCutoff = 250.0f;
    float echoDelay = 0.5f;
    float echoFeedback = 0.5f;
    float shimModDepth = 1.0f;
    float pitchA = 12.0f;
    float pitchB = 24.0f; // always 2 x pitchA
    float shimmer = 0.6f;
    float modRate = 0.6f;
    float decay = 4.68f;
    float damping = 0.6f;
    float reverbMix = 1.0f;
    float jpSize = 1.0f;
    float jpEarlyDiff = 0.707f;
    float jpModDepth = 0.1f;
    float jpLow = 1.0f;
    float jpMid = 1.0f;
    float jpHigh = 1.0f;
    float jpLowCut = 500.0f;
    float jpHighCut = 2000.0f;
    float bhGravity = 0.85f;
    float bhSize = 1.0f;
    float bhModDepth = 0.3f;
    float bhSpread = 0.25f;
    float bhTone = 0.7f;
    float maximize = 0.0f;
    float boost = 10.0f / 11.0f; // unity in the output level stage; a missing key reads as 1
    float ztPreDelay = 60.0f;
    float ztLfCross = 200.0f;
    float ztLowRT60 = 3.0f;
    float ztMidRT60 = 2.0f;
    float ztHfDamp = 6000.0f;
    float ztEq1Freq = 315.0f;
    float ztEq1Level = 0.0f;
    float ztEq2Freq = 1500.0f;
    float ztEq2Level = 0.0f;
    float smFeedback = 0.7f;
    float smSize = 1.0f;
    float smDiffusion = 0.618f;
    float smTankDiff = 0.5f;
    float smModDepth = 0.3f;
    float smDamping = 0.5f;
    float smEarlyMix = 0.3f;
    float smPreDelay = 20.0f;
    juce::String presetName;

    static Reverb2State fromVar (const juce::var& v);
    juce::var toVar() const;

    // Sets the fields behind generic knob `index` (0..11) of the editor from
    // its 0..100 position, in this record's mode; the fields stay within
    // their reading limits. Other indices, and knobs the mode lacks, change nothing.
    void setKnobValue (int index, double percent);

    // The numeric keys in writing order, with their reading defaults and limits.
    struct FloatKey
    {
        const char* key;
        float Reverb2State::*member;
        float missingDefault;
        float minimum;
        float maximum;
    };
    static const FloatKey* floatKeys (int& count) noexcept;
};
