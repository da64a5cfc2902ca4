#include "dialogs/NewsFeed.h"

#include "cloud/FakeCloudServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The fetch asks its cancel predicate before each entry it gathers: a dialog
// closed while the reply is read stops with what it had, marked cancelled.
TEST (NewsFetchCancel, TheEntriesAreGatheredOnlyWhileNotCancelled)
{
    VirodadTest::FakeCloudServer server ([] (const VirodadTest::FakeCloudServer::Request&, int)
                                         {
                                             VirodadTest::FakeCloudServer::Response r;
                                             r.status = 200;
                                             const juce::String body (R"({"status":"success","data":[{"title":"A"},{"title":"B"},{"title":"C"}]})");
                                             r.body = juce::MemoryBlock (body.toRawUTF8(), body.getNumBytesAsUTF8());
                                             return r;
                                         });
    const char* saved = std::getenv ("TAVLUNE_CLOUD_BASE_URL");
    const juce::String previous = saved != nullptr ? juce::String (saved) : juce::String();
    setenv ("TAVLUNE_CLOUD_BASE_URL", server.baseUrl().toRawUTF8(), 1);

    // Asked before the request, after it, then before each entry: cancelled from the n-th question on.
    const struct
    {
        int cancelFrom;
        bool cancelled;
        size_t items;
    } cases[] = {{1, true, 0}, {3, true, 0}, {4, true, 1}, {5, true, 2}, {100, false, 3}};
    for (const auto& c : cases)
    {
        int asked = 0;
        const auto result = Virodad::fetchNews ("stable", false, [&asked, &c] { return ++asked >= c.cancelFrom; });
        EXPECT_EQ (result.cancelled, c.cancelled) << c.cancelFrom;
        EXPECT_EQ (result.items.size(), c.items) << c.cancelFrom;
    }

    if (saved != nullptr)
        setenv ("TAVLUNE_CLOUD_BASE_URL", previous.toRawUTF8(), 1);
    else
        unsetenv ("TAVLUNE_CLOUD_BASE_URL");
}
