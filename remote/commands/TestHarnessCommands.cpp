/*
 * Lets a test drive and observe the program's audio, recording and MIDI from outside. Audio
 * commands go through onDevice, which looks the test device up on each call and fails if there is
 * none; those that change the device reply with its state read afterwards. The MIDI commands share
 * one traffic log, which test.midi.clear empties and the others return. Recording lanes and lit
 * piano roll notes are read from the host and need no test device.
 */
#include "remote/commands/TestHarnessCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "remote/TestHarnessDocuments.h"
#include "remote/TestMidiMessage.h"

#include <cmath>

namespace Virodad
{
namespace
{
// Builds one entry per lane from a single list taken from the host. The lane number is the
// position in that list, and a file that is not set is reported as an empty path.
juce::var recordingStreamState (ControlCommandHost& host)
{
    juce::Array<juce::var> lanes;
    const auto facts = host.getRecordingLanes();
    for (size_t i = 0; i < facts.size(); ++i)
    {
        const auto& lane = facts[i];
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("lane", static_cast<int> (i));
        entry->setProperty ("trackIndex", lane.trackIndex);
        entry->setProperty ("recordedSamples", lane.recordedSamples);
        entry->setProperty ("activeFile", lane.activeFile == juce::File() ? juce::String() : lane.activeFile.getFullPathName());
        entry->setProperty ("file", lane.takeFile == juce::File() ? juce::String() : lane.takeFile.getFullPathName());
        // The take file's size wins once that file exists on disk, then the active file's, and 0
        // stands for neither. The "file" path can therefore be filled in while the bytes still
        // come from the active file.
        const auto bytes = lane.takeFile.existsAsFile()    ? lane.takeFile.getSize()
                           : lane.activeFile.existsAsFile() ? lane.activeFile.getSize()
                                                            : 0;
        // Sent as a double, which holds whole byte counts exactly up to 2^53.
        entry->setProperty ("bytes", static_cast<double> (bytes));
        lanes.add (juce::var (entry));
    }
    auto* data = new juce::DynamicObject();
    data->setProperty ("laneCount", lanes.size());
    data->setProperty ("recording", host.isEngineRecording());
    data->setProperty ("lanes", lanes);
    return juce::var (data);
}

// A handler on the test audio device; an error when the program has none.
template <typename Body>
ControlCommandExecutor::Handler onDevice (ControlCommandHost& host, Body body)
{
    // The device pointer is fetched inside the handler, not at registration, so a device that
    // appears or goes away later is respected.
    return [&host, body] (const ControlCall& call) -> juce::var
    {
        auto* device = host.getTestAudio();
        if (device == nullptr)
            return makeControlError ("COMMAND_FAILED", "the test audio device is not available");
        return body (*device, call.params);
    };
}

// Accepts either a "messages" array or a single message written directly into the parameters. An
// empty array is an error, as is a "messages" value of another type; only its absence selects the
// single form.
juce::var inject (ControlCommandHost& host, const juce::var& params)
{
    const auto messages = readControlParamVar (params, "messages");
    juce::Array<juce::var> list;
    if (auto* array = messages.getArray())
    {
        if (array->isEmpty())
            return makeControlError ("INVALID_PARAM", "messages must not be empty");
        list = *array;
    }
    else if (messages.isVoid())
        list.add (params);
    else
        return makeControlError ("INVALID_PARAM", "messages must be an array");

    // Every message is read before any is delivered.
    const auto base = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    // The same base time, in seconds, goes to each parse, so time spent parsing does not shift the
    // messages against each other. If the third of three is malformed, the first two are not
    // delivered either.
    std::vector<TestMidiEvent> events;
    for (const auto& element : list)
    {
        juce::String error;
        auto event = parseTestMidiMessage (error, element, base);
        if (error.isNotEmpty())
            return makeControlError ("INVALID_PARAM", error);
        events.push_back (std::move (event));
    }
    // Messages go out in the order given. One the host does not take, shown by a false return, is
    // written to the traffic log here instead.
    for (const auto& event : events)
        if (! host.deliverTestMidi (event.message, event.sourceName, event.sourcePort))
            TestHostIo::midiTrafficLog().recordInput (event.message, event.sourceName, event.sourcePort);
    return makeControlResult (midiTrafficLogToVar());
}
} // namespace

void addTestHarnessCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();

    executor.add ("test.audio.getState", onDevice (host, [] (TestAudioAccess& device, const juce::var&)
    { return makeControlResult (testAudioStateToVar (device.getState())); }));

    executor.add ("test.recording.getStreamState", [&host] (const ControlCall&) { return makeControlResult (recordingStreamState (host)); });

    executor.add ("test.audio.getCapture", onDevice (host, [] (TestAudioAccess& device, const juce::var& params)
    {
        return makeControlResult (testAudioCaptureToVar (device, readLooseInt (params, "maxSamples", 512)));
    }));

    executor.add ("test.audio.clearCapture", onDevice (host, [] (TestAudioAccess& device, const juce::var&)
    {
        device.clearCapture();
        return makeControlResult (testAudioStateToVar (device.getState()));
    }));
    executor.add ("test.audio.clearInput", onDevice (host, [] (TestAudioAccess& device, const juce::var&)
    {
        device.clearInput();
        return makeControlResult (testAudioStateToVar (device.getState()));
    }));
    executor.add ("test.audio.reset", onDevice (host, [] (TestAudioAccess& device, const juce::var&)
    {
        // Both clears run before the state is read, so the reply describes the device after the
        // reset.
        device.clearCapture();
        device.clearInput();
        return makeControlResult (testAudioStateToVar (device.getState()));
    }));

    executor.add ("test.audio.pushInputSine", onDevice (host, [] (TestAudioAccess& device, const juce::var& params)
    {
        const auto frequency = static_cast<double> (readControlParam (params, "frequencyHz", 440.0));
        const auto seconds = static_cast<double> (readControlParam (params, "durationSeconds", 0.25));
        const auto gain = static_cast<double> (readControlParam (params, "gain", 0.25));
        // NaN has to be stopped here: it fails each comparison below and would pass through the
        // limits unchanged. A negative duration is refused with the same message.
        if (! std::isfinite (frequency) || ! std::isfinite (seconds) || ! std::isfinite (gain) || seconds < 0.0)
            return makeControlError ("INVALID_PARAM", "frequencyHz, durationSeconds, and gain must be finite");
        const auto rate = device.getState().sampleRate;
        // Keeps the tone between 1 Hz and 45 percent of the sample rate, which is below the
        // Nyquist limit of half the rate. At 48000 Hz the ceiling is 21600, so a request for 30000
        // becomes 21600 while 440 stays as it is.
        const auto limitedFrequency = frequency < 1.0 ? 1.0 : std::min (frequency, 0.45 * rate);
        // Duration and gain are limited silently: 60 seconds becomes 30, and a gain of 1.5 becomes
        // 1.0. Without a "channel" parameter, -1 is passed on to the device.
        device.pushInputSine (limitedFrequency, std::min (seconds, 30.0), static_cast<float> (juce::jlimit (0.0, 1.0, gain)),
                              readLooseInt (params, "channel", -1));
        return makeControlResult (testAudioStateToVar (device.getState()));
    }));

    executor.add ("test.midi.clear", [] (const ControlCall&)
    {
        TestHostIo::midiTrafficLog().clear();
        return makeControlResult (midiTrafficLogToVar());
    });
    executor.add ("test.midi.getCaptured", [] (const ControlCall&) { return makeControlResult (midiTrafficLogToVar()); });
    executor.add ("test.midi.inject", [&host] (const ControlCall& call) { return inject (host, call.params); });

    executor.add ("test.ui.getPianoRollActiveNotes", [&host] (const ControlCall&)
    {
        juce::Array<juce::var> notes;
        for (const auto note : host.getPianoRollActiveNotes())
            notes.add (note);
        auto* data = new juce::DynamicObject();
        data->setProperty ("count", notes.size());
        data->setProperty ("notes", notes);
        return makeControlResult (juce::var (data));
    });
}
} // namespace Virodad
