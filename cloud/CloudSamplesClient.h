#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>

// The client of the cloud sample library: the file list, verified downloads
// into a local cache (with progress, cancellation and a fallback login) and
// the user request. One worker thread runs the requests in queue order; every
// result is posted to the message thread (callers guard their own targets).
class CloudSamplesClient : private juce::Thread
{
public:
    struct UserInfoResult
    {
        int statusCode = 0; // 0: no request was made or no reply came
        juce::String email, id, role, error;
        bool ok = false; // 200 with "email", "id" and "role" all given
    };

    struct FileEntry
    {
        juce::String key;
        juce::int64 size = 0;
        juce::Time uploaded;
        juce::Array<juce::uint8> waveform;
    };

    struct FolderInfo
    {
        juce::String description;
        juce::StringArray tags;
        juce::String image, youtubeLink, soundcloudLink;
        juce::StringArray previewAudioFiles;
    };

    struct Result
    {
        juce::Array<FileEntry> files;
        std::map<juce::String, FolderInfo> folders;
        juce::String error;
    };

    struct DownloadResult
    {
        juce::File file;
        juce::String error;
        int statusCode = 0;
        bool fromCache = false;
        bool cancelled = false;
    };

    CloudSamplesClient();
    ~CloudSamplesClient() override;

    static CloudSamplesClient& instance();

    // Ends a client without waiting for it: its requests are cancelled and
    // no answer is delivered; a request stalled on the network finishes on
    // a thread of its own, which then deletes the client. For the message
    // thread, which must never join a worker held by a slow server.
    static void retire (std::unique_ptr<CloudSamplesClient> client);
    // Retired clients whose worker has not ended yet.
    static int retiringCount() noexcept;

    // GET <base>/auth/user with the session cookie, on the calling thread.
    // The token goes only to an https server or one on this computer.
    static UserInfoResult requestUserInfo (const juce::String& baseUrl, const juce::String& token);
    // Only the service's own refusal ends a sign-in; no reply or another status keeps it.
    static bool isExpiredSignIn (const UserInfoResult& r) { return !r.ok && r.statusCode == 401; }

    // Queued on the worker; done runs on the message thread.
    void fetchUserInfo (const juce::String& baseUrl, std::function<void (const UserInfoResult&)> done);
    void listFiles (const juce::String& baseUrl, const juce::String& userName, const juce::String& password,
                    std::function<void (const Result&)> done);
    // Supersedes this client's earlier downloads. expectedSize is the listing's
    // "size" (-1 when unknown): a body or a cached file of another size is refused.
    void downloadFile (const juce::String& baseUrl, const juce::String& userName, const juce::String& password,
                       const juce::String& key, const juce::File& cacheFolder, std::function<void (const DownloadResult&)> done,
                       std::function<void (float)> progress = {}, juce::int64 expectedSize = -1);

    // The bearer token of the signed-in session; empty when signed out.
    void setSessionToken (const juce::String& token);
    juce::String getSessionToken() const;

    // The reader of the "/dumpfile" reply; false when the reply cannot be used.
    static bool parseFileList (const juce::String& replyText, Result& result);
    // The cache file for a library key, or an invalid file when the key could
    // leave the cache ("..", a leading "/", a backslash, a drive, an empty segment).
    static juce::File cacheTargetForKey (const juce::File& cacheFolder, const juce::String& key);

private:
    enum class RequestKind
    {
        none,
        userInfo,
        fileList,
        download
    };

    struct Request
    {
        RequestKind kind = RequestKind::none;
        juce::String baseUrl, userName, password, key;
        juce::File cacheFolder;
        juce::int64 expectedSize = -1;
        std::function<void (const UserInfoResult&)> onUserInfo;
        std::function<void (const Result&)> onFileList;
        std::function<void (const DownloadResult&)> onDownload;
        std::function<void (float)> onProgress;
    };

    void enqueue (Request request);
    void run() override;
    UserInfoResult performUserInfo (const Request& r);
    Result performFileList (const Request& r);
    DownloadResult performDownload (const Request& r);
    bool loginWithCredentials (const juce::String& base, const Request& r, juce::String& token, int& status, juce::String& error);
    bool downloadToFile (const juce::String& url, const juce::String& headers, const juce::File& target, juce::int64 expectedSize,
                         int& status, juce::String& failureText, const std::function<void (float)>& onProgress);

    mutable juce::CriticalSection lock; // guards requestQueue and sessionToken
    std::deque<Request> requestQueue;
    juce::WaitableEvent wakeEvent;
    juce::String sessionToken;
    std::atomic<bool> cancelDownload{false};
};
