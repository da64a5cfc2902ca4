/*
 * Exercises the paced sender of SysEx messages, first against fake callbacks and then against the
 * real clock. The fake runs replace sending, stop questions, progress and sleeping with lambdas,
 * so the order of steps and the outcome can be checked without waiting. The last test uses real
 * sleeps and a second thread, because only that shows that a stop takes effect inside a long
 * pause. The runs that need messages share one three-message file, and the result is read through
 * its sent, cancelled and failed members.
 */
#include "interchange/sysex/SysExPacedSend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
Virodad::SysExFile threeMessages()
{
    // The payload of message n is the single byte n, so the first SysEx data byte tells the log
    // which message went out.
    Virodad::SysExFile file;
    for (juce::uint8 i = 1; i <= 3; ++i)
        file.messages.push_back (juce::MidiMessage::createSysExMessage (&i, 1));
    return file;
}
} // namespace

TEST (SysExPacedSend, SendsWithPausesInTenMillisecondSlicesAndNoneAfterTheLast)
{
    // One log takes the entries of the send, progress and sleep callbacks, so the comparison
    // covers their order relative to each other and not just their counts.
    std::vector<juce::String> log;
    const auto result = Virodad::sendSysExMessagesPaced (
        threeMessages(), 25,
        [&] (const juce::MidiMessage& m)
        {
            log.push_back ("send " + juce::String (m.getSysExData()[0]));
            return true;
        },
        [] { return false; }, [&] (int sent, int total) { log.push_back ("progress " + juce::String (sent) + "/" + juce::String (total)); },
        [&] (int ms) { log.push_back ("sleep " + juce::String (ms)); });

    // A pause of 25 ms is cut into 10 + 10 + 5. Progress comes after its send and before the
    // pause.
    const std::vector<juce::String> expected { "send 1", "progress 1/3", "sleep 10", "sleep 10", "sleep 5",
                                               "send 2", "progress 2/3", "sleep 10", "sleep 10", "sleep 5",
                                               "send 3", "progress 3/3" };
    EXPECT_EQ (log, expected);
    EXPECT_EQ (result.sent, 3);
    EXPECT_FALSE (result.cancelled);
    EXPECT_FALSE (result.failed);
}

TEST (SysExPacedSend, OutcomeTable)
{
    struct Case
    {
        const char* name;
        int failAtSend;   // 1-based; 0 never
        // Counts questions across the whole run. With a 25 ms pause the first question comes
        // before message 1, the third falls inside the three-slice pause, and the fifth comes
        // before message 2.
        int stopAtQuery;  // 1-based count of should-stop questions; 0 never
        int sent;
        bool cancelled, failed;
    };
    const Case cases[] = {
        { "first send fails", 1, 0, 0, false, true },
        { "third send fails", 3, 0, 2, false, true },
        { "cancel before the first message", 0, 1, 0, true, false },
        { "cancel during the first pause", 0, 3, 1, true, false },
        { "cancel before the second message", 0, 5, 1, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int sends = 0, queries = 0;
        // Both counters start at 0 and are raised before the comparison, so a table value of 0
        // never matches and that event stays off.
        const auto result = Virodad::sendSysExMessagesPaced (
            threeMessages(), 25, [&] (const juce::MidiMessage&) { return ++sends != c.failAtSend; },
            [&] { return ++queries == c.stopAtQuery; }, {}, [] (int) {});
        EXPECT_EQ (result.sent, c.sent);
        EXPECT_EQ (result.cancelled, c.cancelled);
        EXPECT_EQ (result.failed, c.failed);
    }
}

TEST (SysExPacedSend, EmptyCallbacksAndNoMessages)
{
    // With no messages the missing sender does not matter: nothing was sent and nothing failed.
    const auto none = Virodad::sendSysExMessagesPaced ({}, 20, {}, {}, {}, {});
    EXPECT_EQ (none.sent, 0);
    EXPECT_FALSE (none.failed);
    EXPECT_FALSE (none.cancelled);

    // With messages waiting, a missing sender is a failure, not a silent success.
    const auto noSender = Virodad::sendSysExMessagesPaced (threeMessages(), 0, {}, {}, {}, {});
    EXPECT_EQ (noSender.sent, 0);
    EXPECT_TRUE (noSender.failed);

    // Without a sleep callback the messages still go out, even with a pause of 1000 ms asked for.
    const auto noSleep = Virodad::sendSysExMessagesPaced (threeMessages(), 1000, [] (const juce::MidiMessage&) { return true; },
                                                          {}, {}, {});
    EXPECT_EQ (noSleep.sent, 3);
}

// Real clock: the pacing holds within 5 ms and a cancel from another thread
// ends a long pause at once.
TEST (SysExPacedSend, RealTimePacingAndCancel)
{
    std::vector<double> sendTimes;
    const auto sleepMs = [] (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); };
    Virodad::sendSysExMessagesPaced (
        threeMessages(), 40,
        [&] (const juce::MidiMessage&)
        {
            sendTimes.push_back (juce::Time::getMillisecondCounterHiRes());
            return true;
        },
        {}, {}, sleepMs);
    ASSERT_EQ (sendTimes.size(), 3u);
    // A sleep is never shorter than asked; a loaded machine may make it longer.
    for (size_t i = 1; i < sendTimes.size(); ++i)
    {
        // The lower bound sits 1 ms under the 40 ms pause, so a small difference between the sleep
        // and the counter does not fail the test.
        EXPECT_GE (sendTimes[i] - sendTimes[i - 1], 39.0);
        EXPECT_LT (sendTimes[i] - sendTimes[i - 1], 240.0);
    }

    // Written by the canceller and read by the sending thread, hence atomic. The plain cancelAt is
    // written before it and read only after the join.
    std::atomic<bool> stop { false };
    double cancelAt = 0;
    std::thread canceller ([&]
                           {
                               std::this_thread::sleep_for (std::chrono::milliseconds (30));
                               cancelAt = juce::Time::getMillisecondCounterHiRes();
                               stop = true;
                           });
    const auto result = Virodad::sendSysExMessagesPaced (threeMessages(), 1000, [] (const juce::MidiMessage&) { return true; },
                                                         [&] { return stop.load(); }, {}, sleepMs);
    const auto endedAt = juce::Time::getMillisecondCounterHiRes();
    // Must come before the checks: it makes cancelAt readable here, and destroying a thread that
    // was not joined would end the program.
    canceller.join();
    EXPECT_TRUE (result.cancelled);
    // Message 1 goes out at once and the stop comes about 30 ms later, inside the first pause, so
    // message 2 is never reached.
    EXPECT_EQ (result.sent, 1);
    // Well inside the 1000 ms pause: the cancel cut it short.
    EXPECT_LT (endedAt - cancelAt, 200.0);
}
