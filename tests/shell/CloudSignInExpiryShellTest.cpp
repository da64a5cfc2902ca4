#include "ShellMaker.h"
#include "app/settings/SettingsFile.h"
#include "cloud/FakeCloudServer.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "support/MessagePump.h"
#include "widgets/ToastNotification.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The start-up check of a sign-in from an earlier run, in the running window:
// only a service that rejects the token (401) signs the user out, with a toast.
namespace
{
class CloudSignInExpiry : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
};

TEST_F (CloudSignInExpiry, OnlyARejectedTokenIsForgottenAndTold)
{
    const struct
    {
        int status;
        bool signedOut;
    } cases[] = {{401, true}, {403, false}, {500, false}};
    for (const auto& c : cases)
    {
        VirodadTest::FakeCloudServer rest ([&c] (const VirodadTest::FakeCloudServer::Request&, int)
                                           { return VirodadTest::FakeCloudServer::Response::text (c.status, "{}"); });
        setenv ("TAVLUNE_CLOUD_BASE_URL", rest.baseUrl().toRawUTF8(), 1);
        // Signed in during an earlier run (a settings file of the older form, which a load moves into the credential store).
        ASSERT_TRUE (Virodad::settingsFile().replaceWithText (R"(<VirodadSettings cloudSessionToken="tok-earlier-run"/>)"));
        auto shell = VirodadTest::makeShell (engine, devices, true);
        ASSERT_EQ (shell->cloudSessionToken(), "tok-earlier-run");
        const auto requestsBefore = rest.requestCount();
        shell->checkCloudSessionExpiry();
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return rest.requestCount() > requestsBefore; })) << c.status;
        const auto told = [&shell]
        {
            const auto* toast = shell->getToast();
            return toast != nullptr && toast->getMessage() == "Your Virodad sign-in has expired. Please sign in again.";
        };
        if (c.signedOut)
        {
            EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->cloudSessionToken().isEmpty() && told(); })) << c.status;
            shell.reset();
            shell = VirodadTest::makeShell (engine, devices, true);
            EXPECT_TRUE (shell->cloudSessionToken().isEmpty()) << "no token is kept for the next start";
        }
        else
        {
            VirodadTest::pumpMessages (300);
            EXPECT_EQ (shell->cloudSessionToken(), "tok-earlier-run") << c.status;
            EXPECT_FALSE (told()) << c.status;
        }
        shell.reset();
        unsetenv ("TAVLUNE_CLOUD_BASE_URL");
    }
}
} // namespace
