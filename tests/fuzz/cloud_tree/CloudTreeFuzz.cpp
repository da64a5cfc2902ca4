// The browser's cloud tree built from any file list the API server sends:
// walking every folder ends, each row sits inside the folder that lists it,
// every file is one row, and no file key or folder image names a file
// outside the cache.

#include "fuzz/FuzzInput.h"

#include "browser/CloudFolderListing.h"

namespace
{
const juce::File cache ("/nonexistent/cloud-cache");

void checkInsideCache (const juce::String& key)
{
    const auto target = CloudSamplesClient::cacheTargetForKey (cache, key);
    VirodadFuzz::check (target == juce::File() || target.isAChildOf (cache), "a cache target stays inside the cache");
}

void walk (const CloudSamplesClient::Result& list, const juce::String& folderKey, int& rows)
{
    const auto listing = Virodad::Browser::listCloudFolder (list.files, list.folders, folderKey);
    for (const auto& key : listing.files)
    {
        VirodadFuzz::check (key.startsWith (folderKey) && key.length() > folderKey.length(), "a file sits in its folder");
        VirodadFuzz::check (!key.substring (folderKey.length()).containsChar ('/'), "a file is a direct child");
        ++rows;
        checkInsideCache (key);
    }
    for (const auto& key : listing.folders)
    {
        VirodadFuzz::check (key.startsWith (folderKey) && key.length() > folderKey.length() && key.endsWithChar ('/'),
                            "a sub-folder is longer than its folder and ends in /");
        (void)Virodad::Browser::cloudKeyName (key);
        walk (list, key, rows);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    CloudSamplesClient::Result list;
    if (!CloudSamplesClient::parseFileList (VirodadFuzz::textFromBytes (data, size), list))
        return 0;
    int rows = 0;
    walk (list, {}, rows);
    int files = 0;
    for (const auto& f : list.files)
        files += f.key.isNotEmpty() && !f.key.endsWithChar ('/') ? 1 : 0;
    VirodadFuzz::check (rows == files, "every file key is one row of one folder");
    for (const auto& [key, folder] : list.folders)
        checkInsideCache (folder.image);
    return 0;
}
