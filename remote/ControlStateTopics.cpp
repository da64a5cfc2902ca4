/*
 * Pairs each state topic's name with a callable and hands both to the host, so a document is
 * composed only when the host runs the callable. The callables capture by reference, so they must
 * run before the publishing function returns and cannot be kept for later. The MIDI input value is
 * the exception: it is built at once and returned to the caller.
 */
#include "remote/ControlStateTopics.h"

#include "remote/commands/HostCommands.h"

namespace Virodad
{
TransportFacts transportFactsOf (ControlCommandHost& host)
{
    // Filled by position, so this order must match the fields of TransportFacts; swapping the two
    // neighbouring flags would still compile.
    return {host.getPlayPositionSeconds(), host.isCountInEnabled(), host.isTuningForkActive(), host.getTuningForkFrequency(),
            host.isAudioExportRunning(), host.getEngineTempoMap(), host.getEngineMeterMap()};
}

void publishControlStateEvents (ControlCommandHost& host)
{
    const auto& state = host.getControlStore().getState();
    host.publishControlTopic ("transport.state", [&] { return transportStateToVar (state, transportFactsOf (host)); });
    host.publishControlTopic ("track.focus", [&] { return trackFocusToVar (state, host.getSelectedTrackIndex()); });
    host.publishControlTopic ("host.state", [&] { return hostSnapshotToVar (host); });
    host.publishControlTopic ("mixer.state", [&] { return mixerState (host); });
}

void publishProjectState (ControlCommandHost& host)
{
    host.publishControlTopic ("project.state", [&] {
        return projectInfoToVar (host.getControlStore().getState(), host.getOpenProjectPath(), host.isAudioExportRunning());
    });
}

juce::var midiInputTopicValue (const juce::MidiMessage& message, const juce::String& source, int port)
{
    auto* value = new juce::DynamicObject();
    // Holds a reference from here on, so the raw pointer needs no delete.
    const juce::var holder (value);
    value->setProperty ("source", source);
    value->setProperty ("port", port);
    const auto* bytes = message.getRawData();
    const int size = message.getRawDataSize();
    if (message.isSysEx())
        value->setProperty ("sysex", juce::String::toHexString (bytes, size, 0)); // "f07e7f0601f7"
    else
    {
        // Bytes the message lacks read as 0: a lone 0xF8 gives status 248, data1 0, data2 0.
        value->setProperty ("status", size > 0 ? (int) bytes[0] : 0);
        value->setProperty ("data1", size > 1 ? (int) bytes[1] : 0);
        value->setProperty ("data2", size > 2 ? (int) bytes[2] : 0);
    }
    return holder;
}
} // namespace Virodad
