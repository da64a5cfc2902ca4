#pragma once

// What the program last saw of its project file on disk (after opening it or
// saving it), so a save can tell whether another program changed or deleted
// the file meanwhile. Size and modification time: a change that keeps both
// is not seen, which is how editors commonly judge it. Message thread.

#include <juce_core/juce_core.h>

namespace Virodad
{
struct ProjectFileStamp
{
    juce::File file;
    bool existed = false;
    juce::int64 size = 0;
    juce::int64 modifiedMs = 0;

    static ProjectFileStamp of (const juce::File& file);

    enum class Change
    {
        none,     // as seen, or nothing was seen of this file
        changed,  // written by someone else since
        deleted   // gone (or no longer a file) since
    };
    // How `target` differs now from what was seen of it.
    Change changeOf (const juce::File& target) const;
};
} // namespace Virodad
