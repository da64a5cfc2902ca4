// Payloads of the automation-lane kinds. The parameter id defaults to the
// track volume lane everywhere except in a rename.

#include "Common/JsonReaders.h"
#include "store/codec/ActionJsonRecords.h"
#include "store/json/AutomationLaneJson.h"
#include "store/json/JsonHelpers.h"

namespace VirodadStore::ActionJson
{
using namespace Virodad;

namespace
{
template <typename Record> void writeLane (const Record& record, PayloadWriter& out)
{
    out.set ("trackIndex", record.trackIndex).set ("parameterId", record.parameterId);
}

template <typename Record> void readLane (const juce::var& in, Record& record)
{
    record.trackIndex = readJsonInt (in, "trackIndex", 0);
    record.parameterId = readJsonString (in, "parameterId", "volume");
}

template <typename Record> void writeLanePoint (const Record& record, PayloadWriter& out)
{
    writeLane (record, out);
    out.set ("pointIndex", record.pointIndex);
}

template <typename Record> void readLanePoint (const juce::var& in, Record& record)
{
    readLane (in, record);
    record.pointIndex = readJsonInt (in, "pointIndex", 0);
}
} // namespace

void writePayload (const AddAutomationPointAction& record, PayloadWriter& out)
{
    writeLane (record, out);
    out.set ("beatPosition", record.beatPosition).set ("value", record.value);
}

void readPayload (const juce::var& in, AddAutomationPointAction& record)
{
    readLane (in, record);
    record.beatPosition = readJsonDouble (in, "beatPosition", 0.0);
    record.value = readJsonFloat (in, "value", 0.5f);
}

void writePayload (const MoveAutomationPointAction& record, PayloadWriter& out)
{
    writeLanePoint (record, out);
    out.set ("newBeatPosition", record.newBeatPosition).set ("newValue", record.newValue);
}

void readPayload (const juce::var& in, MoveAutomationPointAction& record)
{
    readLanePoint (in, record);
    record.newBeatPosition = readJsonDouble (in, "newBeatPosition", 0.0);
    record.newValue = readJsonFloat (in, "newValue", 0.5f);
}

void writePayload (const SetAutomationPointCurveAction& record, PayloadWriter& out)
{
    writeLanePoint (record, out);
    out.set ("curve", record.curve);
}

void readPayload (const juce::var& in, SetAutomationPointCurveAction& record)
{
    readLanePoint (in, record);
    record.curve = readJsonFloat (in, "curve", 0.0f);
}

void writePayload (const SetAutomationPointShapeAction& record, PayloadWriter& out)
{
    writeLanePoint (record, out);
    out.set ("shape", record.shape);
}

void readPayload (const juce::var& in, SetAutomationPointShapeAction& record)
{
    readLanePoint (in, record);
    record.shape = readJsonInt (in, "shape", 0);
}

void writePayload (const ReplaceAutomationRangeAction& record, PayloadWriter& out)
{
    writeLane (record, out);
    out.set ("startBeat", record.startBeat).set ("endBeat", record.endBeat);
    out.set ("points", listToVar (record.points, automationPointToVar));
}

void readPayload (const juce::var& in, ReplaceAutomationRangeAction& record)
{
    readLane (in, record);
    record.startBeat = readJsonDouble (in, "startBeat", 0.0);
    record.endBeat = readJsonDouble (in, "endBeat", 0.0);
    // In the given order: the reducer sorts the range it writes.
    record.points = listFromVar<AutomationPointState> (jsonProperty (in, "points"), automationPointFromVar);
}

void writePayload (const DeleteAutomationPointAction& record, PayloadWriter& out)
{
    writeLane (record, out);
    out.set ("beatPosition", record.beatPosition);

    // Below 0 the reducer takes the point nearest the beat; a missing key reads as -1.
    if (record.pointIndex >= 0)
        out.set ("pointIndex", record.pointIndex);
}

void readPayload (const juce::var& in, DeleteAutomationPointAction& record)
{
    readLane (in, record);
    record.beatPosition = readJsonDouble (in, "beatPosition", 0.0);
    record.pointIndex = readJsonInt (in, "pointIndex", -1);
}

void writePayload (const CollapseColocatedAutomationPointsAction& record, PayloadWriter& out)
{
    writeLane (record, out);
    out.set ("beatPosition", record.beatPosition).set ("keepPointIndex", record.keepPointIndex);
}

void readPayload (const juce::var& in, CollapseColocatedAutomationPointsAction& record)
{
    readLane (in, record);
    record.beatPosition = readJsonDouble (in, "beatPosition", 0.0);
    record.keepPointIndex = readJsonInt (in, "keepPointIndex", 0);
}

void writePayload (const SimplifyAutomationLaneAction& record, PayloadWriter& out)
{
    writeLane (record, out);
    out.set ("epsilon", record.epsilon);
}

void readPayload (const juce::var& in, SimplifyAutomationLaneAction& record)
{
    readLane (in, record);
    record.epsilon = readJsonDouble (in, "epsilon", 0.01);
}

void writePayload (const QuantizeAutomationLaneAction& record, PayloadWriter& out)
{
    writeLane (record, out);
    out.set ("snapBeats", record.snapBeats);
}

void readPayload (const juce::var& in, QuantizeAutomationLaneAction& record)
{
    readLane (in, record);
    record.snapBeats = readJsonDouble (in, "snapBeats", 0.25);
}

void writePayload (const SetAutomationVisibleAction& record, PayloadWriter& out)
{
    out.set ("trackIndex", record.trackIndex).set ("visible", record.visible);
}

void readPayload (const juce::var& in, SetAutomationVisibleAction& record)
{
    record.trackIndex = readJsonInt (in, "trackIndex", 0);
    record.visible = readJsonBool (in, "visible", false);
}

void writePayload (const SetVisibleAutomationParamAction& record, PayloadWriter& out)
{
    writeLane (record, out);
}

void readPayload (const juce::var& in, SetVisibleAutomationParamAction& record)
{
    readLane (in, record);
}

void writePayload (const ClearAutomationLaneAction& record, PayloadWriter& out)
{
    writeLane (record, out);
}

void readPayload (const juce::var& in, ClearAutomationLaneAction& record)
{
    readLane (in, record);
}

void writePayload (const SetAutomationLaneEnabledAction& record, PayloadWriter& out)
{
    writeLane (record, out);
    out.set ("enabled", record.enabled);
}

void readPayload (const juce::var& in, SetAutomationLaneEnabledAction& record)
{
    readLane (in, record);
    record.enabled = readJsonBool (in, "enabled", true);
}

void writePayload (const RenameAutomationLaneAction& record, PayloadWriter& out)
{
    out.set ("trackIndex", record.trackIndex).set ("oldParameterId", record.oldParameterId);
    out.set ("newParameterId", record.newParameterId);
}

void readPayload (const juce::var& in, RenameAutomationLaneAction& record)
{
    record.trackIndex = readJsonInt (in, "trackIndex", 0);
    record.oldParameterId = readJsonString (in, "oldParameterId", {});
    record.newParameterId = readJsonString (in, "newParameterId", {});
}
} // namespace VirodadStore::ActionJson
