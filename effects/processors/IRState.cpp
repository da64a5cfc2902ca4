/*
 * Reads and writes the state of the impulse response effect: four slots, a global EQ, mix and
 * level. One pair of EQ routines serves both the slots and the global EQ, which differ only in the
 * key table handed to them. Reading starts from defaults, limits each number, and accepts several
 * layouts: a list of slots or a single response at the top level, and two sets of global EQ keys.
 * Writing uses just the slot list and the prefixed EQ keys.
 */
#include "effects/processors/IRState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

namespace
{
using namespace Virodad;

// The fallback serves twice, for a missing key and as the replacement value handed to the limiter.
float frequency (const juce::var& v, const char* key, float fallback)
{
    return limitFinite (readJsonFloat (v, key, fallback), 20.0f, 20000.0f, fallback);
}

float quality (const juce::var& v, const char* key)
{
    return limitFinite (readJsonFloat (v, key, 0.707f), 0.1f, 10.0f, 0.707f);
}

float gain (const juce::var& v, const char* key, float fallback = 0.0f)
{
    return limitFinite (readJsonFloat (v, key, fallback), -18.0f, 18.0f, 0.0f);
}

// The thirteen EQ keys, in order, for the slot form and the global form.
constexpr const char* slotKeys[13] = {"hpFreq", "hpQ", "b1Freq", "b1Gain", "b1Q", "b2Freq", "b2Gain",
                                      "b2Q",    "b3Freq", "b3Gain", "b3Q", "lpFreq", "lpQ"};
// Each entry must stand at the same index as its counterpart in slotKeys, because readEq and
// writeEq pick keys by position.
constexpr const char* globalKeys[13] = {"eqHpFreq", "eqHpQ",   "eq1Freq", "eq1Gain", "eq1Q",     "eq2Freq", "eq2Gain",
                                        "eq2Q",     "eq3Freq", "eq3Gain", "eq3Q",    "eqLpFreq", "eqLpQ"};

// Expects thirteen keys; index 3, for example, is the gain of the first middle band in both
// tables.
IREqSettings readEq (const juce::var& v, const char* const* k)
{
    IREqSettings e;
    e.hpFreq = frequency (v, k[0], 20.0f);
    e.hpQ = quality (v, k[1]);
    e.b1Freq = frequency (v, k[2], 200.0f);
    e.b1Gain = gain (v, k[3]);
    e.b1Q = quality (v, k[4]);
    e.b2Freq = frequency (v, k[5], 1000.0f);
    e.b2Gain = gain (v, k[6]);
    e.b2Q = quality (v, k[7]);
    e.b3Freq = frequency (v, k[8], 4000.0f);
    e.b3Gain = gain (v, k[9]);
    e.b3Q = quality (v, k[10]);
    e.lpFreq = frequency (v, k[11], 20000.0f);
    e.lpQ = quality (v, k[12]);
    return e;
}

void writeEq (juce::DynamicObject& o, const IREqSettings& e, const char* const* k)
{
    // The order has to match the key tables and readEq. Swapping two entries here would save
    // values under the wrong names.
    const float values[13] = {e.hpFreq, e.hpQ,  e.b1Freq, e.b1Gain, e.b1Q,   e.b2Freq, e.b2Gain,
                              e.b2Q,    e.b3Freq, e.b3Gain, e.b3Q, e.lpFreq, e.lpQ};
    for (int i = 0; i < 13; ++i)
        o.setProperty (k[i], (double)values[i]);
}
} // namespace

// IREffectProcessor::setState uses this to decide whether a filter layout is rebuilt. A field left
// out here would change in the stored state without being heard.
bool IREqSettings::operator== (const IREqSettings& o) const noexcept
{
    return hpFreq == o.hpFreq && hpQ == o.hpQ && b1Freq == o.b1Freq && b1Gain == o.b1Gain && b1Q == o.b1Q &&
           b2Freq == o.b2Freq && b2Gain == o.b2Gain && b2Q == o.b2Q && b3Freq == o.b3Freq && b3Gain == o.b3Gain &&
           b3Q == o.b3Q && lpFreq == o.lpFreq && lpQ == o.lpQ;
}

IREqSettings IREqSettings::fromVar (const juce::var& v) { return readEq (v, slotKeys); }

juce::var IREqSettings::toVar() const
{
    auto* o = new juce::DynamicObject();
    writeEq (*o, *this, slotKeys);
    return juce::var (o);
}

IRSlotState IRSlotState::fromVar (const juce::var& e)
{
    IRSlotState slot;
    slot.enabled = readJsonBool (e, "enabled", false);
    slot.presetName = readJsonString (e, "presetName", {});
    slot.irFilePath = readJsonString (e, "irFilePath", {});
    slot.level = limitFinite (readJsonFloat (e, "level", 1.0f), 0.0f, 4.0f, 1.0f);
    slot.pan = limitFinite (readJsonFloat (e, "pan", 0.0f), -1.0f, 1.0f, 0.0f);
    slot.phaseInvert = readJsonBool (e, "phaseInvert", false);
    slot.delayMs = limitFinite (readJsonFloat (e, "delayMs", 0.0f), 0.0f, 20.0f, 0.0f);
    // Without an EQ object the slot keeps the default settings of IREqSettings.
    if (const auto eq = e.getProperty ("eq", {}); eq.getDynamicObject() != nullptr)
        slot.eq = IREqSettings::fromVar (eq);
    return slot;
}

juce::var IRSlotState::toVar() const
{
    auto* so = new juce::DynamicObject();
    so->setProperty ("enabled", enabled);
    so->setProperty ("presetName", presetName);
    so->setProperty ("irFilePath", irFilePath);
    so->setProperty ("level", (double) level);
    so->setProperty ("pan", (double) pan);
    so->setProperty ("phaseInvert", phaseInvert);
    so->setProperty ("delayMs", (double) delayMs);
    so->setProperty ("eq", eq.toVar());
    return juce::var (so);
}

// A fresh state has one enabled slot with the default preset, so it is not silent on the wet side
// by design of its settings alone.
IRState::IRState()
{
    slots[0].enabled = true;
    slots[0].presetName = "Default";
    slots[0].level = 1.0f;
}

// Anything that is not an object yields the default state, including its enabled first slot.
IRState IRState::fromVar (const juce::var& v)
{
    IRState s;
    if (v.getDynamicObject() == nullptr)
        return s;
    s.enabled = readJsonBool (v, "enabled", true);
    s.mix = limitFinite (readJsonFloat (v, "mix", 1.0f), 0.0f, 1.0f, 1.0f);
    s.level = limitFinite (readJsonFloat (v, "level", 1.0f), 0.0f, 2.0f, 1.0f);
    // Clears the first slot set up by the constructor. Otherwise an empty list would leave the
    // default preset switched on.
    for (auto& slot : s.slots)
        slot = {};
    if (const auto* array = v.getProperty ("slots", {}).getArray())
    {
        // Extra entries are ignored, and missing ones stay at their cleared values: a list of two
        // fills slots 0 and 1 only.
        for (int i = 0; i < std::min (slotCount, array->size()); ++i)
            s.slots[(size_t)i] = IRSlotState::fromVar (array->getReference (i));
    }
    else
    {
        // Without a slot list, the top level describes a single response, which goes into the
        // first slot at full level.
        auto& slot = s.slots[0];
        slot.enabled = true;
        slot.level = 1.0f;
        slot.presetName = readJsonString (v, "presetName", "Default");
        slot.irFilePath = readJsonString (v, "irFilePath", {});
    }

    const auto* object = v.getDynamicObject();
    // Either key is enough to select the prefixed form, and the keys in the other branch are then
    // not looked at.
    if (object->hasProperty ("eqHpFreq") || object->hasProperty ("eq1Freq"))
        s.eq = readEq (v, globalKeys);
    else
    {
        // The older keys.
        const float hpf = readJsonFloat (v, "hpfHz", 80.0f);
        // Switched off, or below 20 Hz, the high-pass rests at 20 Hz; the low-pass likewise rests
        // at 20000 Hz when off. Q values not read in this branch keep their defaults.
        s.eq.hpFreq = readJsonBool (v, "hpfEnabled", false) && hpf >= 20.0f ? limitFinite (hpf, 20.0f, 20000.0f, 20.0f) : 20.0f;
        s.eq.lpFreq = readJsonBool (v, "lpfEnabled", false) ? frequency (v, "lpfHz", 12000.0f) : 20000.0f;
        s.eq.b1Freq = frequency (v, "lowShelfHz", 200.0f);
        s.eq.b1Gain = gain (v, "lowShelfDb");
        s.eq.b2Freq = frequency (v, "midBellHz", 1000.0f);
        s.eq.b2Gain = gain (v, "midBellDb");
        s.eq.b2Q = quality (v, "midBellQ");
        s.eq.b3Freq = frequency (v, "highShelfHz", 4000.0f);
        s.eq.b3Gain = gain (v, "highShelfDb");
    }
    return s;
}

juce::var IRState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    juce::Array<juce::var> list;
    for (const auto& slot : slots)
        list.add (slot.toVar());
    o->setProperty ("slots", list);
    o->setProperty ("mix", (double)mix);
    o->setProperty ("level", (double)level);
    // The global EQ is written flat beside the other properties, not as a nested object as in a
    // slot, which is where fromVar looks for it.
    writeEq (*o, eq, globalKeys);
    return juce::var (o);
}
