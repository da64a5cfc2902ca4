// The drum machine's construction, stored settings, packing and JSON state.

#include "instruments/analogdrums/AnalogDrumsEngine.h"

#include "Common/OutsideText.h"
#include "Common/JsonReaders.h"
#include "effects/framework/PresetFolders.h"
#include "instruments/analogdrums/DrumVoiceCatalogue.h"

#include <algorithm>
#include <cmath>

using Virodad::readJsonFloat;

namespace
{
// The order of both key lists is the layout of the matrix: a cell sits at source * 6 +
// destination, so pitchWheel to pitch is 1 * 6 + 0 = 6.
const char* const sourceKeys[4] = {"modWheel", "pitchWheel", "channelPressure", "polyPressure"};
const char* const destinationKeys[6] = {"pitch", "decay", "damping", "level", "cutoff", "resonance"};

// Needed in front of std::clamp, which returns NaN unchanged. Infinity takes the fallback too, not
// the nearer limit.
float finiteOr (float v, float fallback) noexcept { return std::isfinite (v) ? v : fallback; }

// Cells 22 and 23 are polyPressure to cutoff and to resonance (3 * 6 + 4 and 3 * 6 + 5). They are
// held at zero whatever is asked for, both when cells are set and when they are saved.
float clampCell (int index, float v) noexcept
{
    if (index == 22 || index == 23 || !std::isfinite (v))
        return 0.0f;
    return std::clamp (v, -1.0f, 1.0f);
}

bool isVersionOne (const juce::var& v) { return v.isObject() && readJsonFloat (v, "version", 0.0f) == 1.0f; }

// Any unknown word becomes 0, which targetText writes back as "off".
int targetCode (const juce::String& text)
{
    return text == "cutoff" ? 1 : (text == "decay" ? 2 : (text == "damping" ? 3 : 0));
}

const char* targetText (int code) { return code == 1 ? "cutoff" : (code == 2 ? "decay" : (code == 3 ? "damping" : "off")); }

// Checks the type before the value, because juce::var would also convert booleans and text to a
// number.
bool finiteNumber (const juce::var& v) { return (v.isInt() || v.isInt64() || v.isDouble()) && std::isfinite ((double)v); }
} // namespace

// The order matters. A default routing snapshot and matrix exist before anything reads them, and
// the preset comes last because setState overwrites what was set up before it.
AnalogDrumsEngine::AnalogDrumsEngine()
{
    activeModel.fill (-1);
    for (auto& p : previewVelocity)
        p.store (-1.0f);
    routing.publish (std::make_shared<const OutputRoutingSnapshot>(), {});
    performancePacked = packPerformance ({});
    // The matrix is derived from the unpacked word, not from the settings themselves, so it starts
    // from the same rounded values that setState would use.
    matrix = matrixFromPerformance (unpackPerformance (performancePacked));
    publishMatrix();
    for (int i = 0; i < strips; ++i)
        for (int m = 0; m < std::min (AnalogDrums::modelCount (categoryOf[i]), 10); ++m)
            voices[(size_t)i][(size_t)m] = AnalogDrums::createVoice (categoryOf[i], m);
    registerTargets();
    loadInitPreset();
}

// A layout is owned by one of three places: waiting in pendingLayout, in use in currentLayout, or
// parked in retiredLayouts. All three have to be emptied.
AnalogDrumsEngine::~AnalogDrumsEngine()
{
    for (auto& p : pendingLayout)
        delete p.exchange (nullptr);
    for (auto& r : retiredLayouts)
        delete r.exchange (nullptr);
    for (auto* l : currentLayout)
        delete l;
}

// Binds each stored value to its live counterpart with the same range that setState clamps to;
// change both together. The addresses of the fields are handed over, so the fields must not move.
// Strip 3 gets names such as "voice/3/decay".
void AnalogDrumsEngine::registerTargets()
{
    addBoundModulationTarget ("masterVolume", &masterVolume, &liveVolume, 0.0f, 2.0f);
    addBoundModulationTarget ("masterCutoff", &masterCutoff, &liveCutoff, 20.0f, 20000.0f, 1);
    addBoundModulationTarget ("masterReso", &masterReso, &liveReso, 0.1f, 10.0f);
    addBoundModulationTarget ("chorus", &chorusAmount, &liveChorus, 0.0f, 1.0f);
    addBoundModulationTarget ("maximize", &maxAmount, &liveMaximize, 0.0f, 1.0f);
    for (int i = 0; i < strips; ++i)
    {
        const auto prefix = "voice/" + juce::String (i) + "/";
        addBoundModulationTarget (prefix + "decay", &voiceParams[(size_t)i].decay, &liveParams[(size_t)i].decay, 0.01f, 2.0f);
        addBoundModulationTarget (prefix + "pitch", &voiceParams[(size_t)i].pitch, &liveParams[(size_t)i].pitch, 0.0f, 1.0f);
        addBoundModulationTarget (prefix + "gain", &voiceParams[(size_t)i].gain, &liveParams[(size_t)i].gain, 0.0f, 1.0f);
        addBoundModulationTarget (prefix + "pan", &voiceParams[(size_t)i].pan, &liveParams[(size_t)i].pan, 0.0f, 1.0f);
    }
}

// Looks in the Factory subfolders before the folders themselves. The first Init.json that exists
// ends the search, even if it can't be parsed; the values set in the constructor then stay.
void AnalogDrumsEngine::loadInitPreset()
{
    const auto folder = Virodad::getInternalEffectPresetFolder ("analogdrums");
    const auto root = Virodad::getPresetsRootFolder();
    const auto rootFolder = root == juce::File() ? juce::File() : root.getChildFile ("internal-analogdrums");
    for (const auto& candidate : {folder.getChildFile ("Factory"), rootFolder.getChildFile ("Factory"), folder, rootFolder})
    {
        if (candidate == juce::File())
            continue;
        const auto file = candidate.getChildFile ("Init.json");
        if (!file.existsAsFile())
            continue;
        const auto parsed = juce::JSON::parse (Virodad::readTextFile (file));
        if (!parsed.isVoid())
        {
            setState (parsed);
            // Set after setState, which replaces presetName with whatever the file holds.
            presetName = "Init";
        }
        return;
    }
}

// Bits 0 to 9 hold the mutes, followed by three bits of choke group per strip. With strip 0 muted
// and strip 2 in group 5, the word is 1 + (5 << 16) = 327681. A group above 7 is capped so that it
// can't spill into the next strip's bits. The cast to 64 bits comes before the shift, which
// reaches 34 at strip 8.
std::uint64_t AnalogDrumsEngine::packKit (const KitSettings& kit) noexcept
{
    std::uint64_t packed = kit.muteMask & 0x3FFu;
    for (int i = 0; i < strips; ++i)
        packed |= (std::uint64_t)std::min<int> (kit.chokeGroups[(size_t)i], 7) << (10 + 3 * i);
    return packed;
}

AnalogDrumsEngine::KitSettings AnalogDrumsEngine::unpackKit (std::uint64_t packed) noexcept
{
    KitSettings kit;
    kit.muteMask = (std::uint16_t)(packed & 0x3FFu);
    for (int i = 0; i < strips; ++i)
        kit.chokeGroups[(size_t)i] = (std::uint8_t)((packed >> (10 + 3 * i)) & 7u);
    return kit;
}

// Limits all settings and packs them into 42 bits. Depths are rounded to tenths and shifted by 5
// to stay positive: 0.5 is stored as 55, and 0.26 as 53, which reads back as 0.3.
// unpackPerformance must take the fields in the same order with the same widths.
std::uint64_t AnalogDrumsEngine::packPerformance (const PerformanceSettings& p) noexcept
{
    // Only the six listed bend ranges have a code; any other range falls back to 2 semitone steps'
    // code, which is 2.
    int bendCode = 2;
    switch (p.bendRange)
    {
        case 0: bendCode = 0; break;
        case 1: bendCode = 1; break;
        case 2: bendCode = 2; break;
        case 7: bendCode = 3; break;
        case 12: bendCode = 4; break;
        case 24: bendCode = 5; break;
        default: break;
    }
    // Each source accepts only some targets: the wheel cutoff, pressure cutoff or decay, poly
    // decay or damping. Anything else is stored as 0, off.
    const int wheel = p.wheelTarget == 1 ? 1 : 0;
    const int pressure = p.pressureTarget == 1 || p.pressureTarget == 2 ? p.pressureTarget : 0;
    const int poly = p.polyTarget == 2 || p.polyTarget == 3 ? p.polyTarget : 0;
    const float wheelDepth = std::isnan (p.wheelDepth) ? 5.0f : std::clamp (p.wheelDepth, -5.0f, 5.0f);
    // The range depends on the target: 0 to 1 for decay, -5 to 5 otherwise. Both use the same
    // offset of 5, so unpacking needs no case.
    const float pressureDepth = std::isnan (p.pressureDepth) ? 0.5f
                                : pressure == 2 ? std::clamp (p.pressureDepth, 0.0f, 1.0f)
                                                : std::clamp (p.pressureDepth, -5.0f, 5.0f);
    const float polyDepth = std::isnan (p.polyDepth) ? 1.0f : std::clamp (p.polyDepth, 0.0f, 1.0f);
    std::uint64_t v = 0;
    int shift = 0;
    // Masks each field to its width, so an oversized value loses its upper bits instead of
    // changing the fields after it.
    const auto put = [&] (std::uint64_t field, int bits)
    {
        v |= (field & ((1ull << bits) - 1)) << shift;
        shift += bits;
    };
    put (p.modern ? 1 : 0, 1);
    // Channels 1 to 16 are stored as 0 to 15, which is what four bits can hold.
    put ((std::uint64_t)(std::clamp (p.channel, 1, 16) - 1), 4);
    put ((std::uint64_t)bendCode, 3);
    put (p.bendEnabledMask & 0x3FFu, 10);
    put ((std::uint64_t)wheel, 2);
    put ((std::uint64_t)pressure, 2);
    put ((std::uint64_t)poly, 2);
    put ((std::uint64_t)std::lround ((wheelDepth + 5.0f) * 10.0f), 7);
    put ((std::uint64_t)std::lround ((pressureDepth + 5.0f) * 10.0f), 7);
    put ((std::uint64_t)std::lround (polyDepth * 10.0f), 4);
    return v;
}

AnalogDrumsEngine::PerformanceSettings AnalogDrumsEngine::unpackPerformance (std::uint64_t v) noexcept
{
    int shift = 0;
    const auto take = [&] (int bits)
    {
        const auto field = (v >> shift) & ((1ull << bits) - 1);
        shift += bits;
        return (int)field;
    };
    // Three bits can give codes up to 7, so the table has eight entries and the two unused codes
    // still index inside it.
    static constexpr int ranges[8] = {0, 1, 2, 7, 12, 24, 24, 24};
    PerformanceSettings p;
    p.modern = take (1) != 0;
    p.channel = take (4) + 1;
    p.bendRange = ranges[take (3)];
    p.bendEnabledMask = (std::uint16_t)take (10);
    p.wheelTarget = take (2);
    p.pressureTarget = take (2);
    p.polyTarget = take (2);
    p.wheelDepth = (float)take (7) * 0.1f - 5.0f;
    p.pressureDepth = (float)take (7) * 0.1f - 5.0f;
    p.polyDepth = (float)take (4) * 0.1f;
    return p;
}

// Translates the simpler performance settings into matrix cells, leaving all others at zero. Bend
// is scaled by 24, so a range of 12 gives 0.5. Cutoff depths are divided by 5 and change sign: a
// wheel depth of 5 gives -1 in cell 4. Decay and damping depths are taken as they are.
AnalogDrumsEngine::PerformanceMatrix AnalogDrumsEngine::matrixFromPerformance (const PerformanceSettings& p) noexcept
{
    PerformanceMatrix m {};
    m[1 * 6 + 0] = std::clamp ((float)p.bendRange / 24.0f, -1.0f, 1.0f);
    if (p.wheelTarget == 1)
        m[0 * 6 + 4] = std::clamp (-p.wheelDepth / 5.0f, -1.0f, 1.0f);
    if (p.pressureTarget == 1)
        m[2 * 6 + 4] = std::clamp (-p.pressureDepth / 5.0f, -1.0f, 1.0f);
    else if (p.pressureTarget == 2)
        m[2 * 6 + 1] = std::clamp (p.pressureDepth, -1.0f, 1.0f);
    if (p.polyTarget == 2)
        m[3 * 6 + 1] = std::clamp (p.polyDepth, -1.0f, 1.0f);
    else if (p.polyTarget == 3)
        m[3 * 6 + 2] = std::clamp (p.polyDepth, -1.0f, 1.0f);
    return m;
}

// The counter is odd while cells are being written and even again afterwards, so a reader can tell
// a torn copy by an odd or changed count. This works only with one writer at a time; a second one
// would make the count even in the middle of a write.
void AnalogDrumsEngine::publishMatrix() noexcept
{
    matrixSequence.fetch_add (1, std::memory_order_acq_rel);
    for (size_t i = 0; i < matrixSlot.size(); ++i)
        std::atomic_ref<float> (matrixSlot[i]).store (matrix[i], std::memory_order_relaxed);
    matrixSequence.fetch_add (1, std::memory_order_release);
}

void AnalogDrumsEngine::setKitSettings (const KitSettings& kit) noexcept
{
    // From now on getState writes a "kit" section, which it leaves out while the kit was never set
    // or loaded.
    hasKit = true;
    kitPacked = packKit (kit);
}

bool AnalogDrumsEngine::isVoiceSoloed (int strip) const noexcept
{
    return strip >= 0 && strip < strips && (soloMask.load() & (1u << strip)) != 0;
}

// Changes one bit atomically, so setting two strips at the same time loses neither. Solo is not
// part of getState, and setState clears it.
void AnalogDrumsEngine::setVoiceSoloed (int strip, bool on) noexcept
{
    if (strip < 0 || strip >= strips)
        return;
    if (on)
        soloMask.fetch_or ((std::uint16_t)(1u << strip));
    else
        soloMask.fetch_and ((std::uint16_t) ~(1u << strip));
}

void AnalogDrumsEngine::setPerformanceMatrix (const PerformanceMatrix& cells) noexcept
{
    for (int i = 0; i < 24; ++i)
        matrix[(size_t)i] = clampCell (i, cells[(size_t)i]);
    // Marks the matrix as set explicitly, so getState saves it. Without the flag setState would
    // rebuild it from the performance settings.
    hasMatrix = true;
    publishMatrix();
}

// Maps pitch linearly to a frequency per model: category 0, model 0 at pitch 0.5 gives 30 + 20 =
// 50. A result of 0 means there is no frequency for this category or model. The pitch is not
// clamped here.
float AnalogDrumsEngine::tuneDisplayHz (int category, int model, float pitch) noexcept
{
    if (category == 0)
        switch (model)
        {
            case 0: return 30.0f + 40.0f * pitch;
            case 1: return 25.0f + 35.0f * pitch;
            case 2: return 40.0f + 50.0f * pitch;
            default: return 0.0f;
        }
    if (category == 2)
        switch (model)
        {
            case 0: return 80.0f + 200.0f * pitch;
            case 1: return 70.0f + 180.0f * pitch;
            case 2: return 90.0f + 200.0f * pitch;
            default: return 0.0f;
        }
    return 0.0f;
}

juce::var AnalogDrumsEngine::stateWithoutOutputTargets (const juce::var& state)
{
    if (state.getDynamicObject() == nullptr)
        return state;
    // A juce::var shares its object with other holders, so the property is removed from a clone
    // and the caller's state keeps its targets.
    auto copy = state.getDynamicObject()->clone();
    copy->removeProperty ("voiceOutputTargets");
    return juce::var (copy.get());
}

// Replaces the targets in the incoming state with the current ones before loading. Lists that are
// already normalised then compare equal in publishOutputRouting, and onRoutingChanged is not
// called.
void AnalogDrumsEngine::applyStateKeepingOutputTargets (const juce::var& state)
{
    if (state.getDynamicObject() == nullptr)
        return;
    auto copy = state.getDynamicObject()->clone();
    const auto targets = outputTargetsToVar();
    if (targets.isVoid())
        copy->removeProperty ("voiceOutputTargets");
    else
        copy->setProperty ("voiceOutputTargets", targets);
    setState (juce::var (copy.get()));
}

// The matrix, kit and performance sections are written only if their flags are set, so a state
// that never had them doesn't gain them by being saved. The remaining values are written each
// time, apart from an empty preset name and missing targets.
juce::var AnalogDrumsEngine::getState()
{
    auto* o = new juce::DynamicObject();
    if (hasMatrix)
    {
        auto* m = new juce::DynamicObject();
        m->setProperty ("version", 1);
        for (int s = 0; s < 4; ++s)
        {
            auto* source = new juce::DynamicObject();
            for (int d = 0; d < 6; ++d)
                source->setProperty (destinationKeys[d], (double)clampCell (s * 6 + d, matrix[(size_t)(s * 6 + d)]));
            m->setProperty (sourceKeys[s], juce::var (source));
        }
        o->setProperty ("performanceMatrix", juce::var (m));
    }
    if (hasKit)
    {
        const auto kit = unpackKit (kitPacked);
        auto* k = new juce::DynamicObject();
        k->setProperty ("version", 1);
        juce::Array<juce::var> mute, groups;
        for (int i = 0; i < strips; ++i)
        {
            mute.add ((kit.muteMask & (1u << i)) != 0);
            groups.add ((int)kit.chokeGroups[(size_t)i]);
        }
        k->setProperty ("mute", mute);
        k->setProperty ("chokeGroups", groups);
        o->setProperty ("kit", juce::var (k));
    }
    if (hasPerformance)
    {
        const auto p = unpackPerformance (performancePacked);
        auto* q = new juce::DynamicObject();
        q->setProperty ("version", 1);
        q->setProperty ("mode", p.modern ? "modern" : "legacy");
        q->setProperty ("channel", p.channel);
        q->setProperty ("bendRange", p.bendRange);
        juce::Array<juce::var> bend;
        for (int i = 0; i < strips; ++i)
            bend.add ((p.bendEnabledMask & (1u << i)) != 0);
        q->setProperty ("bendEnabled", bend);
        q->setProperty ("wheel", targetText (p.wheelTarget));
        q->setProperty ("pressure", targetText (p.pressureTarget));
        q->setProperty ("poly", targetText (p.polyTarget));
        q->setProperty ("wheelDepth", (double)p.wheelDepth);
        q->setProperty ("pressureDepth", (double)p.pressureDepth);
        q->setProperty ("polyDepth", (double)p.polyDepth);
        o->setProperty ("performance", juce::var (q));
    }
    juce::Array<juce::var> voiceList, notes;
    for (int i = 0; i < strips; ++i)
    {
        const auto& v = voiceParams[(size_t)i];
        auto mix = instrumentElementMixToVar (getVoiceEq (i));
        auto* e = new juce::DynamicObject();
        e->setProperty ("decay", (double)v.decay);
        e->setProperty ("pitch", (double)v.pitch);
        e->setProperty ("gain", (double)v.gain);
        e->setProperty ("pan", (double)v.pan);
        e->setProperty ("algo", voiceModel[(size_t)i]);
        // Only the properties starting with "eq" are taken over, so no other mix value can replace
        // the gain and pan written just above.
        for (const auto& p : mix.getDynamicObject()->getProperties())
            if (p.name.toString().startsWith ("eq"))
                e->setProperty (p.name, p.value);
        voiceList.add (juce::var (e));
        notes.add (voiceNote[(size_t)i]);
    }
    o->setProperty ("voices", voiceList);
    o->setProperty ("midiNotes", notes);
    // Copied field by field because getVoiceEq accepts strips only and would return default values
    // for the master index.
    InstrumentElementMix master;
    const auto& m = masterEq;
    master.eqHpFreq = m.eqHpFreq, master.eqHpQ = m.eqHpQ, master.eqLpFreq = m.eqLpFreq, master.eqLpQ = m.eqLpQ;
    master.eq1Freq = m.eq1Freq, master.eq1Gain = m.eq1Gain, master.eq1Q = m.eq1Q;
    master.eq2Freq = m.eq2Freq, master.eq2Gain = m.eq2Gain, master.eq2Q = m.eq2Q;
    master.eq3Freq = m.eq3Freq, master.eq3Gain = m.eq3Gain, master.eq3Q = m.eq3Q;
    o->setProperty ("masterEq", instrumentElementMixToVar (master));
    o->setProperty ("masterVolume", (double)masterVolume);
    o->setProperty ("masterCutoff", (double)masterCutoff);
    o->setProperty ("masterReso", (double)masterReso);
    o->setProperty ("chorusAmount", (double)chorusAmount);
    o->setProperty ("maxAmount", (double)maxAmount);
    if (presetName.isNotEmpty())
        o->setProperty ("presetName", presetName);
    const auto targets = outputTargetsToVar();
    if (!targets.isVoid())
        o->setProperty ("voiceOutputTargets", targets);
    return juce::var (o);
}

// Replaces the settings rather than merging them: a value missing from the state goes back to its
// default. Performance is read before the matrix, which may be derived from it, and the routing is
// published at the end.
void AnalogDrumsEngine::setState (const juce::var& state)
{
    // juce::var calls an array an object too; only an object is a state.
    if (state.getDynamicObject() == nullptr)
        return;

    // The flag follows the presence of the key, not its version. A section with another version
    // leaves the defaults in kit.
    hasKit = state.hasProperty ("kit");
    KitSettings kit;
    const auto& k = state["kit"];
    if (isVersionOne (k))
    {
        const auto& mute = k["mute"];
        const auto& groups = k["chokeGroups"];
        for (int i = 0; i < strips; ++i)
        {
            // Only a real boolean true mutes a strip; a number or text is ignored, and a short
            // array leaves the remaining strips at their defaults.
            if (mute.isArray() && i < mute.size() && mute[i].isBool() && (bool)mute[i])
                kit.muteMask |= (std::uint16_t)(1u << i);
            // Clamped as a double before narrowing, so 300 becomes 7 instead of wrapping around.
            // Fractions are cut off: 3.9 becomes 3.
            if (groups.isArray() && i < groups.size() && finiteNumber (groups[i]))
                kit.chokeGroups[(size_t)i] = (std::uint8_t)std::clamp ((double)groups[i], 0.0, 7.0);
        }
    }
    kitPacked = packKit (kit);
    soloMask.store (0);

    hasPerformance = state.hasProperty ("performance");
    PerformanceSettings perf;
    const auto& p = state["performance"];
    if (isVersionOne (p))
    {
        perf.modern = Virodad::readJsonString (p, "mode", "legacy") == "modern";
        const float channel = readJsonFloat (p, "channel", 1.0f);
        perf.channel = !std::isfinite (channel) || channel < 1.0f ? 1 : (int)std::min (channel, 16.0f);
        const float bend = readJsonFloat (p, "bendRange", 2.0f);
        // A range that matches none of the listed values, such as 5, stays at 2.
        perf.bendRange = 2;
        for (int r : {0, 1, 2, 7, 12, 24})
            if (bend == (float)r)
                perf.bendRange = r;
        const auto& enabled = p["bendEnabled"];
        // Only an explicit false clears a strip's bit; missing entries and other types leave it as
        // it is.
        if (enabled.isArray())
            for (int i = 0; i < std::min (strips, enabled.size()); ++i)
                if (enabled[i].isBool() && !(bool)enabled[i])
                    perf.bendEnabledMask &= (std::uint16_t) ~(1u << i);
        // The defaults apply when a key is missing. A known word that the source can't use, such
        // as "damping" for the wheel, is turned off later by packPerformance.
        perf.wheelTarget = targetCode (Virodad::readJsonString (p, "wheel", "cutoff"));
        perf.pressureTarget = targetCode (Virodad::readJsonString (p, "pressure", "decay"));
        perf.polyTarget = targetCode (Virodad::readJsonString (p, "poly", "decay"));
        perf.wheelDepth = readJsonFloat (p, "wheelDepth", 5.0f);
        perf.pressureDepth = readJsonFloat (p, "pressureDepth", 0.5f);
        perf.polyDepth = readJsonFloat (p, "polyDepth", 1.0f);
    }
    performancePacked = packPerformance (perf);

    const auto& m = state["performanceMatrix"];
    // Unlike the kit and performance flags, this one requires version 1. Otherwise the matrix is
    // rebuilt from the packed word, which is why performancePacked must be set by now. In an
    // accepted matrix, missing cells become 0.
    hasMatrix = isVersionOne (m);
    if (hasMatrix)
        for (int s = 0; s < 4; ++s)
            for (int d = 0; d < 6; ++d)
                matrix[(size_t)(s * 6 + d)] = clampCell (s * 6 + d, readJsonFloat (m[sourceKeys[s]], destinationKeys[d], 0.0f));
    else
        matrix = matrixFromPerformance (unpackPerformance (performancePacked));
    publishMatrix();

    const auto& list = state["voices"];
    const auto& notes = state["midiNotes"];
    for (int i = 0; i < strips; ++i)
    {
        // A strip without an entry gets an empty var, so the reads below return their fallbacks.
        const juce::var v = list.isArray() && i < list.size() ? list[i] : juce::var();
        auto& params = voiceParams[(size_t)i];
        params.decay = std::clamp (finiteOr (readJsonFloat (v, "decay", 0.2f), 0.2f), 0.01f, 2.0f);
        params.pitch = std::clamp (finiteOr (readJsonFloat (v, "pitch", 0.5f), 0.5f), 0.0f, 1.0f);
        params.gain = std::clamp (finiteOr (readJsonFloat (v, "gain", 0.8f), 0.8f), 0.0f, 1.0f);
        params.pan = std::clamp (finiteOr (readJsonFloat (v, "pan", 0.5f), 0.5f), 0.0f, 1.0f);
        // Limited as a float before the conversion to int, then to the models of the strip's
        // category: 9 in a category with three models selects model 2. The second clamp needs each
        // category to have at least one model.
        const float algo = std::clamp (finiteOr (readJsonFloat (v, "algo", 0.0f), 0.0f), 0.0f, 9.0f);
        voiceModel[(size_t)i] = std::clamp ((int)algo, 0, AnalogDrums::modelCount (categoryOf[i]) - 1);
        setVoiceEq (i, instrumentElementMixFromVar (v));
        int note = defaultNote[i];
        // The clamp comes before the cast because converting a double outside the range of int is
        // undefined. A missing or unusable entry keeps the strip's default note.
        if (notes.isArray() && i < notes.size() && finiteNumber (notes[i]))
            note = (int)std::clamp ((double)notes[i], 0.0, 127.0);
        voiceNote[(size_t)i] = std::clamp (note, 0, 127);
    }
    // The index one past the last strip selects the master EQ. As with the strips, this also
    // queues a new layout.
    setVoiceEq (strips, instrumentElementMixFromVar (state["masterEq"]));
    masterVolume = std::clamp (finiteOr (readJsonFloat (state, "masterVolume", 1.0f), 1.0f), 0.0f, 2.0f);
    masterCutoff = std::clamp (finiteOr (readJsonFloat (state, "masterCutoff", 20000.0f), 20000.0f), 20.0f, 20000.0f);
    masterReso = std::clamp (finiteOr (readJsonFloat (state, "masterReso", 0.7f), 0.7f), 0.1f, 10.0f);
    // Negative and non-finite amounts become 0, so infinity switches the effect off, while a
    // finite value above 1 is limited to 1.
    const auto amount = [&] (const char* key)
    {
        const float a = readJsonFloat (state, key, 0.0f);
        return !std::isfinite (a) || a < 0.0f ? 0.0f : std::min (a, 1.0f);
    };
    chorusAmount = amount ("chorusAmount");
    maxAmount = amount ("maxAmount");
    presetName = Virodad::readJsonString (state, "presetName", {});

    // Missing targets lead to a default snapshot, so loading a state without them resets the
    // routing. applyStateKeepingOutputTargets exists for callers that want to keep it.
    publishOutputRouting (outputTargetsFromVar (state["voiceOutputTargets"]));
}

// Reads two shapes: an array indexed by strip, or an object keyed by the names below, where strip
// 2 is "Tom Lo". Strips without a list keep the snapshot's default. Duplicates and empty lists are
// left for publishOutputRouting to normalise.
std::unique_ptr<AnalogDrumsEngine::OutputRoutingSnapshot> AnalogDrumsEngine::outputTargetsFromVar (const juce::var& targets)
{
    auto next = std::make_unique<OutputRoutingSnapshot>();
    static const char* const olderNames[strips] = {"Kick",   "Snare",  "Tom Lo",  "Tom Mid", "Tom Hi",
                                                   "HiHat1", "HiHat2", "HiHat3", "Cymbal1", "Cymbal2"};
    // Must be given an array, since the result of getArray is dereferenced without a test; the
    // isArray check in the loop below ensures that.
    const auto readList = [] (const juce::var& ids)
    {
        std::vector<juce::int64> out;
        for (const auto& id : *ids.getArray())
            out.push_back ((juce::int64)id);
        return out;
    };
    for (int i = 0; i < strips; ++i)
    {
        // The array case is tested first because isObject would accept an array as well.
        const juce::var ids = targets.isArray() ? (i < targets.size() ? targets[i] : juce::var())
                                                : (targets.isObject() ? targets[olderNames[i]] : juce::var());
        if (ids.isArray())
            next->targets[(size_t)i] = readList (ids);
    }
    return next;
}
