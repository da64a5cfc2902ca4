// The Help menu's online windows in the running window: "Check for Updates..."
// with each answer the update server can give, and "News" with its cards or
// its message, against a stand-in API server on the loopback interface.

#include "cloud/FakeCloudServer.h"
#include "dialogs/NewsDialog.h"
#include "dialogs/UpdateDialog.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/DialogTestWindows.h"
#include "widgets/ThemedDialogContents.h"

#include "Common/ShortLivedThreads.h"

#include <gtest/gtest.h>

#include <mutex>

#include <algorithm>

#include <cstdlib>

namespace
{
using VirodadTest::FakeCloudServer;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
using DialogTest::openWindowOf;
using Message = Virodad::ThemedDialog::detail::MessageDialogContent;

constexpr int helpMenu = 4;

// One server for the whole test, answering one path with the reply a case
// sets (anything else: 404). The environment names it once, before the window
// starts: the window's threads read the environment (a library's first load
// does), and changing it under them crashes.
struct ApiServer
{
    std::mutex lock;
    juce::String path;
    int status = 404;
    juce::String body;
    FakeCloudServer http{[this] (const FakeCloudServer::Request& r, int)
                         {
                             const std::lock_guard<std::mutex> held (lock);
                             return r.path.upToFirstOccurrenceOf ("?", false, false) == path
                                        ? FakeCloudServer::Response::text (status, body)
                                        : FakeCloudServer::Response::text (404, "{}");
                         }};
    ApiServer() { setenv ("TAVLUNE_CLOUD_BASE_URL", http.baseUrl().toRawUTF8(), 1); }
    ~ApiServer() { unsetenv ("TAVLUNE_CLOUD_BASE_URL"); }

    // Returns how many requests came before, so a case reads only its own.
    size_t answer (const juce::String& p, int s, const juce::String& b)
    {
        {
            const std::lock_guard<std::mutex> held (lock);
            path = p;
            status = s;
            body = b;
        }
        return http.requests().size();
    }
    std::vector<FakeCloudServer::Request> requestsSince (size_t first) const
    {
        auto all = http.requests();
        all.erase (all.begin(), all.begin() + (std::ptrdiff_t) std::min (first, all.size()));
        return all;
    }
};

juce::StringArray labelTexts (juce::Component& root)
{
    juce::StringArray texts;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && label->isVisible())
            texts.add (label->getText());
        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (root);
    return texts;
}

class HelpMenuOnline : public VirodadTest::ProjectWindowFixture
{
protected:
    std::unique_ptr<ApiServer> server;
    void SetUp() override { server = std::make_unique<ApiServer>(); }
    void TearDown() override
    {
        DialogTest::closeAll();
        ProjectWindowFixture::TearDown();
        Virodad::ShortLivedThreads::waitForAll (5000);
        server.reset();
    }
};

// Every answer of the update server ends in what the user is told: a message
// for no reply and for no update, the update dialog (titled by how urgent it
// is) otherwise, whatever version was skipped before.
TEST_F (HelpMenuOnline, CheckForUpdatesAlwaysTellsTheOutcome)
{
    ASSERT_TRUE (openWindow ({}));
    shell->setReleaseChannel ("dev");
    // The user skipped 3.1.0 at an earlier start: the manual check still offers it.
    const auto skipped = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile ("Virodad/skipped_version.txt");
    ASSERT_TRUE (skipped.getParentDirectory().createDirectory());
    ASSERT_TRUE (skipped.replaceWithText ("3.1.0"));

    struct Case
    {
        const char* name;
        int status;
        juce::String body;
        juce::String messageText;     // a message box with this text, or
        juce::String dialogTitle;     // the update dialog with this title
        juce::String dialogHeadline;
    };
    const juce::String update = R"({"update_available": true, "current_version": "2.5.0.0", "latest_version": "3.1.0",
                                    "release_name": "", "release_notes": "Faster.", "release_date": "2025-03-01T10:00:00Z",
                                    "download_url": "https://example.org/get/Virodad-3.1.0.tar.gz", "is_critical": )";
    const std::vector<Case> cases{
        {"server error", 500, "{}", "Could not reach the update server. Please check your internet connection.", {}, {}},
        {"not an object", 200, "[]", "You are running the latest version.", {}, {}},
        {"no update", 200, R"({"update_available": false})", "You are running the latest version.", {}, {}},
        {"skipped but asked for", 200, update + "false}", {}, "Update Available", "New Version 3.1.0 Available"},
        {"critical", 200, update + "true}", {}, "Required Update Available", "New Version 3.1.0 Available"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto first = server->answer ("/v1/update/check", c.status, c.body);
        chooseMenuItem (helpMenu, "Check for Updates...");
        if (c.messageText.isNotEmpty())
        {
            std::pair<juce::DocumentWindow*, Message*> box;
            ASSERT_TRUE (pumpMessagesUntil ([&] { return (box = openWindowOf<Message>()).first != nullptr; }, 8000));
            EXPECT_EQ (box.first->getName(), "Check for Updates");
            EXPECT_EQ (box.second->message.getText(), c.messageText);
            screenshotOf (*box.first, juce::String ("update-check-") + juce::String (c.name).replaceCharacter (' ', '-'));
            box.second->okButton.triggerClick();
            ASSERT_TRUE (pumpMessagesUntil ([] { return openWindowOf<Message>().first == nullptr; }, 3000));
        }
        else
        {
            std::pair<juce::DocumentWindow*, UpdateDialogContent*> dialog;
            ASSERT_TRUE (pumpMessagesUntil ([&] { return (dialog = openWindowOf<UpdateDialogContent>()).first != nullptr; }, 8000));
            EXPECT_EQ (dialog.first->getName(), c.dialogTitle);
            EXPECT_EQ (dialog.second->titleLabel().getText(), c.dialogHeadline);
            EXPECT_EQ (dialog.second->versionLabel().getText(), juce::String::fromUTF8 ("Current: 2.5.0.0    \xe2\x86\x92    New: 3.1.0"));
            EXPECT_TRUE (labelTexts (*dialog.second).contains ("Released: 2025-03-01"));
            EXPECT_TRUE (dialog.second->downloadButtonRef().isShowing());
            screenshotOf (*dialog.first, juce::String ("update-check-") + juce::String (c.name).replaceCharacter (' ', '-'));
            dialog.second->closeButton().triggerClick();
            ASSERT_TRUE (pumpMessagesUntil ([] { return openWindowOf<UpdateDialogContent>().first == nullptr; }, 3000));
        }
        // What the check sent: the channel chosen in the preferences, nothing that names the user.
        // Other requests of the window (the news feed) may reach the same server first.
        const auto requests = server->requestsSince (first);
        const auto check = std::find_if (requests.begin(), requests.end(),
                                         [] (const auto& r) { return r.path.startsWith ("/v1/update/check"); });
        ASSERT_NE (check, requests.end());
        const auto sent = *check;
        EXPECT_EQ (sent.verb, "POST");
        const auto body = juce::JSON::parse (sent.body.toString());
        EXPECT_EQ (body["app_name"].toString(), "Virodad");
        EXPECT_EQ (body["app_train"].toString(), "dev");
        EXPECT_EQ (body["install_id"].toString().length(), 36);
        EXPECT_TRUE (server->http.tokenLeaks().isEmpty());
    }
}

// "News" opens a window that says it is loading, then shows one card per
// entry (dates written out) or the server's trouble in words.
TEST_F (HelpMenuOnline, TheNewsWindowShowsTheEntriesOrWhatWentWrong)
{
    ASSERT_TRUE (openWindow ({}));
    struct Case
    {
        const char* name;
        int status;
        juce::String body;
        int cards;
        juce::StringArray shownTexts;
    };
    const juce::String entries = R"({"status": "success", "data": [
        {"title": "Virodad 3 is out", "content": "**Faster** mixing.", "date": "1735689600"},
        {"title": "Tour dates", "content": "Soon.", "date": "whenever"},
        {"title": "Untimed", "content": "No date here."}]})";
    const std::vector<Case> cases{
        {"entries", 200, entries, 3, {"Virodad 3 is out", "Tour dates", "whenever", "Untimed"}},
        {"empty", 200, R"({"status": "success", "data": []})", 0, {"No news at this time."}},
        {"not success", 200, R"({"status": "error"})", 0, {"Unexpected response from the news server."}},
        {"server down", 503, "busy", 0, {"Could not load news. Please check your internet connection."}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto first = server->answer ("/api/v1/news", c.status, c.body);
        chooseMenuItem (helpMenu, "News");
        std::pair<juce::DocumentWindow*, NewsDialogContent*> news;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (news = openWindowOf<NewsDialogContent>()).first != nullptr; }, 3000));
        EXPECT_EQ (news.first->getName(), "News");
        ASSERT_TRUE (pumpMessagesUntil ([&] { return news.second->getNumCards() > 0 || news.second->messageLabel().getText() != "Loading news..."; },
                                        8000));
        pumpMessages (10);
        EXPECT_EQ (news.second->getNumCards(), c.cards);
        const auto shown = labelTexts (*news.second);
        for (const auto& text : c.shownTexts)
            EXPECT_TRUE (shown.contains (text)) << text << " not in " << shown.joinIntoString ("|");
        if (c.cards > 0)
        {
            EXPECT_FALSE (news.second->messageLabel().isVisible());
            // A count of seconds is a date, written out in words (the day depends on the zone).
            const auto written = juce::Time (juce::int64 (1735689600) * 1000).formatted ("%B %d, %Y");
            EXPECT_TRUE (shown.contains (written)) << shown.joinIntoString ("|");
        }
        const auto request = server->requestsSince (first);
        ASSERT_FALSE (request.empty());
        EXPECT_EQ (request.back().verb, "GET");
        EXPECT_TRUE (request.back().path.contains ("app_train=stable"));
        screenshotOf (*news.first, juce::String ("news-") + juce::String (c.name).replaceCharacter (' ', '-'));
        news.first->setVisible (false);
        DialogTest::closeAll();
        ASSERT_TRUE (pumpMessagesUntil ([] { return openWindowOf<NewsDialogContent>().first == nullptr; }, 3000));
    }
}
} // namespace
