/*
 * Checks how a create-project reply is read and what the client sends for one. The first test
 * hands status and body pairs straight to the parser; the other two run a real client against a
 * local fake server and pump messages while the callback is outstanding.
 */
#include "cloud/CloudProjectsClient.h"
#include "cloud/FakeCloudServer.h"

#include "Common/SafeJson.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace VirodadCollab;
using VirodadTest::FakeCloudServer;

TEST (CloudProjectsClient, Replies)
{
    struct Case
    {
        int status;
        const char* reply;
        bool ok;
        const char* error;
        int collaborators;
    };
    for (const auto& c : {Case{201, R"({"id":"p1","collaborators":[1,2,3],"latest_seq":4})", true, "", 3},
                          Case{200, R"({"id":"p2"})", true, "", 0},
                          // A success without an id cannot be saved under: refused rather than used with an empty id.
                          Case{200, "not json", false, "Cloud project reply has no id.", 0},
                          Case{403, R"({"error":"quota"})", false, "quota", 0}, Case{403, R"({"error":""})", false, "HTTP 403", 0},
                          Case{0, "", false, "HTTP 0", 0}})
    {
        // Error text has a fixed order of sources: the body's own non-empty error, else "HTTP" and
        // the status. So 403 with an empty error string reads "HTTP 403".
        const auto r = CloudProjectsClient::readCreateReply (c.status, c.reply);
        EXPECT_EQ (r.ok, c.ok) << c.reply;
        EXPECT_EQ (r.error, c.error) << c.reply;
        EXPECT_EQ (r.project.collaboratorCount, c.collaborators) << c.reply;
        EXPECT_EQ (r.status, c.status);
    }
}

TEST (CloudProjectsClient, CreateSendsTheMetadataAsJson)
{
    FakeCloudServer server ([] (const auto&, int) { return FakeCloudServer::Response::text (201, R"({"id":"new-1","title":"x"})"); });
    // The two extra slashes must be trimmed before the path is joined, or the path check below
    // would see more than "/v1/projects".
    CloudProjectsClient client (server.baseUrl() + "//", "tok");
    std::optional<CloudProjectsClient::CreateResult> result;
    // Quotes, a backslash and a two-byte character survive the round trip only if escaping and
    // UTF-8 are both right.
    const auto title = juce::String::fromUTF8 ("Say \"hi\" \\ caf\xc3\xa9");
    client.createProject (title, "private", "", "a, b", [&] (const auto& r) { result = r; });
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return result.has_value(); }));
    EXPECT_TRUE (result->ok);
    EXPECT_EQ (result->project.id, "new-1");
    const auto request = server.requests().at (0);
    EXPECT_EQ (request.verb, "POST");
    EXPECT_EQ (request.path, "/v1/projects");
    EXPECT_EQ (request.header ("Content-Type"), "application/json");
    juce::var body;
    ASSERT_TRUE (Virodad::parseJsonSafely (request.body.toString(), body).wasOk());
    EXPECT_EQ (body["title"].toString(), title);
    EXPECT_TRUE (body.hasProperty ("description"));
    EXPECT_EQ (body["tags"].toString(), "a, b");
}

TEST (CloudProjectsClient, NoCallbackAfterTheClientIsGone)
{
    FakeCloudServer server ([] (const auto&, int) { return FakeCloudServer::Response::text (201, R"({"id":"x"})"); });
    // Declared outside the block so that a late callback would still write to a live variable.
    bool called = false;
    {
        CloudProjectsClient client (server.baseUrl(), "tok");
        client.createProject ("t", "public", "", "", [&] (const auto&) { called = true; });
    }
    // The result is ignored on purpose: the test holds whether or not the request got out before
    // the client was destroyed.
    VirodadTest::pumpMessagesUntil ([&] { return server.requestCount() > 0; });
    VirodadTest::pumpMessages (300);
    EXPECT_FALSE (called);
}
