/*
 * Checks which sample files may be uploaded, and how clips that carry only a hash get their audio.
 * Each sync test puts clips in a StateStore, runs CloudSampleSync over it through a
 * CloudAssetClient, and uses an in-memory blob store as the server. Syncing takes several passes
 * with messages pumped in between, because replies arrive later; the results are then read from
 * the store, the cache folder and the server's list of requests.
 */
#include "cloud/CloudHashes.h"
#include "cloud/CloudSampleSync.h"
#include "cloud/FakeCloudServer.h"

#include "store/StateStore.h"

#include "Common/AppLog.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <map>

using namespace VirodadCollab;
using VirodadTest::FakeCloudServer;

namespace
{
// A blob store: PUT keeps, HEAD and GET answer from what was kept.
struct BlobStore
{
    std::map<juce::String, juce::MemoryBlock> blobs;
    // The handler holds this for its whole run, so a lookup never meets a half-written map.
    juce::CriticalSection lock;
    // Must stay the last member: it is destroyed first, before the map and the lock that its
    // handler uses. The handler also captures this, so a BlobStore must not be copied or moved.
    FakeCloudServer server{[this] (const FakeCloudServer::Request& r, int)
                           {
                               const juce::ScopedLock hold (lock);
                               if (r.verb == "PUT")
                               {
                                   blobs[r.path] = r.body;
                                   return FakeCloudServer::Response::text (201, "");
                               }
                               // A path never uploaded gives 404, which is how the client learns
                               // that a blob still has to be sent.
                               const auto found = blobs.find (r.path);
                               if (found == blobs.end())
                                   return FakeCloudServer::Response::text (404, "");
                               FakeCloudServer::Response reply;
                               reply.body = found->second;
                               return reply;
                           }};
    // Repeats are kept, so comparing with a one-entry list also proves that nothing was uploaded
    // twice.
    juce::StringArray uploadedPaths() const
    {
        juce::StringArray paths;
        for (auto& r : server.requests())
            if (r.verb == "PUT")
                paths.add (r.path);
        return paths;
    }
};

struct Folders
{
    Folders()
    {
        for (auto* f : {&project, &cache, &privateFolder})
            f->createDirectory();
    }
    ~Folders() { base.deleteRecursively(); }
    // Comes before the other folders because they are built from it in declaration order.
    // createTempFile only picks an unused name; the constructor makes the folders, base included.
    juce::File base = juce::File::createTempFile ("samplesync");
    juce::File project = base.getChildFile ("Project"), cache = base.getChildFile ("SampleCache"),
               privateFolder = base.getChildFile ("private");
};

VirodadStore::ContentState sampleClip (juce::int64 id, const juce::String& path, const juce::String& hash = {})
{
    VirodadStore::ContentState clip;
    clip.id = id;
    clip.type = VirodadStore::ContentState::Type::Sample;
    clip.sampleFilePath = path;
    clip.sampleHash = hash;
    return clip;
}
} // namespace

TEST (CloudSampleSync, CacheExtensionsAreAudioOnly)
{
    // The extension is lower-cased, and anything that is not a known audio type becomes ".wav". A
    // path ending in "x.sh" therefore cannot give a cached file that extension, even with ".wav"
    // earlier in it.
    EXPECT_EQ (CloudSampleSync::cacheExtensionFor ("/a/b.FLAC"), ".flac");
    EXPECT_EQ (CloudSampleSync::cacheExtensionFor ("/a/b.exe"), ".wav");
    EXPECT_EQ (CloudSampleSync::cacheExtensionFor ("/a/b"), ".wav");
    EXPECT_EQ (CloudSampleSync::cacheExtensionFor ("/a/b.wav/../../x.sh"), ".wav");
}

TEST (CloudSampleSync, OnlyFilesBelowTheSharedFoldersLeaveTheComputer)
{
    Folders folders;
    BlobStore blobs;
    VirodadStore::StateStore store;
    CloudAssetClient assets (blobs.server.baseUrl(), "tok", [] (int) {});
    // Built last, so it is destroyed before the store and the client it was given.
    CloudSampleSync sync (store, assets, folders.cache);
    // Only the project folder is shared; the private folder is its sibling, not below it.
    sync.setShareableRoots ({folders.project});

    const auto shared = folders.project.getChildFile ("kick.wav");
    const auto secret = folders.privateFolder.getChildFile ("secret.wav");
    const auto notAudio = folders.project.getChildFile ("notes.txt");
    ASSERT_TRUE (shared.replaceWithText ("kick bytes"));
    ASSERT_TRUE (secret.replaceWithText ("private bytes"));
    ASSERT_TRUE (notAudio.replaceWithText ("text"));
    const auto link = folders.project.getChildFile ("link.wav");
    // The link lies inside the shared folder but its target does not. Judging it by its own path
    // would let the private file out, so the target has to decide.
    ASSERT_TRUE (secret.createSymbolicLink (link, true));
    EXPECT_TRUE (sync.isShareable (shared));
    EXPECT_FALSE (sync.isShareable (secret));
    EXPECT_FALSE (sync.isShareable (notAudio));
    EXPECT_FALSE (sync.isShareable (link));

    // A project whose clips point at all of them.
    auto state = store.getState();
    for (auto [id, file] : {std::pair<juce::int64, juce::File>{1, shared}, {2, secret}, {3, link}, {4, notAudio}})
        state.contents.emplace (id, sampleClip (id, file.getFullPathName()));
    store.resetState (state);

    // JSON::toString quotes and escapes the paths, which keeps the text valid where paths contain
    // backslashes.
    const auto json = juce::String ("{\"contents\":[{\"sampleFilePath\":") + juce::JSON::toString (shared.getFullPathName())
                      + "},{\"sampleFilePath\":" + juce::JSON::toString (secret.getFullPathName()) + "}]}";
    // Adds a hash only for the shareable file and also sets off the check or upload of its blob.
    // The wait below ends when exactly one blob is confirmed; the private file must never become a
    // second.
    const auto augmented = sync.augmentJsonWithSampleHashes (json);
    EXPECT_TRUE (augmented.contains (Virodad::sha256HexOfFile (shared)));
    EXPECT_FALSE (augmented.contains (Virodad::sha256HexOfFile (secret)));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return sync.getStoredBlobHashes().size() == 1; }));

    // The value passed in climbs from 10000 to 20000 in steps of 2000, while each pass really
    // waits only 100 ms. The pumping lets replies land before the next pass builds on them.
    for (int pass = 0; pass < 6; ++pass)
    {
        sync.syncSampleAssets (10000 + pass * 2000);
        VirodadTest::pumpMessages (100);
    }
    // One upload in total, although both the snapshot and the six passes dealt with this file.
    EXPECT_EQ (blobs.uploadedPaths(), juce::StringArray ("/v1/assets/blob/" + Virodad::sha256HexOfFile (shared)));
    EXPECT_EQ (store.getState().contents.at (1).sampleHash, Virodad::sha256HexOfFile (shared));
    EXPECT_TRUE (store.getState().contents.at (2).sampleHash.isEmpty());
    // Looks through the bodies of all requests, so the private content would be noticed under
    // whatever path or verb it was sent.
    for (auto& r : blobs.server.requests())
        EXPECT_FALSE (r.body.toString().contains ("private bytes"));
    EXPECT_TRUE (Virodad::AppLog::getLogFile().loadFileAsString().contains ("is not shared: " + secret.getFullPathName()));
}

TEST (CloudSampleSync, ClipsKnownByHashAreFetchedIntoTheCache)
{
    Folders folders;
    BlobStore blobs;
    const juce::String bytes = "remote sample";
    const auto hash = Virodad::sha256HexOfText (bytes);
    // Filled without the lock, which is fine here because no client exists yet to send a request.
    blobs.blobs["/v1/assets/blob/" + hash].append (bytes.toRawUTF8(), bytes.getNumBytesAsUTF8());
    VirodadStore::StateStore store;
    auto state = store.getState();
    // The path means nothing on this computer, so the hash has to find the audio. Its ".sh" must
    // not carry over: the file is cached as the hash plus ".wav".
    state.contents.emplace (7, sampleClip (7, "/elsewhere/evil.sh", hash));
    // Not a hash but a relative path; used as a file name it would point outside the cache. It
    // must fetch nothing.
    state.contents.emplace (8, sampleClip (8, "", "../../not-a-hash"));
    store.resetState (state);
    CloudAssetClient assets (blobs.server.baseUrl(), "tok", [] (int) {});
    CloudSampleSync sync (store, assets, folders.cache);
    sync.syncSampleAssets (5000);
    // The clip's path is changed to the cached copy once the download is done, which makes it the
    // signal to wait for.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return store.getState().contents.at (7).sampleFilePath.startsWith (folders.cache.getFullPathName()); }));
    const auto cached = juce::File (store.getState().contents.at (7).sampleFilePath);
    EXPECT_EQ (cached.getFileName(), hash + ".wav");
    EXPECT_EQ (cached.loadFileAsString(), bytes);
    // One file means that the malformed hash left nothing here and that no temporary file stayed
    // behind.
    EXPECT_EQ (folders.cache.getNumberOfChildFiles (juce::File::findFiles), 1);
}

// A clip's hash is recorded once its blob is confirmed, through a check of its
// own: the confirmations the snapshot path keeps are not filled from here, so
// the next snapshot still asks the store for that blob.
TEST (CloudSampleSync, AClipsHashIsRecordedWithoutFillingTheSnapshotsConfirmations)
{
    Folders folders;
    BlobStore blobs;
    VirodadStore::StateStore store;
    CloudAssetClient assets (blobs.server.baseUrl(), "tok", [] (int) {});
    CloudSampleSync sync (store, assets, folders.cache);
    sync.setShareableRoots ({folders.project});
    const auto file = folders.project.getChildFile ("snare.wav");
    ASSERT_TRUE (file.replaceWithText ("snare bytes"));
    auto state = store.getState();
    state.contents.emplace (7, sampleClip (7, file.getFullPathName()));
    store.resetState (state);

    const auto hash = Virodad::sha256HexOfFile (file);
    // Stops as soon as the hash is recorded; eight passes is only the upper limit, since the hash
    // has to wait for the blob to be confirmed.
    for (int pass = 0; pass < 8 && store.getState().contents.at (7).sampleHash.isEmpty(); ++pass)
    {
        sync.syncSampleAssets (10000 + pass * 2000);
        VirodadTest::pumpMessages (150);
    }
    EXPECT_EQ (store.getState().contents.at (7).sampleHash, hash);
    EXPECT_EQ (blobs.uploadedPaths(), juce::StringArray ("/v1/assets/blob/" + hash));
    EXPECT_TRUE (sync.getStoredBlobHashes().empty());
}
