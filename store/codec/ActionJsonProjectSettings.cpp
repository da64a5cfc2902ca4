// Payloads of the project-setting kinds: tempo, master bus, metre, timeline
// lists, harmony, scale, loop, metronome and automation mode.

#include "Common/JsonReaders.h"
#include "store/codec/ActionJsonRecords.h"
#include "store/json/JsonHelpers.h"
#include "store/json/TimelineEventsJson.h"

namespace VirodadStore::ActionJson
{
using namespace Virodad;

namespace
{
// Unlike the project file, an action's tempo point always carries "ramp" and "curve".
juce::var tempoPointToActionVar (const TempoPoint& point)
{
    // The writer is gone when this function returns, but the var it hands out holds its own
    // reference to the object, so the point outlives it.
    PayloadWriter out;
    out.set ("beat", point.beat).set ("bpm", point.bpm).set ("ramp", point.ramp).set ("curve", point.curve);

    // The key is written only for true. A missing "scurve" is how false looks in a payload, so
    // whatever reads the point has to take absence as false.
    if (point.scurve)
        out.set ("scurve", true);

    return out.result();
}
} // namespace

// In each pair the key written and the key read must match letter for letter. A mismatch raises no
// error: a tempo of 98.5 saved under another key would simply load as the fallback, 120.
void writePayload (const SetBpmAction& record, PayloadWriter& out)
{
    out.set ("bpm", record.bpm);
}

void readPayload (const juce::var& in, SetBpmAction& record)
{
    record.bpm = readJsonDouble (in, "bpm", 120.0);
}

void writePayload (const SetMasterVolumeAction& record, PayloadWriter& out)
{
    out.set ("volume", record.volume);
}

void readPayload (const juce::var& in, SetMasterVolumeAction& record)
{
    // The writer widened the float to a double without loss, so narrowing it again gives back the
    // same float.
    record.volume = readJsonFloat (in, "volume", 1.0f);
}

void writePayload (const SetMasterPanAction& record, PayloadWriter& out)
{
    out.set ("pan", record.pan);
}

void readPayload (const juce::var& in, SetMasterPanAction& record)
{
    record.pan = readJsonFloat (in, "pan", 0.0f);
}

void writePayload (const SetMasterLayoutAction& record, PayloadWriter& out)
{
    out.set ("layout", record.layout);
}

void readPayload (const juce::var& in, SetMasterLayoutAction& record)
{
    record.layout = readJsonInt (in, "layout", 0);
}

void writePayload (const SetTuningFrequencyAction& record, PayloadWriter& out)
{
    out.set ("frequency", record.frequency);
}

void readPayload (const juce::var& in, SetTuningFrequencyAction& record)
{
    record.frequency = readJsonDouble (in, "frequency", 440.0);
}

void writePayload (const SetTimeSignatureAction& record, PayloadWriter& out)
{
    out.set ("beatsPerBar", record.beatsPerBar).set ("beatUnit", record.beatUnit);
}

void readPayload (const juce::var& in, SetTimeSignatureAction& record)
{
    // The two numbers fall back separately, so a payload holding only "beatUnit": 8 reads as 4
    // over 8, not as 4 over 4.
    record.beatsPerBar = readJsonInt (in, "beatsPerBar", 4);
    record.beatUnit = readJsonInt (in, "beatUnit", 4);
}

void writePayload (const SetTempoMapAction& record, PayloadWriter& out)
{
    // Writing goes through the local converter while reading uses the shared tempoPointFromVar, so
    // a key renamed in tempoPointToActionVar must also be one that the shared reader looks for.
    out.set ("points", listToVar (record.points, tempoPointToActionVar));
}

void readPayload (const juce::var& in, SetTempoMapAction& record)
{
    // The project reader limits each curve to -1..1.
    record.points = listFromVar<TempoPoint> (jsonProperty (in, "points"), tempoPointFromVar);
}

void writePayload (const SetMeterMapAction& record, PayloadWriter& out)
{
    // Both directions use the shared metre converters here, so a change to their JSON form changes
    // this action's payload too.
    out.set ("points", listToVar (record.points, meterPointToVar));
}

void readPayload (const juce::var& in, SetMeterMapAction& record)
{
    record.points = listFromVar<MeterPoint> (jsonProperty (in, "points"), meterPointFromVar);
}

void writePayload (const SetMarkersAction& record, PayloadWriter& out)
{
    out.set ("markers", listToVar (record.markers, markerToVar));
}

void readPayload (const juce::var& in, SetMarkersAction& record)
{
    // The assignment replaces the record's whole list; nothing already in it is merged or kept.
    record.markers = listFromVar<MarkerState> (jsonProperty (in, "markers"), markerFromVar);
}

void writePayload (const SetSongBoundsAction& record, PayloadWriter& out)
{
    out.set ("startBeat", record.startBeat).set ("endBeat", record.endBeat);
}

void readPayload (const juce::var& in, SetSongBoundsAction& record)
{
    record.startBeat = readJsonDouble (in, "startBeat", 0.0);
    // The fallback of -1.0 lies before the fallback start of 0.0, so a payload with neither key
    // reads as an end before its start. Code using these bounds has to expect that value.
    record.endBeat = readJsonDouble (in, "endBeat", -1.0);
}

void writePayload (const SetHarmonyScaleEventsAction& record, PayloadWriter& out)
{
    // Scale and chord events share the key "events" but use different element converters, so the
    // payload alone does not tell the two apart; the record type passed in decides how the
    // elements are read.
    out.set ("events", listToVar (record.events, harmonyScaleEventToVar));
}

void readPayload (const juce::var& in, SetHarmonyScaleEventsAction& record)
{
    record.events = listFromVar<HarmonyScaleEvent> (jsonProperty (in, "events"), harmonyScaleEventFromVar);
}

void writePayload (const SetHarmonyChordEventsAction& record, PayloadWriter& out)
{
    out.set ("events", listToVar (record.events, harmonyChordEventToVar));
}

void readPayload (const juce::var& in, SetHarmonyChordEventsAction& record)
{
    record.events = listFromVar<HarmonyChordEvent> (jsonProperty (in, "events"), harmonyChordEventFromVar);
}

void writePayload (const SetProjectScaleRootAction& record, PayloadWriter& out)
{
    out.set ("scaleRoot", record.scaleRoot);
}

void readPayload (const juce::var& in, SetProjectScaleRootAction& record)
{
    record.scaleRoot = readJsonInt (in, "scaleRoot", 0);
}

void writePayload (const SetProjectScaleTypeAction& record, PayloadWriter& out)
{
    out.set ("scaleType", record.scaleType);
}

void readPayload (const juce::var& in, SetProjectScaleTypeAction& record)
{
    record.scaleType = readJsonInt (in, "scaleType", 0);
}

void writePayload (const SetLoopEnabledAction& record, PayloadWriter& out)
{
    out.set ("enabled", record.enabled);
}

void readPayload (const juce::var& in, SetLoopEnabledAction& record)
{
    record.enabled = readJsonBool (in, "enabled", false);
}

void writePayload (const SetLoopRangeAction& record, PayloadWriter& out)
{
    out.set ("startBeat", record.startBeat)
        .set ("endBeat", record.endBeat)
        .set ("ownerContentId", record.ownerContentId);
}

void readPayload (const juce::var& in, SetLoopRangeAction& record)
{
    record.startBeat = readJsonDouble (in, "startBeat", 0.0);
    // Here a missing end gives 4.0, so an empty payload reads as a loop from beat 0 to beat 4 with
    // owner 0.
    record.endBeat = readJsonDouble (in, "endBeat", 4.0);
    // Read at 64 bits to match the record; an int read could not hold an id above 2147483647.
    record.ownerContentId = readJsonInt64 (in, "ownerContentId", 0);
}

void writePayload (const SetMetronomeAction& record, PayloadWriter& out)
{
    out.set ("enabled", record.enabled).set ("volume", record.volume);
}

void readPayload (const juce::var& in, SetMetronomeAction& record)
{
    record.enabled = readJsonBool (in, "enabled", false);
    record.volume = readJsonFloat (in, "volume", 0.5f);
}

void writePayload (const SetMetronomeAccentAction& record, PayloadWriter& out)
{
    out.set ("enabled", record.enabled);
}

void readPayload (const juce::var& in, SetMetronomeAccentAction& record)
{
    // Falls back to true, while the other "enabled" flags read here (loop, metronome, record
    // automation) fall back to false. Copying one of those readers over this one would turn the
    // accent off for payloads that lack the key.
    record.enabled = readJsonBool (in, "enabled", true);
}

void writePayload (const SetRecordAutomationAction& record, PayloadWriter& out)
{
    out.set ("enabled", record.enabled);
}

void readPayload (const juce::var& in, SetRecordAutomationAction& record)
{
    record.enabled = readJsonBool (in, "enabled", false);
}

void writePayload (const SetAutomationModeAction& record, PayloadWriter& out)
{
    out.set ("mode", record.mode);
}

void readPayload (const juce::var& in, SetAutomationModeAction& record)
{
    // A payload without "mode" reads as 0, so giving the number 0 another meaning would also
    // change how such payloads load.
    record.mode = readJsonInt (in, "mode", 0);
}
} // namespace VirodadStore::ActionJson
