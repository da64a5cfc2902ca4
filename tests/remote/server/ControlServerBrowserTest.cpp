#include "ControlTestClient.h"
#include "remote/server/TlsCredentials.h"
#include "remote/server/WebSocketControlServer.h"

#include <gtest/gtest.h>

#include <mutex>

namespace Virodad
{
namespace
{
using namespace ControlTest;

// A transport and two faders behind the command handler, on the server's threads.
struct FakeMixer
{
    std::mutex lock;
    bool playing = false;
    double volumes[2] {1.0, 0.8};

    juce::var handle (const juce::String& method, const juce::var& params)
    {
        const std::scoped_lock guard (lock);
        auto* data = new juce::DynamicObject();
        if (method == "transport.start" || method == "transport.stop")
            playing = method == "transport.start";
        else if (method == "track.setVolume")
        {
            const auto index = (int) params["trackIndex"];
            if (index < 0 || index > 1)
                return juce::JSON::parse (R"({"ok":false,"error":{"code":"INVALID_PARAM","message":"no such track"}})");
            volumes[index] = (double) params["value"];
        }
        if (method == "transport.getState")
        {
            data->setProperty ("playing", playing);
            data->setProperty ("bpm", 120.0);
        }
        if (method == "mixer.getState")
        {
            juce::Array<juce::var> tracks;
            for (int i = 0; i < 2; ++i)
            {
                auto* track = new juce::DynamicObject();
                track->setProperty ("name", "Track " + juce::String (i + 1));
                track->setProperty ("volume", volumes[i]);
                tracks.add (juce::var (track));
            }
            data->setProperty ("tracks", tracks);
        }
        auto* reply = new juce::DynamicObject();
        reply->setProperty ("ok", true);
        reply->setProperty ("data", juce::var (data));
        return juce::var (reply);
    }
};

TEST (ControlServerBrowser, SignsInFollowsASecondClientPlaysAndRefusesOtherOrigins)
{
    const auto source = juce::File (VIRODAD_SOURCE_DIR);
    const auto script = source.getChildFile ("tests/remote/browser/browser_remote.mjs");
    if (! juce::File ("/usr/bin/chromium").existsAsFile() || ! juce::File ("/usr/bin/node").existsAsFile()
        || ! source.getChildFile ("tests/remote/browser/node_modules/playwright-core").isDirectory())
        GTEST_SKIP() << "chromium, node or playwright-core (npm ci in tests/remote/browser) is missing";

    const auto folder = juce::File::createTempFile ("controlbrowser");
    folder.createDirectory();
    FakeMixer mixer;
    ServerLog log;
    WebSocketControlServer server;
    server.credentialsFolder = folder;
    server.webRoot = source.getChildFile ("remote/web");
    server.commandHandler = [&mixer] (const juce::String& method, const juce::var& params) { return mixer.handle (method, params); };
    server.authFailureDelayStepMs = 10;
    server.signInTimeLimitMs = 1000;
    server.setPassword ("browser secret");
    log.attach (server);
    const auto port = startOnFreePort (server);
    ASSERT_GT (port, 0) << log.text();
    // The credentials the server uses, made now so the browser can be told the key to trust.
    ASSERT_TRUE (loadOrCreateTlsCredentials (folder, currentLocalAddresses(), [] (const juce::String&) {}).isValid());

    juce::ChildProcess node;
    ASSERT_TRUE (node.start (juce::StringArray {"/usr/bin/node", script.getFullPathName(), juce::String (port),
                                                folder.getChildFile ("control-cert.pem").getFullPathName(), "browser secret"}));
    const auto output = node.readAllProcessOutput();
    ASSERT_TRUE (node.waitForProcessToFinish (90000));
    EXPECT_EQ (node.getExitCode(), 0u) << output << "\n" << log.text();
    {
        const std::scoped_lock guard (mixer.lock);
        EXPECT_TRUE (mixer.playing) << "the page's Play reached the handler";
        EXPECT_DOUBLE_EQ (mixer.volumes[1], 1.5);
    }
    EXPECT_TRUE (log.text().contains ("Handshake rejected: foreign Host or Origin")) << "the other origin was refused by the server";
    EXPECT_FALSE (log.text().contains ("browser secret"));
    server.stop();
    folder.deleteRecursively();
}
} // namespace
} // namespace Virodad
