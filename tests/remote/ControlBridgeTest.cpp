/*
 * Checks how a control command gets from a calling thread to the message thread and how its reply
 * comes back. The test's own thread plays the message thread, so a command posted by a client runs
 * only while the test pumps messages. The caller and the posted call share a context that holds
 * the result and an event to wake the waiter. Around this the tests cover shutdown, a host that
 * has gone, exceptions and replies that are sent later.
 */
#include "ControlTestHost.h"
#include "remote/ControlCommandBridge.h"
#include "remote/ControlReplies.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace Virodad
{
namespace
{
using namespace ControlTest;

// Runs the bridge on a thread of its own, as a control-server client thread does.
struct ClientThread
{
    ClientThread (ControlCommandHost& host, juce::String method)
        : thread ([this, &host, method]
                  {
                      reply = executeControlCommandOnMessageThread (host, method, parse ("{}"));
                      finishedAtMs = juce::Time::getMillisecondCounterHiRes();
                      // Set last: once the test sees this atomic flag, the plain fields written
                      // above it are complete and can be read without a lock.
                      finished = true;
                  })
    {
    }
    ~ClientThread() { thread.join(); }

    juce::var reply;
    double finishedAtMs = 0.0;
    std::atomic<bool> finished {false};
    // Declared last so that the fields above exist before the thread starts and writes to them.
    std::thread thread;
};

TEST (ControlBridge, OnTheMessageThreadTheCommandRunsAtOnceWithTheMarkSet)
{
    TestHost host;
    bool markDuring = false;
    host.onExecute = [&] (const juce::String&, const juce::var&)
    {
        markDuring = host.isExecutingControlCommand();
        return makeControlResult (1);
    };
    const auto reply = executeControlCommandOnMessageThread (host, "track.count", {});
    EXPECT_TRUE (static_cast<bool> (reply["ok"]));
    EXPECT_TRUE (markDuring);
    EXPECT_FALSE (host.isExecutingControlCommand());
}

TEST (ControlBridge, FromAServerThreadASlowCommandIsWaitedForWithoutTimeOut)
{
    TestHost host;
    host.onExecute = [] (const juce::String& method, const juce::var&)
    {
        juce::Thread::sleep (300); // several of the waiting side's 50 ms slices
        return makeControlResult (method);
    };
    ClientThread client (host, "track.count");
    // The pump is what runs the posted command. The client's wait has to outlast the 300 ms that
    // the handler sleeps on this same thread.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return client.finished.load(); }));
    EXPECT_EQ (client.reply["data"].toString(), "track.count");
}

TEST (ControlBridge, ShuttingDownWakesAWaitingClientPromptly)
{
    TestHost host;
    ClientThread client (host, "track.count"); // nobody runs the message loop: the post stays queued
    juce::Thread::sleep (120);
    EXPECT_FALSE (client.finished.load());
    const auto setAt = juce::Time::getMillisecondCounterHiRes();
    host.shuttingDown = true;
    // Sleeps without pumping, so the posted command cannot run and the answer has to come from the
    // client's own look at shuttingDown. The client takes its finishing time itself, which keeps
    // the 5 ms poll out of the measurement; 100 ms leaves room for two of its 50 ms slices.
    while (! client.finished.load())
        juce::Thread::sleep (5);
    EXPECT_LT (client.finishedAtMs - setAt, 100.0);
    EXPECT_EQ (codeOf (client.reply), "SHUTTING_DOWN");
    EXPECT_EQ (messageOf (client.reply), "Application is shutting down");
    VirodadTest::pumpMessages (20); // the late post answers into the context it still co-owns
}

TEST (ControlBridge, PostedCallAnswersForAHostThatIsGoingOrGone)
{
    auto context = std::make_shared<ControlCommandSyncContext>();
    {
        TestHost host;
        host.shuttingDown = true;
        runPostedControlCommand (host.getWeakControlReference(), "track.count", {}, context);
        EXPECT_EQ (messageOf (context->result), "Application is shutting down");
        EXPECT_TRUE (context->done.wait (0));
    }
    TestHost gone;
    // The reference is taken while it is still good and revoked afterwards, which stands for a
    // host destroyed between posting and running. The code is the same as for shutdown; only the
    // message differs.
    const auto reference = gone.getWeakControlReference();
    gone.revokeControlCommandReferences();
    runPostedControlCommand (reference, "track.count", {}, context);
    EXPECT_EQ (codeOf (context->result), "SHUTTING_DOWN");
    EXPECT_EQ (messageOf (context->result), "Main component no longer available");
    EXPECT_TRUE (context->done.wait (0));
}

TEST (ControlBridge, ExceptionsBecomeRepliesAndTheMarkIsPutBack)
{
    TestHost host;
    auto context = std::make_shared<ControlCommandSyncContext>();
    host.onExecute = [] (const juce::String&, const juce::var&) -> juce::var { throw std::runtime_error ("boom"); };
    runPostedControlCommand (host.getWeakControlReference(), "x", {}, context);
    EXPECT_EQ (codeOf (context->result), "EXCEPTION");
    EXPECT_EQ (messageOf (context->result), "boom");
    EXPECT_FALSE (host.isExecutingControlCommand());

    host.onExecute = [] (const juce::String&, const juce::var&) -> juce::var { throw 42; };
    runPostedControlCommand (host.getWeakControlReference(), "x", {}, context);
    EXPECT_EQ (messageOf (context->result), "Command handler threw an unknown exception");
    EXPECT_TRUE (context->done.wait (0));

    // a host that goes away while its command throws gets no reply built, yet the poster wakes
    for (const bool standard : {true, false})
    {
        TestHost going;
        // A context of its own for each pass, because the shared one above already holds a result
        // and could not show that none was written.
        auto late = std::make_shared<ControlCommandSyncContext>();
        going.onExecute = [&going, standard] (const juce::String&, const juce::var&) -> juce::var
        {
            going.revokeControlCommandReferences();
            if (standard)
                throw std::runtime_error ("boom");
            throw 42;
        };
        runPostedControlCommand (going.getWeakControlReference(), "x", {}, late);
        EXPECT_TRUE (late->result.isVoid()) << (standard ? "standard" : "other");
        EXPECT_TRUE (late->done.wait (0));
    }

    // nested commands keep the outer value
    host.setExecutingControlCommand (true);
    host.onExecute = [] (const juce::String&, const juce::var&) { return makeControlResult(); };
    runPostedControlCommand (host.getWeakControlReference(), "x", {}, context);
    EXPECT_TRUE (host.isExecutingControlCommand());
}

// A posted command that takes its reply answers when it sends it, later on
// the message thread; run directly it finds none; a taken reply dropped
// unsent still answers, and a command's own error wins over a taken reply.
TEST (ControlBridge, ATakenReplyAnswersWhenItIsSent)
{
    TestHost host;
    DeferredControlReply kept;
    host.onExecute = [&] (const juce::String&, const juce::var&) -> juce::var
    {
        // Taking the reply makes the empty return value below count for nothing; the client goes
        // on waiting until the taken handle is sent or dropped.
        kept = ControlReplyDeferral::take();
        return {};
    };
    {
        ClientThread client (host, "project.load");
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return static_cast<bool> (kept); }));
        VirodadTest::pumpMessages (120);
        EXPECT_FALSE (client.finished.load()) << "the client waits for the answer";
        juce::MessageManager::callAsync ([&] { kept.send (makeControlResult ("loaded")); });
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return client.finished.load(); }));
        EXPECT_EQ (client.reply["data"].toString(), "loaded");
        kept.send (makeControlResult ("again")); // later sends change nothing
        EXPECT_EQ (client.reply["data"].toString(), "loaded");
    }
    // Empties the handle so that the next wait for it to become set really waits for the second
    // command.
    kept = {};
    {
        ClientThread client (host, "project.load");
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return static_cast<bool> (kept); }));
        // Drops the handle unsent, which answers the client with COMMAND_FAILED; otherwise it
        // would be left waiting.
        kept = {};
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return client.finished.load(); }));
        EXPECT_EQ (codeOf (client.reply), "COMMAND_FAILED");
        EXPECT_EQ (messageOf (client.reply), "The command ended without an answer");
    }
    host.onExecute = [&] (const juce::String&, const juce::var&)
    {
        kept = ControlReplyDeferral::take();
        return makeControlError ("INVALID_PARAM", "path is required");
    };
    {
        ClientThread client (host, "project.load");
        // The handle is still held here, so the client can finish only because the returned error
        // is delivered at once.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return client.finished.load(); }));
        EXPECT_EQ (messageOf (client.reply), "path is required");
    }
    // Cleared first, so that an empty handle after the direct call shows what take() gave in that
    // call and not in the one before.
    kept = {};
    const auto direct = executeControlCommandOnMessageThread (host, "project.load", {});
    EXPECT_FALSE (static_cast<bool> (kept)) << "run directly, a command answers at once";
    EXPECT_EQ (messageOf (direct), "path is required");
}

TEST (ControlBridge, ExportAndShutdownAreRefusedBeforeAnythingIsPosted)
{
    TestHost host;
    int runs = 0;
    host.onExecute = [&] (const juce::String&, const juce::var&) { ++runs; return makeControlResult(); };
    host.exportRunning = true;
    EXPECT_EQ (codeOf (executeControlCommandOnMessageThread (host, "transport.start", {})), "EXPORT_IN_PROGRESS");
    EXPECT_TRUE (static_cast<bool> (executeControlCommandOnMessageThread (host, "transport.getState", {})["ok"]));
    host.shuttingDown = true;
    EXPECT_EQ (codeOf (executeControlCommandOnMessageThread (host, "transport.getState", {})), "SHUTTING_DOWN");
    // Only transport.getState during the export reached the handler. The refused transport.start
    // did not, and shutdown turns away even the read-only method that the export let through.
    EXPECT_EQ (runs, 1);
}
} // namespace
} // namespace Virodad
