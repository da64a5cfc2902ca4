#pragma once

#include <juce_core/juce_core.h>

// One region of an SFZ instrument: the sample it plays and the keys,
// velocities and rules for which it sounds.
struct SfzRegion
{
    juce::String sample; // full path after resolution
    int lokey = 0;
    int hikey = 127;
    int lovel = 1;
    int hivel = 127;
    int pitch_keycenter = 60;
    float tune = 0.0f; // cents
    juce::String trigger = "attack";
    float volume = 0.0f; // dB
    float amp_veltrack = 100.0f; // percent
    float ampeg_release = 0.2f; // seconds
    float rt_decay = 0.0f; // dB per second held
    int pitch_keytrack = 100;
    int group = 0;
    int off_by = 0;
    int on_locc64 = -1;
    int on_hicc64 = -1;
    float lorand = 0.0f;
    float hirand = 1.0f;
    juce::String loop_mode;
    juce::String group_label;
    int outputGroup = 0; // set after the parse, from group_label
    int sampleIndex = -1; // into the sample-file table
};

// What <global> and <group> set for the regions that follow. One record per
// parse; -1 in the key and velocity fields means not set.
struct SfzRegionDefaults
{
    juce::String trigger = "attack";
    float volume = 0.0f;
    float amp_veltrack = 100.0f;
    float ampeg_release = 0.2f;
    float rt_decay = 0.0f;
    int pitch_keytrack = 100;
    int group = 0;
    int off_by = 0;
    int on_locc64 = -1;
    int on_hicc64 = -1;
    float lorand = 0.0f;
    float hirand = 1.0f;
    int lokey = -1;
    int hikey = -1;
    int lovel = -1;
    int hivel = -1;
    int pitch_keycenter = -1;
    juce::String loop_mode;
    juce::String group_label;
};
