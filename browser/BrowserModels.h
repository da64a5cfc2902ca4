#pragma once

// The lists the browser's Project tab shows; the shell fills them, the tree
// items read them. Shared so an item never outlives the list it shows.
// Message thread.

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad::Browser
{
struct ProjectClipsModel
{
    // A clip file the project archived; clipType names its kind ("beats", "notes").
    struct Clip
    {
        juce::String clipId, name, clipType, path;
    };
    std::vector<Clip> clips;
};

struct ProjectSamplesModel
{
    std::vector<juce::File> samples;
};

struct UndoHistoryModel
{
    juce::StringArray labels;
    int currentIndex = -1;
    juce::String memoryText;
};
} // namespace Virodad::Browser
