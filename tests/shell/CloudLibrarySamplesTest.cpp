#include "browser/BrowserPanel.h"
#include "cloud/CloudSamplesClient.h"
#include "cloud/FakeCloudServer.h"
#include "shell/ops/CloudLibrarySamples.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace
{
using VirodadTest::FakeCloudServer;
using Virodad::CloudLibrarySamples;

const juce::String body = "RIFF....WAVEfmt served";

// The cache of one test, a browser, a client of its own and the messages shown.
struct Library
{
    explicit Library (FakeCloudServer::Handler handler) : server (std::move (handler))
    {
        cache.createDirectory();
        browser.setCloudCredentials (server.baseUrl(), {}, {}, cache);
        browser.setCloudAuthToken ("tok");
        CloudLibrarySamples::Dependencies d;
        d.cacheFolder = [this] { return cache; };
        d.browser = [this] { return browserGone ? nullptr : &browser; };
        d.showMessage = [this] (const juce::String& t, const juce::String& m) { messages.add (t + ": " + m); };
        d.access = [this] { return CloudLibrarySamples::Access { server.baseUrl(), {}, {}, "tok" }; };
        samples = std::make_unique<CloudLibrarySamples> (std::move (d));
    }
    ~Library() { cache.getParentDirectory().deleteRecursively(); }

    // The browser's listing names the key at this size.
    void list (const juce::String& key, juce::int64 size)
    {
        auto& files = browser.getCloudSamplesModel()->files;
        for (auto& f : files)
            if (f.key == key)
            {
                f.size = size;
                return;
            }
        Virodad::Browser::CloudSampleEntry entry;
        entry.key = key;
        entry.size = size;
        files.push_back (entry);
    }

    // The file handed over, or none once the request has settled. A call that
    // should come to nothing waits answerMs for the file or message it must not bring.
    std::optional<juce::File> fetch (const juce::String& key, int settleMs = 400, int answerMs = 30000)
    {
        std::optional<juce::File> got;
        samples->ensureCloudSampleCached (key, [&] (const juce::File& f) { got = f; });
        EXPECT_FALSE (got.has_value()) << "handed over before the call returned";
        VirodadTest::pumpMessagesUntil ([&] { return got.has_value() || !messages.isEmpty(); }, answerMs);
        VirodadTest::pumpMessages (settleMs);
        return got;
    }

    FakeCloudServer server;
    juce::File cache = juce::File::createTempFile ("library").getChildFile ("cloud");
    BrowserPanel browser;
    bool browserGone = false;
    juce::StringArray messages;
    std::unique_ptr<CloudLibrarySamples> samples;
};

FakeCloudServer::Handler serving (int status, const juce::String& text)
{
    return [status, text] (const FakeCloudServer::Request&, int) { return FakeCloudServer::Response::text (status, text); };
}
} // namespace

TEST (CloudLibrarySamples, FailureMessagesFollowTheStatusAndTheErrorText)
{
    const juce::String signIn = "Cloud sample download failed because the cloud service rejected the sign-in request. Open My "
                                "Account and sign in again, then retry the sample.";
    const struct
    {
        int status;
        const char* error;
        juce::String expected;
    } cases[] = {
        {403, "anything", signIn},
        {401, "", signIn},
        {500, "login FAILED (500): x", signIn},
        {404, "blocked by TURNSTILE", signIn},
        {502, "Bad gateway", "Cloud sample download failed because the cloud service returned an error. Please retry later."},
        {404, "Not found", "Cloud sample download failed (404)."},
        {0, "Connection refused", "Cloud sample download failed. Check your internet connection and cloud sample settings."},
    };
    for (const auto& c : cases)
        EXPECT_EQ (CloudLibrarySamples::failureMessage (c.status, c.error), c.expected) << c.status << " " << c.error;
}

TEST (CloudLibrarySamples, ADownloadLandsInTheCacheAndIsHandedOverWithTheRowMarkedMeanwhile)
{
    Library s (serving (200, body));
    std::optional<juce::File> got;
    s.samples->ensureCloudSampleCached ("Kit/kick 1.wav", [&] (const juce::File& f) { got = f; });
    EXPECT_TRUE (s.browser.isCloudSampleDownloading ("Kit/kick 1.wav"));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return got.has_value(); }, 30000));
    EXPECT_EQ (*got, s.cache.getChildFile ("Kit/kick 1.wav"));
    EXPECT_EQ (got->loadFileAsString(), body);
    EXPECT_FALSE (s.browser.isCloudSampleDownloading ("Kit/kick 1.wav"));
    EXPECT_EQ (s.server.requestCount(), 1);
    EXPECT_TRUE (s.messages.isEmpty());
}

// A drop's download is kept: a preview clicked while it runs supersedes only
// other previews, and two drops of one key share one download.
TEST (CloudLibrarySamples, AKeptDownloadSurvivesALaterPreviewAndIsSharedByItsKey)
{
    juce::WaitableEvent release;
    std::atomic<int> dropRequests { 0 };
    Library s ([&] (const FakeCloudServer::Request& r, int) {
        if (r.path.contains ("slow"))
        {
            ++dropRequests;
            release.wait (20000);
            return FakeCloudServer::Response::text (200, body + " slow");
        }
        return FakeCloudServer::Response::text (200, body);
    });
    std::optional<juce::File> dropped, droppedAgain, previewed;
    s.samples->ensureCloudSampleCached ("Kit/slow.wav", [&] (const juce::File& f) { dropped = f; },
                                        CloudLibrarySamples::Request::kept);
    s.samples->ensureCloudSampleCached ("Kit/slow.wav", [&] (const juce::File& f) { droppedAgain = f; },
                                        CloudLibrarySamples::Request::kept);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return dropRequests.load() == 1; }, 30000));
    // The server answers one request at a time: the preview waits behind the drop.
    s.samples->ensureCloudSampleCached ("Kit/fast.wav", [&] (const juce::File& f) { previewed = f; });
    VirodadTest::pumpMessages (300);
    release.signal();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return dropped.has_value() && droppedAgain.has_value() && previewed.has_value(); }, 30000));
    EXPECT_EQ (*dropped, s.cache.getChildFile ("Kit/slow.wav"));
    EXPECT_EQ (*droppedAgain, *dropped);
    EXPECT_EQ (dropped->loadFileAsString(), body + " slow");
    EXPECT_EQ (previewed->loadFileAsString(), body);
    EXPECT_EQ (dropRequests.load(), 1);
    EXPECT_FALSE (s.browser.isCloudSampleDownloading ("Kit/slow.wav"));
    EXPECT_TRUE (s.messages.isEmpty());
    // No download leaves a temporary file behind.
    EXPECT_EQ (s.cache.getChildFile ("Kit").getNumberOfChildFiles (juce::File::findFiles), 2);
}

// A cached file is reused without a request (from a later message), unless
// the listing names another size: then it is fetched again and replaced.
TEST (CloudLibrarySamples, ACachedFileIsReusedOnlyAtItsListedSize)
{
    Library s (serving (200, body));
    const auto cached = s.cache.getChildFile ("a.wav");
    ASSERT_TRUE (cached.replaceWithText ("old"));
    EXPECT_EQ (s.fetch ("a.wav").value_or (juce::File()), cached);
    s.list ("a.wav", 3);
    EXPECT_EQ (s.fetch ("a.wav").value_or (juce::File()), cached);
    EXPECT_EQ (s.server.requestCount(), 0);
    EXPECT_EQ (cached.loadFileAsString(), "old");

    s.list ("a.wav", body.length());
    EXPECT_EQ (s.fetch ("a.wav").value_or (juce::File()), cached);
    EXPECT_EQ (s.server.requestCount(), 1);
    EXPECT_EQ (cached.loadFileAsString(), body);
}

// Keys that could leave the cache never name a file, there or outside: no
// request is made, nothing is handed over, the user is told.
TEST (CloudLibrarySamples, KeysLeavingTheCacheAndEmptyKeysHandOverNothing)
{
    Library s (serving (200, body));
    const auto outside = s.cache.getParentDirectory().getChildFile ("outside.wav");
    ASSERT_TRUE (outside.replaceWithText ("not a library file"));
    for (const auto* key : {"../outside.wav", "/etc/passwd", "Kit\\..\\..\\outside.wav", "~/outside.wav"})
    {
        SCOPED_TRACE (key);
        s.messages.clear();
        EXPECT_FALSE (s.fetch (key).has_value());
        EXPECT_EQ (s.messages.size(), 1);
        EXPECT_FALSE (s.browser.isCloudSampleDownloading (key));
    }
    s.messages.clear();
    // The fake server answers in milliseconds: a request made for the empty key would show in two seconds.
    EXPECT_FALSE (s.fetch ({}, 400, 2000).has_value());
    EXPECT_TRUE (s.messages.isEmpty());
    EXPECT_EQ (s.server.requestCount(), 0);
    EXPECT_EQ (outside.loadFileAsString(), "not a library file");
}

// With the browser's download indicator showing, a failure is shown there,
// not in a message box; a failed download leaves no file in the cache.
TEST (CloudLibrarySamples, AFailureShowsInTheVisibleIndicatorOrInAMessage)
{
    Library s (serving (403, "denied"));
    EXPECT_FALSE (s.fetch ("Kit/snare.wav").has_value());
    ASSERT_EQ (s.messages.size(), 1);
    EXPECT_TRUE (s.messages[0].startsWith ("Cloud Sample Download Failed: Cloud sample download failed because the cloud service "
                                           "rejected the sign-in request."));
    EXPECT_TRUE (s.messages[0].endsWith ("\n\nSample: snare.wav"));

    s.messages.clear();
    s.browser.setSize (300, 600);
    s.browser.showSamplePreviewPlaceholder ("snare.wav", "Kit/snare.wav");
    std::optional<juce::File> got;
    s.samples->ensureCloudSampleCached ("Kit/snare.wav", [&] (const juce::File& f) { got = f; });
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return s.server.requestCount() == 2
                                                             && !s.browser.isCloudSampleDownloading ("Kit/snare.wav"); },
                                                 30000));
    VirodadTest::pumpMessages (100);
    EXPECT_FALSE (got.has_value());
    EXPECT_TRUE (s.messages.isEmpty());
    EXPECT_EQ (s.browser.getSamplePreview().getTitle(), "snare.wav");
    EXPECT_TRUE (s.browser.getSamplePreview().getErrorText().contains ("sign in again"));
    EXPECT_FALSE (s.cache.getChildFile ("Kit/snare.wav").exists());
}

// A kept download that fails after the browser has gone (the window is
// closing) only logs: no message box opens over a closing window.
TEST (CloudLibrarySamples, AFailureAfterTheBrowserWentOpensNoMessage)
{
    Library s (serving (500, "broken"));
    std::optional<juce::File> got;
    s.samples->ensureCloudSampleCached ("Kit/tom.wav", [&] (const juce::File& f) { got = f; },
                                        CloudLibrarySamples::Request::kept);
    s.browserGone = true;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return s.server.requestCount() >= 1; }, 30000));
    VirodadTest::pumpMessages (800);
    EXPECT_FALSE (got.has_value());
    EXPECT_TRUE (s.messages.isEmpty()) << s.messages.joinIntoString ("|");
}
