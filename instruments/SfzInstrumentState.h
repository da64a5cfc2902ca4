#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <utility>
#include <vector>

// One output group's mixer strip: gain, pan, then the thirteen EQ values
// in the order of their JSON keys (shared with the drum machine's strips).
struct InstrumentChannelStrip : std::array<float, 15>
{
};

// The SFZ player's state record and its JSON form.
struct InstrumentFxState
{
    static constexpr int numElementValues = 15;
    static constexpr int numEqValues = 13;

    float reverb = 0.3f;
    float maximize = 0.0f;
    float exciter = 0.0f;
    float masterGainDb = 0.0f;
    juce::String sfzFile;
    juce::String presetName;
    int numVoices = 64;
    // Keyed by group name, in ascending order of the names (as read and as written).
    std::vector<std::pair<juce::String, float>> groupGains;
    std::vector<std::pair<juce::String, InstrumentChannelStrip>> groupElements;
    std::vector<std::pair<juce::String, std::vector<juce::int64>>> groupOutputTargets;
    std::array<float, numEqValues> eq = defaultEq();

    static std::array<float, numEqValues> defaultEq()
    {
        return {20.0f, 0.707f, 20000.0f, 0.707f, 200.0f, 0.0f, 0.707f, 1000.0f, 0.0f, 0.707f, 4000.0f, 0.0f, 0.707f};
    }
    static InstrumentChannelStrip defaultElement()
    {
        return {{1.0f,   0.0f, 20.0f,   0.707f, 20000.0f, 0.707f, 200.0f, 0.0f,
                 0.707f, 1000.0f, 0.0f, 0.707f, 4000.0f, 0.0f,     0.707f}};
    }

    // JSON keys of the master EQ values and of an element object, in order.
    static const char* const eqKeys[numEqValues];
    static const char* const elementKeys[numElementValues];
};

InstrumentFxState instrumentFxStateFromVar (const juce::var& state);
juce::var instrumentFxStateToVar (const InstrumentFxState& state);
// One group's mixer strip: "gain", "pan" and the thirteen EQ keys. Anything
// that is not an object reads as the default strip.
InstrumentChannelStrip channelStripFromVar (const juce::var& strip);
juce::var channelStripToVar (const InstrumentChannelStrip& strip);

template <typename T>
const T* findByName (const std::vector<std::pair<juce::String, T>>& list, const juce::String& name)
{
    for (auto& [key, value] : list)
        if (key == name)
            return &value;
    return nullptr;
}
