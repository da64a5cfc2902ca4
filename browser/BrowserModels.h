#pragma once

// The lists the browser's Project tab shows; the shell fills them, the tree
// items read them. Shared so an item never outlives the list it shows.
// Message thread.

#include "cloud/CloudSamplesClient.h"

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

// The cloud sample library as the last list answer gave it, with the
// folder images and the downloads in flight. Kept across refreshes so the
// cloud items that hold it stay valid.
struct CloudSamplesModel
{
    juce::Array<CloudSamplesClient::FileEntry> files;
    std::map<juce::String, CloudSamplesClient::FolderInfo> folders; // by folder key ("Kit/")
    std::map<juce::String, juce::Image> images;                     // by folder key
    std::set<juce::String> pendingImages, failedImages;
    juce::String status; // shown by the root instead of content
    bool loading = false;
    std::map<juce::String, float> progress; // by file key; -1 while unknown
};

struct UndoHistoryModel
{
    juce::StringArray labels;
    int currentIndex = -1;
    juce::String memoryText;
};
} // namespace Virodad::Browser
