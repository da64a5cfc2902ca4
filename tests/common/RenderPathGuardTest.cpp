/*
 * Checks two guards that count and log calls made in the wrong place: one for calls on the
 * realtime render path, one for transport changes outside a sanctioned scope. Scope objects mark
 * the current state, and the warning functions consult it. The counters keep their values between
 * tests in the same process, so each test compares against a count taken at its start.
 */
#include "Common/RenderPathGuard.h"
#include "support/CapturingLogger.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
const char* const rtPrefix = "[RT-SANITY] non-realtime-safe API entered on the realtime render path: ";

TEST (RenderPathGuard, OffTheRenderPathNothingIsCounted)
{
    VirodadTest::CapturingLogger log;
    const auto before = Virodad::renderPathWarningCount();
    Virodad::warnIfOnRenderPath ("StateStore::dispatch");
    EXPECT_EQ (Virodad::renderPathWarningCount(), before);
    EXPECT_TRUE (log.allLines().isEmpty());
}

TEST (RenderPathGuard, LogsTheFirstEightViolationsOnlyAndNamesNull)
{
    VirodadTest::CapturingLogger log;
    const auto before = Virodad::renderPathWarningCount();
    {
        Virodad::RenderPathScope scope;
        EXPECT_TRUE (Virodad::isOnRenderPath());
        Virodad::warnIfOnRenderPath (nullptr);
        for (int i = 0; i < 20; ++i)
            Virodad::warnIfOnRenderPath ("HostAudioProcessor::prepareToPlay");
    }
    EXPECT_FALSE (Virodad::isOnRenderPath());
    // One call with null and twenty with a name make 21. Counting goes on after logging has
    // stopped.
    EXPECT_EQ (Virodad::renderPathWarningCount(), before + 21);

    const auto lines = log.linesContaining ("[RT-SANITY]");
    // The eight log lines are a budget for the whole process. With no earlier warnings 8 lines are
    // expected, with 5 earlier ones 3, and with 10 the result of -2 is raised to 0.
    const auto expectedLines = (int) juce::jlimit (0LL, 8LL, 8 - before);
    EXPECT_EQ (lines.size(), expectedLines);
    // The null call is the first one here, so its line can be checked only if earlier warnings
    // have not used up part of the budget.
    if (before == 0)
    {
        EXPECT_EQ (lines[0], juce::String (rtPrefix) + "<unnamed>");
    }
}

TEST (RenderPathGuard, ScopeIsRestoredWhenAnExceptionLeavesIt)
{
    try
    {
        // Leaving by exception runs the scope's destructor, which must clear the mark. Otherwise
        // later calls on this thread would be reported wrongly.
        Virodad::RenderPathScope scope;
        throw std::runtime_error ("boom");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_FALSE (Virodad::isOnRenderPath());
}

TEST (TransportMutationGuard, ReportsUnsanctionedMessageThreadCallsOnly)
{
    VirodadTest::CapturingLogger log;
    const auto before = Virodad::transportMutationWarningCount();

    {
        Virodad::TransportMutationScope sanctioned;
        Virodad::warnIfTransportMutationUnsanctioned ("HostAudioProcessor::play");
    }
    // A call from another thread is not reported even without a scope, because the guard concerns
    // the message thread alone.
    std::thread other ([] { Virodad::warnIfTransportMutationUnsanctioned ("HostAudioProcessor::stop"); });
    other.join();
    EXPECT_EQ (Virodad::transportMutationWarningCount(), before);

    // The same call as in the scope above, now without one on the test's own thread, so it adds
    // exactly one to the count.
    Virodad::warnIfTransportMutationUnsanctioned ("HostAudioProcessor::play");
    EXPECT_EQ (Virodad::transportMutationWarningCount(), before + 1);
    const auto lines = log.linesContaining ("[ENGINE-MUTATION]");
    ASSERT_EQ (lines.size(), 1);
    EXPECT_TRUE (lines[0].endsWith ("(GUI bypass #" + juce::String (before + 1) + "): HostAudioProcessor::play"));
}
} // namespace
