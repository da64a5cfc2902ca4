#pragma once

// Tutorial lessons: JSON documents embedded in the program, each a list of
// scenes whose actions caption, point at and drive the window through the
// control commands. Here: which embedded files are lessons, their order, and
// what a lesson needs on screen before it starts.
#include <juce_core/juce_core.h>

#include <limits>
#include <vector>

namespace Virodad
{
struct TutorialLessonInfo
{
    juce::String name;
    juce::String json; // the whole file, parsed again when the lesson starts
    int order = std::numeric_limits<int>::max();
};

// One entry of the embedded resource table, in table order.
struct EmbeddedFile
{
    juce::String fileName;
    const char* data = nullptr;
    int size = 0;
};

// The lessons among the files, sorted by "order" (equal orders keep table order).
std::vector<TutorialLessonInfo> buildTutorialLessonIndex (const std::vector<EmbeddedFile>& files);

struct TutorialLayoutNeeds
{
    bool browser = false;
    juce::StringArray bottomTabs; // no duplicates, case-sensitive
    bool routingTab = false;
    juce::StringArray lanes; // of "ruler", "markers", "signatures", "tempo", "harmony"

    // {"browser", "bottomTabs", "routingTab", "lanes"}.
    juce::var toVar() const;
};

// From a parsed lesson's scenes and actions.
TutorialLayoutNeeds parseTutorialLessonScenes (const juce::var& lesson);
// From the object form; values of the wrong type contribute nothing.
TutorialLayoutNeeds collectTutorialLayoutNeeds (const juce::var& layout);
// Adds what one target (alternatives separated by "|") needs.
void tutorialLayoutForTargetPath (const juce::String& target, TutorialLayoutNeeds& needs);

// The five ruler lanes in their row order.
const juce::StringArray& tutorialLaneNames();
} // namespace Virodad
