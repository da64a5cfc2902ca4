/*
 * Decides whether dragged files or items can serve as samples, and extracts the path or key an
 * item carries. offersSampleItem runs both extractors and accepts when either yields text; each
 * demands a different type, so at most one can.
 */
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

bool offersSampleFile (const juce::StringArray& files)
{
    for (const auto& f : files)
    {
        // Judged by name alone, without opening the file; lower-casing first lets "Kick.WAV" match
        // ".wav".
        const auto ext = juce::File (f).getFileExtension().toLowerCase();
        if (ext == ".wav" || ext == ".aif" || ext == ".aiff" || ext == ".mp3" || ext == ".flac" || ext == ".ogg")
            return true;
    }
    // Also reached for an empty list.
    return false;
}

bool offersSampleItem (const juce::var& description)
{
    return samplePathFromBrowserDrag (description).isNotEmpty() || cloudSampleKeyFromDrag (description).isNotEmpty();
}
