/*
 * Checks the sample library client: reading file lists, turning keys into cache paths, and
 * downloading under server faults. The download tests go through one helper that waits for the
 * callback, then compare the result with the cache folder and with the number of requests the fake
 * server saw. Those counts matter as much as the results, since they show whether a login, a retry
 * or a cache hit took place.
 */
#include "cloud/CloudSamplesClient.h"
#include "cloud/FakeCloudServer.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

using VirodadTest::FakeCloudServer;

namespace
{
// Plain ASCII, so its length of 23 characters is also its size in bytes and can serve as a listed
// size.
const juce::String sampleBytes = "RIFF....WAVEfmt pretend";

struct Cache
{
    Cache() { folder.createDirectory(); }
    ~Cache() { folder.deleteRecursively(); }
    // Only a name until the constructor creates the folder; the destructor removes it with all
    // downloads.
    juce::File folder = juce::File::createTempFile ("cloudcache");
};

// Turns the callback into a return value by pumping messages until it has run. An expected size of
// -1 means that no size was listed, so none is compared.
CloudSamplesClient::DownloadResult download (CloudSamplesClient& client, const juce::String& base, const juce::String& key,
                                             const juce::File& cache, juce::int64 expectedSize = -1)
{
    std::optional<CloudSamplesClient::DownloadResult> result;
    client.downloadFile (base, "user", "pass", key, cache, [&] (const auto& r) { result = r; }, {}, expectedSize);
    // An expectation rather than an assert, because gtest's asserts cannot be used in a function
    // that returns a value. On a timeout the test fails and an empty result is returned.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return result.has_value(); }, 30000));
    return result.value_or (CloudSamplesClient::DownloadResult{});
}
} // namespace

TEST (CloudSamplesClient, FileListForms)
{
    struct Case
    {
        const char* reply;
        bool valid;
        int files;
        const char* firstKey;
        juce::int64 firstSize;
    };
    // Two list forms are accepted: flat files, and folders whose keys are joined as "Kit" + "/" +
    // "k 1.wav". A size may be a number or text, so "12" reads as 12, and entries with no key or
    // an empty one are dropped. An empty folder list is still valid, whereas an object with
    // neither field is not.
    for (const auto& c : {Case{R"({"files":[{"key":"a.wav","size":"12"},{"key":""},{"size":3}]})", true, 1, "a.wav", 12},
                          Case{R"({"folders":[{"folderName":"Kit","files":[{"filename":"k 1.wav","size":5}],"metadata":{"image":"Kit/c.png","tags":["x","",3]}}]})",
                               true, 1, "Kit/k 1.wav", 5},
                          Case{R"({"folders":[]})", true, 0, "", 0}, Case{R"([1,2])", false, 0, "", 0},
                          Case{R"({"nothing":1})", false, 0, "", 0}, Case{"not json", false, 0, "", 0}})
    {
        CloudSamplesClient::Result r;
        EXPECT_EQ (CloudSamplesClient::parseFileList (c.reply, r), c.valid) << c.reply;
        ASSERT_EQ (r.files.size(), c.files) << c.reply;
        if (c.files > 0)
        {
            EXPECT_EQ (r.files[0].key, c.firstKey);
            EXPECT_EQ (r.files[0].size, c.firstSize);
        }
    }
    CloudSamplesClient::Result r;
    // The folder name is used exactly as listed, both in the map and in front of the file name,
    // hence "Kit//a". Tags that are empty or not text are dropped, and waveform values are held to
    // a byte: -3 becomes 0 and 300 becomes 255.
    ASSERT_TRUE (CloudSamplesClient::parseFileList (R"({"folders":[{"folderName":"Kit/","metadata":{"image":"i","tags":["x","",3]},"files":[{"filename":"a","waveform":[-3,300,7.6]}]}]})", r));
    ASSERT_EQ (r.folders.count ("Kit/"), 1u);
    EXPECT_EQ (r.folders["Kit/"].tags, juce::StringArray ("x"));
    EXPECT_EQ (r.files[0].key, "Kit//a");
    ASSERT_EQ (r.files[0].waveform.size(), 3);
    EXPECT_EQ (r.files[0].waveform[0], 0);
    EXPECT_EQ (r.files[0].waveform[1], 255);
}

TEST (CloudSamplesClient, KeysThatCouldLeaveTheCacheAreRefused)
{
    Cache cache;
    // An empty File is the sign of refusal. Besides ".." the list covers absolute paths,
    // backslashes, drive letters and empty or "." segments. A leading "~" matters because JUCE can
    // read it as a home folder, which makes the path absolute, and getChildFile then ignores the
    // cache folder.
    for (const char* key : {"../x.wav", "a/../../x.wav", "/etc/passwd", "a\\b.wav", "C:/x.wav", "a//b.wav", "a/./b.wav", "", "~root/x.wav", "~.folders.\x7f[[[["})
        EXPECT_EQ (CloudSamplesClient::cacheTargetForKey (cache.folder, key), juce::File()) << key;
    // Deep or huge keys are refused before any walk of the path (found by the fuzzer: a stack overflow).
    EXPECT_EQ (CloudSamplesClient::cacheTargetForKey (cache.folder, juce::String::repeatedString ("a/", 50000) + "x.wav"), juce::File());
    // A single long segment without slashes, so the length alone has to be enough for a refusal.
    EXPECT_EQ (CloudSamplesClient::cacheTargetForKey (cache.folder, juce::String::repeatedString ("k", 5000) + ".wav"), juce::File());
    EXPECT_EQ (CloudSamplesClient::cacheTargetForKey (cache.folder, "Kit/kick 1.wav"), cache.folder.getChildFile ("Kit/kick 1.wav"));

    // And no request is made for them.
    FakeCloudServer server ([] (const auto&, int) { return FakeCloudServer::Response::text (200, sampleBytes); });
    CloudSamplesClient client;
    client.setSessionToken ("tok");
    // The server would answer this with 200, so the error and the request count of zero show that
    // the key is checked before anything is sent.
    const auto r = download (client, server.baseUrl(), "../../escape.wav", cache.folder);
    EXPECT_EQ (r.error, "Cloud sample key is invalid.");
    EXPECT_EQ (server.requestCount(), 0);
}

TEST (CloudSamplesClient, DownloadsUnderFaults)
{
    struct Case
    {
        const char* name;
        FakeCloudServer::Handler handler;
        juce::int64 expectedSize;
        bool ok;
        // Compared as a prefix, since the rest of a message can vary. For successful cases it is
        // empty and matches any text, so there the file checks decide.
        const char* errorStart;
        int requests;
    };
    // Answers a login too, but these cases expect one request: with a session token set, the
    // client asks for the file directly.
    const auto good = [] (const FakeCloudServer::Request& r, int)
    {
        return r.path == "/login" ? FakeCloudServer::Response::text (200, R"({"token":"fresh"})")
                                  : FakeCloudServer::Response::text (200, sampleBytes);
    };
    const std::vector<Case> cases{
        {"plain", good, -1, true, "", 1},
        {"listed size matches", good, sampleBytes.length(), true, "", 1},
        {"listed size differs", good, 3, false, "Download failed (200): Downloaded size", 1},
        {"truncated", [] (const auto&, int)
         {
             auto r = FakeCloudServer::Response::text (200, sampleBytes);
             // Announces 4096 bytes while the body has 23, as when a connection breaks off midway.
             // A status of 200 alone must not make this a success.
             r.declaredLength = 4096;
             return r;
         },
         -1, false, "Download failed (", 1},
        {"500", [] (const auto&, int) { return FakeCloudServer::Response::text (500, "broken"); }, -1, false,
         "Download failed (500): broken", 1},
        {"401 then login", [] (const FakeCloudServer::Request& r, int i)
         {
             if (r.path == "/login")
                 return FakeCloudServer::Response::text (200, R"({"token":"fresh"})");
             // The index counts all requests from 0: the file request gets 401, request 1 is the
             // login, and request 2 is the retry that succeeds, three in all. If the login is
             // refused, as in the next case, there is no retry and the count stays at two.
             return i == 0 ? FakeCloudServer::Response::text (401, "expired") : FakeCloudServer::Response::text (200, sampleBytes);
         },
         -1, true, "", 3},
        {"401 and login refused", [] (const FakeCloudServer::Request& r, int)
         { return FakeCloudServer::Response::text (r.path == "/login" ? 403 : 401, "no"); },
         -1, false, "Login failed (403): no", 2},
    };
    for (const auto& c : cases)
    {
        // Each case gets its own cache, server and client; a file left by an earlier case could
        // otherwise be reused without a request.
        Cache cache;
        FakeCloudServer server (c.handler);
        CloudSamplesClient client;
        client.setSessionToken ("tok");
        const auto r = download (client, server.baseUrl() + "/", "Kit/kick 1.wav", cache.folder, c.expectedSize);
        EXPECT_EQ (r.file.existsAsFile(), c.ok) << c.name;
        EXPECT_TRUE (r.error.startsWith (c.errorStart)) << c.name << ": " << r.error;
        EXPECT_EQ (server.requestCount(), c.requests) << c.name;
        const auto target = cache.folder.getChildFile ("Kit/kick 1.wav");
        // A failed download must leave nothing under the final name, or a later call could take it
        // for a cached sample.
        EXPECT_EQ (target.existsAsFile(), c.ok) << c.name;
        if (c.ok)
        {
            EXPECT_EQ (target.loadFileAsString(), sampleBytes) << c.name;
        }
        // No partial or temporary file is left.
        EXPECT_EQ (cache.folder.findChildFiles (juce::File::findFiles, true).size(), c.ok ? 1 : 0) << c.name;
        ASSERT_GT (server.requestCount(), 0);
        // The slash in the key is encoded, so the server sees one segment after "/files/", and the
        // slash added to the base address is not doubled.
        EXPECT_EQ (server.requests()[0].path, "/files/Kit%2Fkick%201.wav");
        EXPECT_TRUE (server.tokenLeaks().isEmpty());
    }
}

TEST (CloudSamplesClient, CachedFilesAreReusedOnlyAtTheirListedSize)
{
    Cache cache;
    FakeCloudServer server ([] (const auto&, int) { return FakeCloudServer::Response::text (200, sampleBytes); });
    CloudSamplesClient client;
    client.setSessionToken ("tok");
    const auto cached = cache.folder.getChildFile ("a.wav");
    // "stale" is 5 bytes long. Listed as 5 it is served from the cache with no request; listed as
    // 23 it no longer fits and is downloaded again over the old file. Only the size is compared,
    // not the content.
    ASSERT_TRUE (cached.replaceWithText ("stale"));
    auto r = download (client, server.baseUrl(), "a.wav", cache.folder, 5);
    EXPECT_TRUE (r.fromCache);
    EXPECT_EQ (server.requestCount(), 0);
    r = download (client, server.baseUrl(), "a.wav", cache.folder, sampleBytes.length());
    EXPECT_FALSE (r.fromCache);
    EXPECT_EQ (server.requestCount(), 1);
    EXPECT_EQ (cached.loadFileAsString(), sampleBytes);
}

TEST (CloudSamplesClient, NewerDownloadsSupersedeQueuedOnes)
{
    Cache cache;
    FakeCloudServer server ([] (const FakeCloudServer::Request& r, int)
    {
        // Holds the list request for 300 ms so that the three downloads queue up behind it.
        if (r.path == "/dumpfile")
            juce::Thread::sleep (300);
        return FakeCloudServer::Response::text (200, r.path == "/dumpfile" ? juce::String ("{\"files\":[]}") : sampleBytes);
    });
    CloudSamplesClient client;
    client.setSessionToken ("tok");
    std::optional<CloudSamplesClient::Result> list;
    std::vector<CloudSamplesClient::DownloadResult> results (3);
    // Set by the callback, because a default result alone would not show whether a reply had come.
    std::vector<bool> done (3, false);
    client.listFiles (server.baseUrl(), {}, {}, [&] (const auto& r) { list = r; });
    for (int i = 0; i < 3; ++i)
        client.downloadFile (server.baseUrl(), "u", "p", "s" + juce::String (i) + ".wav", cache.folder,
                             [&, i] (const auto& r)
                             {
                                 results[(size_t)i] = r;
                                 done[(size_t)i] = true;
                             });
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return done[0] && done[1] && done[2] && list.has_value(); }));
    // Superseded downloads still get their callback, marked as cancelled, so a caller waiting on
    // one is not left hanging.
    EXPECT_TRUE (results[0].cancelled);
    EXPECT_TRUE (results[1].cancelled);
    EXPECT_FALSE (results[2].cancelled);
    EXPECT_TRUE (results[2].file.existsAsFile());
    EXPECT_TRUE (list->error.isEmpty());
    // The list and the last download: the two cancelled ones never reached the server, and the
    // list itself was not superseded.
    EXPECT_EQ (server.requestCount(), 2);
}

TEST (CloudSamplesClient, PlainHttpToAnotherHostIsRefused)
{
    Cache cache;
    CloudSamplesClient client;
    client.setSessionToken ("tok");
    const auto r = download (client, "http://192.0.2.9", "a.wav", cache.folder);
    EXPECT_FALSE (r.file.existsAsFile());
    // Either message will do, depending on which step meets the refusal first; the 0 in both means
    // there was no HTTP reply.
    EXPECT_TRUE (r.error.startsWith ("Login failed (0)") || r.error.startsWith ("Download failed (0)")) << r.error;
}
