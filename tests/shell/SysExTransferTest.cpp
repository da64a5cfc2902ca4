// SysEx transfers: the exclusive claim of a MIDI output and the paced job
// that sends a file's messages behind its window, with a fake output.

#include "shell/MidiController.h"
#include "shell/ops/OpsShellFixture.h"
#include "interchange/sysex/SysExFile.h"
#include "interchange/sysex/SysExSendDialog.h"
#include "shell/ops/SysExTransferJob.h"
#include "support/MessagePump.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "shell/ops/LiveAudioTakePreview.h"
#include "shell/ops/TakeRecorder.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace
{
// What the device was sent. The transfer job sends on its own thread while the test polls from the
// message thread: both go through the lock.
struct SentLog
{
    // Takes the lock even for a count, because the job's thread may be growing the vector in
    // push_back at that moment.
    std::size_t size() const
    {
        const std::lock_guard<std::mutex> held (lock);
        return messages.size();
    }
    // Asks size() without locking here first: std::mutex is not recursive, so taking the lock and
    // then calling size() would deadlock.
    bool empty() const { return size() == 0; }
    void push_back (const juce::MidiMessage& m)
    {
        const std::lock_guard<std::mutex> held (lock);
        messages.push_back (m);
    }
    // Read once the job has reported its end.
    juce::MidiMessage operator[] (std::size_t i) const
    {
        const std::lock_guard<std::mutex> held (lock);
        return messages[i];
    }
    // Returns the messages by value, so a caller can loop over them after the lock has been
    // released.
    std::vector<juce::MidiMessage> copy() const
    {
        const std::lock_guard<std::mutex> held (lock);
        return messages;
    }

private:
    // Mutable so that the const readers can lock it too.
    mutable std::mutex lock;
    std::vector<juce::MidiMessage> messages;
};

struct FakeOutput : MidiController::OutputDevice
{
    // Shared because the device is moved into the controller: a test copies this pointer first and
    // can go on reading the log without reaching the device again.
    std::shared_ptr<SentLog> sent = std::make_shared<SentLog>();
    void sendNow (const juce::MidiMessage& m) override { sent->push_back (m); }
};

// Builds count messages that differ only in their last byte, which holds the index, so a test can
// tell which message arrived where. The second byte starts as 0x00, the one the channel rewriting
// is later seen to change.
Virodad::SysExFile sysExFile (int count)
{
    Virodad::SysExFile file;
    for (int i = 0; i < count; ++i)
    {
        const juce::uint8 data[] = {0x41, 0x00, 0x14, (juce::uint8) i};
        file.messages.push_back (juce::MidiMessage::createSysExMessage (data, (int) sizeof (data)));
    }
    return file;
}

struct Outcome
{
    // Set by the job's end callback; the tests pump messages until done is true before they read
    // the other fields.
    bool done = false, cancelled = false;
    Virodad::SysExSendResult result;
};

TEST (SysExTransfer, AnOutputServesOneTransferAtATimeAndOnlyWhenOpen)
{
    MidiController midi;
    midi.addOutput ("synth", "Synth", std::make_unique<FakeOutput>());
    // A null device stands for an output that is listed but not open: the entry count below is 2,
    // yet a claim on this one gives null, just like an unknown id.
    midi.addOutput ("closed", "Closed", nullptr);
    EXPECT_EQ (midi.snapshotMidiOutputEntries().size(), 2u);
    // The returned pointer is the claim itself: the output stays taken for as long as it lives.
    auto first = midi.acquireExclusiveOutput ("synth");
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (midi.acquireExclusiveOutput ("synth"), nullptr) << "already sending";
    EXPECT_EQ (midi.acquireExclusiveOutput ("closed"), nullptr);
    EXPECT_EQ (midi.acquireExclusiveOutput ("unknown"), nullptr);
    first.reset();
    EXPECT_NE (midi.acquireExclusiveOutput ("synth"), nullptr) << "free again once the claim ends";
}

TEST (SysExTransfer, TheJobPacesItsMessagesAndReleasesTheOutputWhenDone)
{
    MidiController midi;
    auto device = std::make_unique<FakeOutput>();
    // Must be copied before the device is moved away on the next line.
    const auto sent = device->sent;
    midi.addOutput ("synth", "Synth", std::move (device));
    // The callback captures this by reference, so it has to outlive the job's report.
    Outcome outcome;
    const auto started = juce::Time::getMillisecondCounter();
    // Not deleted here, since the job deletes itself after reporting. The claim is handed over as
    // a temporary, so the job is its sole holder and the output becomes free when the job lets go
    // of it.
    auto* job = new Virodad::SysExTransferJob (midi.acquireExclusiveOutput ("synth"), sysExFile (3), 150, nullptr,
                                               [&] (const Virodad::SysExSendResult& r, bool cancelled)
                                               { outcome = {true, cancelled, r}; });
    job->openWindow();
    EXPECT_EQ (midi.acquireExclusiveOutput ("synth"), nullptr) << "claimed while the job runs";
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return outcome.done; }));
    // Three messages with 150 ms between them give 2 x 150 = 300 ms at least. The unsigned
    // subtraction stays right even if the millisecond counter wraps.
    EXPECT_GE (juce::Time::getMillisecondCounter() - started, 300u) << "two pauses between three messages";
    EXPECT_FALSE (outcome.cancelled);
    EXPECT_EQ (outcome.result.sent, 3);
    EXPECT_FALSE (outcome.result.failed);
    // An ASSERT, because the next line indexes the third message.
    ASSERT_EQ (sent->size(), 3u);
    EXPECT_EQ ((*sent)[2].getSysExData()[3], 2);
    EXPECT_NE (midi.acquireExclusiveOutput ("synth"), nullptr);
    EXPECT_EQ (Virodad::SysExTransferJob::statusText (3, 20), "Messages sent: 3 / 20");
}

TEST (SysExTransfer, CancelStopsDuringAWaitAndTheOutputCanBeUsedAgain)
{
    MidiController midi;
    auto device = std::make_unique<FakeOutput>();
    const auto sent = device->sent;
    midi.addOutput ("synth", "Synth", std::move (device));
    Outcome outcome;
    // The pause of 1000 ms is long on purpose: it leaves room to cancel between the first and the
    // second message.
    auto* job = new Virodad::SysExTransferJob (midi.acquireExclusiveOutput ("synth"), sysExFile (5), 1000, nullptr,
                                               [&] (const Virodad::SysExSendResult& r, bool cancelled)
                                               { outcome = {true, cancelled, r}; });
    job->openWindow();
    // Waiting for the first message puts the cancel inside the pause that follows it.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !sent->empty(); }));
    ASSERT_NE (job->getWindow(), nullptr);
    const auto cancelledAt = juce::Time::getMillisecondCounter();
    job->getWindow()->setVisible (false); // the user closes the window
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return outcome.done; }));
    // Half the pause: a job that slept its 1000 ms out before noticing the cancel would fail here.
    EXPECT_LT (juce::Time::getMillisecondCounter() - cancelledAt, 500u);
    EXPECT_TRUE (outcome.cancelled);
    // The first of the five messages had gone out; the other four must not follow.
    EXPECT_EQ (outcome.result.sent, 1);
    EXPECT_NE (midi.acquireExclusiveOutput ("synth"), nullptr);
}

class SysExShell : public VirodadTest::OpsShellFixture
{
protected:
    // Title and text of each shell message, in the order they were raised.
    std::vector<std::pair<juce::String, juce::String>> messages;
    void SetUp() override
    {
        OpsShellFixture::SetUp();
        // The base SetUp has to run first, as the hook is set on its shell.
        shell->shellMessageHook = [this] (const juce::String& t, const juce::String& m) { messages.emplace_back (t, m); };
    }
    // Gives an empty string while nothing has been reported, so it can be polled right after
    // messages.clear().
    juce::String lastText() const { return messages.empty() ? juce::String() : messages.back().second; }
};

TEST_F (SysExShell, TheCommandNeedsAnOutputAndRewritesTheD50ChannelBeforeSending)
{
    ASSERT_NE (shell->getMidiController(), nullptr);
    shell->getMainCommands().execute ("midi.sendSysEx");
    EXPECT_EQ (messages.back(), std::make_pair (juce::String ("Send SysEx to Device"),
                                                juce::String ("No MIDI output is enabled. Enable one in MIDI Settings first.")));
    EXPECT_FALSE (shell->isFileChooserActive()) << "no chooser without an output";

    auto device = std::make_unique<FakeOutput>();
    const auto sent = device->sent;
    shell->getMidiController()->addOutput ("synth", "Synth", std::move (device));
    const auto broken = home.getChildFile ("broken.syx");
    broken.replaceWithData ("\x41\x10", 2);
    shell->completeSysExChoice (broken);
    EXPECT_TRUE (lastText().isNotEmpty()) << "the parser's reason";

    auto notD50 = sysExFile (2);
    // This message begins with 0x43 where the two before it begin with 0x41. One misfit refuses
    // the whole file: the log must stay empty, although the first two could have been rewritten.
    notD50.messages.push_back (juce::MidiMessage::createSysExMessage ("\x43\x10", 2));
    messages.clear();
    shell->startSysExTransfer (std::move (notD50), "synth", 0, 5);
    EXPECT_EQ (lastText(), "Could not apply the selected D-50/D-550 MIDI channel.");
    EXPECT_TRUE (sent->empty());

    shell->startSysExTransfer (sysExFile (3), "synth", 200, 5);
    // Comes straight after the first transfer, with no messages pumped between, and expects to
    // find the output still claimed.
    shell->startSysExTransfer (sysExFile (1), "synth", 0, 0);
    EXPECT_EQ (lastText(), "The MIDI output is unavailable or is already sending SysEx.");
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return lastText() == "SysEx transfer completed."; }));
    ASSERT_EQ (sent->size(), 3u);
    // sysExFile() wrote 0 in this byte, so the 4 can only come from the rewriting: channel 5 - 1 =
    // 4.
    for (const auto& m : sent->copy())
        EXPECT_EQ (m.getSysExData()[1], 4) << "channel 5 is device id 4";
    // The last text is still "SysEx transfer completed."; left in place, it would satisfy the
    // final wait before the second job had ended.
    messages.clear();
    shell->startSysExTransfer (sysExFile (1), "synth", 0, 0);
    // The log keeps the three earlier messages, so one more makes 3 + 1 = 4.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return sent->size() == 4u; })) << "the claim ended with the job";
    // The job deletes itself on the message thread once it has reported.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return lastText() == "SysEx transfer completed."; }));
}
} // namespace
