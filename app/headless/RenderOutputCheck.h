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

// The project file and its inputs, each looked up once however many clips
// name it and however many outputs are checked against them.
class RenderOutputCheck
{
public:
    RenderOutputCheck (const juce::File& projectFile, const std::vector<juce::File>& projectInputs);
    ~RenderOutputCheck();

    // Why `output` must not be written, or empty when it may. An output is
    // an input when both are the same inode once links are followed, or the
    // same path when either does not exist.
    juce::String refused (const juce::File& output) const;

    struct Identity;

private:
    std::vector<Identity> files; // the project file first
};

} // namespace Virodad::HeadlessRender
