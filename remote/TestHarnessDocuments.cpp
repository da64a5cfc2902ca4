/*
 * Turns the test audio device's facts, its captured samples and the MIDI traffic log into JSON
 * values. The capture document embeds the state document, and the log document is a list of single
 * event documents, so a key changed in one of the small builders also changes the larger reply.
 * Each builder returns a var that shares ownership of the object it made.
 */
#include "remote/TestHarnessDocuments.h"

namespace Virodad
{
juce::var testAudioStateToVar (const TestAudioFacts& facts)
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

juce::var testAudioCaptureToVar (TestAudioAccess& device, int maxSamples)
{
    // Bounded before the device is asked, so a negative request becomes 0 and a huge one cannot
    // inflate the reply.
    const auto limit = juce::jlimit (0, 4096, maxSamples);
    juce::Array<juce::var> channels;
    for (const auto& samples : device.readCapture (limit))
    {
        juce::Array<juce::var> values;
        // Keeps the tail if a channel holds more than the limit: 5000 samples with a limit of 4096
        // start at 904. The comparison comes first because the unsigned subtraction would wrap for
        // a shorter channel. A limit of 0 starts at the end and gives an empty list.
        const auto first = samples.size() > static_cast<size_t> (limit) ? samples.size() - static_cast<size_t> (limit) : 0;
        for (auto i = first; i < samples.size(); ++i)
            values.add (static_cast<double> (samples[i]));
        channels.add (values);
    }
    auto* data = new juce::DynamicObject();
    // Read in a separate call after the samples, so its counters can be slightly ahead of the
    // capture.
    data->setProperty ("state", testAudioStateToVar (device.getState()));
    data->setProperty ("channels", channels);
    return juce::var (data);
}

juce::var midiTrafficEventToVar (const TestHostIo::MidiTrafficEntry& entry)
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
    return juce::var (event);
}

juce::var midiTrafficLogToVar()
{
    juce::Array<juce::var> events;
    for (const auto& entry : TestHostIo::midiTrafficLog().snapshot())
        events.add (midiTrafficEventToVar (entry));
    auto* data = new juce::DynamicObject();
    // Counted from the list just built, so it agrees with the events even if the log grows
    // meanwhile.
    data->setProperty ("count", events.size());
    data->setProperty ("events", events);
    return juce::var (data);
}
} // namespace Virodad
