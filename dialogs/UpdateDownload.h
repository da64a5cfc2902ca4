#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

// The update download: only from an https address (certificate verified by
// the HTTP stack, no redirects), into a ".part" file made exclusively beside
// the target, moved to the target only when the byte count matches the
// announced length and, when the server gave one, the SHA-256 matches.
// Nothing downloaded is ever run. The thread is "Downloader"; results reach
// the message thread through posted calls that check the owner's alive flag.
namespace Virodad
{
enum class UpdateDownloadResult
{
    saved,
    networkError,
    writeError,
    incomplete,
    verificationFailed,
    insecureAddress,
    cancelled
};

struct UpdateDownloadOutcome
{
    UpdateDownloadResult result = UpdateDownloadResult::networkError;
    juce::File file; // the saved file (saved only)
};

bool isSecureDownloadUrl (const juce::String& url);
// 64 hexadecimal digits.
bool isSha256Hex (const juce::String& text);
// The last path segment before any query, made a legal file name; never
// empty, "." or "..": "Virodad-update" then.
juce::String updateFileNameFromUrl (const juce::String& url);
// The name in the folder, or the first "name (n).ext" whose file and ".part"
// sibling are both free.
juce::File freeDownloadTarget (const juce::File& folder, const juce::String& fileName);
juce::String formatByteSize (juce::int64 bytes);
juce::String downloadProgressText (juce::int64 received, juce::int64 total, double bytesPerSecond);
juce::String downloadResultText (UpdateDownloadResult result, const juce::File& file);

class UpdateDownloader : private juce::Thread
{
public:
    // Opens the address; sets the status and returns null on failure.
    using Opener = std::function<std::unique_ptr<juce::InputStream> (const juce::URL&, int& status)>;
    using Progress = std::function<void (double fraction, const juce::String& text)>;
    using Done = std::function<void (const UpdateDownloadOutcome&)>;

    UpdateDownloader();
    ~UpdateDownloader() override;

    // Both callbacks run on the message thread, never after this is gone.
    // False when a download already runs.
    bool start (const juce::String& url, const juce::String& sha256, const juce::File& folder, Progress onProgress,
                Done onDone);
    void cancel() { cancelRequested = true; }
    bool isRunning() const { return isThreadRunning(); }

    Opener opener = openWithVerifiedTls;
    static std::unique_ptr<juce::InputStream> openWithVerifiedTls (const juce::URL& url, int& status);

    // The transfer itself, on the calling thread.
    static UpdateDownloadOutcome transfer (const juce::String& url, const juce::String& sha256, const juce::File& folder,
                                           const Opener& opener, const std::atomic<bool>& cancel,
                                           const std::function<bool()>& shouldExit, const Progress& progress);

private:
    void run() override;

    juce::String url, sha256;
    juce::File folder;
    Progress onProgress;
    Done onDone;
    std::atomic<bool> cancelRequested{false};
    // Handed to posted calls that may run after the downloader is gone;
    // cleared first thing in the destructor.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};
} // namespace Virodad
