/*
 * Drives the test.* commands through an executor and checks their replies together with what
 * reached the fake device and the MIDI log. HarnessHost registers the commands and hands out
 * FakeDevice, which records the clamped sine arguments and holds a prefilled capture. Injected
 * MIDI is first offered to deliverTestMidi; the host's answer decides who writes the log entry.
 * The commands in a test share one host, so later counts build on earlier calls.
 */
#include "ControlTestHost.h"
#include "Common/MidiTrafficLog.h"
#include "remote/ControlReplies.h"
#include "remote/commands/TestHarnessCommands.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

struct FakeDevice : TestAudioAccess
{
    // Built afresh on each call from callbacks and the first channel's length, so a clear shows up
    // in the next reply. The first channel must exist; clearCapture empties the channels but keeps
    // them.
    TestAudioFacts getState() override { return {true, 48000.0, 128, 2, 2, callbacks, static_cast<juce::int64> (capture[0].size()), 0.5, 0.25}; }
    std::vector<std::vector<float>> readCapture (int maxSamples) override
    {
        std::vector<std::vector<float>> out;
        // Copies the newest samples of each channel: asked for 4096 of 10000, it starts at sample
        // 5904. A cleared channel gives an empty copy. maxSamples must not be negative, or the
        // start would lie past the end.
        for (const auto& c : capture)
            out.emplace_back (c.end() - std::min<std::ptrdiff_t> (maxSamples, static_cast<std::ptrdiff_t> (c.size())), c.end());
        return out;
    }
    void clearCapture() override
    {
        for (auto& c : capture)
            c.clear();
        callbacks = 0;
    }
    void clearInput() override { pending = 0; }
    void pushInputSine (double f, double s, float g, int ch) override
    {
        lastSine = {f, s, g, ch};
        // Adds up over calls, rounding each sine up to whole samples at 48 kHz: 30 seconds adds
        // 1440000.
        pending += static_cast<int> (std::ceil (48000.0 * s));
    }

    std::vector<std::vector<float>> capture = std::vector<std::vector<float>> (2, std::vector<float> (10000, 0.1f));
    juce::int64 callbacks = 7;
    int pending = 0;
    // pushInputSine fills this by position, so the field order has to match its argument order.
    struct Sine
    {
        double frequency, seconds;
        float gain;
        int channel;
    } lastSine {};
};

struct HarnessHost : TestHost
{
    HarnessHost()
    {
        addTestHarnessCommands (executor);
        // The log is not a member of this host, so entries from an earlier host would otherwise be
        // counted in this one.
        TestHostIo::midiTrafficLog().clear();
    }
    bool isTestMode() const override { return true; }
    TestAudioAccess* getTestAudio() override { return &device; }
    // Returning false means nothing took the message, and the inject command then logs it itself.
    // Returning true means it is already logged here, so a second entry would double the count.
    bool deliverTestMidi (const juce::MidiMessage& message, const juce::String& source, int port) override
    {
        if (! liveInput)
            return false;
        TestHostIo::midiTrafficLog().recordInput (message, source, port);
        ++delivered;
        return true;
    }
    juce::var run (const juce::String& method, const juce::String& params) { return executor.execute (method, parse (params)); }

    FakeDevice device;
    bool liveInput = false;
    int delivered = 0;
};

TEST (TestHarnessCommands, CaptureLimitsAndSineClamps)
{
    HarnessHost host;
    auto reply = host.run ("test.audio.getCapture", R"({"maxSamples": 10000})");
    EXPECT_EQ (reply["data"]["channels"][0].size(), 4096);
    // A number sent as text is accepted for maxSamples.
    reply = host.run ("test.audio.getCapture", R"({"maxSamples": "64"})");
    EXPECT_EQ (reply["data"]["channels"][1].size(), 64);
    EXPECT_EQ (reply["data"]["state"]["callbackCount"], juce::var (juce::int64 (7)));

    // Each value is over its limit: 100 seconds becomes 30, gain 2 becomes 1, and 30000 Hz becomes
    // 0.45 of the sample rate, 21600 Hz. A channel left out arrives as -1.
    host.run ("test.audio.pushInputSine", R"({"durationSeconds": 100, "gain": 2, "frequencyHz": 30000})");
    EXPECT_DOUBLE_EQ (host.device.lastSine.seconds, 30.0);
    EXPECT_FLOAT_EQ (host.device.lastSine.gain, 1.0f);
    EXPECT_DOUBLE_EQ (host.device.lastSine.frequency, 0.45 * 48000.0);
    EXPECT_EQ (host.device.lastSine.channel, -1);
    host.run ("test.audio.pushInputSine", R"({"frequencyHz": 0.2, "channel": 1})");
    EXPECT_DOUBLE_EQ (host.device.lastSine.frequency, 1.0);
    EXPECT_EQ (messageOf (host.run ("test.audio.pushInputSine", R"({"durationSeconds": -1})")),
               "frequencyHz, durationSeconds, and gain must be finite");

    // clearing the capture leaves the input; a reset clears both
    host.run ("test.audio.clearCapture", "{}");
    // The input still pending comes from the two sines pushed above.
    EXPECT_GT (host.device.pending, 0);
    EXPECT_EQ (host.device.callbacks, 0);
    host.run ("test.audio.reset", "{}");
    EXPECT_EQ (host.device.pending, 0);
}

TEST (TestHarnessCommands, InjectedMidiIsAllOrNothing)
{
    HarnessHost host;
    // The first note is valid and the second is not. The whole list is checked before anything is
    // delivered or logged, hence the count of 0 below.
    auto reply = host.run ("test.midi.inject", R"({"messages": [{"note": 60}, {"note": 200}]})");
    EXPECT_EQ (messageOf (reply), "note must be 0-127");
    EXPECT_EQ (host.run ("test.midi.getCaptured", "{}")["data"]["count"], juce::var (0));
    EXPECT_EQ (messageOf (host.run ("test.midi.inject", R"({"messages": {"note": 60}})")), "messages must be an array");
    EXPECT_EQ (messageOf (host.run ("test.midi.inject", R"({"messages": []})")), "messages must not be empty");

    // without a live input the messages are logged as input
    reply = host.run ("test.midi.inject", R"({"type": "cc", "controller": 7, "value": 99, "sourcePort": 0})");
    ASSERT_EQ (reply["data"]["count"], juce::var (1));
    // Without a messages list the parameters themselves are the one message. sourcePort 0 is
    // raised to 1, and the controller and value become data1 and data2.
    const auto event = reply["data"]["events"][0];
    EXPECT_EQ (event["direction"].toString(), "input");
    EXPECT_EQ (event["device"].toString(), "Virodad Test MIDI");
    EXPECT_EQ (event["port"], juce::var (1));
    EXPECT_EQ (event["data1"], juce::var (7));
    EXPECT_EQ (event["data2"], juce::var (99));

    host.liveInput = true;
    reply = host.run ("test.midi.inject", R"({"messages": [{"note": 60}, {"type": "noteOff", "note": 60}]})");
    EXPECT_EQ (host.delivered, 2);
    // The reply counts the whole log, not just this call: the earlier cc plus the two notes logged
    // by the host.
    EXPECT_EQ (reply["data"]["count"], juce::var (3));
    EXPECT_EQ (host.run ("test.midi.clear", "{}")["data"]["count"], juce::var (0));
}

TEST (TestHarnessCommands, RecordingStreamStateAndActiveNotes)
{
    HarnessHost host;
    // Compared as single-line text, so the names and order of the keys are fixed along with the
    // values.
    EXPECT_EQ (juce::JSON::toString (host.run ("test.recording.getStreamState", "{}")["data"], true),
               R"({"laneCount": 0, "recording": false, "lanes": []})");
    EXPECT_EQ (juce::JSON::toString (host.run ("test.ui.getPianoRollActiveNotes", "{}")["data"], true),
               R"({"count": 0, "notes": []})");
}
} // namespace
} // namespace Virodad
