#pragma once

// Leftovers of saves and renders that were killed: the temporary file they
// wrote beside their target and never renamed. Each save or render of a
// target removes the ones of that same target which are older than this
// process, so a file still being written by another running copy stays.
// Any thread.

#include <juce_core/juce_core.h>

namespace Virodad
{
// ".<name>.<1 to 16 hex digits>.tmp": the durable replace's temporary of `target`.
bool isSaveTemporaryOf (const juce::String& fileName, const juce::File& target);

// "<stem>_temp<1 to 8 hex digits><ext>" with the target's extension or ".wav"
// (an MP3 render's intermediate): a render's temporary of `target`.
bool isRenderTemporaryOf (const juce::String& fileName, const juce::File& target);

// Deletes the files beside `target` that `isOurs` matches and that were last
// modified before this process started; returns how many went.
int removeStaleTemporaries (const juce::File& target, bool (*isOurs) (const juce::String&, const juce::File&));
} // namespace Virodad
