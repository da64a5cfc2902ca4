#pragma once

// What a headless render may write: never the project file, a file the
// project reads (its samples, rendered takes, plug-ins, anything it names)
// or a folder. A render over its own inputs would replace them with the mix.

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad::HeadlessRender
{
// Every absolute path the project document names (paths already resolved
// against the project's folder).
std::vector<juce::File> filesNamedBy (const juce::var& document);

// True when both name the same file: the same inode once links are followed,
// or the same path when either does not exist.
bool isSameFile (const juce::File& a, const juce::File& b);

// Why `output` must not be written, or empty when it may.
juce::String refusedRenderOutput (const juce::File& output, const juce::File& projectFile,
                                  const std::vector<juce::File>& projectInputs);
} // namespace Virodad::HeadlessRender
