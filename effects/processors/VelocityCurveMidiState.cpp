/*
 * Loads, saves and evaluates the velocity curve, and loads and saves the monitor's view settings.
 * Loading repairs the nodes so that x rises strictly from 0 to 1, which the cubic in
 * buildVelocityCurveTable relies on; the processor then works from the finished table alone.
 */
#include "effects/processors/VelocityCurveMidiState.h"

#include "Common/MonotoneCubic.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

#include <cmath>

namespace
{
// Returns false, leaving out untouched, unless v is an array of exactly four entries. An entry
// that is not a number counts as 0.
bool readNodes (const juce::var& v, std::array<float, 4>& out)
{
    const auto* a = v.getArray();
    if (a == nullptr || a->size() != 4)
        return false;
    for (int i = 0; i < 4; ++i)
    {
        const auto& e = a->getReference (i);
        const float f = (e.isDouble() || e.isInt() || e.isInt64()) ? (float)(double)e : 0.0f;
        out[(size_t)i] = limitFinite (f, 0.0f, 1.0f, 0.0f);
    }
    return true;
}

juce::var writeNodes (const std::array<float, 4>& n)
{
    juce::Array<juce::var> a;
    for (const float f : n)
        a.add ((double)f);
    return juce::var (a);
}

} // namespace

VelocityCurveMidiState VelocityCurveMidiState::fromVar (const juce::var& v)
{
    VelocityCurveMidiState s;
    std::array<float, 4> x{}, y{};
    // Both lists are read into temporaries and taken together, so one bad list keeps the default
    // for both and never pairs stored x with default y.
    if (v.isObject() && readNodes (v["nodeX"], x) && readNodes (v["nodeY"], y))
    {
        s.nodeX = x;
        s.nodeY = y;
    }
    s.presetName = Virodad::readJsonString (v, "presetName", {});
    s.nodeX[0] = 0.0f;
    s.nodeX[3] = 1.0f;
    // The inner nodes keep a gap of about 0.005 from their neighbours, because equal x values
    // would give a segment of zero width. Stored values 0.5 and 0.2 become 0.5 and 0.505.
    s.nodeX[1] = juce::jlimit (0.005f, 0.99f, s.nodeX[1]);
    s.nodeX[2] = juce::jlimit (s.nodeX[1] + 0.005f, 0.995f, s.nodeX[2]);
    return s;
}

juce::var VelocityCurveMidiState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("nodeX", writeNodes (nodeX));
    o->setProperty ("nodeY", writeNodes (nodeY));
    o->setProperty ("presetName", presetName);
    return juce::var (o);
}

MidiMonitorState MidiMonitorState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    MidiMonitorState s;
    s.instanceId = readJsonString (v, "instanceId", {});
    s.mode = limitInt (readJsonInt (v, "mode", 0), 0, 1);
    s.keyboardZoom = limitFinite (readJsonFloat (v, "keyboardZoom", 1.0f), 1.0f, 8.0f, 1.0f);
    s.keyboardFirstVisibleNote = juce::jmax (0, readJsonInt (v, "keyboardFirstVisibleNote", 0));
    const int ch = readJsonInt (v, "previewOutputChannel", 1);
    s.previewOutputChannel = ch <= 0 ? 1 : juce::jmin (16, ch);
    // A state without an id gets a fresh one, so loading it twice gives two different monitors.
    if (s.instanceId.isEmpty())
        s.instanceId = juce::Uuid().toString();
    return s;
}

juce::var MidiMonitorState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("instanceId", instanceId);
    o->setProperty ("mode", mode);
    o->setProperty ("keyboardZoom", (double)keyboardZoom);
    o->setProperty ("keyboardFirstVisibleNote", keyboardFirstVisibleNote);
    o->setProperty ("previewOutputChannel", previewOutputChannel);
    return juce::var (o);
}

std::array<std::uint8_t, 128> buildVelocityCurveTable (const std::array<float, 4>& x, const std::array<float, 4>& y)
{
    MonotoneCubic curve;
    curve.build (x.data(), y.data(), 4);
    std::array<std::uint8_t, 128> table{};
    // Velocities are scaled to 0..1 for the curve and back, then rounded: a curve value of 0.5
    // gives 63.5 and so 64. The lower limit of 1 matters because a note-on with velocity 0 means
    // note-off.
    for (int v = 1; v < 128; ++v)
        table[(size_t)v] = (std::uint8_t)juce::jlimit (1, 127, (int)std::lround (curve ((float)v / 127.0f) * 127.0f));
    return table;
}
