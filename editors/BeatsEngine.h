#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The drum step engine of a drums track. Only the voice table that the track
// stops on release and reset is here so far.
class BeatsEngine
{
public:
    static constexpr int rowCount = 24;
    static constexpr int voicesPerRow = 16;

    struct Voice
    {
        bool active = false;
    };

    struct Row
    {
        std::array<Voice, voicesPerRow> voices{};
    };

    std::array<Row, rowCount> rows{};
    juce::SpinLock voiceLock; // guards the voices against the render
};
