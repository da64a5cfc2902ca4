/*
 * Checks that alert beeps are suppressed and counted while an AlertSoundSuppressionScope is alive,
 * and that nested scopes report once, when the outermost ends. The capturing logger is created
 * first so that it sees what the scope's destructor writes.
 */
#include "theme/AlertSoundSuppression.h"
#include "support/CapturingLogger.h"

#include <gtest/gtest.h>

namespace
{
TEST (AlertSoundSuppression, OutsideAScopeBeepsAreNotCounted)
{
    const VirodadTest::CapturingLogger log;
    EXPECT_FALSE (shouldSuppressAlertSound());
    {
        // No beep is asked for inside this scope, and the one before it lay outside, so its end
        // must log nothing.
        const AlertSoundSuppressionScope scope;
    }
    EXPECT_TRUE (log.linesContaining ("[AlertSound]").isEmpty());
}

TEST (AlertSoundSuppression, NestedScopesLogOnceWithTheTotal)
{
    const VirodadTest::CapturingLogger log;
    juce::Component modal;
    modal.setSize (10, 10);
    modal.enterModalState (false);
    {
        const AlertSoundSuppressionScope outer;
        EXPECT_TRUE (shouldSuppressAlertSound());
        {
            const AlertSoundSuppressionScope inner;
            EXPECT_TRUE (shouldSuppressAlertSound());
            EXPECT_TRUE (shouldSuppressAlertSound());
        }
        // The inner scope has already ended; its two beeps are carried over to the outer one
        // instead of being logged here.
        EXPECT_TRUE (log.linesContaining ("[AlertSound]").isEmpty());
    }
    // The modal state outlasts the outer scope, because the line logged at that scope's end
    // describes the modal component and its count.
    modal.exitModalState (0);
    const auto lines = log.linesContaining ("[AlertSound]");
    ASSERT_EQ (lines.size(), 1);
    // One beep in the outer scope plus two in the inner one make 3.
    EXPECT_TRUE (lines[0].startsWith ("[AlertSound] suppressed 3 modal-rejection beep(s)")) << lines[0];
    EXPECT_TRUE (lines[0].contains ("modal component: (unnamed) [")) << lines[0];
    EXPECT_TRUE (lines[0].endsWith (" modalCount=1")) << lines[0];
}

TEST (AlertSoundSuppression, WithoutAModalComponent)
{
    EXPECT_EQ (describeModalComponent(), "(none - unexpected, a modal input attempt implies one)");
}
} // namespace
