/*
 * Reads the MIDI-out target from a drum track's state and can strip it from a copy. Reading
 * settles on a consistent pair: a target without an id has kind none, and one with an id has a
 * real kind.
 */
#include "Common/BeatsMidiOutTarget.h"

namespace Virodad
{
BeatsMidiOutTarget readBeatsMidiOutTarget (const juce::var& state)
{
    BeatsMidiOutTarget t;
    if (!state.isObject())
        return t;
    t.targetId = state.getProperty ("midiOutTargetId", {}).toString();
    t.targetName = state.getProperty ("midiOutTargetName", {}).toString();
    const int kind = (int)state.getProperty ("midiOutTargetKind", 0);
    // An unknown number becomes none here and is turned into device below if there is an id.
    t.kind = kind == BeatsMidiOutTarget::device || kind == BeatsMidiOutTarget::track ? kind : BeatsMidiOutTarget::none;
    const auto oldDevice = state.getProperty ("midiOutDeviceId", {}).toString();
    // The older keys count only when the current id is empty.
    if (t.targetId.isEmpty() && oldDevice.isNotEmpty())
    {
        t.kind = BeatsMidiOutTarget::device;
        t.targetId = oldDevice;
        t.targetName = state.getProperty ("midiOutDeviceName", {}).toString();
    }
    if (t.targetId.isEmpty())
        t.kind = BeatsMidiOutTarget::none;
    else if (t.kind == BeatsMidiOutTarget::none)
        t.kind = BeatsMidiOutTarget::device;
    t.channel = juce::jlimit (1, 16, (int)state.getProperty ("midiOutChannel", 10));
    return t;
}

juce::var clearBeatsMidiOutTarget (const juce::var& state)
{
    // juce::var calls an array an object too.
    if (state.getDynamicObject() == nullptr)
        return state;
    // Keys are removed from a deep copy, so the caller's state keeps its target.
    auto copy = state.clone();
    auto* object = copy.getDynamicObject();
    for (const auto* key : {"midiOutTargetKind", "midiOutTargetId", "midiOutTargetName", "midiOutChannel",
                            "midiOutDeviceId", "midiOutDeviceName"})
        object->removeProperty (key);
    return copy;
}
} // namespace Virodad
