/*
 * Checks the helpers under the cloud clients and then the request runner that uses them. Hashing,
 * percent encoding, address refusal, token masking and header building are tested as plain
 * functions; the last three tests send requests through the runner. A request that gets no HTTP
 * reply, whether refused locally or not answered, comes back with status 0.
 */
#include "cloud/CloudHashes.h"
#include "cloud/CloudRequest.h"
#include "cloud/FakeCloudServer.h"

#include "Common/AppLog.h"

#include <gtest/gtest.h>

using namespace VirodadCollab;

TEST (CloudHashes, KnownDigests)
{
    EXPECT_EQ (Virodad::sha256HexOfText (""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ (Virodad::sha256HexOfText ("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    juce::TemporaryFile file;
    ASSERT_TRUE (file.getFile().replaceWithText ("abc"));
    EXPECT_EQ (Virodad::sha256HexOfFile (file.getFile()), Virodad::sha256HexOfText ("abc"));
    // A file that cannot be read gives an empty string, which callers must tell apart from the
    // digest of empty content above.
    EXPECT_EQ (Virodad::sha256HexOfFile (file.getFile().getSiblingFile ("missing-for-sure")), "");
    EXPECT_TRUE (Virodad::isCloudContentHash (Virodad::sha256HexOfText ("x")));
    // Only lower-case hex counts as a content hash, so one blob cannot go by two spellings.
    EXPECT_FALSE (Virodad::isCloudContentHash (Virodad::sha256HexOfText ("x").toUpperCase()));
}

TEST (CloudRequest, PercentEncodingModes)
{
    struct Case
    {
        const char* text;
        const char* path;
        const char* parameter;
    };
    // Both modes encode the slash, so "a b/c" stays a single path segment. They differ on a few
    // marks: the path form escapes "~" but keeps the comma and "*!'$", the parameter form does the
    // reverse.
    for (const auto& c : {Case{"a b/c", "a%20b%2Fc", "a%20b%2Fc"}, Case{"x~y,z", "x%7Ey,z", "x~y%2Cz"},
                          Case{"p+q", "p%2Bq", "p%2Bq"}, Case{"(A-z_0.9)*!'$", "(A-z_0.9)*!'$", "(A-z_0.9)%2A%21%27%24"},
                          Case{"\xc3\xa9", "%C3%A9", "%C3%A9"}})
    {
        // Decoded as UTF-8 first, so the last case is one character that must come out as its two
        // bytes, %C3%A9.
        const auto text = juce::String::fromUTF8 (c.text);
        EXPECT_EQ (percentEncodePath (text), c.path) << c.text;
        EXPECT_EQ (percentEncodeParameter (text), c.parameter) << c.text;
    }
}

TEST (CloudRequest, PlainAddressesOnlyToThisComputer)
{
    struct Case
    {
        const char* url;
        bool allowed;
    };
    // The host has to match as a whole: a name that merely begins with the loopback address is
    // refused, and so is a host placed after a user name and "@". Encrypted schemes pass for other
    // hosts, while an empty or relative address has no scheme to judge and is refused.
    for (const auto& c : {Case{"https://api.example.org/v1", true}, Case{"wss://api.example.org/collab", true},
                          Case{"http://127.0.0.1:8080/x", true}, Case{"http://localhost/x", true},
                          Case{"ws://[::1]:99/x", true}, Case{"http://api.example.org/x", false},
                          Case{"ws://10.0.0.1/x", false}, Case{"http://127.0.0.1.evil.org/x", false},
                          Case{"http://user@evil.org/x", false}, Case{"ftp://127.0.0.1/x", false},
                          Case{"", false}, Case{"/v1/assets", false}})
        EXPECT_EQ (refusalOfCloudAddress (c.url).isEmpty(), c.allowed) << c.url;
}

TEST (CloudRequest, TokensAreMaskedInAddresses)
{
    // Masking stops at the next "&", so the parameters after the token stay readable in a log;
    // with no "&" it runs to the end of the text.
    EXPECT_EQ (maskTokenInAddress ("wss://h/collab/project/p?token=s3cr%2Bt&sinceSeq=-1&pv=3"),
               "wss://h/collab/project/p?token=***&sinceSeq=-1&pv=3");
    EXPECT_EQ (maskTokenInAddress ("failed: wss://h/l?token=abc"), "failed: wss://h/l?token=***");
    EXPECT_EQ (maskTokenInAddress ("no secret here"), "no secret here");
}

TEST (CloudRequest, TrailingSlashesAndHeaders)
{
    EXPECT_EQ (trimTrailingSlashes ("https://h//"), "https://h");
    EXPECT_EQ (buildAuthHeaders ("t", false), "Authorization: Bearer t\r\n");
    EXPECT_EQ (buildAuthHeaders ("t", true), "Authorization: Bearer t\r\nContent-Type: application/json\r\n");
}

TEST (CloudRequest, RefusedAddressSendsNothingAndLogsNoToken)
{
    // The log may already hold text from earlier tests, so only what is added after this length is
    // searched.
    const auto before = Virodad::AppLog::getLogFile().loadFileAsString().length();
    const auto reply = runCloudRequest ({"http://192.0.2.1/x?token=leaky", "GET", {}, buildAuthHeaders ("leaky", false), 1000});
    EXPECT_EQ (reply.status, 0);
    const auto logged = Virodad::AppLog::getLogFile().loadFileAsString().substring (before);
    EXPECT_TRUE (logged.contains ("request refused")) << logged;
    EXPECT_FALSE (logged.contains ("leaky")) << logged;
}

TEST (CloudRequest, VerbBodyAndStatusReachTheServer)
{
    VirodadTest::FakeCloudServer server ([] (const auto&, int) { return VirodadTest::FakeCloudServer::Response::text (201, "made"); });
    CloudRequest request{server.baseUrl() + "/v1/things", "PUT", {}, buildAuthHeaders ("tok", true), 5000};
    // Two bytes exactly, without the string's terminating zero, which would otherwise be part of
    // the body.
    request.body.append ("{}", 2);
    const auto reply = runCloudRequest (request);
    EXPECT_EQ (reply.status, 201);
    EXPECT_EQ (reply.text, "made");
    // An assert, not an expectation: the next line indexes the first request.
    ASSERT_EQ (server.requestCount(), 1);
    const auto seen = server.requests()[0];
    EXPECT_EQ (seen.verb, "PUT");
    EXPECT_EQ (seen.path, "/v1/things");
    EXPECT_EQ (seen.header ("Authorization"), "Bearer tok");
    EXPECT_EQ (seen.body.toString(), "{}");
    EXPECT_TRUE (server.tokenLeaks().isEmpty());
}

TEST (CloudRequest, NoServerIsStatusZero)
{
    juce::StreamingSocket probe;
    // Port 0 lets the system pick a free port. Closing the listener leaves a number nobody should
    // be answering on.
    probe.createListener (0, "127.0.0.1");
    const int port = probe.getBoundPort();
    probe.close();
    EXPECT_EQ (runCloudRequest ({"http://127.0.0.1:" + juce::String (port) + "/x", "GET", {}, {}, 2000}).status, 0);
}
