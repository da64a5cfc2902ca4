/*
 * Turns each kind of timeline entry into a JSON object and back, one pair of functions per kind,
 * with no state shared between them. Writers leave out some fields while they hold a neutral
 * value, and the matching reader supplies that value when the key is absent, so the two sides have
 * to change together. Marker and harmony beats pass through the timeline limit on reading; the
 * beats of tempo points do not.
 */
#include "store/json/TimelineEventsJson.h"

#include "Common/JsonReaders.h"
#include "store/TimelineLimits.h"

namespace VirodadStore
{
using namespace Virodad;

namespace
{
// Markers, scale events and chord events all read their position here, so one limit holds for the
// three. A missing beat counts as 0 before the limit is applied.
double beatFrom (const juce::var& object)
{
    return limitTimelineBeat (readJsonDouble (object, "beat", 0.0));
}

int pitchClassFrom (const juce::var& object, const char* key)
{
    // Clamped, not wrapped: a stored 12 reads as 11, not as 0.
    return juce::jlimit (0, 11, readJsonInt (object, key, 0));
}
} // namespace

juce::var tempoPointToVar (const TempoPoint& point)
{
    auto* object = new juce::DynamicObject();
    // The var takes a reference to the new object at once, so the object is owned from here on and
    // is released with the last var that holds it.
    juce::var result (object);
    object->setProperty ("beat", point.beat);
    object->setProperty ("bpm", point.bpm);
    if (point.ramp)
        object->setProperty ("ramp", true);
    if (point.curve != 0.0f)
        object->setProperty ("curve", (double)point.curve);
    if (point.scurve)
        object->setProperty ("scurve", true);
    return result;
}

TempoPoint tempoPointFromVar (const juce::var& object)
{
    TempoPoint point;
    point.beat = readJsonDouble (object, "beat", 0.0);
    point.bpm = readJsonDouble (object, "bpm", 120.0);
    point.ramp = readJsonBool (object, "ramp", false);
    // The one value limited here: a curve of 3 reads as 1, while beat and bpm are kept as read.
    point.curve = juce::jlimit (-1.0f, 1.0f, readJsonFloat (object, "curve", 0.0f));
    point.scurve = readJsonBool (object, "scurve", false);
    return point;
}

juce::var meterPointToVar (const MeterPoint& point)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);
    object->setProperty ("bar", (int)point.bar);
    object->setProperty ("numerator", (int)point.numerator);
    object->setProperty ("denominator", (int)point.denominator);
    // ARGB with the alpha bit set reads as a negative int; the bits survive.
    if (point.color != 0)
        object->setProperty ("color", (int)point.color);
    return result;
}

// An object without any of the keys reads as bar 0 in 4/4. Opaque black may be stored as -16777216
// or as 4278190080; both end as 0xff000000.
MeterPoint meterPointFromVar (const juce::var& object)
{
    MeterPoint point;
    point.bar = readJsonInt (object, "bar", 0);
    point.numerator = readJsonInt (object, "numerator", 4);
    point.denominator = readJsonInt (object, "denominator", 4);
    // Wide enough for the colour as a signed or an unsigned number.
    point.color = (std::uint32_t)readJsonInt64 (object, "color", 0);
    return point;
}

juce::var markerToVar (const MarkerState& marker)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);
    object->setProperty ("beat", marker.beat);
    object->setProperty ("name", marker.name);
    if (marker.comment.isNotEmpty())
        object->setProperty ("comment", marker.comment);
    // The ARGB word as an int, as meter points carry theirs: opaque colours read negative.
    if (marker.color != 0)
        object->setProperty ("color", (int)(juce::uint32)marker.color);
    return result;
}

// The cast to 32 unsigned bits comes before the widening, so a colour stored as -1 is held as
// 4294967295 and not as a negative number.
MarkerState markerFromVar (const juce::var& object)
{
    MarkerState marker;
    marker.beat = beatFrom (object);
    marker.name = readJsonString (object, "name", {});
    marker.comment = readJsonString (object, "comment", {});
    // Signed or unsigned, the same ARGB word, held as the colour pickers hold it.
    marker.color = (juce::int64) (juce::uint32)readJsonInt64 (object, "color", 0);
    return marker;
}

juce::var harmonyScaleEventToVar (const HarmonyScaleEvent& event)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);
    object->setProperty ("beat", event.beat);
    object->setProperty ("root", event.root);
    object->setProperty ("scaleId", event.scaleId);
    return result;
}

HarmonyScaleEvent harmonyScaleEventFromVar (const juce::var& object)
{
    HarmonyScaleEvent event;
    event.beat = beatFrom (object);
    event.root = pitchClassFrom (object, "root");
    event.scaleId = readJsonString (object, "scaleId", "major");
    return event;
}

juce::var harmonyChordEventToVar (const HarmonyChordEvent& event)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);
    object->setProperty ("id", event.id);
    object->setProperty ("beat", event.beat);
    object->setProperty ("length", event.length);
    object->setProperty ("root", event.root);
    object->setProperty ("qualityId", event.qualityId);
    if (event.bass >= 0)
        object->setProperty ("bass", event.bass);
    if (event.inversion != 0)
        object->setProperty ("inversion", event.inversion);
    return result;
}

HarmonyChordEvent harmonyChordEventFromVar (const juce::var& object)
{
    HarmonyChordEvent event;
    event.id = readJsonInt64 (object, "id", 0);
    event.beat = beatFrom (object);
    event.length = readJsonDouble (object, "length", 4.0);
    event.root = pitchClassFrom (object, "root");
    event.qualityId = readJsonString (object, "qualityId", "maj");
    // Unlike the root, the bass may be -1, which is also its value when the key is absent. 0 is a
    // real pitch class, which is why the writer tests for 0 or more and not for non-zero.
    event.bass = juce::jlimit (-1, 11, readJsonInt (object, "bass", -1));
    event.inversion = juce::jmax (0, readJsonInt (object, "inversion", 0));
    return event;
}
} // namespace VirodadStore
