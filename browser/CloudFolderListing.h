#pragma once

#include "cloud/CloudSamplesClient.h"

#include <map>
#include <vector>

namespace Virodad::Browser
{
// What one folder of the cloud sample tree holds: the keys of its sub-folders
// ("Kit/Snares/") and of its files, each in natural order of its last name.
// Folders come from the file keys and the listed folders alike; every key
// listed is longer than the folder's own, so walking the tree ends.
struct CloudFolderListing
{
    std::vector<juce::String> folders;
    std::vector<juce::String> files;
};

CloudFolderListing listCloudFolder (const juce::Array<CloudSamplesClient::FileEntry>& files,
                                    const std::map<juce::String, CloudSamplesClient::FolderInfo>& folders,
                                    const juce::String& folderKey);

// A key's shown name: its last segment, a folder's trailing "/" left off.
juce::String cloudKeyName (const juce::String& key);
} // namespace Virodad::Browser
