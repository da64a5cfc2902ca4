#pragma once

// Keeps a cloud project's samples, their hashes and the stored blobs in step:
// hashes go into the project JSON, missing blobs are uploaded, clips known
// only by hash are fetched into the sample cache. Only audio files below the
// project's folder, the sample caches or the sample roots ever leave this
// computer; a path pointing elsewhere (a collaborator can set any) is never read.
// Message thread only; hashing and requests run on threads of their own.

#include "cloud/CloudAssetClient.h"

#include <map>
#include <set>

namespace VirodadStore
{
class StateStore;
}

namespace VirodadCollab
{
class CloudSampleSync
{
public:
    CloudSampleSync (VirodadStore::StateStore& store, CloudAssetClient& assets, juce::File sampleCache);
    ~CloudSampleSync();

    // Folders whose audio files may be shared; the sample cache is always one.
    void setShareableRoots (const juce::Array<juce::File>& roots);
    bool isShareable (const juce::File& file) const;

    juce::String augmentJsonWithSampleHashes (const juce::String& projectJson);
    // One pass over the store's sample clips; throttled to one per 1500 ms of nowMs.
    void syncSampleAssets (juce::int64 nowMs);

    juce::File cachedFileForHash (const juce::String& hash) const;
    // The cache extension for a clip path: its own when it is an audio one, else ".wav".
    static juce::String cacheExtensionFor (const juce::String& clipPath);
    static bool isAudioExtension (const juce::String& extension);

    const std::set<juce::String>& getStoredBlobHashes() const { return storedBlobHashes; }

private:
    static juce::String fileKey (const juce::File& file);
    void ensureStored (const juce::String& hash, const juce::File& file);
    void storeThenRecord (juce::int64 contentId, const juce::String& hash, const juce::File& file);
    void refuse (const juce::File& file);

    VirodadStore::StateStore& store;
    CloudAssetClient& assets;
    juce::File sampleCache;
    juce::Array<juce::File> roots;
    std::set<juce::String> storedBlobHashes, blobChecksInFlight, sampleHashJobs, sampleDownloadsInFlight, refusedPaths;
    std::map<juce::String, juce::String> sampleHashCache;
    juce::int64 lastSampleSyncMs = 0;
    // Completions find it false once this is gone.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace VirodadCollab
