#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// The API server's news for a release channel: the request, the reply's
// reading (outside JSON, through the guarded parse) and the card dates.
// fetchNews blocks: call it off the message thread.
namespace Virodad
{
struct NewsItem
{
    juce::String title, content, date, imageUrl;
    juce::Image image;
};

struct NewsFetchResult
{
    bool ok = false;
    bool cancelled = false;
    int statusCode = 0;
    juce::String errorMessage;
    std::vector<NewsItem> items;
};

juce::String buildNewsUrl (const juce::String& releaseChannel);
// Fills ok, errorMessage and the items from a 200 reply's body; `cancel`, when
// set, is asked before each entry and stops the reading (marked cancelled).
void readNewsReply (const juce::String& body, NewsFetchResult& result, const std::function<bool()>& cancel = {});
NewsFetchResult fetchNews (const juce::String& releaseChannel, bool loadImages, const std::function<bool()>& cancel);
// A PNG, JPEG or GIF from the first 2 MiB of the answer; null on any failure.
// Blocks for the connection time-out and the transfer: never on the message thread.
juce::Image fetchNewsImage (const juce::String& url);
// "%B %d, %Y" of an ISO time or of seconds (up to 4,102,444,800) or
// milliseconds since 1970; the text itself otherwise.
juce::String newsDateText (const juce::String& date);
} // namespace Virodad
