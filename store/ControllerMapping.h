#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace VirodadStore
{
// One link from a hardware controller (or a sidechain level) to a control.
struct ControllerLink
{
    juce::String linkType{"midi_cc"}; // "sidechain" uses the sidechain fields
    juce::String inputDevice{"Any Input"};
    int midiChannel = 0; // 0..16
    int ccNumber = 1;    // 0..127
    juce::String formula{"Default(Input)"};
    float inputMin = 0.0f;
    float inputMax = 127.0f;
    float outputMin = 0.0f;
    float outputMax = 1.0f;
    bool learnEnabled = false;
    float strength = 1.0f; // 0..1
    int sidechainTrackIndex = -1;
    bool sidechainPreFader = false;
    float sidechainSensitivity = 1.0f;
    float sidechainAttackMs = 10.0f;
    float sidechainReleaseMs = 100.0f;

    // What the control's link editor shows beyond the fields above. Older
    // projects lack them; the empty or zero defaults mean "derive from the
    // device text and the formula text" when the links are read back.
    juce::String name;
    juce::String shortcut;
    int formulaCode = 0; // 0 = derive from `formula`
    int takeover = 0;    // 0 jump, 1 pickup, 2 value scaling
    juce::String step;   // empty = derive (keyboard links keep it in `formula`)
    bool stepIsPercent = false;
    juce::String sidechainTrackName;
};

struct ControllerMapping
{
    juce::String targetControlId; // such as "master/volume"
    std::vector<ControllerLink> links;
};

bool operator== (const ControllerLink& a, const ControllerLink& b);
bool operator== (const ControllerMapping& a, const ControllerMapping& b);
} // namespace VirodadStore
