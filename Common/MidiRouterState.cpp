/*
 * Converts a router's settings to and from JSON, compares them, and edits the list of outputs.
 * Reading starts from a default state and replaces what the JSON supplies, with numbers brought
 * into range. The two edit functions share one duplicate check, so neither adds a second output
 * with the same kind and target. They report a refusal by returning false and then leave the state
 * as it was.
 */
#include "Common/MidiRouterState.h"

#include "Common/JsonReaders.h"

#include <algorithm>

namespace
{
using Virodad::readJsonBool;
using Virodad::readJsonInt;
using Virodad::readJsonString;

// Each reader gets the current default as its fallback. A type other than device becomes track,
// and remapChannel is limited to 0..16, so 20 reads as 16.
MidiRouterState::Output outputFromVar (const juce::var& json)
{
    MidiRouterState::Output out;
    out.enabled = readJsonBool (json, "enabled", out.enabled);
    out.type = readJsonInt (json, "type", out.type) == MidiRouterState::Output::device ? MidiRouterState::Output::device
                                                                                       : MidiRouterState::Output::track;
    out.targetId = readJsonString (json, "targetId", out.targetId);
    out.targetName = readJsonString (json, "targetName", out.targetName);
    out.remapChannel = std::clamp (readJsonInt (json, "remapChannel", out.remapChannel), 0, 16);
    return out;
}

juce::var outputToVar (const MidiRouterState::Output& out)
{
    // The returned var holds a counted reference to the object, which frees it with the last
    // holder; no delete is needed.
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", out.enabled);
    o->setProperty ("type", out.type);
    o->setProperty ("targetId", out.targetId);
    o->setProperty ("targetName", out.targetName);
    o->setProperty ("remapChannel", out.remapChannel);
    return juce::var (o);
}
} // namespace

// Also used by the state's comparison, through the comparison of the two output vectors.
bool MidiRouterState::Output::operator== (const Output& other) const
{
    return enabled == other.enabled && type == other.type && targetId == other.targetId &&
           targetName == other.targetName && remapChannel == other.remapChannel;
}

// JSON that is not an object gives the default settings with a fresh instanceId.
MidiRouterState MidiRouterState::fromVar (const juce::var& json)
{
    MidiRouterState s;
    if (json.isObject())
    {
        s.instanceId = readJsonString (json, "instanceId", s.instanceId);
        s.consumeInput = readJsonBool (json, "consumeInput", s.consumeInput);
        s.sendNotes = readJsonBool (json, "sendNotes", s.sendNotes);
        s.sendVelocity = readJsonBool (json, "sendVelocity", s.sendVelocity);
        s.sendAftertouch = readJsonBool (json, "sendAftertouch", s.sendAftertouch);
        s.sendChannelPressure = readJsonBool (json, "sendChannelPressure", s.sendChannelPressure);
        s.sendPitchBend = readJsonBool (json, "sendPitchBend", s.sendPitchBend);
        s.sendModWheel = readJsonBool (json, "sendModWheel", s.sendModWheel);
        s.sendOtherCC = readJsonBool (json, "sendOtherCC", s.sendOtherCC);
        s.sendProgramChange = readJsonBool (json, "sendProgramChange", s.sendProgramChange);
        // Limits are applied before the ends are put in order: a low of 200 and a high of 60
        // become 127 and 60, then 60 and 127.
        s.noteRangeLow = std::clamp (readJsonInt (json, "noteRangeLow", s.noteRangeLow), 0, 127);
        s.noteRangeHigh = std::clamp (readJsonInt (json, "noteRangeHigh", s.noteRangeHigh), 0, 127);
        if (s.noteRangeHigh < s.noteRangeLow)
            std::swap (s.noteRangeLow, s.noteRangeHigh);

        // A missing or non-array "outputs" yields no list and adds nothing. Entries are taken in
        // order and are not checked for duplicates here.
        if (const auto* list = json.getProperty ("outputs", {}).getArray())
            for (const auto& element : *list)
                s.outputs.push_back (outputFromVar (element));
    }

    // Done outside the object branch so that every state returned has an id. Reading the same JSON
    // without an id twice therefore gives two states that compare unequal.
    if (s.instanceId.isEmpty())
        s.instanceId = juce::Uuid().toString();
    return s;
}

juce::var MidiRouterState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("instanceId", instanceId);
    o->setProperty ("consumeInput", consumeInput);
    o->setProperty ("sendNotes", sendNotes);
    o->setProperty ("sendVelocity", sendVelocity);
    o->setProperty ("sendAftertouch", sendAftertouch);
    o->setProperty ("sendChannelPressure", sendChannelPressure);
    o->setProperty ("sendPitchBend", sendPitchBend);
    o->setProperty ("sendModWheel", sendModWheel);
    o->setProperty ("sendOtherCC", sendOtherCC);
    o->setProperty ("sendProgramChange", sendProgramChange);
    // The range is written only when it excludes some note, and then both ends go together: 0..126
    // writes two properties, 0..127 none. Without them, fromVar falls back to the defaults of a
    // new state.
    if (noteRangeLow > 0 || noteRangeHigh < 127)
    {
        o->setProperty ("noteRangeLow", noteRangeLow);
        o->setProperty ("noteRangeHigh", noteRangeHigh);
    }

    // Keeps the order of the outputs, which matters because rows are addressed by index and
    // equality compares them in sequence.
    juce::Array<juce::var> list;
    for (const auto& out : outputs)
        list.add (outputToVar (out));
    o->setProperty ("outputs", list);
    return juce::var (o);
}

// The instanceId takes part, so two routers with identical settings but different ids are not
// equal.
bool MidiRouterState::operator== (const MidiRouterState& other) const
{
    return instanceId == other.instanceId && consumeInput == other.consumeInput && sendNotes == other.sendNotes &&
           sendVelocity == other.sendVelocity && sendAftertouch == other.sendAftertouch &&
           sendChannelPressure == other.sendChannelPressure && sendPitchBend == other.sendPitchBend &&
           sendModWheel == other.sendModWheel && sendOtherCC == other.sendOtherCC &&
           sendProgramChange == other.sendProgramChange && noteRangeLow == other.noteRangeLow &&
           noteRangeHigh == other.noteRangeHigh && outputs == other.outputs;
}

// Disabled outputs count as well. excludedRow lets a row be checked against the others without
// matching itself; -1 excludes none.
bool hasOutputTarget (const std::vector<MidiRouterState::Output>& outputs, int kind, const juce::String& targetId,
                        int excludedRow)
{
    if (targetId.isEmpty())
        return false;
    for (size_t i = 0; i < outputs.size(); ++i)
        if ((int)i != excludedRow && outputs[i].type == kind && outputs[i].targetId == targetId)
            return true;
    return false;
}

bool addRouterOutput (MidiRouterState& state, int kind, const juce::String& targetId, const juce::String& name)
{
    if (targetId.isEmpty() || hasOutputTarget (state.outputs, kind, targetId, -1))
        return false;
    // remapChannel is not set here and keeps its default.
    MidiRouterState::Output route;
    route.enabled = true;
    route.type = kind;
    route.targetId = targetId;
    // An output without a given name shows its target id instead.
    route.targetName = name.isNotEmpty() ? name : targetId;
    state.outputs.push_back (route);
    return true;
}

bool retargetRouterOutput (MidiRouterState& state, int row, const juce::String& targetKey, const juce::String& name)
{
    if (row < 0 || (size_t)row >= state.outputs.size() || targetKey.isEmpty())
        return false;
    // Stays -1 when the key has neither known prefix, which the check below turns into a refusal.
    int kind = -1;
    juce::String target;
    if (targetKey.startsWith ("track:"))
    {
        kind = MidiRouterState::Output::track;
        // Skips the six characters of the prefix: "track:abc" gives the target "abc".
        target = targetKey.substring (6);
    }
    else if (targetKey.startsWith ("device:"))
    {
        kind = MidiRouterState::Output::device;
        target = targetKey.substring (7);
    }
    // All checks come before the first write. The row itself is excluded, so choosing its present
    // target again succeeds and just renews the name.
    if (kind < 0 || target.isEmpty() || hasOutputTarget (state.outputs, kind, target, row))
        return false;
    // Only the target changes; enabled and remapChannel keep the row's values.
    auto& output = state.outputs[(size_t)row];
    output.type = kind;
    output.targetId = target;
    output.targetName = name.isNotEmpty() ? name : target;
    return true;
}

