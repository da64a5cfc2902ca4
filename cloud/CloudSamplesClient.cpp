/*
 * Requests made on the message thread are packed as records, queued under a lock and taken one at
 * a time by a worker thread, which does the network and file work and posts each answer back as a
 * message. A download first resolves its key to a path inside the cache folder, accepts a fitting
 * file already there, and otherwise streams the body to a temporary sibling that replaces the
 * target only once its length checks out. The session token is shared by the user request and
 * downloads; a download without one, or refused with 401, logs in with the request's own name and
 * password. A newer download cancels the earlier ones through one flag that the copy loop polls
 * between chunks.
 */
#include "cloud/CloudSamplesClient.h"
#include "cloud/CloudRequest.h"

#include "Common/JsonReaders.h"
#include "Common/SafeJson.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <thread>

namespace
{
// Trim, then drop one trailing "/".
juce::String normalisedBase (const juce::String& baseUrl)
{
    auto base = baseUrl.trim();
    if (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);
    return base;
}

// The line is flushed at once because stdout may be buffered when it goes to a pipe or file, and
// the worker's last messages would otherwise show up late.
void say (const juce::String& line)
{
    std::fputs ((line + "\n").toRawUTF8(), stdout);
    std::fflush (stdout);
}

// Delivery is deferred even when the caller already is on the message thread, so a callback passed
// to downloadFile cannot run inside that call. What is posted may run after the client has been
// deleted, so it must capture values and not the client.
void post (std::function<void()> f)
{
    juce::MessageManager::callAsync (std::move (f));
}

// A value that is missing or not an array gives an empty list. Numbers, objects and empty strings
// inside the array are skipped; order and duplicates are kept.
juce::StringArray nonEmptyTexts (const juce::var& value)
{
    juce::StringArray out;
    if (auto* a = value.getArray())
        for (const auto& v : *a)
            if (v.isString() && v.toString().isNotEmpty())
                out.add (v.toString());
    return out;
}

// The caller builds the key, because the two reply shapes name their files differently; the other
// fields are read the same way for both.
CloudSamplesClient::FileEntry entryFrom (const juce::var& object, const juce::String& key)
{
    CloudSamplesClient::FileEntry e;
    e.key = key;
    // Going through text accepts the size both as a JSON number and as a string such as "48213",
    // without squeezing it into 32 bits. A missing size becomes 0.
    e.size = object.getProperty ("size", {}).toString().getLargeIntValue();
    if (const auto uploaded = Virodad::readJsonString (object, "uploaded", {}); uploaded.isNotEmpty())
        e.uploaded = juce::Time::fromISO8601 (uploaded);
    // The pointer outlives the temporary var because the parsed object still holds the same array.
    // Each point is limited as a double first, since casting a huge double to int is undefined,
    // and then to a byte: 300 becomes 255, -5 becomes 0 and 12.9 becomes 12.
    if (auto* points = object.getProperty ("waveform", {}).getArray())
        for (const auto& p : *points)
            e.waveform.add ((juce::uint8)juce::jlimit (0, 255, (int)juce::jlimit (-1.0e6, 1.0e6, (double)p)));
    return e;
}
} // namespace

// No thread is started here; the first queued request does that, so a client that is never used
// costs no worker.
CloudSamplesClient::CloudSamplesClient() : juce::Thread ("CloudSamplesClient") {}

// The order matters: the flags are raised first, then the event wakes a worker idling in run(), so
// that it sees the exit request at once. The cancel flag ends a download between two chunks. The
// queue is emptied last, after the worker has been stopped.
CloudSamplesClient::~CloudSamplesClient()
{
    cancelDownload = true;
    signalThreadShouldExit();
    wakeEvent.signal();
    stopThread (2000);
    const juce::ScopedLock sl (lock);
    requestQueue.clear();
}

namespace
{
// Atomic because it is raised on the thread that retires a client and lowered on the detached
// threads.
std::atomic<int> retiring{0};
}

// Takes ownership, so the caller's pointer is empty afterwards whichever way this returns. A null
// client is ignored.
void CloudSamplesClient::retire (std::unique_ptr<CloudSamplesClient> client)
{
    if (client == nullptr)
        return;
    client->cancelDownload = true;
    client->signalThreadShouldExit();
    client->wakeEvent.signal();
    {
        // Waiting requests are dropped together with their callbacks; unlike downloads superseded
        // in downloadFile, they get no "cancelled" answer.
        const juce::ScopedLock sl (client->lock);
        client->requestQueue.clear();
    }
    // Without a worker there is nothing to wait for, and the client is deleted right here when the
    // parameter goes out of scope.
    if (!client->isThreadRunning())
        return;
    // Retire rule: the deleting thread owns the client from here; nothing
    // else keeps a pointer, and the worker posts nothing once told to exit.
    ++retiring;
    // The destructor, with its wait for the worker, runs on this detached thread instead of the
    // caller's. The count was raised before the thread starts and drops only after the delete, so
    // a client still being destroyed is included in it.
    std::thread ([c = std::move (client)]() mutable
                 {
                     c.reset();
                     --retiring;
                 })
        .detach();
}

int CloudSamplesClient::retiringCount() noexcept { return retiring.load(); }

// Built on the first call; the language makes that first construction safe against concurrent
// callers.
CloudSamplesClient& CloudSamplesClient::instance()
{
    static CloudSamplesClient client;
    return client;
}

// Takes effect for requests already queued as well, because the worker reads the token when it
// performs a request. The lock is needed since the worker both reads and replaces the token.
void CloudSamplesClient::setSessionToken (const juce::String& token)
{
    const juce::ScopedLock sl (lock);
    sessionToken = token;
}

juce::String CloudSamplesClient::getSessionToken() const
{
    const juce::ScopedLock sl (lock);
    return sessionToken;
}

// Blocks until the reply is in and touches no member, so it needs neither a client nor the lock.
// Each failure returns with ok false and a text in error; statusCode stays 0 for the checks made
// before the request.
CloudSamplesClient::UserInfoResult CloudSamplesClient::requestUserInfo (const juce::String& baseUrl, const juce::String& token)
{
    UserInfoResult result;
    const auto base = normalisedBase (baseUrl);
    if (base.isEmpty())
    {
        result.error = "Cloud base URL not configured.";
        return result;
    }
    if (token.isEmpty())
    {
        result.error = "No session token.";
        return result;
    }
    // Must come before the request is built, because the token travels in its Cookie header.
    if (VirodadCollab::refusalOfCloudAddress (base).isNotEmpty())
    {
        result.error = "Cloud base URL is not secure.";
        return result;
    }
    const auto reply = VirodadCollab::runCloudRequest ({base + "/auth/user", "GET", {}, "Cookie: session=" + token + "\r\n", 10000});
    result.statusCode = reply.status;
    // The status is stored before this test so that isExpiredSignIn can tell a 401 from other
    // failures.
    if (result.statusCode != 200)
    {
        result.error = "Fetch user failed (" + juce::String (result.statusCode) + "): " + reply.text;
        return result;
    }
    juce::var object;
    if (Virodad::parseJsonSafely (reply.text, object).failed() || !object.isObject())
    {
        result.error = "Invalid /auth/user response.";
        return result;
    }
    result.email = object["email"].toString();
    result.id = object["id"].toString();
    result.role = object["role"].toString();
    // With one of the three fields missing, the others stay filled in, so callers must look at ok
    // and not at a single field. The status is still 200 then, which isExpiredSignIn does not
    // count as an expired sign-in.
    result.ok = result.email.isNotEmpty() && result.id.isNotEmpty() && result.role.isNotEmpty();
    if (!result.ok)
        result.error = "Incomplete /auth/user response.";
    return result;
}

// The request is in the queue before the event is signalled or the thread started, so a woken or
// new worker finds it on its first look.
void CloudSamplesClient::enqueue (Request request)
{
    {
        const juce::ScopedLock sl (lock);
        requestQueue.push_back (std::move (request));
    }
    wakeEvent.signal();
    if (!isThreadRunning())
        startThread();
}

void CloudSamplesClient::fetchUserInfo (const juce::String& baseUrl, std::function<void (const UserInfoResult&)> done)
{
    Request r;
    r.kind = RequestKind::userInfo;
    r.baseUrl = baseUrl;
    r.onUserInfo = std::move (done);
    enqueue (std::move (r));
}

void CloudSamplesClient::listFiles (const juce::String& baseUrl, const juce::String& userName, const juce::String& password,
                                    std::function<void (const Result&)> done)
{
    Request r;
    r.kind = RequestKind::fileList;
    r.baseUrl = baseUrl;
    r.userName = userName;
    r.password = password;
    r.onFileList = std::move (done);
    enqueue (std::move (r));
}

void CloudSamplesClient::downloadFile (const juce::String& baseUrl, const juce::String& userName, const juce::String& password,
                                       const juce::String& key, const juce::File& cacheFolder,
                                       std::function<void (const DownloadResult&)> done, std::function<void (float)> progress,
                                       juce::int64 expectedSize)
{
    // Stops the download now being copied at its next chunk. The flag is shared by the whole
    // client, and performDownload lowers it again when it starts on a request.
    cancelDownload = true;
    // Posted before the request is queued, so this 0 comes ahead of any progress the worker
    // reports for the new download.
    if (progress)
        post ([progress] { progress (0.0f); });
    Request r;
    r.kind = RequestKind::download;
    r.baseUrl = baseUrl;
    r.userName = userName;
    r.password = password;
    r.key = key;
    r.cacheFolder = cacheFolder;
    r.expectedSize = expectedSize;
    r.onDownload = std::move (done);
    r.onProgress = std::move (progress);
    std::vector<std::function<void (const DownloadResult&)>> superseded;
    {
        // Removing the old downloads and adding the new one happen under one lock, so the worker
        // cannot pick up an outdated one in between. Only downloads are taken out: a queue of
        // [file list, download A] becomes [file list, download B], and A's callback is told it was
        // cancelled.
        const juce::ScopedLock sl (lock);
        for (auto it = requestQueue.begin(); it != requestQueue.end();)
        {
            if (it->kind == RequestKind::download)
            {
                superseded.push_back (std::move (it->onDownload));
                it = requestQueue.erase (it);
            }
            else
                ++it;
        }
        requestQueue.push_back (std::move (r));
    }
    // Every superseded request still gets its one answer, so a caller waiting on it can clear its
    // state. This runs outside the lock, which is then held only for the queue change.
    for (auto& callback : superseded)
        if (callback)
            post ([callback]
                  {
                      DownloadResult cancelled;
                      cancelled.cancelled = true;
                      callback (cancelled);
                  });
    wakeEvent.signal();
    if (!isThreadRunning())
        startThread();
}

void CloudSamplesClient::run()
{
    while (!threadShouldExit())
    {
        // A fresh request has the kind "none", and that is how an empty queue is recognised below.
        Request r;
        {
            // The lock covers only the pop. Holding it during a request would block callers on the
            // message thread for as long as the server takes.
            const juce::ScopedLock sl (lock);
            if (!requestQueue.empty())
            {
                r = std::move (requestQueue.front());
                requestQueue.pop_front();
            }
        }
        if (r.kind == RequestKind::none)
        {
            // The event ends the wait early; the 100 ms limit makes the loop look at the queue and
            // the exit flag again even without a signal.
            wakeEvent.wait (100);
            continue;
        }
        if (r.kind == RequestKind::userInfo)
        {
            const auto result = performUserInfo (r);
            // The exit flag is tested after the request, which may have taken long, so that a
            // client being shut down posts no answer. The callback and the result are captured by
            // value because r is gone by the time the message runs.
            if (!threadShouldExit() && r.onUserInfo)
                post ([done = r.onUserInfo, result] { done (result); });
        }
        else if (r.kind == RequestKind::fileList)
        {
            const auto result = performFileList (r);
            if (!threadShouldExit() && r.onFileList)
                post ([done = r.onFileList, result] { done (result); });
        }
        else if (r.kind == RequestKind::download)
        {
            const auto result = performDownload (r);
            if (!threadShouldExit() && r.onDownload)
                post ([done = r.onDownload, result] { done (result); });
        }
    }
}

// Accepts two shapes: a "folders" array whose entries hold their own files and metadata, or a flat
// "files" array with complete keys. "folders" wins if both are present. Old contents of result are
// cleared first, even when the reply turns out to be unusable; result.error is left to the caller.
bool CloudSamplesClient::parseFileList (const juce::String& replyText, Result& result)
{
    result.files.clear();
    result.folders.clear();
    juce::var reply;
    if (Virodad::parseJsonSafely (replyText, reply).failed() || !reply.isObject())
        return false;
    if (auto* folders = reply.getProperty ("folders", {}).getArray())
    {
        for (const auto& folder : *folders)
        {
            if (!folder.isObject())
                continue;
            const auto folderName = Virodad::readJsonString (folder, "folderName", {});
            // Folder details are stored under a name ending in "/", so "Drums" and "Drums/" share
            // the entry "Drums/". A folder without a name has no key and stores no details, but
            // its files are still listed.
            const auto folderKey = folderName.isEmpty() ? juce::String() : folderName.endsWithChar ('/') ? folderName : folderName + "/";
            const auto metadata = folder.getProperty ("metadata", {});
            if (metadata.isObject() && folderKey.isNotEmpty())
            {
                FolderInfo info;
                info.description = Virodad::readJsonString (metadata, "description", {});
                info.image = Virodad::readJsonString (metadata, "image", {});
                info.youtubeLink = Virodad::readJsonString (metadata, "youtubeLink", {});
                info.soundcloudLink = Virodad::readJsonString (metadata, "soundcloudLink", {});
                info.tags = nonEmptyTexts (metadata.getProperty ("tags", {}));
                info.previewAudioFiles = nonEmptyTexts (metadata.getProperty ("previewAudioFiles", {}));
                // If a folder appears twice, the later metadata replaces the earlier, while the
                // files of both are added.
                result.folders[folderKey] = info;
            }
            if (auto* files = folder.getProperty ("files", {}).getArray())
                for (const auto& file : *files)
                {
                    if (!file.isObject())
                        continue;
                    const auto name = Virodad::readJsonString (file, "filename", {});
                    // Folder "Drums" with file "kick.wav" gives the key "Drums/kick.wav"; without
                    // a folder name the file name alone is the key.
                    const auto key = folderName.isNotEmpty() ? folderName + "/" + name : name;
                    if (key.isNotEmpty())
                        result.files.add (entryFrom (file, key));
                }
        }
        // An empty "folders" array is a valid, empty library and not an error.
        return true;
    }
    auto* files = reply.getProperty ("files", {}).getArray();
    if (files == nullptr)
        return false;
    for (const auto& file : *files)
        if (file.isObject())
            if (const auto key = Virodad::readJsonString (file, "key", {}); key.isNotEmpty())
                result.files.add (entryFrom (file, key));
    return true;
}

// Counted in characters. The depth limit below counts the file name as well, so 15 folders and a
// file pass and one more folder is refused.
constexpr int maxCacheKeyLength = 1024;
constexpr int maxCacheKeyDepth = 16;

// Keys come from the server's listing, so the text is checked before it is joined to the cache
// folder. Nothing is created or read on disk here. Callers recognise a refusal by comparing with a
// default juce::File.
juce::File CloudSamplesClient::cacheTargetForKey (const juce::File& cacheFolder, const juce::String& key)
{
    // A key is a folder and a file name; a huge or deeply nested one is refused before any
    // path walk (JUCE's child test recurses once per folder level).
    // A leading "~" would make JUCE read the key as another user's home folder.
    if (key.isEmpty() || key.length() > maxCacheKeyLength || key.startsWithChar ('/') || key.startsWithChar ('~')
        || key.containsChar ('\\')
        || (key.length() >= 2 && key[1] == ':'))
        return {};
    // Empty tokens are kept, so "a//b" yields "a", "", "b" and is refused by the loop below, as
    // are "a/../b" and "a/./b".
    const auto segments = juce::StringArray::fromTokens (key, "/", "");
    if (segments.size() > maxCacheKeyDepth)
        return {};
    for (const auto& segment : segments)
        if (segment.isEmpty() || segment == "." || segment == ".." || segment.containsChar (':'))
            return {};
    const auto target = cacheFolder.getChildFile (key);
    // A last check on the resolved path. The separator is part of the prefix so that a neighbour
    // such as "cache-old" does not pass as being inside "cache".
    if (!target.getFullPathName().startsWith (cacheFolder.getFullPathName() + juce::File::getSeparatorString()))
        return {};
    return target;
}

CloudSamplesClient::UserInfoResult CloudSamplesClient::performUserInfo (const Request& r)
{
    // The token as it is now, taken under the lock, not as it was when the request was queued.
    return requestUserInfo (r.baseUrl, getSessionToken());
}

// The reply counts only with status 200 and a shape parseFileList can read. Otherwise error is
// set, so callers must test it: an empty list with no error means an empty library.
CloudSamplesClient::Result CloudSamplesClient::performFileList (const Request& r)
{
    Result result;
    const auto base = normalisedBase (r.baseUrl);
    if (base.isEmpty())
    {
        result.error = "Cloud base URL not configured.";
        return result;
    }
    const auto reply = VirodadCollab::runCloudRequest ({base + "/dumpfile", "GET", {}, {}, 10000});
    if (reply.status != 200)
        result.error = "File list failed (" + juce::String (reply.status) + "): " + reply.text;
    else if (!parseFileList (reply.text, result))
        result.error = "File list response invalid.";
    return result;
}

// On success only token is written, on failure only status and error, so the caller's values are
// otherwise untouched. It does not store the token in the session; performDownload does that after
// a download has succeeded.
bool CloudSamplesClient::loginWithCredentials (const juce::String& base, const Request& r, juce::String& token, int& status,
                                               juce::String& error)
{
    auto body = std::make_unique<juce::DynamicObject>();
    body->setProperty ("username", r.userName);
    body->setProperty ("password", r.password);
    // The var takes ownership of the released object. Building the body through JSON escapes
    // quotes and backslashes in the name or password.
    const auto text = juce::JSON::toString (juce::var (body.release()), true);
    VirodadCollab::CloudRequest request{base + "/login", "POST", {}, "Content-Type: application/json\r\n", 10000};
    request.body.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    const auto reply = VirodadCollab::runCloudRequest (request);
    if (reply.status != 200)
    {
        status = reply.status;
        error = "Login failed (" + juce::String (reply.status) + "): " + reply.text;
        return false;
    }
    juce::var object;
    Virodad::parseJsonSafely (reply.text, object);
    // The token must be a non-empty string; a number or null under that name counts as missing.
    const auto value = object.getProperty ("token", {});
    if (!value.isString() || value.toString().isEmpty())
    {
        status = reply.status;
        error = "Login response missing token.";
        return false;
    }
    token = value.toString();
    return true;
}

// Returns true only when the complete file stands at target. failureText must be empty on entry,
// because the steps below read any text in it as a failure. status is set on every path, so the
// caller can tell a 401 from a local error.
bool CloudSamplesClient::downloadToFile (const juce::String& url, const juce::String& headers, const juce::File& target,
                                         juce::int64 expectedSize, int& status, juce::String& failureText,
                                         const std::function<void (float)>& onProgress)
{
    say ("CloudSamples: download start -> " + target.getFullPathName());
    bool placed = false;
    bool opened = false;
    const auto reply = VirodadCollab::runCloudRequest (
        {url, "GET", {}, headers, 20000}, [&] (juce::InputStream& stream, juce::int64 total, int replyStatus)
        {
            // Tells "no stream at all" from failures inside the handler; without it the code after
            // the request would overwrite their more exact messages.
            opened = true;
            if (replyStatus != 200)
            {
                failureText = stream.readEntireStreamAsString();
                say ("CloudSamples: download status " + juce::String (replyStatus) + " error: " + failureText);
                return;
            }
            // Another download may make the same folder at the same moment.
            if (const auto folder = target.getParentDirectory(); !folder.createDirectory() && !folder.isDirectory())
            {
                failureText = "Failed to create download directory.";
                return;
            }
            // A name of this download's own: another client may fetch the same key. A Random of its
            // own: the shared one is not safe to draw from on two download threads at once.
            const auto temp = target.getSiblingFile (target.getFileName() + "."
                                                     + juce::String::toHexString (juce::Random().nextInt64())
                                                     + ".tmp");
            // juce::FileOutputStream appends to an existing file, so any leftover of that name has
            // to go first.
            temp.deleteFile();
            juce::int64 written = 0;
            {
                // The inner block closes the stream before the rename below; Windows does not
                // normally let an open file be moved.
                juce::FileOutputStream out (temp, 16 * 1024);
                if (!out.openedOk())
                {
                    failureText = "Failed to open file for writing.";
                    say ("CloudSamples: failed to open temp file for writing -> " + temp.getFullPathName());
                    return;
                }
                std::vector<char> chunk (65536);
                juce::uint32 lastReport = 0;
                bool first = true;
                for (;;)
                {
                    // Polled once per chunk of at most 64 KB, so a cancel takes effect after the
                    // current read returns, not during it.
                    if (cancelDownload || threadShouldExit())
                    {
                        failureText = "Download cancelled.";
                        break;
                    }
                    const int n = stream.read (chunk.data(), (int)chunk.size());
                    // The end of the body and a broken connection look alike here, which is why
                    // the byte count is compared after the loop.
                    if (n <= 0)
                        break;
                    if (!out.write (chunk.data(), (size_t)n))
                    {
                        failureText = "Failed while writing download file.";
                        say ("CloudSamples: write failed -> " + temp.getFullPathName());
                        break;
                    }
                    written += n;
                    const auto now = juce::Time::getMillisecondCounter();
                    // Reports the first chunk, the last one and otherwise at most one per 100 ms,
                    // so the message queue is not flooded. With a total of 1000000 bytes, a first
                    // chunk of 65536 reports about 0.066. Without a known total there is no
                    // fraction to report. The unsigned difference stays right when the millisecond
                    // counter wraps.
                    if (onProgress && total > 0 && (first || written >= total || now - lastReport >= 100))
                    {
                        first = false;
                        lastReport = now;
                        const float fraction = (float)((double)written / (double)total);
                        post ([onProgress, fraction] { onProgress (fraction); });
                    }
                }
                // Buffered bytes may reach the disk only now, so a full disk can show up here
                // although every write() succeeded.
                out.flush();
                if (failureText.isEmpty() && out.getStatus().failed())
                    failureText = "Failed while writing download file.";
            }
            // A body cut short, or unlike the listing, is not the sample.
            if (failureText.isEmpty() && ((total >= 0 && written != total) || (expectedSize >= 0 && written != expectedSize)))
                failureText = "Downloaded size " + juce::String (written) + " does not match the expected "
                              + juce::String (expectedSize >= 0 ? expectedSize : total) + " bytes.";
            // Both known sizes must match: 4096 bytes written for a listed 5000 fail even if the
            // server gave no length. When neither size is known, any length passes. A cancelled or
            // failed copy leaves no temporary file behind.
            if (failureText.isNotEmpty())
            {
                temp.deleteFile();
                return;
            }
            // An older file at the target is removed only after the new body is complete and
            // closed, so a reader does not find a half-written sample under the final name.
            target.deleteFile();
            if (!temp.moveFileTo (target))
            {
                temp.deleteFile();
                failureText = "Failed to finalize downloaded file.";
                say ("CloudSamples: finalize rename failed -> " + temp.getFullPathName() + " -> " + target.getFullPathName());
                return;
            }
            say ("CloudSamples: download complete -> " + target.getFullPathName());
            placed = true;
        });
    status = reply.status;
    if (!opened)
    {
        failureText = "Failed to open download stream.";
        say ("CloudSamples: download failed to open stream.");
    }
    return placed;
}

// Runs on the worker. The checks go from cheap to costly: address, key, cache, and only then login
// and network.
CloudSamplesClient::DownloadResult CloudSamplesClient::performDownload (const Request& r)
{
    // Lowers the flag that downloadFile raised against the previous download; left up, it would
    // stop this one at its first chunk.
    cancelDownload = false;
    DownloadResult result;
    const auto base = normalisedBase (r.baseUrl);
    if (base.isEmpty())
    {
        result.error = "Cloud base URL not configured.";
        return result;
    }
    if (r.key.isEmpty())
    {
        result.error = "Cloud sample key is empty.";
        return result;
    }
    const auto target = cacheTargetForKey (r.cacheFolder, r.key);
    if (target == juce::File())
    {
        result.error = "Cloud sample key is invalid.";
        return result;
    }
    if (!r.cacheFolder.isDirectory() && !r.cacheFolder.createDirectory())
    {
        result.error = "Failed to create cloud cache directory.";
        return result;
    }
    // A hit needs neither token nor network and leaves statusCode at 0. With an unknown size (-1)
    // any existing file is accepted; otherwise a file of another size is fetched again.
    if (target.existsAsFile() && (r.expectedSize < 0 || target.getSize() == r.expectedSize))
    {
        result.file = target;
        result.fromCache = true;
        return result;
    }
    auto token = getSessionToken();
    // A failed login has already filled in the status and error of the result.
    if (token.isEmpty() && !loginWithCredentials (base, r, token, result.statusCode, result.error))
        return result;

    const auto url = base + "/files/" + VirodadCollab::percentEncodeParameter (r.key);
    int status = 0;
    juce::String failure;
    bool placed = downloadToFile (url, VirodadCollab::buildAuthHeaders (token, false), target, r.expectedSize, status, failure,
                                  r.onProgress);
    // Only a 401 is worth a second try, since it means the token was refused. The old token is
    // dropped from the session first, so later requests do not reuse it. There is one retry; a
    // second 401 ends as an ordinary failure.
    if (!placed && status == 401)
    {
        target.deleteFile();
        setSessionToken ({});
        token = {};
        if (!loginWithCredentials (base, r, token, result.statusCode, result.error))
            return result;
        // The text of the refused try must be cleared, or downloadToFile would take it for a
        // failure of the second one and throw away a good body.
        failure = {};
        placed = downloadToFile (url, VirodadCollab::buildAuthHeaders (token, false), target, r.expectedSize, status, failure,
                                 r.onProgress);
    }
    if (placed)
    {
        // Keeps a token obtained by login, so the next download can skip that step.
        setSessionToken (token);
        result.statusCode = 200;
        result.file = target;
    }
    else
    {
        target.deleteFile();
        result.statusCode = status;
        result.error = "Download failed (" + juce::String (status) + "): " + failure;
    }
    // Tested last, so a download superseded while it ran reports "cancelled" even if its file was
    // placed. That file stays in the cache, where a later request for the same key can find it.
    if (cancelDownload)
    {
        result = {};
        result.cancelled = true;
    }
    return result;
}
