/*
 * Delivers a cloud sample as a local file, from the cache when a usable copy is there and by
 * download otherwise. A download runs either through the browser panel or, for kept requests,
 * through a client owned here under its key, with later requests for that key joining it. Both
 * routes report to downloadProgressed and downloadFinished, which update the panel and then hand
 * over the file or report the failure. Their callbacks hold a weak reference, so a result that
 * arrives after this object is gone is dropped.
 */
#include "shell/ops/CloudLibrarySamples.h"

#include "Common/AppLog.h"
#include "browser/BrowserPanel.h"
#include "effects/NonstandardCondition.h"

namespace Virodad
{
namespace
{
constexpr const char* source = "AppShell::ensureCloudSampleCached";

juce::String sampleNameOf (const juce::String& key)
{
    // "kits/a/kick.wav" gives "kick.wav"; a key without a slash is the name itself.
    return key.containsChar ('/') ? key.fromLastOccurrenceOf ("/", false, false) : key;
}

// Visibility of the preview decides where progress and errors appear: in the panel, or in a
// separate message.
bool indicatorShows (BrowserPanel& browser) { return browser.getSamplePreview().isVisible(); }

// The size the browser's listing gives the key, -1 when it lists none.
juce::int64 listedSizeOf (BrowserPanel* browser, const juce::String& key)
{
    if (browser == nullptr)
        return -1;
    // A listed size of 0 counts as unknown, so it cannot make a good cached file look stale.
    for (const auto& f : browser->getCloudSamplesModel()->files)
        if (f.key == key && f.size > 0)
            return f.size;
    return -1;
}
} // namespace

CloudLibrarySamples::CloudLibrarySamples (Dependencies dependencies) : deps (std::move (dependencies)) {}

CloudLibrarySamples::~CloudLibrarySamples()
{
    // Running clients are handed to retire, and their waiters are dropped without being called.
    for (auto& [key, kept] : keptDownloads)
        CloudSamplesClient::retire (std::move (kept.client));
}

juce::String CloudLibrarySamples::failureMessage (int status, const juce::String& error)
{
    // The sign-in test comes first and also looks at the text, so status 500 with "Login failed"
    // still asks the user to sign in. Otherwise 503 gives the retry-later text, 404 is shown as a
    // number, and 0 or less points to the connection.
    if (status == 401 || status == 403 || error.containsIgnoreCase ("Login failed") || error.containsIgnoreCase ("Turnstile"))
        return "Cloud sample download failed because the cloud service rejected the sign-in request. Open My Account and "
               "sign in again, then retry the sample.";
    if (status >= 500)
        return "Cloud sample download failed because the cloud service returned an error. Please retry later.";
    if (status >= 1)
        return "Cloud sample download failed (" + juce::String (status) + ").";
    return "Cloud sample download failed. Check your internet connection and cloud sample settings.";
}

void CloudLibrarySamples::ensureCloudSampleCached (const juce::String& key, std::function<void (const juce::File&)> onReady,
                                                   Request request)
{
    if (key.isEmpty())
    {
        reportNonstandardCondition ("cloud_sample_key_empty", "Cloud sample cache request skipped due to empty key.",
                                    "No cloud sample key was provided to ensureCloudSampleCached.", source);
        return;
    }
    auto* panel = browser();
    const auto folder = deps.cacheFolder ? deps.cacheFolder() : juce::File();
    // Only a key that stays inside the cache names a file there; a file of
    // another size than the listing's is a stale one and is fetched again.
    const auto cached = folder != juce::File() ? CloudSamplesClient::cacheTargetForKey (folder, key) : juce::File();
    const auto expectedSize = listedSizeOf (panel, key);
    // With no listed size (-1) any existing file is accepted.
    if (cached != juce::File() && cached.existsAsFile() && (expectedSize < 0 || cached.getSize() == expectedSize))
    {
        // A cache hit is also answered through the message queue, so onReady does not run inside
        // the caller's own call. The lambda holds the file and the callback but not this object.
        juce::MessageManager::callAsync ([cached, onReady = std::move (onReady)] {
            if (onReady)
                onReady (cached);
        });
        return;
    }
    // Checked after the cache, so cached samples still work without a browser.
    if (panel == nullptr)
    {
        reportNonstandardCondition ("cloud_sample_browser_panel_missing",
                                    "Cloud sample cache request skipped because browser panel is unavailable.",
                                    "Could not start cloud download for key: " + key, source);
        return;
    }
    // Marks the key as busy before either route starts; downloadFinished clears the mark.
    panel->setCloudSampleDownloading (key, true);
    if (indicatorShows (*panel))
        panel->getSamplePreview().setDownloadProgress (0.0f);

    if (request == Request::kept)
    {
        startKeptDownload (key, folder, expectedSize, std::move (onReady));
        return;
    }

    // The client refuses a key that would leave the cache; its error reaches
    // the user like any other failure.
    juce::WeakReference<CloudLibrarySamples> self (this);
    panel->downloadCloudSample (
        key, folder,
        [self, key, onReady = std::move (onReady)] (const CloudSamplesClient::DownloadResult& result) {
            if (auto* me = self.get())
                me->downloadFinished (key, result, onReady);
        },
        [self, key] (float fraction) {
            if (auto* me = self.get())
                me->downloadProgressed (key, fraction);
        });
}

void CloudLibrarySamples::startKeptDownload (const juce::String& key, const juce::File& folder, juce::int64 expectedSize,
                                             std::function<void (const juce::File&)> onReady)
{
    // Two downloads of one key would write one cache file: a second request
    // waits for the first one's file.
    auto& kept = keptDownloads[key];
    // The waiter is added before the check for a running client, so a joining request is not lost.
    kept.waiters.push_back (std::move (onReady));
    if (kept.client != nullptr)
        return;
    const auto access = deps.access ? deps.access() : Access{};
    kept.client = std::make_unique<CloudSamplesClient>();
    if (access.token.isNotEmpty())
        kept.client->setSessionToken (access.token);
    juce::WeakReference<CloudLibrarySamples> self (this);
    kept.client->downloadFile (
        access.baseUrl, access.userName, access.password, key, folder,
        [self, key] (const CloudSamplesClient::DownloadResult& result) {
            auto* me = self.get();
            if (me == nullptr)
                return;
            // The entry is looked up again by key instead of holding on to the reference from the
            // start, as it may have been erased since.
            auto it = me->keptDownloads.find (key);
            if (it == me->keptDownloads.end())
                return;
            // The waiters are moved out and the entry erased before anyone is called. A waiter
            // that asks for the same key again then starts a fresh entry instead of joining a
            // finished download.
            auto waiters = std::move (it->second.waiters);
            CloudSamplesClient::retire (std::move (it->second.client));
            me->keptDownloads.erase (it);
            // On failure the waiters are not called, and the user sees one message however many
            // were waiting.
            me->downloadFinished (key, result, [waiters] (const juce::File& file) {
                for (const auto& waiter : waiters)
                    if (waiter)
                        waiter (file);
            });
        },
        [self, key] (float fraction) {
            if (auto* me = self.get())
                me->downloadProgressed (key, fraction);
        },
        expectedSize);
}

void CloudLibrarySamples::downloadProgressed (const juce::String& key, float fraction)
{
    auto* panel = browser();
    if (panel == nullptr)
        return;
    fraction = juce::jlimit (0.0f, 1.0f, fraction);
    panel->setCloudSampleProgress (key, fraction);
    if (indicatorShows (*panel))
        panel->getSamplePreview().setDownloadProgress (fraction);
}

void CloudLibrarySamples::downloadFinished (const juce::String& key, const CloudSamplesClient::DownloadResult& result,
                                            const std::function<void (const juce::File&)>& onReady)
{
    auto* panel = browser();
    if (panel != nullptr)
    {
        panel->setCloudSampleDownloading (key, false);
        // A cancelled download leaves the shared progress display alone, since a newer download
        // may be using it.
        if (!result.cancelled)
        {
            panel->getSamplePreview().setDownloadProgress (-1.0f);
            panel->repaint();
        }
    }
    if (result.cancelled)
        return; // superseded by a newer download: nobody waits for this one
    // Success is judged by the file being on disk, not by the status code.
    if (result.file != juce::File() && result.file.existsAsFile())
    {
        if (onReady)
            onReady (result.file);
        return;
    }
    // Neither a file nor an error leaves nothing to explain to the user, so this case goes to the
    // condition report without a message.
    if (result.error.isEmpty())
    {
        reportNonstandardCondition ("cloud_sample_download_missing_file",
                                    "Cloud sample download completed without a usable file.",
                                    "Key: " + key + ", message: " + result.error
                                        + ", resolved path: " + result.file.getFullPathName(),
                                    source);
        return;
    }
    // The user gets the friendly text, while the log keeps the raw status and error.
    const auto message = failureMessage (result.statusCode, result.error);
    AppLog::write ("[ERROR] CloudSampleDownload - key='" + key + "' status=" + juce::String (result.statusCode)
                   + " message='" + result.error + "'");
    // Without the browser the window is closing: the log line is all.
    if (panel == nullptr)
        return;
    const auto name = sampleNameOf (key);
    if (indicatorShows (*panel))
        panel->showCloudSampleError (name, message);
    else if (deps.showMessage)
        deps.showMessage ("Cloud Sample Download Failed", message + "\n\nSample: " + name);
}
} // namespace Virodad
