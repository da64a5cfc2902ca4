// The sample library's file list from the API server: any bytes are read to
// the end, a refused reply lists nothing, and every listed key either maps
// inside the cache or is refused.

#include "fuzz/FuzzInput.h"

#include "cloud/CloudSamplesClient.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    CloudSamplesClient::Result result;
    const bool ok = CloudSamplesClient::parseFileList (VirodadFuzz::textFromBytes (data, size), result);
    VirodadFuzz::check (ok || (result.files.isEmpty() && result.folders.empty()), "a refused reply lists nothing");
    const juce::File cache ("/nonexistent/cloud-cache");
    for (const auto& entry : result.files)
    {
        const auto target = CloudSamplesClient::cacheTargetForKey (cache, entry.key);
        VirodadFuzz::check (target == juce::File() || target.isAChildOf (cache), "a cache target stays inside the cache");
    }
    for (const auto& [key, folder] : result.folders)
        (void)CloudSamplesClient::cacheTargetForKey (cache, folder.image);
    return 0;
}
