#pragma once

// The cloud sample library as the browser holds it: the samples and folder
// records of the last list answer, the folder images and the downloads in
// flight. One per browser, shared with every cloud row so a row never
// outlives what it shows. Message thread.

#include "cloud/CloudSamplesClient.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <set>
#include <vector>

namespace Virodad::Browser
{
// One sample of the library.
struct CloudSampleEntry
{
    juce::String key; // slash-separated path, unique in the library
    juce::int64 size = 0;
    juce::int64 uploaded = 0; // ms since 1970
    std::vector<juce::uint8> waveform; // peaks 0..255, may be empty
};

// What the service tells of one folder, by its key ("Kit/").
struct CloudFolderInfo
{
    juce::String description;
    juce::StringArray tags;
    juce::String image; // the image's key at the service
    juce::String youtubeLink, soundcloudLink;
    juce::StringArray previewAudioFiles; // names inside the folder
};

struct CloudSamplesModel
{
    struct Listing
    {
        juce::StringArray folders; // sub-folder names
        std::vector<CloudSampleEntry> samples;
    };

    // One folder's content ("" for the top level, else a key ending in "/").
    // Sub-folder names are listed once whatever their case, in the form met
    // first; that folder also lists the samples kept under the other forms,
    // so no sample is lost from the tree.
    Listing listFolder (const juce::String& prefix) const;

    // Takes the client's answer; images and failures of the old list go.
    void takeListing (const CloudSamplesClient::Result& result);

    std::vector<CloudSampleEntry> files;
    std::map<juce::String, CloudFolderInfo> folders; // by folder key
    std::map<juce::String, juce::Image> images;      // by folder key
    std::set<juce::String> pendingImages, failedImages;
    juce::String status; // shown by the root instead of content
    bool loading = false;
    std::map<juce::String, float> progress; // by sample key; negative while starting
};

// A key's shown name: its last segment, a folder's trailing "/" left off.
juce::String cloudKeyName (const juce::String& key);
// The name a dropped or chosen sample gets: its last segment without the extension.
juce::String cloudSampleName (const juce::String& key);
} // namespace Virodad::Browser
