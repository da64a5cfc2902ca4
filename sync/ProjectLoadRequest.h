#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// One request to replace the open project with a file, copied by value.
struct ProjectLoadRequest
{
    juce::File file;
    bool resetClipboard = false;
    bool notifyOpened = false;
    bool applyLegacyTrackColors = true; // overwritten at the start of a load
    std::function<void()> onFinished;   // once: finished, dropped or replaced
    // Once, with how the load ended (dropped or replaced: a failure). A caller
    // that sets it reports the outcome itself: no error or load-issue dialog.
    std::function<void (const juce::Result&)> onOutcome;
    bool adoptAsProjectFile = true;     // false: the project path becomes empty
    bool fromCollaboration = false;     // session stays; legacy colours and the load-time upgrade off
};
