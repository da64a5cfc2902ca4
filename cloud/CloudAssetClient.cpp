/*
 * Transfers blobs and project snapshots over HTTP, both named by the hash of their content. The
 * public methods build their input on the caller's thread, run the request on a request thread and
 * hand the result to postIfAlive. Their lambdas hold copies and not this, so the client may be
 * destroyed while a request runs. Downloads go through transferBlob and fetchSnapshot, which block
 * while they retry and accept content only when its hash matches.
 */
#include "cloud/CloudAssetClient.h"

#include "cloud/CloudHashes.h"

namespace VirodadCollab
{
namespace
{
// The default pause between attempts; it blocks the thread that runs the transfer.
void sleepFor (int ms)
{
    juce::Thread::sleep (ms);
}

// A blob's address has no project in it, so equal content used by two projects is one blob. A
// snapshot's address includes its project.
juce::String blobUrl (const juce::String& base, const juce::String& hash)
{
    return base + "/v1/assets/blob/" + hash;
}

juce::String snapshotUrl (const juce::String& base, const juce::String& projectId, const juce::String& hash)
{
    return base + "/v1/projects/" + percentEncodePath (projectId) + "/snapshot/" + hash;
}

// A sibling nobody can guess: the destination's name, ".part-" and 8 random hex digits.
juce::File temporaryDownloadFile (const juce::File& destination)
{
    // Staying in the destination's folder keeps the final move on one volume, so it need not copy
    // the data.
    return destination.getSiblingFile (destination.getFileName() + ".part-"
                                       + juce::Uuid().toString().substring (0, 8));
}
} // namespace

// Trailing slashes are cut because the URL builders add their own. An empty pause is replaced by
// sleepFor, so retryPause can be called without a check.
CloudAssetClient::CloudAssetClient (const juce::String& base, const juce::String& token, RetryPause pause)
    : baseUrl (trimTrailingSlashes (base)), sessionToken (token), aliveFlag (makeAliveFlag()),
      retryPause (pause ? std::move (pause) : RetryPause (sleepFor))
{
}

CloudAssetClient::~CloudAssetClient()
{
    // Running requests are not cancelled; they find the flag false when they come to post their
    // result.
    aliveFlag->store (false);
}

// Grows by 600 ms per attempt up to a cap: attempt 1 waits 1400 ms, attempt 2 waits 2000, attempt
// 5 waits 3800, and from attempt 6 it stays at 4000. The first try, attempt 0, does not wait.
int CloudAssetClient::blobRetryDelayMs (int attempt)
{
    return juce::jmin (4000, 800 + 600 * attempt);
}

int CloudAssetClient::snapshotRetryDelayMs (int attempt)
{
    // Attempt 1 waits 1200 ms, attempt 2 waits 1900, and attempt 5 reaches the cap of 4000.
    return juce::jmin (4000, 500 + 700 * attempt);
}

void CloudAssetClient::blobExists (const juce::String& hash, std::function<void (bool)> callback)
{
    CloudRequest request{blobUrl (baseUrl, hash), "HEAD", {}, buildAuthHeaders (sessionToken, false), 15000};
    runOnRequestThread ([request, alive = aliveFlag, callback = std::move (callback)]
                        {
                            // False means "not confirmed": a 404, a refused token and no reply all
                            // give it.
                            const bool exists = runCloudRequest (request, [] (juce::InputStream&, juce::int64, int) {}).status == 200;
                            postIfAlive (alive, [callback, exists] { if (callback) callback (exists); });
                        });
}

void CloudAssetClient::uploadBlob (const juce::String& hash, const juce::File& file,
                                   std::function<void (bool, juce::String)> callback)
{
    CloudRequest request{blobUrl (baseUrl, hash), "PUT", {},
                         buildAuthHeaders (sessionToken, false) + "Content-Type: application/octet-stream\r\n", 30000};
    // The file is read on the request thread, so it must still be there when the request starts.
    // The lambda is mutable because the bytes go into its own copy of the request.
    runOnRequestThread ([request, file, alive = aliveFlag, callback = std::move (callback)]() mutable
                        {
                            BlobOutcome outcome;
                            if (file.getFullPathName().isEmpty() || !file.existsAsFile() || !file.loadFileAsData (request.body))
                                outcome.error = "could not read file";
                            else
                            {
                                const auto reply = runCloudRequest (request);
                                outcome.ok = reply.status == 200 || reply.status == 201;
                                if (!outcome.ok)
                                    outcome.error = "HTTP " + juce::String (reply.status) + " " + reply.text;
                            }
                            postIfAlive (alive, [callback, outcome] { if (callback) callback (outcome.ok, outcome.error); });
                        });
}

// No reply and 404 are tried again; another error status ends the transfer. So does a 200, even if
// the body fails its check or cannot be stored.
CloudAssetClient::BlobOutcome CloudAssetClient::transferBlob (const juce::String& base, const juce::String& token,
                                                              const juce::String& hash, const juce::File& destination,
                                                              const RetryPause& pause)
{
    BlobOutcome outcome;
    int lastStatus = 0;
    const CloudRequest request{blobUrl (base, hash), "GET", {}, buildAuthHeaders (token, false), 30000};
    for (int attempt = 0; attempt < blobAttempts; ++attempt)
    {
        if (attempt > 0)
            pause (blobRetryDelayMs (attempt));
        // Tells a handled 200 from the other replies. Without it a 200 would run on to the status
        // checks and come back as the error "HTTP 200".
        bool finished = false;
        const auto reply = runCloudRequest (request, [&] (juce::InputStream& stream, juce::int64 declared, int status)
        {
            if (status != 200)
                return;
            finished = true;
            const auto part = temporaryDownloadFile (destination);
            part.deleteFile();
            juce::int64 written = 0;
            {
                // The inner block closes the file before it is hashed and moved; Windows would not
                // rename it while open.
                juce::FileOutputStream out (part, 32 * 1024);
                if (!out.openedOk())
                {
                    outcome.error = "could not open cache file";
                    return;
                }
                // -1 reads to the end of the stream. The count is then held against the announced
                // length: 900 bytes of 1000 are rejected, while a negative declared length skips
                // that test.
                written = out.writeFromInputStream (stream, -1);
                out.flush();
                // A failed write becomes -1, so it takes the same rejection path as a damaged
                // body.
                if (out.getStatus().failed())
                    written = -1;
            }
            // A body cut short (or longer than announced) is not the blob, whatever its digest says.
            if (written < 0 || (declared >= 0 && written != declared) || Virodad::sha256HexOfFile (part) != hash)
            {
                part.deleteFile();
                outcome.error = "downloaded blob failed hash verification";
                return;
            }
            // An existing file is removed only once its replacement is verified, so a broken
            // download leaves it as it was.
            destination.deleteFile();
            if (!part.moveFileTo (destination))
            {
                part.deleteFile();
                outcome.error = "could not write cache file";
                return;
            }
            outcome.ok = true;
        });
        lastStatus = reply.status;
        if (finished)
            return outcome;
        if (reply.status == 0)
        {
            outcome.error = "no response";
            continue;
        }
        // Leaves the error text alone, so if each attempt gives 404 it is still empty after the
        // loop and becomes "HTTP 404" there. An earlier "no response" is kept.
        if (reply.status == 404)
            continue;
        outcome.error = "HTTP " + juce::String (reply.status);
        return outcome;
    }
    if (outcome.error.isEmpty())
        outcome.error = "HTTP " + juce::String (lastStatus);
    return outcome;
}

void CloudAssetClient::downloadBlob (const juce::String& hash, const juce::File& destination,
                                     std::function<void (bool, juce::String)> callback)
{
    runOnRequestThread ([base = baseUrl, token = sessionToken, hash, destination, pause = retryPause, alive = aliveFlag,
                         callback = std::move (callback)]
                        {
                            const auto outcome = transferBlob (base, token, hash, destination, pause);
                            postIfAlive (alive, [callback, outcome] { if (callback) callback (outcome.ok, outcome.error); });
                        });
}

void CloudAssetClient::uploadProjectSnapshot (const juce::String& projectId, const juce::String& jsonText,
                                              std::function<void (bool, juce::String)> callback)
{
    // Hashed before the thread starts, because the hash is part of the URL. The callback receives
    // it on failure too, so ok must be checked first.
    const auto hash = Virodad::sha256HexOfText (jsonText);
    CloudRequest request{snapshotUrl (baseUrl, projectId, hash), "PUT", {}, buildAuthHeaders (sessionToken, true), 60000};
    // The byte count leaves out the terminating zero, so the body is exactly the text.
    request.body.append (jsonText.toRawUTF8(), jsonText.getNumBytesAsUTF8());
    runOnRequestThread ([request, hash, alive = aliveFlag, callback = std::move (callback)]
                        {
                            bool ok = false;
                            // An empty hash sends nothing and is reported as a failure.
                            if (hash.isNotEmpty())
                            {
                                const auto status = runCloudRequest (request).status;
                                ok = status == 200 || status == 201;
                            }
                            postIfAlive (alive, [callback, ok, hash] { if (callback) callback (ok, hash); });
                        });
}

// Returns the verified text, or an empty string on failure, without saying which kind.
juce::String CloudAssetClient::fetchSnapshot (const juce::String& base, const juce::String& token,
                                              const juce::String& projectId, const juce::String& hash,
                                              const RetryPause& pause)
{
    const CloudRequest request{snapshotUrl (base, projectId, hash), "GET", {}, buildAuthHeaders (token, false), 60000};
    for (int attempt = 0; attempt < snapshotAttempts; ++attempt)
    {
        if (attempt > 0)
            pause (snapshotRetryDelayMs (attempt));
        const auto reply = runCloudRequest (request);
        if (reply.status == 200)
        {
            if (Virodad::sha256HexOfText (reply.text) == hash)
                return reply.text;
            // Unlike a blob, a snapshot with the wrong hash is fetched again while attempts
            // remain.
            continue;
        }
        // Server errors are retried here, which transferBlob does not do. Other statuses, such as
        // 403, leave the loop at once.
        if (reply.status == 0 || reply.status == 404 || reply.status >= 500)
            continue;
        break;
    }
    return {};
}

void CloudAssetClient::downloadProjectSnapshot (const juce::String& projectId, const juce::String& hash,
                                                std::function<void (juce::String)> callback)
{
    runOnRequestThread ([base = baseUrl, token = sessionToken, projectId, hash, pause = retryPause, alive = aliveFlag,
                         callback = std::move (callback)]
                        {
                            // The callback runs for a failed download as well, with empty text.
                            const auto text = fetchSnapshot (base, token, projectId, hash, pause);
                            postIfAlive (alive, [callback, text] { if (callback) callback (text); });
                        });
}
} // namespace VirodadCollab
