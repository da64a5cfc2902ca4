#pragma once

// The singing voices a lyrics clip may use, in the order they are offered.
// Built once on first use and kept for the run; any thread.

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad
{
struct SingerVoiceChoice
{
    enum Kind : int
    {
        voiceBank = 0, // a voice of the installed singing-voice bank
        robot = 1,
        localRuntime = 2 // a demo voice of the local singing runtime
    };
    juce::String id, label;
    int kind = voiceBank;
};

const std::vector<SingerVoiceChoice>& singerVoiceChoices();
} // namespace Virodad
