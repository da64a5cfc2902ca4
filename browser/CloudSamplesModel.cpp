/*
 * Keeps the last cloud result as flat lists and derives folder views from them on request.
 * takeListing replaces the stored state, and listFolder scans all the files on each call without
 * changing the model.
 */
#include "browser/CloudSamplesModel.h"

#include <algorithm>

namespace Virodad::Browser
{
juce::String cloudKeyName (const juce::String& key)
{
    const auto trimmed = key.endsWithChar ('/') ? key.dropLastCharacters (1) : key;
    return trimmed.fromLastOccurrenceOf ("/", false, false);
}

juce::String cloudSampleName (const juce::String& key)
{
    const auto last = key.fromLastOccurrenceOf ("/", false, false);
    // Only the last extension goes: "Kit/kick.v2.wav" becomes "kick.v2".
    return last.containsChar ('.') ? last.upToLastOccurrenceOf (".", false, false) : last;
}

CloudSamplesModel::Listing CloudSamplesModel::listFolder (const juce::String& prefix) const
{
    Listing listing;
    struct IgnoringCase
    {
        // Folders differing only in case merge into one, under the spelling met first.
        bool operator() (const juce::String& a, const juce::String& b) const { return a.compareIgnoreCase (b) < 0; }
    };
    std::set<juce::String, IgnoringCase> names;
    for (const auto& sample : files)
    {
        if (!sample.key.startsWithIgnoreCase (prefix) || sample.key.length() <= prefix.length())
            continue;
        const auto rest = sample.key.substring (prefix.length());
        // With prefix "Kit/", "Kit/a.wav" is a sample and "Kit/Snares/b.wav" adds the bare name
        // "Snares". A doubled slash gives an empty name, which is skipped.
        if (!rest.containsChar ('/'))
            listing.samples.push_back (sample);
        else if (const auto name = rest.upToFirstOccurrenceOf ("/", false, false); name.isNotEmpty())
            names.insert (name);
    }
    for (const auto& name : names)
        listing.folders.add (name);
    std::stable_sort (listing.samples.begin(), listing.samples.end(),
                      [] (const CloudSampleEntry& a, const CloudSampleEntry& b)
                      { return cloudKeyName (a.key).compareIgnoreCase (cloudKeyName (b.key)) < 0; });
    return listing;
}

void CloudSamplesModel::takeListing (const CloudSamplesClient::Result& result)
{
    files.clear();
    files.reserve ((size_t) result.files.size());
    for (const auto& f : result.files)
        files.push_back ({f.key, f.size, f.uploaded.toMilliseconds(), {f.waveform.begin(), f.waveform.end()}});
    folders.clear();
    for (const auto& [key, info] : result.folders)
        folders[key] = {info.description, info.tags, info.image, info.youtubeLink, info.soundcloudLink,
                        info.previewAudioFiles};
    // Image state is reset with the listing, so no loaded, pending or failed mark carries over
    // from the previous one.
    images.clear();
    pendingImages.clear();
    failedImages.clear();
    status = result.error;
}
} // namespace Virodad::Browser
