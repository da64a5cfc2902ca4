/*
 * Keeps the audio files of a project's clips matched with blobs in the cloud store.
 * syncSampleAssets is meant to be called repeatedly and moves each clip one stage per pass: a
 * local file is hashed on a worker thread, then uploaded if absent, then its hash is recorded in
 * the store; a clip with a hash but no file gets it from the cache or a download.
 * augmentJsonWithSampleHashes does the matching work for snapshot text. Both share the hash cache
 * and the in-flight sets, which are changed on the message thread by the asynchronous callbacks.
 */
#include "cloud/CloudSampleSync.h"

#include "Common/ShortLivedThreads.h"
#include "cloud/CloudHashes.h"

#include "store/Action.h"
#include "store/ActionKinds.h"
#include "store/StateStore.h"

#include "Common/AppLog.h"
#include "Common/RegularFile.h"
#include "Common/SafeJson.h"

#include <juce_events/juce_events.h>

namespace VirodadCollab
{
CloudSampleSync::CloudSampleSync (VirodadStore::StateStore& s, CloudAssetClient& a, juce::File cache)
    : store (s), assets (a), sampleCache (std::move (cache))
{
}

// Pending callbacks own a copy of this flag and test it first, so they return without touching
// members of a destroyed object.
CloudSampleSync::~CloudSampleSync()
{
    *alive = false;
}

void CloudSampleSync::setShareableRoots (const juce::Array<juce::File>& newRoots)
{
    roots = newRoots;
}

bool CloudSampleSync::isAudioExtension (const juce::String& extension)
{
    const auto e = extension.toLowerCase();
    return e == ".wav" || e == ".mp3" || e == ".flac" || e == ".aiff" || e == ".aif" || e == ".ogg";
}

juce::String CloudSampleSync::cacheExtensionFor (const juce::String& clipPath)
{
    const auto extension = juce::File::createFileWithoutCheckingPath (clipPath).getFileExtension();
    // "Loop.FLAC" gives ".flac", while a missing or unknown extension gives ".wav", so a
    // downloaded file's name always passes the extension test in isShareable.
    return isAudioExtension (extension) ? extension.toLowerCase() : juce::String (".wav");
}

bool CloudSampleSync::isShareable (const juce::File& file) const
{
    if (!isAudioExtension (file.getFileExtension()) || !Virodad::isRegularFile (file))
        return false;
    // Links are followed first, so a link inside a root cannot reach a file outside it.
    const auto real = file.getLinkedTarget();
    // A target that is still a link has not been fully resolved, so its real place is unknown and
    // it is refused.
    if (real.isSymbolicLink())
        return false;
    juce::Array<juce::File> allowed = roots;
    allowed.add (sampleCache);
    // The roots are resolved as well; otherwise a root that is itself a link would never contain
    // the resolved file. Empty entries are skipped.
    for (const auto& root : allowed)
        if (root != juce::File() && real.isAChildOf (root.getLinkedTarget()))
            return true;
    return false;
}

void CloudSampleSync::refuse (const juce::File& file)
{
    // The insert succeeds only the first time, so repeated passes over the same clip log one line
    // per path.
    if (refusedPaths.insert (file.getFullPathName()).second)
        Virodad::AppLog::write ("[Cloud] sample outside the project, caches and sample folders is not shared: " + file.getFullPathName());
}

juce::String CloudSampleSync::fileKey (const juce::File& file)
{
    // Size and modification time are part of the key, as in "/s/kick.wav|2048|5000", so an edited
    // file gets a new key and is hashed again.
    return file.getFullPathName() + "|" + juce::String (file.getSize()) + "|"
           + juce::String (file.getLastModificationTime().toMilliseconds());
}

juce::File CloudSampleSync::cachedFileForHash (const juce::String& hash) const
{
    // The hash becomes part of a search pattern below, so a wildcard in it must not get that far.
    // The extension is left open because the cached copy may have been named after another clip's
    // path.
    if (!Virodad::isCloudContentHash (hash))
        return {};
    for (const auto& f : sampleCache.findChildFiles (juce::File::findFiles, false, hash + ".*"))
        return f;
    return {};
}

void CloudSampleSync::ensureStored (const juce::String& hash, const juce::File& file)
{
    // Nothing is asked twice: a confirmed hash needs no request, and one being checked or uploaded
    // already has its answer coming.
    if (storedBlobHashes.count (hash) > 0 || blobChecksInFlight.count (hash) > 0)
        return;
    blobChecksInFlight.insert (hash);
    assets.blobExists (hash, [this, token = alive, hash, file] (bool exists)
    {
        if (!*token)
            return;
        if (exists)
        {
            blobChecksInFlight.erase (hash);
            storedBlobHashes.insert (hash);
            return;
        }
        assets.uploadBlob (hash, file, [this, token, hash] (bool ok, juce::String)
        {
            if (!*token)
                return;
            // Cleared after failure too, so a later snapshot can try the upload again.
            blobChecksInFlight.erase (hash);
            if (ok)
                storedBlobHashes.insert (hash);
        });
    });
}

// A clip's hash goes into the store once its blob is known to be there; the
// snapshot's own confirmations (storedBlobHashes) are left to the snapshot path.
void CloudSampleSync::storeThenRecord (juce::int64 contentId, const juce::String& hash, const juce::File& file)
{
    // This set is shared with ensureStored. If two clips use the same sample, the second returns
    // here; its hash is still empty, so a later pass picks it up.
    if (!blobChecksInFlight.insert (hash).second)
        return;
    auto record = [this, contentId, hash]
    {
        blobChecksInFlight.erase (hash);
        store.dispatch (VirodadStore::SetContentSampleHashAction{
            contentId, hash, VirodadStore::makeActionUndoInfoFor<VirodadStore::SetContentSampleHashAction>()});
    };
    assets.blobExists (hash, [this, token = alive, hash, file, record] (bool exists)
    {
        if (!*token)
            return;
        if (exists)
        {
            record();
            return;
        }
        assets.uploadBlob (hash, file, [this, token, hash, record] (bool ok, juce::String)
        {
            if (!*token)
                return;
            // record takes the hash out of the in-flight set itself; after a failed upload that
            // must happen here, or the clip would never be tried again.
            if (ok)
                record();
            else
                blobChecksInFlight.erase (hash);
        });
    });
}

juce::String CloudSampleSync::augmentJsonWithSampleHashes (const juce::String& projectJson)
{
    juce::var tree;
    // Text that cannot be parsed goes back unchanged.
    if (Virodad::parseJsonSafely (projectJson, tree).failed() || tree.isVoid())
        return projectJson;
    std::vector<std::pair<juce::String, juce::File>> found;
    std::function<void (const juce::var&)> visit = [&] (const juce::var& value)
    {
        if (auto* object = value.getDynamicObject())
        {
            const auto path = object->getProperty ("sampleFilePath").toString();
            const auto file = path.startsWithChar ('/') ? juce::File (path) : juce::File();
            if (file != juce::File() && file.existsAsFile())
            {
                if (!isShareable (file))
                    refuse (file);
                else
                {
                    auto hash = object->getProperty ("sampleHash").toString();
                    if (hash.isEmpty())
                    {
                        const auto key = fileKey (file);
                        if (const auto cached = sampleHashCache.find (key); cached != sampleHashCache.end())
                            hash = cached->second;
                        else
                            hash = Virodad::sha256HexOfFile (file);
                        // An empty hash means the file could not be read; it is neither cached nor
                        // written, so the next call tries again.
                        if (hash.isNotEmpty())
                        {
                            sampleHashCache[key] = hash;
                            object->setProperty ("sampleHash", hash);
                        }
                    }
                    if (hash.isNotEmpty())
                        found.emplace_back (hash, file);
                }
            }
            // The hash is set before this loop because adding a property while walking the same
            // list would disturb the walk.
            for (const auto& p : object->getProperties())
                visit (p.value);
        }
        else if (auto* array = value.getArray())
            for (const auto& element : *array)
                visit (element);
    };
    visit (tree);
    for (const auto& [hash, file] : found)
        ensureStored (hash, file);
    // The visitor changed the objects the tree itself refers to, so the added hashes appear in
    // this text.
    return juce::JSON::toString (tree, true, 15);
}

void CloudSampleSync::syncSampleAssets (juce::int64 nowMs)
{
    // Passes start at least 1500 ms apart: after one at 10000, a call at 11000 returns and one at
    // 11500 runs. Skipped calls do not move the mark.
    if (nowMs - lastSampleSyncMs < 1500)
        return;
    lastSampleSyncMs = nowMs;
    struct Entry
    {
        juce::int64 id;
        juce::String hash, path;
    };
    // The clips are copied first because the dispatches below may change the contents being
    // walked.
    std::vector<Entry> clips;
    for (const auto& [id, clip] : store.getState().contents)
        if (clip.type == VirodadStore::ContentState::Type::Sample)
            clips.push_back ({id, clip.sampleHash, clip.sampleFilePath});
    for (const auto& clip : clips)
    {
        // Only plain absolute paths: "~" would name a home folder.
        const auto file = clip.path.startsWithChar ('/') ? juce::File (clip.path) : juce::File();
        const bool exists = file != juce::File() && file.existsAsFile();
        if (clip.hash.isNotEmpty() && exists)
            continue;
        if (clip.hash.isNotEmpty())
        {
            // The hash becomes a file name and a blob name below, so anything but a proper digest
            // is passed over.
            if (!Virodad::isCloudContentHash (clip.hash))
                continue;
            if (const auto cached = cachedFileForHash (clip.hash); cached != juce::File())
            {
                store.dispatch (VirodadStore::SetContentSamplePathLocalAction{clip.id, cached.getFullPathName(),
                                                                              VirodadStore::makeActionUndoInfoFor<VirodadStore::SetContentSamplePathLocalAction>()});
                continue;
            }
            // Clips sharing a missing sample cause one download; the others find the cached file
            // on a later pass.
            if (sampleDownloadsInFlight.count (clip.hash) > 0)
                continue;
            sampleDownloadsInFlight.insert (clip.hash);
            sampleCache.createDirectory();
            const auto target = sampleCache.getChildFile (clip.hash + cacheExtensionFor (clip.path));
            assets.downloadBlob (clip.hash, target, [this, token = alive, hash = clip.hash, id = clip.id, target] (bool ok, juce::String)
            {
                if (!*token)
                    return;
                // Released on failure too, which lets a later pass start the download again.
                sampleDownloadsInFlight.erase (hash);
                if (ok)
                    store.dispatch (VirodadStore::SetContentSamplePathLocalAction{
                        id, target.getFullPathName(), VirodadStore::makeActionUndoInfoFor<VirodadStore::SetContentSamplePathLocalAction>()});
            });
            continue;
        }
        if (!exists)
            continue;
        if (!isShareable (file))
        {
            refuse (file);
            continue;
        }
        const auto key = fileKey (file);
        // A hash computed in an earlier pass is used here, so the upload begins one pass or more
        // after the hashing.
        if (const auto known = sampleHashCache.find (key); known != sampleHashCache.end())
        {
            storeThenRecord (clip.id, known->second, file);
            continue;
        }
        // The key is entered before the thread starts, so later passes do not hash the same file
        // alongside it.
        if (!sampleHashJobs.insert (key).second)
            continue;
        // The worker uses only its captured copies; the members are touched after the hop back to
        // the message thread, behind the alive test.
        Virodad::ShortLivedThreads::launch ([this, token = alive, key, file]
        {
            const auto hash = Virodad::sha256HexOfFile (file);
            juce::MessageManager::callAsync ([this, token, key, hash]
            {
                if (!*token)
                    return;
                // Only the cache is filled here. After a failed read the key is free again and the
                // file is hashed anew on a later pass.
                sampleHashJobs.erase (key);
                if (hash.isNotEmpty())
                    sampleHashCache[key] = hash;
            });
        });
    }
}
} // namespace VirodadCollab
