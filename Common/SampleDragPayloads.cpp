#include "Common/SampleDragPayloads.h"

#include "Common/JsonReaders.h"

juce::String samplePathFromBrowserDrag (const juce::var& description)
{
    if (Virodad::readJsonString (description, "type", {}) != "browser_sample")
        return {};
    // Only a full path names a file: a relative one would resolve against
    // whatever the working folder happens to be.
    const auto path = Virodad::readJsonString (description, "path", {});
    return juce::File::isAbsolutePath (path) ? path : juce::String();
}

juce::String cloudSampleKeyFromDrag (const juce::var& description)
{
    if (Virodad::readJsonString (description, "type", {}) != "cloud_sample")
        return {};
    return Virodad::readJsonString (description, "key", {});
}
