/*
 * Checks which toasts and save offers follow a lost connection, a quick reconnect and a long
 * outage. Harness wires the watch's callbacks to counters and a toast list, and each test feeds it
 * state changes, then pumps messages so that delayed checks can run.
 */
#include "cloud/collab/ConnectionLossWatch.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace VirodadCollab;

namespace
{
struct Harness
{
    Harness()
    {
        watch.pushToast = [this] (const juce::String& t, juce::Colour c) { toasts.add (t + "|" + c.toDisplayString (true)); };
        watch.offerLocalCopy = [this] (std::function<void (bool)> done)
        {
            ++offers;
            // The reply callback is kept, not called, so a test decides when and how the offer is
            // answered. Calling answer before an offer has arrived would invoke an empty function.
            answer = std::move (done);
        };
        watch.saveProjectAs = [this] { ++saves; };
    }
    void change (ConnectionState s, bool active = true)
    {
        state = s;
        // The lambda reads the harness's present state when the watch calls it, so a delayed check
        // can see a reconnect that came after the notice.
        watch.onConnectionStateChanged (s, active, [this] { return state; });
    }
    ConnectionLossWatch watch{150};
    ConnectionState state = ConnectionState::live;
    juce::StringArray toasts;
    int offers = 0, saves = 0;
    std::function<void (bool)> answer;
};
} // namespace

TEST (ConnectionLossWatch, LossThenReconnect)
{
    Harness h;
    h.change (ConnectionState::connecting);
    h.change (ConnectionState::live); // a first connection: no "Reconnected"
    EXPECT_TRUE (h.toasts.isEmpty());
    h.change (ConnectionState::disconnected);
    h.change (ConnectionState::disconnected); // further notices add nothing
    h.change (ConnectionState::live);
    EXPECT_EQ (h.toasts, juce::StringArray ("Connection lost - reconnecting...|FFE06C4F", "Reconnected|FF4CAF50"));
    VirodadTest::pumpMessages (300);
    EXPECT_EQ (h.offers, 0);
}

TEST (ConnectionLossWatch, ProlongedLossOffersOneLocalCopy)
{
    Harness h;
    h.change (ConnectionState::disconnected);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return h.offers == 1; }));
    h.answer (false);
    VirodadTest::pumpMessages (300);
    EXPECT_EQ (h.offers, 1);
    EXPECT_EQ (h.saves, 0);
    // A new loss after a reconnect offers again; choosing to save runs the chooser.
    h.change (ConnectionState::live);
    h.change (ConnectionState::disconnected);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return h.offers == 2; }));
    h.answer (true);
    EXPECT_EQ (h.saves, 1);
}

TEST (ConnectionLossWatch, StaleChecksAndEndedSessionsStayQuiet)
{
    Harness h;
    h.change (ConnectionState::disconnected, false); // the session ended
    EXPECT_TRUE (h.toasts.isEmpty());
    h.change (ConnectionState::disconnected);
    h.change (ConnectionState::live);
    h.change (ConnectionState::disconnected);
    // Three disconnected notices were sent, but the one with active false does not count, which
    // leaves 2.
    EXPECT_EQ (h.watch.getGeneration(), 2);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return h.offers == 1; }));
    VirodadTest::pumpMessages (300);
    EXPECT_EQ (h.offers, 1); // the first, stale check did nothing
}
