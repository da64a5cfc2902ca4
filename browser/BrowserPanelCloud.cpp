// The browser's side of the cloud sample library: the list, the folder
// images, the download rows and the preview of a cloud sample. All state
// lives on the message thread; the clients answer there through posts that
// hold a weak reference to the panel.

#include "browser/BrowserPanel.h"

#include "browser/BrowserTreeItems.h"

using namespace Virodad::Browser;

namespace
{
// Walks depth first and returns the first row whose unique name equals the id. A null item gives
// null, so callers may pass root.get() before a tree exists. They take null as nothing to repaint,
// since a rebuild may have removed the row.
juce::TreeViewItem* findItemWithId (juce::TreeViewItem* item, const juce::String& id)
{
    if (item == nullptr)
        return nullptr;
    if (item->getUniqueName() == id)
        return item;
    for (int i = 0; i < item->getNumSubItems(); ++i)
        if (auto* found = findItemWithId (item->getSubItem (i), id))
            return found;
    return nullptr;
}

// Folder keys come with or without a closing slash: "kits/" and "kits" with "a.wav" both give
// "kits/a.wav". The result is compared with cloudPreviewKey, so it must have the exact form of a
// sample key.
juce::String cloudFolderPath (const juce::String& folderKey, const juce::String& fileName)
{
    return folderKey.endsWithChar ('/') ? folderKey + fileName : folderKey + "/" + fileName;
}

} // namespace

// Makes the model on first use and then hands out the same object. A refresh empties it in place
// instead of replacing it, so holders of the shared pointer see the new state.
std::shared_ptr<CloudSamplesModel> BrowserPanel::getCloudSamplesModel()
{
    if (cloudModel == nullptr)
        cloudModel = std::make_shared<CloudSamplesModel>();
    return cloudModel;
}

// One lazily made client serves both the listing and the sample downloads. It takes the stored
// token when it is made; setCloudAuthToken passes on later changes.
CloudSamplesClient& BrowserPanel::cloudListClient()
{
    if (cloudClient == nullptr)
    {
        cloudClient = std::make_unique<CloudSamplesClient>();
        cloudClient->setSessionToken (cloudAuthToken);
    }
    return *cloudClient;
}

// New credentials make the earlier listing request void. It is repeated at once only in Cloud
// mode; in another mode the cleared flag merely records that no list has been requested with these
// values.
void BrowserPanel::setCloudCredentials (const juce::String& baseUrl, const juce::String& userName,
                                        const juce::String& password, const juce::File& cacheFolder)
{
    cloudBaseUrl = baseUrl;
    cloudUserName = userName;
    cloudPassword = password;
    cloudCacheFolder = cacheFolder;
    cloudListRequested = false;
    if (mode == Cloud)
        requestCloudSamplesRefresh();
}

// Updates the clients that exist now. Those made later read cloudAuthToken themselves, so the
// token may be set before the first request.
void BrowserPanel::setCloudAuthToken (const juce::String& token)
{
    cloudAuthToken = token;
    if (cloudClient != nullptr)
        cloudClient->setSessionToken (token);
    for (auto& [key, client] : cloudImageClients)
        client->setSessionToken (token);
}

// Drops the image work in flight: clients are retired, waiters are forgotten, and the higher
// generation makes decodes still running land on nothing. It leaves the model's image sets alone.
void BrowserPanel::retireCloudImageClients()
{
    for (auto& [key, client] : cloudImageClients)
        CloudSamplesClient::retire (std::move (client));
    cloudImageClients.clear();
    cloudImageWaiters.clear();
    ++cloudListGeneration;
}

void BrowserPanel::requestCloudSamplesRefresh()
{
    auto model = getCloudSamplesModel();
    cloudListRequested = true;
    model->loading = false;
    model->status.clear();
    model->images.clear();
    // A folder key left in pendingImages would block new requests for its image, because the
    // waiters that would have removed it are dropped below.
    model->pendingImages.clear();
    model->failedImages.clear();
    retireCloudImageClients();

    // Without a base URL nothing is sent, and the old listing is emptied so that only the status
    // remains. With one, the earlier files and folders stay in the model while the new list loads.
    if (cloudBaseUrl.trim().isEmpty())
    {
        model->files.clear();
        model->folders.clear();
        model->status = juce::translate ("Set TAVLUNE_CLOUD_BASE_URL to enable cloud samples.");
        requestRebuild();
        return;
    }
    model->loading = true;
    // Rebuilt before the request starts, so the loading state shows while the answer is awaited.
    requestRebuild();
    juce::WeakReference<BrowserPanel> weak (this);
    cloudListClient().listFiles (cloudBaseUrl, cloudUserName, cloudPassword,
                                 [weak] (const CloudSamplesClient::Result& result)
                                 {
                                     auto* panel = weak.get();
                                     if (panel == nullptr)
                                         return;
                                     auto m = panel->getCloudSamplesModel();
                                     m->loading = false;
                                     m->takeListing (result);
                                     // Rows of the earlier listing may have asked for images while
                                     // this answer was on its way, so image work is retired a
                                     // second time. The rebuild comes last and reads the new
                                     // listing.
                                     panel->retireCloudImageClients();
                                     panel->requestRebuild();
                                 });
}

// Moves a folder through three states: pending, then either an image or failed. A folder in one of
// them is not requested again until a refresh empties the sets, so repeated calls for the same
// folder cost only lookups.
void BrowserPanel::requestCloudFolderImage (const juce::String& folderKey, const juce::String& imageKey)
{
    auto model = cloudModel;
    if (model == nullptr || folderKey.isEmpty() || imageKey.isEmpty() || model->images.count (folderKey) > 0
        || model->failedImages.count (folderKey) > 0 || model->pendingImages.count (folderKey) > 0
        || cloudCacheFolder == juce::File())
        return;

    // The key comes from the server: one that would leave the images folder
    // names no file and is refused like an image that failed.
    const auto imagesFolder = cloudCacheFolder.getChildFile ("images");
    const auto cached = CloudSamplesClient::cacheTargetForKey (imagesFolder, imageKey);
    if (cached == juce::File())
    {
        model->failedImages.insert (folderKey);
        return;
    }

    // Folders sharing one image wait for the one download or decode of it:
    // two downloads into one cache file would race and one would fail.
    model->pendingImages.insert (folderKey);
    auto& waiters = cloudImageWaiters[imageKey];
    // The waiter is entered before any work starts, because cloudFolderImageArrived serves only
    // the folders it finds here. If A and B share "art.png", A makes the size 1 and starts the
    // work, B makes it 2 and returns, and one arrival serves both.
    waiters.push_back (folderKey);
    if (waiters.size() > 1)
        return;
    // A file already in the cache goes straight to the decoder, with no client made.
    if (cached.existsAsFile())
    {
        decodeCloudFolderImage (imageKey, cached);
        return;
    }
    auto client = std::make_unique<CloudSamplesClient>();
    if (cloudAuthToken.isNotEmpty())
        client->setSessionToken (cloudAuthToken);
    // The raw pointer is taken before ownership moves into the map. The client is stored before it
    // starts, so the callback can find it under its image key.
    auto* started = client.get();
    cloudImageClients[imageKey] = std::move (client);
    juce::WeakReference<BrowserPanel> weak (this);
    started->downloadFile (cloudBaseUrl, cloudUserName, cloudPassword, imageKey, imagesFolder,
                           [weak, imageKey] (const CloudSamplesClient::DownloadResult& result)
                           {
                               auto* panel = weak.get();
                               if (panel == nullptr)
                                   return;
                               // The entry may already be gone if retireCloudImageClients ran
                               // before this answer arrived.
                               if (auto it = panel->cloudImageClients.find (imageKey); it != panel->cloudImageClients.end())
                               {
                                   CloudSamplesClient::retire (std::move (it->second));
                                   panel->cloudImageClients.erase (it);
                               }
                               // The download result is not examined here. Success is judged once,
                               // by whether the decoded image is valid.
                               panel->decodeCloudFolderImage (imageKey, result.file);
                           });
}

void BrowserPanel::decodeCloudFolderImage (const juce::String& imageKey, const juce::File& file)
{
    juce::WeakReference<BrowserPanel> weak (this);
    // The number is captured when the decode starts and compared when it ends. A decode begun at
    // generation 4 is dropped if a refresh has raised the count to 5, so an old image cannot reach
    // the new listing's waiters.
    const auto generation = cloudListGeneration;
    cloudImageDecoder->decode (file,
                               [weak, imageKey, generation] (const juce::Image& image)
                               {
                                   if (auto* panel = weak.get(); panel != nullptr && panel->cloudListGeneration == generation)
                                       panel->cloudFolderImageArrived (imageKey, image);
                               });
}

// Settles all folders waiting for this key at once: each leaves pendingImages and enters either
// images or failedImages. With no waiters left for the key, the image is ignored.
void BrowserPanel::cloudFolderImageArrived (const juce::String& imageKey, const juce::Image& image)
{
    const auto waiting = cloudImageWaiters.find (imageKey);
    if (cloudModel == nullptr || waiting == cloudImageWaiters.end())
        return;
    auto& m = *cloudModel;
    for (const auto& folder : waiting->second)
    {
        m.pendingImages.erase (folder);
        if (image.isValid())
            m.images[folder] = image;
        else
            m.failedImages.insert (folder);
        // The card's height follows its image, so its rows are laid out again.
        if (auto* item = findItemWithId (root.get(), "cloud-folder-" + folder))
        {
            item->treeHasChanged();
            item->repaintItem();
        }
    }
    // Erased only after the loop, which reads the folder list through this iterator.
    cloudImageWaiters.erase (waiting);
}

// Only starts the transfer. The row's downloading mark is kept apart, by setCloudSampleDownloading
// and setCloudSampleProgress.
void BrowserPanel::downloadCloudSample (const juce::String& key, const juce::File& destinationFolder,
                                        std::function<void (const CloudSamplesClient::DownloadResult&)> onDone,
                                        std::function<void (float)> onProgress)
{
    // Stays -1 when the key is not in the listing or is listed without a positive size, so a
    // listed 0 is never passed on as the expected length.
    juce::int64 expectedSize = -1;
    if (cloudModel != nullptr)
        for (const auto& f : cloudModel->files)
            if (f.key == key && f.size > 0)
                expectedSize = f.size;
    cloudListClient().downloadFile (cloudBaseUrl, cloudUserName, cloudPassword, key, destinationFolder,
                                    std::move (onDone), std::move (onProgress), expectedSize);
}

// ---- download rows

void BrowserPanel::repaintCloudFileItem (const juce::String& key)
{
    // The row is looked up when the posted message runs, not now. A rebuild in between therefore
    // leaves no stale item pointer, and a vanished row or panel is skipped.
    juce::WeakReference<BrowserPanel> weak (this);
    juce::MessageManager::callAsync (
        [weak, id = "cloud-file-" + key]
        {
            if (auto* panel = weak.get())
                if (auto* item = findItemWithId (panel->root.get(), id))
                    item->repaintItem();
        });
}

void BrowserPanel::showCloudSampleError (const juce::String& sampleName, const juce::String& message)
{
    getSamplePreview().showError (sampleName, message);
}

// Presence of the key in the progress map is what marks a download as running. The value -1 means
// started, with no progress reported yet.
void BrowserPanel::setCloudSampleDownloading (const juce::String& key, bool downloading)
{
    auto model = getCloudSamplesModel();
    if (downloading)
        model->progress[key] = -1.0f;
    else
        model->progress.erase (key);
    repaintCloudFileItem (key);
}

void BrowserPanel::setCloudSampleProgress (const juce::String& key, float progress)
{
    if (cloudModel == nullptr)
        return;
    // Only a running download is updated. A report arriving after the entry was erased must not
    // insert it again, or the row would show a download that has ended.
    auto it = cloudModel->progress.find (key);
    if (it == cloudModel->progress.end())
        return;
    it->second = progress;
    repaintCloudFileItem (key);
}

bool BrowserPanel::isCloudSampleDownloading (const juce::String& key) const
{
    return cloudModel != nullptr && cloudModel->progress.count (key) > 0;
}

// Returns -2 for a sample that is not downloading, which differs from the -1 of one just started.
// A row thus reads -1, then for example 0.4, and -2 after the end.
float BrowserPanel::cloudSampleProgressFor (const juce::String& key) const
{
    if (cloudModel == nullptr)
        return -2.0f;
    const auto it = cloudModel->progress.find (key);
    return it != cloudModel->progress.end() ? it->second : -2.0f;
}

// ---- preview

void BrowserPanel::setCloudPreviewState (const juce::String& key, bool playing)
{
    if (key != cloudPreviewKey || playing != cloudPreviewPlaying)
    {
        // The old key is kept so that its row can drop the playing look after the fields have
        // changed.
        const auto old = cloudPreviewKey;
        cloudPreviewKey = key;
        cloudPreviewPlaying = playing;
        // The cached row belonged to the former key; setCloudPreviewPosition looks it up anew.
        cloudPreviewItem = nullptr;
        if (!playing || key.isEmpty())
            cloudPreviewProgress = -1.0;
        repaintCloudPreviewRows (old);
        if (key != old)
            repaintCloudPreviewRows (key);
    }
    // This check lies outside the change test above, so a seek that still lacks a known duration
    // is tried again at the next call, even with the same key and state.
    if (!playing || cloudPreviewKey != pendingSeekKey || pendingSeekPosition < 0.0)
        return;
    const auto duration = samplePreview.getLengthSeconds();
    if (onPreviewSeek && duration > 0.0 && cloudPreviewKey.isNotEmpty())
    {
        // A pending position is a fraction: 0.25 of an 8 second sample becomes 2 seconds. Negative
        // values were turned away above, so only the upper end is limited.
        const auto seconds = juce::jmin (pendingSeekPosition, 1.0) * duration;
        // Cleared before the callback runs, so a call that comes back into this method finds
        // nothing pending.
        pendingSeekKey.clear();
        pendingSeekPosition = -1.0;
        onPreviewSeek (seconds);
    }
    else
        pendingSeekPosition = juce::jlimit (0.0, 1.0, pendingSeekPosition);
}

// The playhead in the preview moves for any sample; the rest concerns a playing cloud sample. The
// fraction is read back from the preview, so row and preview show the same position.
void BrowserPanel::setCloudPreviewPosition (double seconds)
{
    samplePreview.setPlayheadSeconds (seconds);
    if (!cloudPreviewPlaying || cloudPreviewKey.isEmpty())
        return;
    cloudPreviewProgress = samplePreview.getPlayheadFraction();
    // The tree is searched only while no row is cached, as this runs for each position update.
    if (cloudPreviewItem == nullptr)
        cloudPreviewItem = findItemWithId (root.get(), "cloud-file-" + cloudPreviewKey);
    if (cloudPreviewItem != nullptr)
        cloudPreviewItem->repaintItem();
}

// A negative fraction means no playhead. Testing for it first avoids repaints when nothing is
// shown.
void BrowserPanel::clearPreviewPositions()
{
    if (samplePreview.getPlayheadFraction() >= 0.0)
        samplePreview.clearPlayhead();
    if (cloudPreviewProgress >= 0.0)
    {
        cloudPreviewProgress = -1.0;
        repaintCloudPreviewRows (cloudPreviewKey);
    }
}

double BrowserPanel::cloudPreviewProgressFor (const juce::String& key) const
{
    return cloudPreviewPlaying && key.isNotEmpty() && key == cloudPreviewKey ? cloudPreviewProgress : -1.0;
}

// Seeks at once if this key is the current preview and its length is known. Otherwise the fraction
// is parked until setCloudPreviewState reports the key as playing.
void BrowserPanel::requestCloudPreviewSeek (const juce::String& key, double fraction)
{
    fraction = juce::jlimit (0.0, 1.0, fraction);
    const auto duration = samplePreview.getLengthSeconds();
    if (onPreviewSeek && duration > 0.0 && key.isNotEmpty() && key == cloudPreviewKey)
    {
        // An older parked seek is dropped, or it would later undo this newer jump.
        pendingSeekKey.clear();
        pendingSeekPosition = -1.0;
        onPreviewSeek (fraction * duration);
        return;
    }
    setPendingCloudSeek (key, fraction);
}

// There is one slot, so the latest request replaces an earlier one, even for another sample.
void BrowserPanel::setPendingCloudSeek (const juce::String& key, double fraction)
{
    if (key.isEmpty())
        return;
    pendingSeekKey = key;
    pendingSeekPosition = juce::jlimit (0.0, 1.0, fraction);
}

bool BrowserPanel::isCloudFolderPreviewActive (const juce::String& folderKey, const juce::String& fileName) const
{
    if (folderKey.isEmpty() || fileName.isEmpty())
        return false;
    return cloudPreviewPlaying && cloudPreviewKey == cloudFolderPath (folderKey, fileName);
}

void BrowserPanel::previewCloudFolderFile (const juce::String& folderKey, const juce::String& fileName)
{
    if (folderKey.isEmpty() || fileName.isEmpty())
        return;
    // Only passes the key on, and only with automatic preview switched on. The playing state
    // changes later, through setCloudPreviewState.
    if (autoPreviewSamples && onCloudSampleClicked)
        onCloudSampleClicked (cloudFolderPath (folderKey, fileName));
}

void BrowserPanel::repaintCloudPreviewRows (const juce::String& key)
{
    // For "kits/909/kick.wav" the two ids are "cloud-file-kits/909/kick.wav" and
    // "cloud-folder-kits/909/". The folder id keeps its closing slash.
    if (key.isEmpty())
        return;
    // The sample's row and the card of its folder, whose play icon may show it.
    for (const auto& id : {"cloud-file-" + key, "cloud-folder-" + key.upToLastOccurrenceOf ("/", true, false)})
        if (auto* item = findItemWithId (root.get(), id))
            item->repaintItem();
}

// Compares addresses without touching the item. A row that goes away must be forgotten here,
// because setCloudPreviewPosition repaints the cached pointer without a new search.
void BrowserPanel::forgetCloudPreviewItem (const juce::TreeViewItem* item) noexcept
{
    if (cloudPreviewItem == item)
        cloudPreviewItem = nullptr;
}

void BrowserPanel::stopPreviewIfPlaying()
{
    // Either flag is enough, as a cloud preview is tracked apart from the preview's own playing
    // state.
    if ((samplePreview.isPlaying() || cloudPreviewPlaying) && onStopPreview)
        onStopPreview();
}

void BrowserPanel::openCloudLink (const juce::String& link)
{
    // The link comes from the server: only a plain web address is opened,
    // and it reaches the opener as one argument, never through a shell.
    const juce::URL url (link.trim());
    const auto scheme = url.getScheme().toLowerCase();
    if ((scheme != "https" && scheme != "http") || url.getDomain().isEmpty())
        return;
    // Trimming removed the outer blanks, so a space or control character found here lies inside
    // the link. The whole link is then refused, not repaired.
    for (auto c : link.trim())
        if (c <= ' ' || c == 0x7f)
            return;
    if (openWebLink)
        openWebLink (link.trim());
}

// ---- search and favourites

bool BrowserPanel::cloudFolderMatchesSearch (const CloudSamplesModel& model, const juce::String& folderKey,
                                             const juce::String& displayName) const
{
    // Texts are lowered before the comparison but searchText is not, so it has to be held in lower
    // case. The folder's own name comes first, then description and tags, and last the files.
    if (searchText.isEmpty() || displayName.toLowerCase().contains (searchText))
        return true;
    if (const auto it = model.folders.find (folderKey); it != model.folders.end())
    {
        if (it->second.description.toLowerCase().contains (searchText))
            return true;
        for (const auto& tag : it->second.tags)
            if (tag.toLowerCase().contains (searchText))
                return true;
    }
    // The key prefix also takes in files of nested folders, but only the part after the last slash
    // is searched.
    for (const auto& f : model.files)
        if (f.key.startsWithIgnoreCase (folderKey)
            && f.key.fromLastOccurrenceOf ("/", false, false).toLowerCase().contains (searchText))
            return true;
    return false;
}

bool BrowserPanel::cloudFolderHasStarred (const CloudSamplesModel* model, const juce::String& folderKey) const
{
    if (model == nullptr)
        return false;
    // Used as a prefix, so a star on the folder itself or on a folder beneath it counts.
    const auto folderStar = "star:cloud-folder:" + folderKey;
    for (const auto& key : favourites)
        if (key.startsWithIgnoreCase (folderStar))
            return true;
    for (const auto& f : model->files)
        if (f.key.startsWithIgnoreCase (folderKey) && favourites.count ("star:cloud:" + f.key) > 0)
            return true;
    return false;
}
