/*
 * Converts edits to and from var objects and keeps the edit list compact as new edits arrive.
 * Types travel as names, looked up in a table whose order must match the Type enum. New edits go
 * through one append function that may merge into the last entry or delete it, while loading an
 * array rebuilds the list entry by entry.
 */
#include "effects/dsp/SampleEditOp.h"

#include "Common/JsonReaders.h"

#include <algorithm>
#include <cmath>

namespace
{
// Texts by type value; index 0 is "cut".
constexpr const char* typeNames[] = {"cut",      "trim",        "fadeIn",     "fadeOut", "maximize", "denoise", "scale",
                                     "resample", "timeStretch", "pitchShift", "reverse", "toMono",   "toStereo"};
constexpr int typeCount = (int)(sizeof (typeNames) / sizeof (typeNames[0]));

// A type outside the table is written as cut, the same answer typeFromName gives for an unknown
// name.
const char* typeName (int type)
{
    return type >= 0 && type < typeCount ? typeNames[type] : typeNames[0];
}

int typeFromName (const juce::String& name)
{
    // Case matters; "cut" and anything unknown fall through to cut.
    for (int t = 1; t < typeCount; ++t)
        if (name == typeNames[t])
            return t;
    return SampleEditOp::cut;
}

bool sameRange (const SampleEditOp& a, const SampleEditOp& b)
{
    // One microsecond is about 0.05 of a sample at 48000 Hz, so ranges that differ only by
    // rounding still match.
    return std::abs (a.startSec - b.startSec) < 1.0e-6 && std::abs (a.endSec - b.endSec) < 1.0e-6;
}
} // namespace

SampleEditOp sampleEditOpFromVar (const juce::var& v)
{
    SampleEditOp op;
    op.type = typeFromName (Virodad::readJsonString (v, "type", "cut"));
    op.startSec = Virodad::readJsonDouble (v, "startSec", 0.0);
    op.endSec = Virodad::readJsonDouble (v, "endSec", 0.0);
    op.value = Virodad::readJsonFloat (v, "value", 0.0f);
    op.algorithm = Virodad::readJsonInt (v, "algorithm", 0);
    return op;
}

juce::var sampleEditOpToVar (const SampleEditOp& op)
{
    auto* obj = new juce::DynamicObject();
    juce::var result (obj);
    obj->setProperty ("type", typeName (op.type));
    obj->setProperty ("startSec", op.startSec);
    obj->setProperty ("endSec", op.endSec);
    obj->setProperty ("value", (double)op.value);
    // Left out when 0, the default that sampleEditOpFromVar passes for it.
    if (op.algorithm != 0)
        obj->setProperty ("algorithm", op.algorithm);
    return result;
}

juce::var sampleEditOpsToVar (const SampleEditOpList& ops)
{
    // The void var turns into an array at the first append.
    juce::var result;
    for (const auto& op : ops)
        result.append (sampleEditOpToVar (op));
    return result;
}

void sampleEditOpsFromVar (SampleEditOpList& ops, const juce::var& v)
{
    ops.clear();
    if (auto* array = v.getArray())
    {
        ops.reserve ((size_t)array->size());
        for (const auto& element : *array)
            ops.push_back (sampleEditOpFromVar (element));
    }
}

void addSampleEditOp (SampleEditOpList& ops, const SampleEditOp& op)
{
    // Cuts, trims and fades have an effect each time: cutting 0 to 1 s twice removes two seconds.
    // Only the last entry is a candidate, since merging past another edit would change the order.
    const bool mergeable = op.type >= SampleEditOp::maximize && op.type <= SampleEditOp::toStereo;
    if (!ops.empty() && mergeable && ops.back().type == op.type && sameRange (ops.back(), op))
    {
        auto& last = ops.back();
        switch (op.type)
        {
        case SampleEditOp::scale:
            // Decibels add up: 6 then -2 leaves 4, while 3 then -3 removes the entry.
            last.value += op.value;
            if (std::abs (last.value) < 0.001f)
                ops.pop_back();
            return;
        case SampleEditOp::pitchShift:
            // The later shift replaces the earlier one instead of adding to it, and a shift of
            // about 0 removes the entry.
            last.value = op.value;
            last.algorithm = op.algorithm;
            if (std::abs (last.value) < 1.0e-4f)
                ops.pop_back();
            return;
        case SampleEditOp::reverse: // two reverses of one range cancel
            ops.pop_back();
            return;
        case SampleEditOp::toMono:
        case SampleEditOp::toStereo:
            return;
        default: // maximize, denoise, resample, timeStretch
            last.value = op.value;
            last.algorithm = op.algorithm;
            return;
        }
    }
    ops.push_back (op);
}

void replaceWholeClipRateOp (SampleEditOpList& ops, int type, double value)
{
    ops.erase (std::remove_if (ops.begin(), ops.end(),
                               [] (const SampleEditOp& op) {
                                   return op.isWholeClip() &&
                                          (op.type == SampleEditOp::resample || op.type == SampleEditOp::timeStretch);
                               }),
               ops.end());

    SampleEditOp op;
    op.type = type;
    // For resample and timeStretch this is the total length in seconds, not a factor. The range
    // stays 0 to 0, which counts as the whole clip, so the next call finds this entry and drops
    // it.
    op.value = (float)value;
    op.algorithm = 1;
    addSampleEditOp (ops, op);
}
