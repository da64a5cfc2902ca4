/*
 * Runs the update checker against a local HTTP server and reads both sides: the request it sent
 * and the result it reports. The fixture points the checker at a base URL through an environment
 * variable, starts its thread and pumps messages until the result callback fires. Replies with an
 * update, a server error, no listener and an unexpected JSON shape are tried. The last test needs
 * no server and reads the skipped version from a file in the application data folder.
 */
#include "dialogs/SoftwareUpdateChecker.h"
#include "support/LoopbackHttpServer.h"
#include "support/TemporaryHome.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace
{
class UpdateCheck : public ::testing::Test
{
protected:
    VirodadTest::TemporaryHome home;

    // The variable belongs to the whole process, so it is removed to keep one test's server
    // address out of the next test.
    void TearDown() override { unsetenv ("TAVLUNE_CLOUD_BASE_URL"); }

    juce::File appData (const char* name) const
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Virodad")
            .getChildFile (name);
    }

    std::optional<SoftwareUpdateChecker::UpdateInfo> check (const juce::String& baseUrl)
    {
        // Set before the checker's thread starts, so the thread sees this test's address and the
        // environment is not changed while it reads it.
        setenv ("TAVLUNE_CLOUD_BASE_URL", baseUrl.toRawUTF8(), 1);
        std::optional<SoftwareUpdateChecker::UpdateInfo> result;
        int calls = 0;
        {
            // Lives in an inner scope so that it is destroyed before the second pump. The callback
            // writes to locals of this method, which are still alive then.
            SoftwareUpdateChecker checker;
            checker.appVersion = "2.5.0.0";
            checker.appTrain = "dev";
            checker.onResult = [&] (const SoftwareUpdateChecker::UpdateInfo& info)
            {
                ++calls;
                result = info;
            };
            checker.startThread (juce::Thread::Priority::low);
            // Gives up after the time limit, in which case the result stays empty and the caller's
            // has_value check fails.
            VirodadTest::pumpMessagesUntil ([&] { return calls > 0; }, 15000);
        }
        VirodadTest::pumpMessages (50);
        // The extra pump lets a second or late result show itself. Zero calls is allowed here
        // because the callers check for a missing result themselves.
        EXPECT_LE (calls, 1);
        return result;
    }
};

TEST_F (UpdateCheck, AnUpdateOfferedByTheServerIsReadFromItsReply)
{
    VirodadTest::LoopbackHttpServer server (
        200, R"({"update_available": true, "latest_version": "2.6.0.0", "current_version": "2.5.0.0",
        "release_date": "2027-01-05T10:00:00Z", "is_critical": false, "release_name": 7})");
    const auto info = check ("http://127.0.0.1:" + juce::String (server.port()));
    ASSERT_TRUE (info.has_value());
    EXPECT_TRUE (info->success);
    EXPECT_EQ (info->statusCode, 200);
    EXPECT_TRUE (info->updateAvailable);
    EXPECT_EQ (info->latestVersion, "2.6.0.0");
    EXPECT_EQ (info->releaseDate, "2027-01-05T10:00:00Z");
    EXPECT_EQ (info->releaseName, "7"); // a number becomes its text
    EXPECT_EQ (info->downloadUrl, "");

    const auto request = server.received();
    EXPECT_TRUE (request.startsWith ("POST /v1/update/check ")) << request;
    EXPECT_TRUE (request.containsIgnoreCase ("Content-Type: application/json")) << request;
    // The body starts after the first blank line, which ends the HTTP headers.
    const auto sent = juce::JSON::parse (request.fromFirstOccurrenceOf ("\r\n\r\n", false, false));
    EXPECT_EQ (sent["app_name"].toString(), "Virodad");
    EXPECT_EQ (sent["app_version"].toString(), "2.5.0.0");
    EXPECT_EQ (sent["app_train"].toString(), "dev");
    EXPECT_EQ (sent["os_type"].toString(), "linux");
    EXPECT_EQ (sent["cpu_arch"].toString(), "x86_64");
    // The id sent is the one stored, made on first use.
    const auto id = appData ("install_id.txt").loadFileAsString();
    EXPECT_EQ (id.length(), 36);
    EXPECT_EQ (sent["install_id"].toString(), id);
    // The result keeps the request text exactly as it went over the wire, not a rebuilt
    // equivalent.
    EXPECT_EQ (info->requestJson, request.fromFirstOccurrenceOf ("\r\n\r\n", false, false));
}

TEST_F (UpdateCheck, FailuresComeBackQuietlyAsUnsuccessful)
{
    {
        VirodadTest::LoopbackHttpServer server (500, "server trouble");
        // A failed check still reports a result, so the caller can tell an error status from no
        // answer at all.
        const auto info = check ("http://127.0.0.1:" + juce::String (server.port()));
        ASSERT_TRUE (info.has_value());
        EXPECT_FALSE (info->success);
        EXPECT_EQ (info->statusCode, 500);
        EXPECT_FALSE (info->updateAvailable);
    }
    {
        // Nobody listens on that port once the listener is closed.
        const int port = VirodadTest::closedLoopbackPort();
        const auto info = check ("http://127.0.0.1:" + juce::String (port));
        ASSERT_TRUE (info.has_value());
        EXPECT_FALSE (info->success);
        EXPECT_EQ (info->responseText, "(no response)");
    }
    {
        VirodadTest::LoopbackHttpServer server (200, "[true]");
        const auto info = check ("http://127.0.0.1:" + juce::String (server.port()));
        ASSERT_TRUE (info.has_value());
        // The array is valid JSON with status 200, so the check itself succeeds; it simply holds
        // no update fields.
        EXPECT_TRUE (info->success);
        EXPECT_FALSE (info->updateAvailable); // only an object is read
        EXPECT_EQ (info->responseText, "[true]");
    }
}

TEST_F (UpdateCheck, ASkippedVersionStaysQuietUnlessTheUpdateIsCritical)
{
    // The folder may not exist yet in a new home, and the file below is written into it.
    appData ("skipped_version.txt").getParentDirectory().createDirectory();
    // The space and line end around the version check that the stored text is trimmed before it is
    // compared.
    appData ("skipped_version.txt").replaceWithText (" 2.6.0.0\n");
    SoftwareUpdateChecker::UpdateInfo info;
    info.latestVersion = "2.6.0.0";
    EXPECT_TRUE (isUpdateSkipped (info));
    info.isCritical = true;
    EXPECT_FALSE (isUpdateSkipped (info));
    info.isCritical = false;
    info.latestVersion = "2.7.0.0";
    EXPECT_FALSE (isUpdateSkipped (info));
}
} // namespace
