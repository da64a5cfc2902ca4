#pragma once

// The content-addressed store: blobs under the SHA-256 of their bytes and
// project snapshots under the SHA-256 of their JSON text. Every download is
// verified against its name before it replaces anything.

#include "cloud/CloudRequest.h"

namespace VirodadCollab
{
class CloudAssetClient
{
public:
    // Waits between download attempts; tests pass a shorter one.
    using RetryPause = std::function<void (int milliseconds)>;

    CloudAssetClient (const juce::String& baseUrl, const juce::String& sessionToken, RetryPause pause = {});
    ~CloudAssetClient();

    void setSessionToken (const juce::String& token) { sessionToken = token; }

    // All on the message thread; each callback runs once there unless the client is gone by then.
    void blobExists (const juce::String& hash, std::function<void (bool exists)> callback);
    void uploadBlob (const juce::String& hash, const juce::File& file, std::function<void (bool ok, juce::String error)> callback);
    void downloadBlob (const juce::String& hash, const juce::File& destination,
                       std::function<void (bool ok, juce::String error)> callback);
    void uploadProjectSnapshot (const juce::String& projectId, const juce::String& jsonText,
                                std::function<void (bool ok, juce::String hash)> callback);
    void downloadProjectSnapshot (const juce::String& projectId, const juce::String& hash,
                                  std::function<void (juce::String jsonText)> callback);

    // The waits before attempt n (from 1): blobs min(4000, 800 + 600 n), snapshots min(4000, 500 + 700 n).
    static int blobRetryDelayMs (int attempt);
    static int snapshotRetryDelayMs (int attempt);
    static constexpr int blobAttempts = 10;
    static constexpr int snapshotAttempts = 5;

    // The blocking forms the threads run; public for the tests.
    struct BlobOutcome
    {
        bool ok = false;
        juce::String error;
    };
    static BlobOutcome transferBlob (const juce::String& baseUrl, const juce::String& token, const juce::String& hash,
                                     const juce::File& destination, const RetryPause& pause);
    static juce::String fetchSnapshot (const juce::String& baseUrl, const juce::String& token, const juce::String& projectId,
                                       const juce::String& hash, const RetryPause& pause);

private:
    juce::String baseUrl;
    juce::String sessionToken;
    AliveFlag aliveFlag;
    RetryPause retryPause;
};
} // namespace VirodadCollab
