/*
 * Runs the asset client against a scripted HTTP server whose handler picks each reply from the
 * request and its zero-based index. The static transfer functions return their result directly, so
 * those tests read request and pause counts straight afterwards. The member functions answer
 * through callbacks, so those tests pump messages until a value appears. Waiting between attempts
 * is a function the test can hand in, which lets ten attempts finish without sleeping. Blobs and
 * snapshots are addressed by the SHA-256 of their content, and the damaged-reply cases rest on
 * that.
 */
#include "cloud/CloudAssetClient.h"
#include "cloud/CloudHashes.h"
#include "cloud/FakeCloudServer.h"

#include "remote/server/SocketStream.h"
#include "remote/server/TlsCredentials.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace VirodadCollab;
using VirodadTest::FakeCloudServer;

namespace
{
// The order of these two constants matters: blobHash is computed from blobText during static
// initialization, which runs top to bottom within a file.
const juce::String blobText = "RIFF pretend sample bytes";
const juce::String blobHash = Virodad::sha256HexOfText (blobText);

FakeCloudServer::Response blobReply()
{
    return FakeCloudServer::Response::text (200, blobText);
}

// Stands in for the sleep between attempts and notes each requested delay instead. The returned
// function captures this object, so the log has to outlive the transfer that uses it.
struct PauseLog
{
    std::vector<int> waits;
    // Guards additions only; the tests read waits without it, once the transfer has returned.
    juce::CriticalSection lock;
    CloudAssetClient::RetryPause pause()
    {
        return [this] (int ms)
        {
            const juce::ScopedLock hold (lock);
            waits.push_back (ms);
        };
    }
};

// A unique folder per call lets a test count the files in it and notice leftovers. The caller
// deletes it.
juce::File freshFolder()
{
    auto folder = juce::File::createTempFile ("cloudassets");
    folder.createDirectory();
    return folder;
}
} // namespace

TEST (CloudAssetClient, RetryDelaysFollowTheSchedule)
{
    // Blob delays grow by 600 ms from 1400 and stop at 4000: the fifth is 3800, and the sixth
    // would be 4400 but is capped. Snapshot delays grow by 700 ms and end before any cap shows.
    const std::vector<int> blob{1400, 2000, 2600, 3200, 3800, 4000, 4000, 4000, 4000};
    const std::vector<int> snapshot{1200, 1900, 2600, 3300};
    // n is the number of the attempt that just failed, counted from 1. No delay follows the last
    // attempt, so the loop ends one short and nine entries cover ten attempts.
    for (int n = 1; n < CloudAssetClient::blobAttempts; ++n)
        EXPECT_EQ (CloudAssetClient::blobRetryDelayMs (n), blob[(size_t)n - 1]);
    for (int n = 1; n < CloudAssetClient::snapshotAttempts; ++n)
        EXPECT_EQ (CloudAssetClient::snapshotRetryDelayMs (n), snapshot[(size_t)n - 1]);
}

// Each fault the server can show, and what the download makes of it.
TEST (CloudAssetClient, BlobDownloadUnderFaults)
{
    // An empty error goes with success, and requests of -1 means that the number of attempts is
    // not fixed for the case.
    struct Case
    {
        const char* name;
        FakeCloudServer::Handler handler;
        bool ok;
        const char* error;
        int requests;
    };
    // Of the status failures only 404 is tried again; 401 and 500 end the transfer at once. The
    // corrupted body has the same length as the real one and differs in its last letter, so only
    // the hash can tell them apart.
    const std::vector<Case> cases{
        {"plain", [] (const auto&, int) { return blobReply(); }, true, "", 1},
        {"404 three times", [] (const auto&, int i) { return i < 3 ? FakeCloudServer::Response::text (404, "no") : blobReply(); }, true, "", 4},
        {"404 always", [] (const auto&, int) { return FakeCloudServer::Response::text (404, "no"); }, false, "HTTP 404", 10},
        {"401", [] (const auto&, int) { return FakeCloudServer::Response::text (401, "who"); }, false, "HTTP 401", 1},
        {"500", [] (const auto&, int) { return FakeCloudServer::Response::text (500, "oops"); }, false, "HTTP 500", 1},
        {"corrupted", [] (const auto&, int) { return FakeCloudServer::Response::text (200, "RIFF pretend sample bytez"); }, false,
         "downloaded blob failed hash verification", 1},
        // A body cut short fails either in the transport (no response, retried) or in the
        // check of its length, whichever sees it first; error -1 below takes both.
        {"truncated", [] (const auto&, int)
         {
             // The body has 25 bytes but the header promises 125, so the reader runs out of data
             // 100 bytes early.
             auto r = blobReply();
             r.declaredLength = (juce::int64)r.body.getSize() + 100;
             return r;
         },
         false, "", -1},
    };
    for (const auto& c : cases)
    {
        // A new server for each case starts the request index at zero, which handlers such as the
        // one answering 404 three times depend on.
        FakeCloudServer server (c.handler);
        const auto folder = freshFolder();
        const auto destination = folder.getChildFile ("sample.wav");
        // Existing content makes a failed download visible: it must leave this text as it was, not
        // an empty or partial file.
        ASSERT_TRUE (destination.replaceWithText ("previous"));
        PauseLog pauses;
        const auto outcome = CloudAssetClient::transferBlob (server.baseUrl(), "tok", blobHash, destination, pauses.pause());
        EXPECT_EQ (outcome.ok, c.ok) << c.name;
        if (c.requests < 0)
        {
            EXPECT_TRUE (outcome.error == "no response" || outcome.error == "downloaded blob failed hash verification") << outcome.error;
            // Holds for both outcomes: a hash failure stops after one request with no pause, while
            // ten unanswered attempts have nine pauses between them.
            EXPECT_EQ ((int)pauses.waits.size(), server.requestCount() - 1) << c.name;
        }
        else
        {
            EXPECT_EQ (outcome.error, c.error) << c.name;
            EXPECT_EQ (server.requestCount(), c.requests) << c.name;
            EXPECT_EQ ((int)pauses.waits.size(), c.requests - 1) << c.name;
        }
        EXPECT_EQ (destination.loadFileAsString(), c.ok ? blobText : juce::String ("previous")) << c.name;
        // Nothing but the destination is left behind.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << c.name;
        // Retries are checked as well as the first request, so a repeated attempt cannot drop the
        // token or change the path.
        for (auto& r : server.requests())
        {
            EXPECT_EQ (r.verb, "GET");
            EXPECT_EQ (r.path, "/v1/assets/blob/" + blobHash);
            EXPECT_EQ (r.header ("Authorization"), "Bearer tok");
        }
        EXPECT_TRUE (server.tokenLeaks().isEmpty());
        folder.deleteRecursively();
    }
}

TEST (CloudAssetClient, NoResponseIsReportedAfterEveryAttempt)
{
    // Binding to port 0 makes the system choose a free port. The number has to be read before
    // closing, and after closing nothing listens there, so connections fail.
    juce::StreamingSocket probe;
    probe.createListener (0, "127.0.0.1");
    const auto base = "http://127.0.0.1:" + juce::String (probe.getBoundPort());
    probe.close();
    const auto folder = freshFolder();
    PauseLog pauses;
    const auto outcome = CloudAssetClient::transferBlob (base, "tok", blobHash, folder.getChildFile ("s.wav"), pauses.pause());
    EXPECT_FALSE (outcome.ok);
    EXPECT_EQ (outcome.error, "no response");
    // Nine pauses mean ten attempts, and the last pause is the capped value.
    EXPECT_EQ (pauses.waits.size(), 9u);
    EXPECT_EQ (pauses.waits.back(), 4000);
    folder.deleteRecursively();
}

TEST (CloudAssetClient, AnotherHostOverPlainHttpIsRefused)
{
    const auto folder = freshFolder();
    PauseLog pauses;
    // The other tests use plain http on the local machine and succeed; here the host is a remote
    // one. The refusal gives the same error text as a server that never answers.
    const auto outcome =
        CloudAssetClient::transferBlob ("http://192.0.2.7", "tok", blobHash, folder.getChildFile ("s.wav"), pauses.pause());
    EXPECT_FALSE (outcome.ok);
    EXPECT_EQ (outcome.error, "no response");
    folder.deleteRecursively();
}

TEST (CloudAssetClient, SnapshotFetchRetriesOnlyWhatMayPass)
{
    // A snapshot fetch reports failure only as empty text, so found is all the result there is to
    // compare.
    struct Case
    {
        const char* name;
        FakeCloudServer::Handler handler;
        bool found;
        int requests;
    };
    const juce::String json = "{\"tracks\":[]}";
    const auto hash = Virodad::sha256HexOfText (json);
    // Unlike a blob, a snapshot that fails its hash is fetched again, up to five requests. The
    // damaged body is still valid JSON, so parsing alone would accept it. With 503 for indexes 0
    // and 1, the third request succeeds.
    const std::vector<Case> cases{
        {"plain", [json] (const auto&, int) { return FakeCloudServer::Response::text (200, json); }, true, 1},
        {"503 then ok", [json] (const auto&, int i) { return FakeCloudServer::Response::text (i < 2 ? 503 : 200, json); }, true, 3},
        {"503 always", [json] (const auto&, int) { return FakeCloudServer::Response::text (503, ""); }, false, 5},
        {"401 stops", [json] (const auto&, int) { return FakeCloudServer::Response::text (401, ""); }, false, 1},
        {"corrupted every time", [] (const auto&, int) { return FakeCloudServer::Response::text (200, "{\"tracks\":[1]}"); }, false, 5},
    };
    for (const auto& c : cases)
    {
        FakeCloudServer server (c.handler);
        PauseLog pauses;
        // The id holds a space and a slash on purpose. Unencoded, the slash would split the id
        // into two path segments.
        const auto text = CloudAssetClient::fetchSnapshot (server.baseUrl(), "tok", "my project/1", hash, pauses.pause());
        EXPECT_EQ (text.isNotEmpty(), c.found) << c.name;
        EXPECT_EQ (server.requestCount(), c.requests) << c.name;
        // Stops the test before the first request is indexed in an empty list.
        ASSERT_GT (server.requestCount(), 0);
        EXPECT_EQ (server.requests()[0].path, "/v1/projects/my%20project%2F1/snapshot/" + hash);
    }
}

TEST (CloudAssetClient, CallbacksOnTheMessageThread)
{
    // Declared before the server, whose handler refers to both, so they are destroyed after it.
    std::map<juce::String, juce::MemoryBlock> stored;
    juce::CriticalSection storeLock;
    FakeCloudServer server ([&] (const FakeCloudServer::Request& r, int)
    {
        const juce::ScopedLock hold (storeLock);
        // Anything that is not a PUT counts as a lookup by path, so an upload and a later download
        // meet only if the client builds the same path for both.
        if (r.verb == "PUT")
        {
            stored[r.path] = r.body;
            return FakeCloudServer::Response::text (201, "");
        }
        const auto found = stored.find (r.path);
        if (found == stored.end())
            return FakeCloudServer::Response::text (404, "");
        FakeCloudServer::Response reply;
        reply.body = found->second;
        return reply;
    });
    // The extra slashes check that the client trims the base address; the loop at the end looks
    // for a double slash in the recorded paths.
    CloudAssetClient client (server.baseUrl() + "//", "tok", [] (int) {});
    const auto folder = freshFolder();
    const auto source = folder.getChildFile ("source.wav");
    ASSERT_TRUE (source.replaceWithText (blobText));

    // An empty optional means that no callback has come yet, which a plain bool could not tell
    // from an answer of false.
    std::optional<bool> existsBefore, uploaded, existsAfter;
    client.blobExists (blobHash, [&] (bool e) { existsBefore = e; });
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return existsBefore.has_value(); }));
    EXPECT_FALSE (*existsBefore);
    client.uploadBlob (blobHash, source, [&] (bool ok, juce::String) { uploaded = ok; });
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return uploaded.has_value(); }));
    EXPECT_TRUE (*uploaded);
    client.blobExists (blobHash, [&] (bool e) { existsAfter = e; });
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return existsAfter.has_value(); }));
    EXPECT_TRUE (*existsAfter);

    std::optional<juce::String> missingFile;
    // A local read failure also arrives through the callback, so the caller has one place to
    // handle errors.
    client.uploadBlob (blobHash, folder.getChildFile ("absent.wav"), [&] (bool, juce::String e) { missingFile = e; });
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return missingFile.has_value(); }));
    EXPECT_EQ (*missingFile, "could not read file");

    std::optional<juce::String> snapshotHash, snapshotText;
    // A failed upload is stored as empty text, so the wait still ends and the hash comparison
    // reports the failure.
    client.uploadProjectSnapshot ("p 1", "{\"a\":1}", [&] (bool ok, juce::String h) { snapshotHash = ok ? h : juce::String(); });
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return snapshotHash.has_value(); }));
    EXPECT_EQ (*snapshotHash, Virodad::sha256HexOfText ("{\"a\":1}"));
    client.downloadProjectSnapshot ("p 1", *snapshotHash, [&] (juce::String t) { snapshotText = t; });
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return snapshotText.has_value(); }));
    EXPECT_EQ (*snapshotText, "{\"a\":1}");
    for (auto& r : server.requests())
        EXPECT_FALSE (r.path.contains ("//")) << r.path;
    folder.deleteRecursively();
}

TEST (CloudAssetClient, NoCallbackAfterTheClientIsGone)
{
    FakeCloudServer server ([] (const auto&, int) { return blobReply(); });
    // Lives outside the client's scope, so a late callback would still write to a valid variable
    // and be noticed.
    bool called = false;
    {
        CloudAssetClient client (server.baseUrl(), "tok");
        client.blobExists (blobHash, [&] (bool) { called = true; });
    }
    // The result is ignored because the client may be gone before its request is sent. Pumping on
    // afterwards gives a queued callback the chance to run.
    VirodadTest::pumpMessagesUntil ([&] { return server.requestCount() > 0; });
    VirodadTest::pumpMessages (300);
    EXPECT_FALSE (called);
}

// A server whose certificate no trusted authority signed gets no request at all.
TEST (CloudAssetClient, SelfSignedCertificateIsRefused)
{
    juce::String error;
    const auto credentials = Virodad::generateSelfSignedCertificate ({"127.0.0.1"}, error);
    ASSERT_TRUE (credentials.isValid()) << error;
    juce::StreamingSocket listener;
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));
    std::atomic<bool> handshakeDone{false}; // a request was read
    std::atomic<bool> handshakeTried{false};
    // From here to the join only EXPECT is used. A failing ASSERT would return while the thread is
    // joinable, and the destructor of std::thread would then end the program.
    std::thread serverThread ([&]
    {
        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
        if (client == nullptr)
            return;
        // Shows that the client did connect, so a status of 0 cannot come merely from a wrong
        // port.
        handshakeTried = true;
        juce::String why;
        Virodad::WebSocketControlServer::TlsSocketStream stream (std::move (client), credentials.certificatePem,
                                                                 credentials.privateKeyPem);
        // Whatever the handshake made of it, no request may arrive over it.
        char buffer[256];
        handshakeDone = stream.performHandshake (why, 5000) && stream.waitUntilReady (true, 3000) == 1 && stream.read (buffer, sizeof (buffer)) > 0;
    });
    const auto base = "https://127.0.0.1:" + juce::String (listener.getBoundPort());
    // Status 0 stands for no HTTP response at all.
    const auto reply = runCloudRequest ({base + "/v1/assets/blob/" + blobHash, "GET", {}, buildAuthHeaders ("tok", false), 5000});
    EXPECT_EQ (reply.status, 0);
    // Closing comes before the join so that a thread still waiting for a connection is released.
    // The join in turn must precede the checks of the flags it sets.
    listener.close();
    serverThread.join();
    EXPECT_TRUE (handshakeTried.load());
    EXPECT_FALSE (handshakeDone.load());
}
