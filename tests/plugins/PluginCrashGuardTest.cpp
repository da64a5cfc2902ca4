#include "plugins/ClapTestSupport.h"
#include "platform/CrashGuard.h"
#include "support/ChildRun.h"
#include "plugins/PluginCrashGuard.h"
#include "plugins/PluginInstanceLifetime.h"
#include "support/QuietProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <stdexcept>

namespace
{
// The guard runs in a child process: a guard that fails must not take the
// test runner down with it.
VirodadTest::ChildExit runRenderChild (int fault, int block)
{
    return VirodadTest::runChild ({VIRODAD_CRASH_CHILD, VirodadTest::testClapFile ("VirodadTestClap").getFullPathName(),
                                   juce::String (fault), juce::String (block)},
                                  20000);
}
} // namespace

TEST (PluginCrashGuard, ACrashingPluginIsSilencedWhileTheOtherTracksKeepRendering)
{
    for (const int fault : {testClapCrash, testClapThrow})
    {
        const auto child = runRenderChild (fault, 3);
        const auto& output = child.output;
        ASSERT_TRUE (child.exited) << "signal " << child.signal << "\n" << output;
        ASSERT_EQ (child.code, 0) << output;
        juce::StringArray all, lines;
        all.addLines (output);
        for (const auto& line : all)
            if (line.startsWith ("block "))
                lines.add (line);
        ASSERT_EQ (lines.size(), 8) << output;

        // Every block renders tracks 0 and 2; track 1 until its plug-in fails in block 3.
        for (int block = 0; block < 8; ++block)
        {
            const auto line = lines[block];
            EXPECT_TRUE (line.startsWith ("block " + juce::String (block))) << line;
            EXPECT_TRUE (line.contains ("t0=0.250")) << line;
            EXPECT_TRUE (line.contains ("t2=0.750")) << line;
            EXPECT_TRUE (line.contains (block < 3 ? "t1=0.500" : "t1=0.000")) << line;
            EXPECT_EQ (line.contains ("crashed=1"), block == 3) << line;
        }
        EXPECT_TRUE (output.contains ("crashedInstances=1")) << output;
        EXPECT_TRUE (output.contains ("[PluginCrash] quarantining crashed plugin instance 'Test Gain' (deliberate leak - "
                                      "destroying it would run plugin code over corrupt state / a poisoned lock)"))
            << output;
        EXPECT_TRUE (output.contains ("quarantined=1")) << output;
    }
}

TEST (CrashGuard, ReportsHowAGuardedCallEnded)
{
    using Virodad::Platform::GuardOutcome;
    EXPECT_EQ (Virodad::Platform::runGuarded ([] {}), GuardOutcome::returned);
    EXPECT_EQ (Virodad::Platform::runGuarded ([] { throw std::runtime_error ("x"); }), GuardOutcome::threw);
    // A fault sent to the thread itself is caught the same way as a hardware one.
    EXPECT_EQ (Virodad::Platform::runGuarded ([] { raise (SIGFPE); }), GuardOutcome::signalled);
    EXPECT_EQ (Virodad::Platform::lastGuardedSignal(), SIGFPE);
    // And the guard still works afterwards (the signal is not left blocked).
    EXPECT_EQ (Virodad::Platform::runGuarded ([] { raise (SIGSEGV); }), GuardOutcome::signalled);
    EXPECT_EQ (Virodad::Platform::runGuarded ([] {}), GuardOutcome::returned);
}

TEST (CrashGuard, TheCrashedTableRecordsAnInstanceOnce)
{
    VirodadTest::QuietProcessor<> a, b;
    const int before = Virodad::crashedInstanceCount();
    EXPECT_FALSE (Virodad::isCrashedInstance (&a));
    EXPECT_TRUE (Virodad::markPluginInstanceCrashed (&a));
    EXPECT_TRUE (Virodad::markPluginInstanceCrashed (&a));
    EXPECT_EQ (Virodad::crashedInstanceCount(), before + 1);
    EXPECT_TRUE (Virodad::isCrashedInstance (&a));
    EXPECT_FALSE (Virodad::isCrashedInstance (&b));
}

// However many instances crashed before, a crashed one is never deleted: its
// destructor would run plug-in code over broken state.
TEST (CrashGuard, ACrashedInstanceBeyondTheTableIsStillNeverDeleted)
{
    static std::atomic<bool> deleted{false};
    struct Counted : VirodadTest::QuietProcessor<>
    {
        ~Counted() override { deleted = true; }
    };
    // The other crashed instances stay alive, as crashed ones do.
    for (int i = Virodad::crashedInstanceCount(); i < Virodad::maxCrashedInstances; ++i)
        ASSERT_TRUE (Virodad::markPluginInstanceCrashed (new VirodadTest::QuietProcessor<>()));

    auto* late = new Counted();
    EXPECT_TRUE (Virodad::markPluginInstanceCrashed (late));
    EXPECT_TRUE (Virodad::isCrashedInstance (late));
    destroyPluginInstance (late);
    EXPECT_FALSE (deleted.load()) << "the instance that crashed after the table was full was deleted";
}
