/*
 * Checks the news feature from reply text to dialog. Reply bodies are parsed into a result with
 * items or an error message, dates are turned into text, and the dialog shows either cards or a
 * message. Picture fetching runs against a local fake server that records the requests it gets.
 * The test that changes the cloud address does so through an environment variable, which is
 * process-wide and has to be put back afterwards.
 */
#include "dialogs/NewsFeed.h"

#include "cloud/FakeCloudServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using Virodad::NewsFetchResult;

// The reader fills a result passed by reference; a new one for each call keeps an earlier reply
// from showing through.
NewsFetchResult read (const char* body)
{
    NewsFetchResult r;
    Virodad::readNewsReply (body, r);
    return r;
}

TEST (NewsFeed, RepliesAreReadOrRefusedWithTheirMessage)
{
    // An empty list is a success that still carries a message, so the dialog has something to show
    // in place of cards.
    const auto empty = read (R"({"status":"success","data":[]})");
    EXPECT_TRUE (empty.ok);
    EXPECT_TRUE (empty.items.empty());
    EXPECT_EQ (empty.errorMessage, "No news at this time.");

    // Refused are text that is not JSON, an error status even when items come with it, an array at
    // the top level, and a status that is not a string.
    for (const auto* bad : {"not json", R"({"status":"error","data":[{"title":"x"}]})", "[1,2]", R"({"status":1})"})
    {
        const auto r = read (bad);
        EXPECT_FALSE (r.ok) << bad;
        EXPECT_TRUE (r.items.empty()) << bad;
        EXPECT_EQ (r.errorMessage, "Unexpected response from the news server.") << bad;
    }

    // The second entry has only a title: missing fields stay empty and do not drop the entry.
    const auto two = read (R"({"status":"success","data":[{"title":"A","content":"**b**","date":"1764583200","image_url":"https://i"},{"title":"C"}]})");
    ASSERT_EQ (two.items.size(), 2u);
    EXPECT_EQ (two.items[0].title, "A");
    EXPECT_EQ (two.items[0].imageUrl, "https://i");
    EXPECT_TRUE (two.items[1].content.isEmpty());
    // An empty train name is asked for as "stable".
    EXPECT_TRUE (Virodad::buildNewsUrl ("").contains ("/api/v1/news?app_name=Virodad"));
    EXPECT_TRUE (Virodad::buildNewsUrl ("").contains ("app_train=stable"));
}

TEST (NewsFeed, DatesInSecondsMillisecondsAndIsoAreFormatted)
{
    const auto seconds = Virodad::newsDateText ("1764583200");
    // The same instant a thousand times larger must be recognised as milliseconds. It falls on 1
    // December 2025, far enough from New Year that no time zone changes the year.
    const auto millis = Virodad::newsDateText ("1764583200000");
    EXPECT_EQ (seconds, millis);
    EXPECT_TRUE (seconds.contains ("2025")) << seconds;
    EXPECT_TRUE (Virodad::newsDateText ("2026-12-01T10:00:00Z").contains ("2026"));
    // Text that is no date comes back as it was.
    EXPECT_EQ (Virodad::newsDateText ("soon"), "soon");
}
} // namespace

#include "dialogs/NewsDialog.h"

namespace
{
TEST (NewsDialog, ShowsCardsOrTheMessage)
{
    NewsDialogContent dialog ("", false);
    EXPECT_EQ (dialog.messageLabel().getText(), "Loading news...");
    dialog.showError ("No news at this time.");
    EXPECT_TRUE (dialog.messageLabel().isVisible());
    Virodad::NewsItem item{"Hello", "**Body** text", "1764583200", {}, {}};
    // The same item twice gives two cards; nothing is merged.
    dialog.showItems ({item, item});
    EXPECT_EQ (dialog.getNumCards(), 2);
    EXPECT_FALSE (dialog.messageLabel().isVisible());

    // A 1000 x 100 picture in a 500-wide card is 48 high; a tall one stops at 200.
    Virodad::NewsItem wide{"P", {}, {}, {}, juce::Image (juce::Image::RGB, 1000, 100, true)};
    NewsDialogContent::NewsItemCard card (wide);
    EXPECT_EQ (card.pictureHeightFor (480), 48);
    Virodad::NewsItem tall{"P", {}, {}, {}, juce::Image (juce::Image::RGB, 100, 1000, true)};
    // At a width of 480 the scaled height would be 480 * 1000 / 100 = 4800, so the limit of 200
    // applies.
    EXPECT_EQ (NewsDialogContent::NewsItemCard (tall).pictureHeightFor (480), 200);
}
} // namespace

TEST (NewsFeed, PlainHttpOfAnotherHostIsNotAsked)
{
    const char* saved = std::getenv ("TAVLUNE_CLOUD_BASE_URL");
    // The value is copied before setenv, which may invalidate the pointer getenv returned.
    const juce::String previous = saved != nullptr ? juce::String (saved) : juce::String();
    setenv ("TAVLUNE_CLOUD_BASE_URL", "http://192.0.2.4", 1);
    const auto result = Virodad::fetchNews ("stable", false, {});
    EXPECT_FALSE (result.ok);
    // Status 0 means no HTTP answer was received; the user sees the ordinary connection message.
    EXPECT_EQ (result.statusCode, 0);
    EXPECT_EQ (result.errorMessage, "Could not load news. Please check your internet connection.");
    // The checks above are EXPECTs, so a failure still gets here. A variable that was not set is
    // removed again, not left as an empty string.
    if (saved != nullptr)
        setenv ("TAVLUNE_CLOUD_BASE_URL", previous.toRawUTF8(), 1);
    else
        unsetenv ("TAVLUNE_CLOUD_BASE_URL");
}

// A news picture comes from the address as the reply gives it; anything but a
// decodable body under status 200 is no picture, and a long body is cut, not refused.
TEST (NewsFeed, PicturesAreFetchedDecodedOrLeftNull)
{
    juce::Image drawn (juce::Image::ARGB, 8, 4, true);
    // One red pixel off the centre shows that the content was decoded, not just the size.
    drawn.setPixelAt (3, 2, juce::Colours::red);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (drawn, png));
    auto longer = png.getMemoryBlock();
    // The added 3 MiB are zeros behind a complete PNG, so cutting the tail off loses nothing of
    // the picture.
    longer.setSize (longer.getSize() + 3 * 1024 * 1024, true);

    struct Case
    {
        const char* name;
        int status;
        juce::MemoryBlock body;
        bool decoded;
    };
    // The 404 case carries a good PNG, so the status alone must refuse it. The last two have
    // status 200 and fail in decoding.
    const Case cases[] = {{"picture", 200, png.getMemoryBlock(), true},
                          {"picture with 3 MiB after it", 200, longer, true},
                          {"not found", 404, png.getMemoryBlock(), false},
                          {"four bytes of a JPEG start", 200, juce::MemoryBlock ("\xff\xd8\xff\xe0", 4), false},
                          {"no known format", 200, juce::MemoryBlock (64, true), false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets its own server, so the request count starts at zero.
        VirodadTest::FakeCloudServer server ([&c] (const VirodadTest::FakeCloudServer::Request&, int)
                                             {
                                                 VirodadTest::FakeCloudServer::Response r;
                                                 r.status = c.status;
                                                 r.body = c.body;
                                                 return r;
                                             });
        const auto image = Virodad::fetchNewsImage (server.baseUrl() + "/img/a.png?v=2");
        ASSERT_EQ (image.isValid(), c.decoded);
        if (c.decoded)
        {
            EXPECT_EQ (image.getWidth(), 8);
            EXPECT_EQ (image.getPixelAt (3, 2).getARGB(), juce::Colours::red.getARGB());
        }
        // Exactly one request means a failed picture is not tried again, and the path must keep
        // its query.
        ASSERT_EQ (server.requestCount(), 1);
        EXPECT_EQ (server.requests()[0].path, "/img/a.png?v=2");
        EXPECT_EQ (server.requests()[0].verb, "GET");
    }
}
