#include "remote/commands/TestHarnessCommands.h"

#include "Common/MidiTrafficLog.h"
#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "remote/TestMidiMessage.h"

#include <cmath>

namespace Virodad
{
namespace
{
constexpr int captureLimit = 4096;

juce::var stateToVar (const TestAudioFacts& facts)
{
    auto* data = new juce::DynamicObject();
    data->setProperty ("enabled", facts.enabled);
    data->setProperty ("sampleRate", facts.sampleRate);
    data->setProperty ("bufferSize", facts.bufferSize);
    data->setProperty ("inputChannels", facts.inputChannels);
    data->setProperty ("outputChannels", facts.outputChannels);
    data->setProperty ("callbackCount", facts.callbackCount);
    data->setProperty ("capturedSamples", facts.capturedSamples);
    data->setProperty ("peak", facts.peak);
    data->setProperty ("rms", facts.rms);
    return juce::var (data);
}

juce::var trafficToVar()
{
    juce::Array<juce::var> events;
    for (const auto& entry : midiTrafficLog().snapshot())
    {
        auto* event = new juce::DynamicObject();
        event->setProperty ("timeSeconds", entry.timeSeconds);
        event->setProperty ("direction", entry.direction);
        event->setProperty ("device", entry.device);
        event->setProperty ("port", entry.port);
        event->setProperty ("status", entry.status);
        event->setProperty ("channel", entry.channel);
        event->setProperty ("data1", entry.data1);
        event->setProperty ("data2", entry.data2);
        event->setProperty ("description", entry.description);
        events.add (juce::var (event));
    }
    auto* data = new juce::DynamicObject();
    data->setProperty ("count", events.size());
    data->setProperty ("events", events);
    return juce::var (data);
}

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
        const auto bytes = lane.takeFile.existsAsFile()    ? lane.takeFile.getSize()
                           : lane.activeFile.existsAsFile() ? lane.activeFile.getSize()
                                                            : 0;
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
    return [&host, body] (const ControlCall& call) -> juce::var
    {
        auto* device = host.getTestAudio();
        if (device == nullptr)
            return makeControlError ("COMMAND_FAILED", "the test audio device is not available");
        return body (*device, call.params);
    };
}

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
    std::vector<TestMidiEvent> events;
    for (const auto& element : list)
    {
        juce::String error;
        auto event = parseTestMidiMessage (error, element, base);
        if (error.isNotEmpty())
            return makeControlError ("INVALID_PARAM", error);
        events.push_back (std::move (event));
    }
    for (const auto& event : events)
        if (! host.deliverTestMidi (event.message, event.sourceName, event.sourcePort))
            midiTrafficLog().append ("input", event.sourceName, std::max (1, event.sourcePort), event.message);
    return makeControlResult (trafficToVar());
}
} // namespace

void addTestHarnessCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();

    executor.add ("test.audio.getState", onDevice (host, [] (TestAudioAccess& device, const juce::var&)
    { return makeControlResult (stateToVar (device.getState())); }));

    executor.add ("test.recording.getStreamState", [&host] (const ControlCall&) { return makeControlResult (recordingStreamState (host)); });

    executor.add ("test.audio.getCapture", onDevice (host, [] (TestAudioAccess& device, const juce::var& params)
    {
        const auto limit = juce::jlimit (0, captureLimit, readLooseInt (params, "maxSamples", 512));
        juce::Array<juce::var> channels;
        for (const auto& samples : device.readCapture (limit))
        {
            juce::Array<juce::var> values;
            const auto first = samples.size() > static_cast<size_t> (limit) ? samples.size() - static_cast<size_t> (limit) : 0;
            for (auto i = first; i < samples.size(); ++i)
                values.add (static_cast<double> (samples[i]));
            channels.add (values);
        }
        auto* data = new juce::DynamicObject();
        data->setProperty ("state", stateToVar (device.getState()));
        data->setProperty ("channels", channels);
        return makeControlResult (juce::var (data));
    }));

    executor.add ("test.audio.clearCapture", onDevice (host, [] (TestAudioAccess& device, const juce::var&)
    {
        device.clearCapture();
        return makeControlResult (stateToVar (device.getState()));
    }));
    executor.add ("test.audio.clearInput", onDevice (host, [] (TestAudioAccess& device, const juce::var&)
    {
        device.clearInput();
        return makeControlResult (stateToVar (device.getState()));
    }));
    executor.add ("test.audio.reset", onDevice (host, [] (TestAudioAccess& device, const juce::var&)
    {
        device.clearCapture();
        device.clearInput();
        return makeControlResult (stateToVar (device.getState()));
    }));

    executor.add ("test.audio.pushInputSine", onDevice (host, [] (TestAudioAccess& device, const juce::var& params)
    {
        const auto frequency = static_cast<double> (readControlParam (params, "frequencyHz", 440.0));
        const auto seconds = static_cast<double> (readControlParam (params, "durationSeconds", 0.25));
        const auto gain = static_cast<double> (readControlParam (params, "gain", 0.25));
        if (! std::isfinite (frequency) || ! std::isfinite (seconds) || ! std::isfinite (gain) || seconds < 0.0)
            return makeControlError ("INVALID_PARAM", "frequencyHz, durationSeconds, and gain must be finite");
        const auto rate = device.getState().sampleRate;
        const auto limitedFrequency = frequency < 1.0 ? 1.0 : std::min (frequency, 0.45 * rate);
        device.pushInputSine (limitedFrequency, std::min (seconds, 30.0), static_cast<float> (juce::jlimit (0.0, 1.0, gain)),
                              readLooseInt (params, "channel", -1));
        return makeControlResult (stateToVar (device.getState()));
    }));

    executor.add ("test.midi.clear", [] (const ControlCall&)
    {
        midiTrafficLog().clear();
        return makeControlResult (trafficToVar());
    });
    executor.add ("test.midi.getCaptured", [] (const ControlCall&) { return makeControlResult (trafficToVar()); });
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
