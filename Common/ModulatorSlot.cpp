/*
 * Converts modulator slots to and from JSON and settles the defaults that go with a kind. Reading
 * starts from a fresh slot and gives each value a fallback, and many numbers a range, so partial
 * input still fills a whole slot. Writing leaves out several values that equal their defaults,
 * which works only while the reader's fallbacks, the struct's initialisers and the writer's
 * comparisons hold the same numbers. The array functions carry a slot index with each element
 * because unused slots are not written.
 */
#include "Common/ModulatorSlot.h"

#include "Common/JsonReaders.h"

#include <algorithm>
#include <cmath>

namespace RackSlotStyle
{
namespace
{
// Outside numbers are never trusted to be finite: a non-finite one reads as
// the default, so what is written back is always valid JSON.
float finiteFloat (const juce::var& o, const char* key, float fallback)
{
    const float v = Virodad::readJsonFloat (o, key, fallback);
    return std::isfinite (v) ? v : fallback;
}

bool differs (float a, float b) { return std::isnan (a) || a != b; }
} // namespace

// Fills all 32 steps whatever stepCount is. The writer leaves out steps that equal this pattern,
// so changing it would change how slots saved without "steps" read.
std::array<float, ModulatorSlot::stepCapacity> ModulatorSlot::defaultSteps()
{
    std::array<float, stepCapacity> s{};
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = i % 2 == 0 ? 1.0f : 0.0f;
    return s;
}

int normaliseSyncDivision (int d)
{
    switch (d)
    {
        case 1: case 2: case 4: case 8: case 16: case 32: case 64: case 128: case -1: case -2: case -3: case -4:
            return d;
        case 3: return 4;
        default: return 8;
    }
}

bool isModulatorBipolar (const ModulatorSlot& s)
{
    if (s.type == None || s.type == Envelope)
        return false;
    // An explicit polarity wins over the kind, but only after None and Envelope have been turned
    // away: an Envelope with polarity 2 is still not bipolar.
    if (s.polarity == 1)
        return false;
    if (s.polarity == 2)
        return true;
    switch (s.type)
    {
        case Oscillator: return s.waveformId != 7;
        case MidiController: return s.midiSource == 2 || s.midiSource == 6;
        default: return false;
    }
}

// Must run while s.type still holds the old kind: it compares against that and leaves setting the
// new type to the caller. Going from Oscillator to StepSequencer gives 8 Hz and division 64 and
// drops an explicit polarity, while connections, strength and envelope times stay as they were.
void applyKindDefaults (ModulatorSlot& s, int kind)
{
    if (kind == s.type)
        return;
    s.polarity = 0;
    if (kind == Oscillator || kind == StepSequencer)
    {
        s.rateHz = kind == Oscillator ? 1.0f : 8.0f;
        s.tempoSync = true;
        s.syncDivision = kind == Oscillator ? 8 : 64;
        s.retrigger = false;
    }
    else if (kind == MidiController)
    {
        s.midiSource = 0;
        s.midiCc = 1;
        s.midiChannel = 0;
        s.midiSmoothMs = 20.0f;
    }
}

void modulatorSlotFromVar (ModulatorSlot& s, const juce::var& o)
{
    using namespace Virodad;
    // The full reset also clears `selected` and the old connections, so what the object lacks
    // falls back to a default, not to the slot's earlier value. Input that is not an object leaves
    // a slot of type None.
    s = ModulatorSlot();
    if (!o.isObject())
        return;
    s.disabled = readJsonBool (o, "disabled", false);
    s.waveformId = readJsonInt (o, "waveformId", 9);
    s.rateHz = finiteFloat (o, "rateHz", 1.0f);
    s.tempoSync = readJsonBool (o, "tempoSync", true);
    s.syncDivision = normaliseSyncDivision (readJsonInt (o, "syncDivision", 8));
    s.retrigger = readJsonBool (o, "retrigger", false);
    s.attackMs = finiteFloat (o, "attackMs", 10.0f);
    s.decayMs = finiteFloat (o, "decayMs", 100.0f);
    s.sustain = finiteFloat (o, "sustain", 0.7f);
    s.releaseMs = finiteFloat (o, "releaseMs", 200.0f);
    s.strength = juce::jlimit (-1.0f, 1.0f, finiteFloat (o, "strength", 0.5f));
    s.midiSource = juce::jlimit (0, 7, readJsonInt (o, "midiSource", 0));
    s.midiCc = juce::jlimit (0, 127, readJsonInt (o, "midiCc", 1));
    s.midiChannel = juce::jlimit (0, 16, readJsonInt (o, "midiChannel", 0));
    s.midiSmoothMs = juce::jlimit (0.0f, 1000.0f, finiteFloat (o, "midiSmoothMs", 20.0f));
    s.polarity = juce::jlimit (0, 2, readJsonInt (o, "polarity", 0));
    s.stepCount = juce::jlimit (2, 32, readJsonInt (o, "stepCount", 16));
    s.stepGlideMs = juce::jlimit (0.0f, 1000.0f, finiteFloat (o, "stepGlideMs", 0.0f));

    // Values replace the default pattern by position: a list of 4 changes steps 0 to 3, and 4 to
    // 31 keep alternating. An entry that is not a number, a boolean included, keeps its position's
    // default and does not shift the later ones.
    if (const auto* steps = o.getProperty ("steps", {}).getArray())
        for (int i = 0; i < juce::jmin (steps->size(), ModulatorSlot::stepCapacity); ++i)
        {
            const auto& v = steps->getReference (i);
            if (v.isInt() || v.isInt64() || v.isDouble())
            {
                const auto value = (float) (double) v;
                if (std::isfinite (value))
                    s.steps[(size_t) i] = juce::jlimit (0.0f, 1.0f, value);
            }
        }

    if (const auto* list = o.getProperty ("connections", {}).getArray())
        for (const auto& c : *list)
        {
            ModulatorConnection connection;
            connection.paramId = readJsonString (c, "paramId", {});
            connection.depth = finiteFloat (c, "depth", 0.5f);
            connection.scopeRootIndex = readJsonInt (c, "scopeRootIndex", -1);
            s.connections.push_back (connection);
        }
    // Tests whether the property is there, not its value, because 0.5 could be stored or just the
    // fallback. Without it, a first depth of 0.8 gives strength 0.8 and one of 1.7 gives 1.
    const auto* object = o.getDynamicObject();
    if (!s.connections.empty() && object != nullptr && !object->hasProperty ("strength"))
        s.strength = juce::jlimit (-1.0f, 1.0f, s.connections.front().depth);

    // An unknown type becomes None, not the nearest kind: 7 gives 0, where a clamp would give
    // StepSequencer.
    const int type = readJsonInt (o, "type", 0);
    s.type = type >= 0 && type <= 4 ? type : 0;
}

juce::var modulatorSlotToVar (const ModulatorSlot& s)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", s.type);
    o->setProperty ("disabled", s.disabled);
    o->setProperty ("waveformId", s.waveformId);
    o->setProperty ("rateHz", s.rateHz);
    o->setProperty ("tempoSync", s.tempoSync);
    o->setProperty ("syncDivision", s.syncDivision);
    o->setProperty ("retrigger", s.retrigger);
    o->setProperty ("attackMs", s.attackMs);
    o->setProperty ("decayMs", s.decayMs);
    o->setProperty ("sustain", s.sustain);
    o->setProperty ("releaseMs", s.releaseMs);
    // A slot with connections and no strength reads it from the first depth
    // (older files), so beside a connection that is written it always is.
    const bool writesConnections = std::any_of (s.connections.begin(), s.connections.end(),
                                                [] (const ModulatorConnection& c) { return c.paramId.isNotEmpty(); });
    if (differs (s.strength, 0.5f) || writesConnections)
        o->setProperty ("strength", s.strength);
    if (s.midiSource != 0)
        o->setProperty ("midiSource", s.midiSource);
    if (s.midiCc != 1)
        o->setProperty ("midiCc", s.midiCc);
    if (s.midiChannel != 0)
        o->setProperty ("midiChannel", s.midiChannel);
    if (differs (s.midiSmoothMs, 20.0f))
        o->setProperty ("midiSmoothMs", s.midiSmoothMs);
    if (s.polarity != 0)
        o->setProperty ("polarity", s.polarity);
    if (s.stepCount != 16)
        o->setProperty ("stepCount", s.stepCount);
    if (differs (s.stepGlideMs, 0.0f))
        o->setProperty ("stepGlideMs", s.stepGlideMs);
    // Goes out as all 32 values or not at all, so steps beyond stepCount survive a save.
    if (s.steps != ModulatorSlot::defaultSteps())
    {
        juce::Array<juce::var> steps;
        for (const auto v : s.steps)
            steps.add (v);
        o->setProperty ("steps", steps);
    }
    juce::Array<juce::var> connections;
    for (const auto& c : s.connections)
        if (c.paramId.isNotEmpty())
        {
            auto* co = new juce::DynamicObject();
            co->setProperty ("paramId", c.paramId);
            co->setProperty ("depth", c.depth);
            co->setProperty ("scopeRootIndex", c.scopeRootIndex);
            connections.add (juce::var (co));
        }
    o->setProperty ("connections", connections);
    return juce::var (o);
}

// An element with a "slot" goes there and one without takes its place in the list: slot 5 on the
// first element fills slot 5, and a second element with no "slot" fills slot 1. When two reach the
// same slot the later one wins whole, as each read resets the slot first.
ModulatorSlots modulatorSlotsFromVar (const juce::var& array, std::array<bool, modulatorSlotCount>* named)
{
    ModulatorSlots slots;
    if (named != nullptr)
        named->fill (false);
    if (const auto* list = array.getArray())
        for (int j = 0; j < list->size(); ++j)
        {
            const auto& element = list->getReference (j);
            int index = j;
            // An object that is not a property set (a method, say) has no "slot".
            if (auto* object = element.getDynamicObject(); object != nullptr && object->hasProperty ("slot"))
                index = Virodad::readJsonInt (element, "slot", -1);
            if (index < 0 || index >= modulatorSlotCount)
                continue;
            modulatorSlotFromVar (slots[(size_t) index], element);
            if (named != nullptr)
                (*named)[(size_t) index] = true;
        }
    return slots;
}

juce::var modulatorSlotsToVar (const ModulatorSlots& slots)
{
    juce::Array<juce::var> out;
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].type != None
            || std::any_of (slots[i].connections.begin(), slots[i].connections.end(),
                            [] (const ModulatorConnection& c) { return c.paramId.isNotEmpty(); }))
        {
            auto v = modulatorSlotToVar (slots[i]);
            // Skipped slots make list position and slot number differ: with only slots 0 and 3 in
            // use the list has two elements, and the second must say 3 to be read back into place.
            v.getDynamicObject()->setProperty ("slot", (int) i);
            out.add (v);
        }
    return out;
}
} // namespace RackSlotStyle
