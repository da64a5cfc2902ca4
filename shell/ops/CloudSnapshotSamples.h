#pragma once

// The samples a downloaded cloud snapshot names by hash and that are not on
// this computer. Reads a tree that came from outside.

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <vector>

namespace Virodad
{
struct PendingCloudSample
{
    juce::String extension; // with its dot: an audio one, else ".wav"
    std::vector<juce::DynamicObject::Ptr> objects;
};

// Objects whose "sampleFilePath" names an existing file keep it; those whose
// hash the cache holds (cached answers the file) are pointed at it; the rest
// are listed by hash, in hash order, the first object naming a hash picking
// the extension. Values that are not content hashes name nothing.
std::map<juce::String, PendingCloudSample> planCloudSampleDownloads (const juce::var& tree,
                                                                     const std::function<juce::File (const juce::String&)>& cached);
} // namespace Virodad
