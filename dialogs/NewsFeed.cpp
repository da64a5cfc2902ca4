/*
 * Fetches the news over HTTP and turns the JSON reply into items, with pictures if asked.
 * fetchNews() runs the steps in order: build the address, check it, connect, read the body, parse
 * it with readNewsReply(), then load a picture per item. Each step writes its outcome into one
 * NewsFetchResult, and the cancel callback is asked between the steps. A cancelled result can
 * already have ok set and hold some items, so callers test cancelled first.
 */
#include "dialogs/NewsFeed.h"

#include "Common/SafeJson.h"
#include "cloud/CloudBaseUrl.h"
#include "cloud/CloudRequest.h"

#include <juce_events/juce_events.h>

namespace Virodad
{
namespace
{
juce::String channelOrStable (const juce::String& channel)
{
    return channel.trim().isEmpty() ? juce::String ("stable") : channel.trim();
}

juce::String textOf (const juce::var& object, const char* key)
{
    const auto& v = object[key];
    // Accepts strings and numbers, so a numeric date comes through as digits. A missing key, a
    // bool, an array or an object gives an empty text.
    return v.isString() || v.isInt() || v.isInt64() || v.isDouble() ? v.toString() : juce::String();
}

constexpr const char* unreachable = "Could not load news. Please check your internet connection.";
} // namespace

juce::String buildNewsUrl (const juce::String& releaseChannel)
{
    auto* app = juce::JUCEApplicationBase::getInstance();
    // There is no application object when the code runs outside a JUCE application, so a fixed
    // version stands in.
    const auto version = app != nullptr ? app->getApplicationVersion() : juce::String ("1.0.0");
    return juce::URL (getCloudBaseUrl() + "/api/v1/news")
        .withParameter ("app_name", "Virodad")
        .withParameter ("app_version", version)
        .withParameter ("app_train", channelOrStable (releaseChannel))
        .withParameter ("os", Virodad::apiPlatformFamily())
        .toString (true);
}

void readNewsReply (const juce::String& body, NewsFetchResult& result, const std::function<bool()>& cancel)
{
    juce::var reply;
    // The status has to be a JSON string equal to "success"; other types are turned down even if
    // their text would match.
    if (parseJsonSafely (body, reply).failed() || !reply.isObject() || reply["status"].toString() != "success"
        || !reply["status"].isString())
    {
        result.errorMessage = "Unexpected response from the news server.";
        return;
    }
    // Set before the list is looked at: an empty or missing "data" array still counts as a
    // successful reply, told apart by its message and the lack of items.
    result.ok = true;
    const auto* data = reply["data"].getArray();
    if (data == nullptr || data->isEmpty())
    {
        result.errorMessage = "No news at this time.";
        return;
    }
    for (const auto& entry : *data)
    {
        if (cancel && cancel())
        {
            result.cancelled = true;
            return;
        }
        result.items.push_back ({textOf (entry, "title"), textOf (entry, "content"), textOf (entry, "date"),
                                 textOf (entry, "image_url"), {}});
    }
}

NewsFetchResult fetchNews (const juce::String& releaseChannel, bool loadImages, const std::function<bool()>& cancel)
{
    NewsFetchResult result;
    const auto cancelled = [&] { return cancel && cancel(); };
    if (cancelled())
    {
        result.cancelled = true;
        return result;
    }
    // Plain http only to this computer: the news must come from the verified server.
    const auto url = buildNewsUrl (releaseChannel);
    // Has to come before the stream is created, since that already contacts the server.
    if (const auto refusal = VirodadCollab::refusalOfCloudAddress (url); refusal.isNotEmpty())
    {
        result.errorMessage = unreachable;
        return result;
    }
    int status = 0;
    auto stream = juce::URL (url)
                      .createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                              .withHttpRequestCmd ("GET")
                                              .withConnectionTimeoutMs (8000)
                                              .withStatusCode (&status));
    // Stays 0 when no HTTP answer arrived.
    result.statusCode = status;
    // Connecting can take seconds, so cancel is asked again before a failure is reported; a
    // cancelled fetch carries no error text.
    if (cancelled())
    {
        result.cancelled = true;
        return result;
    }
    if (stream == nullptr || status != 200)
    {
        result.errorMessage = unreachable;
        return result;
    }
    // A news reply is small; a larger body is not read on.
    juce::MemoryBlock body;
    stream->readIntoMemoryBlock (body, 4 * 1024 * 1024);
    readNewsReply (body.toString(), result, cancel);
    if (result.cancelled)
        return result;
    // After a rejected reply items is empty, so the loop does nothing. A picture that fails to
    // load leaves a null image and the item is kept.
    if (loadImages)
        for (auto& item : result.items)
        {
            if (cancelled())
            {
                result.cancelled = true;
                return result;
            }
            if (item.imageUrl.isNotEmpty())
                item.image = fetchNewsImage (item.imageUrl);
        }
    return result;
}

juce::Image fetchNewsImage (const juce::String& url)
{
    // Only web addresses: a reply naming a local file reads nothing from this computer.
    if (!url.startsWithIgnoreCase ("https://") && !url.startsWithIgnoreCase ("http://"))
        return {};
    int status = 0;
    auto stream = juce::URL (url).createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                         .withHttpRequestCmd ("GET")
                                                         .withConnectionTimeoutMs (6000)
                                                         .withStatusCode (&status));
    if (stream == nullptr || status != 200)
        return {};
    juce::MemoryBlock data;
    stream->readIntoMemoryBlock (data, 2097152);
    // The connection is let go before decoding, which needs only the bytes in data.
    stream.reset();
    // Longer bodies are cut, not refused; a few bytes are no picture.
    if (data.getSize() <= 4)
        return {};
    return juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
}

juce::String newsDateText (const juce::String& date)
{
    auto time = juce::Time::fromISO8601 (date.trim());
    // fromISO8601() gives time 0 for text it can't read, which leads here. Up to 18 digits fit a
    // 64-bit integer.
    if (time.toMilliseconds() <= 0 && date.trim().containsOnly ("0123456789") && date.trim().isNotEmpty()
        && date.trim().length() <= 18)
    {
        const auto n = date.trim().getLargeIntValue();
        // 1700000000 is within the limit and becomes 1700000000000 ms; 1700000000000 is above it
        // and is taken as milliseconds already, so both name the same moment.
        time = juce::Time (n >= 1 && n <= 4102444800LL ? n * 1000 : n);
    }
    // A time of 0 or earlier counts as unreadable, so "0" comes back as "0".
    return time.toMilliseconds() > 0 ? time.formatted ("%B %d, %Y") : date;
}
} // namespace Virodad
