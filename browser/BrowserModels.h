#pragma once

// The lists the browser's Project tab shows; the shell fills them, the tree
// items read them. Shared so an item never outlives the list it shows.
// Message thread.

#include "browser/CloudSamplesModel.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <set>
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

// One step of the project's undo history as the shell lists it.
struct UndoHistoryEvent
{
    juce::String label; // translatable
    juce::int64 timeMs = 0;
    bool undone = false;        // on the redo side
    bool current = false;       // carried along for the shell
    bool pluginGesture = false; // a hosted plug-in's parameter gesture
    bool initialState = false;  // the state before the oldest kept step
    int index = 0;              // the step's index in its own history
};

struct UndoHistoryModel
{
    std::vector<UndoHistoryEvent> events; // oldest first
    int currentIndex = -1;
    juce::String memoryText;
};
} // namespace Virodad::Browser
