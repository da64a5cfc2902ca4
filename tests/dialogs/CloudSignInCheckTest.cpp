/*
 * Checks how a failed user info request is judged and how the session token is loaded and erased.
 * Replies come from a loopback server with a fixed status, so each verdict follows from that
 * status alone. The settings test pairs a temporary file with a credential store whose entries it
 * can read directly.
 */
#include "app/settings/SettingsFile.h"
#include "dialogs/MemoryCredentials.h"
#include "cloud/CloudSamplesClient.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

namespace
{
TEST (CloudSignInCheck, OnlyARefusalByTheServiceEndsTheSignIn)
{
    struct Case
    {
        int status;
        bool expired;
    };
    // Only 401 counts as an expired sign-in. 403 and 500 are failures too, but treating them alike
    // would sign the user out over a server fault.
    for (const auto& c : {Case{401, true}, Case{403, false}, Case{500, false}})
    {
        VirodadTest::LoopbackHttpServer server (c.status, "{}");
        const auto r = CloudSamplesClient::requestUserInfo (server.baseUrl() + "/", "token-1");
        EXPECT_EQ (r.statusCode, c.status);
        EXPECT_EQ (CloudSamplesClient::isExpiredSignIn (r), c.expired) << c.status;
        EXPECT_TRUE (server.received().contains ("Cookie: session=token-1"));
    }
    // Nothing listens on this port, so no status arrives; being offline must not end the sign-in
    // either.
    const auto none = CloudSamplesClient::requestUserInfo (
        "http://127.0.0.1:" + juce::String (VirodadTest::closedLoopbackPort()), "token-1");
    EXPECT_FALSE (CloudSamplesClient::isExpiredSignIn (none));
    // The token never goes to a plain-http server elsewhere.
    EXPECT_EQ (CloudSamplesClient::requestUserInfo ("http://example.org", "t").error, "Cloud base URL is not secure.");
    // The address here is https, so the empty token is the only reason left to refuse.
    EXPECT_EQ (CloudSamplesClient::requestUserInfo ("https://example.org", "").error, "No session token.");

    VirodadTest::LoopbackHttpServer ok (200, R"({"email":"a@b.c","id":"7","role":"user"})");
    EXPECT_TRUE (CloudSamplesClient::requestUserInfo (ok.baseUrl(), "t").ok);
}

TEST (CloudSignInCheck, AClearedTokenLeavesTheCredentialStore)
{
    juce::TemporaryFile file (".xml");
    MemoryCredentials store;
    // The settings file has no contents yet, so the token loaded below can only come from the
    // store.
    store.entries.set ("Virodad/cloudSessionToken", "token-1");
    Virodad::SettingsFile settings (file.getFile(), store);
    Virodad::SettingsValues values;
    settings.load (values, {});
    EXPECT_EQ (settings.cloudSessionToken, "token-1");
    // What the shell does on a 401: forget the token, save once.
    settings.cloudSessionToken = {};
    ASSERT_TRUE (settings.save (values, {}));
    EXPECT_TRUE (store.entries["Virodad/cloudSessionToken"].isEmpty());
    // The token must not end up in the settings file as plain text either.
    EXPECT_FALSE (file.getFile().loadFileAsString().contains ("token-1"));
}
} // namespace
