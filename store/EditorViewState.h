#pragma once

#include "store/ContentState.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace VirodadStore
{
// Runtime only: selections, zoom, scroll and clipboard; never written to the project file.
struct EditorViewState
{
    std::vector<juce::int64> selectedContentIds;
    std::vector<int> selectedTrackIndices;
    double beatsPerPixel = 0.1;
    double scrollPositionBeats = 0.0; // never negative
    int editorMode = 0;
    juce::int64 editingContentId = 0; // 0 for none
    double gridSnapBeats = -1.0;      // -1 is a setting of its own; every other value is 0 or more
    std::vector<ContentState> clipboardContents;
};

bool operator== (const EditorViewState& a, const EditorViewState& b);
} // namespace VirodadStore
