// A cloud project's snapshot as a collaborator or the server sent it: any
// bytes are walked to the end, only content hashes are listed, and every
// listed sample gets an audio extension, so a cache file named from it stays
// a plain audio file inside the cache.

#include "fuzz/FuzzInput.h"

#include "Common/SafeJson.h"
#include "cloud/CloudHashes.h"
#include "shell/ops/CloudSnapshotSamples.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::var tree;
    if (Virodad::parseJsonSafely (VirodadFuzz::textFromBytes (data, size), tree).failed())
        return 0;
    const auto pending = Virodad::planCloudSampleDownloads (tree, [] (const juce::String&) { return juce::File(); });
    const juce::File cache ("/nonexistent/SampleCache");
    for (const auto& [hash, entry] : pending)
    {
        VirodadFuzz::check (Virodad::isCloudContentHash (hash), "only content hashes are fetched");
        VirodadFuzz::check (!entry.objects.empty(), "a listed hash is named by an object");
        const auto target = cache.getChildFile (hash + entry.extension);
        VirodadFuzz::check (target.getParentDirectory() == cache, "the cache target stays in the cache");
    }
    (void)juce::JSON::toString (tree, true, 15);
    return 0;
}
