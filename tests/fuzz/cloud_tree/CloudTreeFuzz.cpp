// The browser's cloud tree built from any file list the API server sends:
// walking every folder ends, each row sits inside the folder that lists it,
// every file is one row (folders differing only in case are one), and no
// file key or folder image names a file outside the cache.

#include "fuzz/FuzzInput.h"

#include "browser/CloudSamplesModel.h"

namespace
{
const juce::File cache ("/nonexistent/cloud-cache");

void checkInsideCache (const juce::String& key)
{
    const auto target = CloudSamplesClient::cacheTargetForKey (cache, key);
    VirodadFuzz::check (target == juce::File() || target.isAChildOf (cache), "a cache target stays inside the cache");
}

void walk (const Virodad::Browser::CloudSamplesModel& model, const juce::String& folderKey, int& rows)
{
    const auto listing = model.listFolder (folderKey);
    for (const auto& sample : listing.samples)
    {
        const auto& key = sample.key;
        VirodadFuzz::check (key.startsWithIgnoreCase (folderKey) && key.length() > folderKey.length(),
                            "a file sits in its folder");
        VirodadFuzz::check (!key.substring (folderKey.length()).containsChar ('/'), "a file is a direct child");
        ++rows;
        checkInsideCache (key);
        (void)Virodad::Browser::cloudSampleName (key);
    }
    for (const auto& name : listing.folders)
    {
        VirodadFuzz::check (name.isNotEmpty() && !name.containsChar ('/'), "a sub-folder name is one segment");
        walk (model, folderKey + name + "/", rows);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    CloudSamplesClient::Result list;
    if (!CloudSamplesClient::parseFileList (VirodadFuzz::textFromBytes (data, size), list))
        return 0;
    Virodad::Browser::CloudSamplesModel model;
    model.takeListing (list);
    int rows = 0;
    walk (model, {}, rows);
    // A key with an empty segment ("a//b.wav", "/b.wav") names no folder to
    // list it in; every other key is one row.
    int files = 0;
    for (const auto& f : list.files)
        files += f.key.isNotEmpty() && !f.key.endsWithChar ('/') && !f.key.contains ("//") && !f.key.startsWithChar ('/') ? 1 : 0;
    VirodadFuzz::check (rows == files, "every file key is one row of one folder");
    for (const auto& [key, folder] : list.folders)
        checkInsideCache (folder.image);
    return 0;
}
