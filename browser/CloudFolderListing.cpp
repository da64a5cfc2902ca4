/*
 * Turns flat, slash-separated keys into the direct children of one folder. File and folder keys
 * pass through the same filter, are sorted by natural name, and only the keys are kept in the
 * result.
 */
#include "browser/CloudFolderListing.h"

#include "Common/NaturalSortKey.h"

#include <algorithm>
#include <set>

namespace Virodad::Browser
{
juce::String cloudKeyName (const juce::String& key)
{
    const auto trimmed = key.endsWithChar ('/') ? key.dropLastCharacters (1) : key;
    return trimmed.fromLastOccurrenceOf ("/", false, false);
}

CloudFolderListing listCloudFolder (const juce::Array<CloudSamplesClient::FileEntry>& files,
                                    const std::map<juce::String, CloudSamplesClient::FolderInfo>& folders,
                                    const juce::String& folderKey)
{
    std::set<juce::String> subfolders;
    std::vector<std::pair<NaturalSortKey, juce::String>> fileRows;
    const auto consider = [&] (const juce::String& key, bool isFile)
    {
        // The match is case-sensitive, and the folder's own key is skipped. folderKey should end
        // in "/" unless it is the root's empty key.
        if (!key.startsWith (folderKey) || key.length() == folderKey.length())
            return;
        const auto rest = key.substring (folderKey.length());
        // Under "Kit/", the key "Kit/Snares/a.wav" leaves "Snares/a.wav" and adds "Kit/Snares/".
        // The set keeps that folder once however many files it holds, and also finds folders known
        // only from file keys.
        if (rest.containsChar ('/'))
            subfolders.insert (folderKey + rest.upToFirstOccurrenceOf ("/", true, false));
        else if (isFile)
            fileRows.emplace_back (NaturalSortKey (rest), key);
    };
    for (const auto& f : files)
        consider (f.key, true);
    for (const auto& [key, info] : folders)
        consider (key, false);

    std::vector<std::pair<NaturalSortKey, juce::String>> folderRows;
    for (const auto& key : subfolders)
        folderRows.emplace_back (NaturalSortKey (cloudKeyName (key)), key);
    const auto byName = [] (const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort (folderRows.begin(), folderRows.end(), byName);
    std::stable_sort (fileRows.begin(), fileRows.end(), byName);

    CloudFolderListing listing;
    for (auto& row : folderRows)
        listing.folders.push_back (std::move (row.second));
    for (auto& row : fileRows)
        listing.files.push_back (std::move (row.second));
    return listing;
}
} // namespace Virodad::Browser
