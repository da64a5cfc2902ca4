/*
 * Converts the EQ state to and from JSON, decides when two states count as equal, and builds the
 * factory presets. Reading is tolerant: missing or unusable values become defaults and numbers are
 * limited to their ranges, so later code can index bands by numBands. Writing leaves out many
 * values that equal their defaults, which ties toVar to the fallbacks in fromVar. The presets are
 * made by small helpers that start from a default band and change only what they are given.
 */
#include "effects/eqcurve/EQCurveState.h"

#include "Common/JsonReaders.h"

#include <cmath>

namespace
{
// Indexed by EQCurveBandType. The strings are also the stored form of the type, so a renamed entry
// would make bands saved under the old name load as Peak.
const char* const typeNames[] = {"Peak", "Low Shelf", "High Shelf", "Low Cut", "High Cut", "Notch", "All Pass"};

// For frequencies this amounts to exact equality, since floats from 20 upwards lie further apart
// than 1e-6. A NaN is near nothing, itself included.
bool near (float a, float b) noexcept { return std::abs (a - b) < 1.0e-6f; }

// The fallback is returned without clamping, so it must lie within lo and hi. For Q, a stored 50
// reads as 10, while an infinite value reads as 1.
float readClamped (const juce::var& v, const char* key, float fallback, float lo, float hi)
{
    const float x = Virodad::readJsonFloat (v, key, fallback);
    // A NaN would survive jlimit; outside numbers read as the default instead.
    return std::isfinite (x) ? juce::jlimit (lo, hi, x) : fallback;
}
} // namespace

juce::String eqCurveBandTypeName (int type)
{
    return typeNames[type >= 1 && type <= 6 ? type : 0];
}

// Dynamic fields and the placement are written only when they differ from their defaults. Each
// such default stands in three places that must agree: the member initialiser, the test here and
// the fallback in fromVar. A dynRange of -6 is not written and comes back as -6 only because of
// that.
juce::var EQBandState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    o->setProperty ("type", eqCurveBandTypeName (type));
    o->setProperty ("freq", (double) freq);
    o->setProperty ("gain", (double) gain);
    o->setProperty ("q", (double) q);
    o->setProperty ("slope", slope);
    if (placement != 0)
        o->setProperty ("placement", placement);
    if (dynOn)
        o->setProperty ("dynOn", true);
    if (dynRange != -6.0f)
        o->setProperty ("dynRange", (double) dynRange);
    if (dynThreshold != -30.0f)
        o->setProperty ("dynThreshold", (double) dynThreshold);
    if (dynRatio != 2.0f)
        o->setProperty ("dynRatio", (double) dynRatio);
    if (dynAttack != 10.0f)
        o->setProperty ("dynAttack", (double) dynAttack);
    if (dynRelease != 180.0f)
        o->setProperty ("dynRelease", (double) dynRelease);
    if (dynExt)
        o->setProperty ("dynExt", true);
    return juce::var (o);
}

EQBandState EQBandState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    EQBandState b;
    // An entry that is not an object still yields a usable band: an enabled 1 kHz peak with no
    // gain.
    if (v.getDynamicObject() == nullptr)
        return b;
    b.enabled = readJsonBool (v, "enabled", true);
    const auto name = readJsonString (v, "type", "Peak");
    // Peak is the result when no name matches, so the search can start at 1. The match is exact,
    // including case.
    b.type = eqPeak;
    for (int t = 1; t <= 6; ++t)
        if (name == typeNames[t])
            b.type = t;
    b.freq = readClamped (v, "freq", 1000.0f, 20.0f, 20000.0f);
    b.gain = readClamped (v, "gain", 0.0f, -24.0f, 24.0f);
    b.q = readClamped (v, "q", 1.0f, 0.1f, 10.0f);
    b.slope = juce::jlimit (1, 4, readJsonInt (v, "slope", 2));
    b.placement = juce::jlimit (0, 4, readJsonInt (v, "placement", 0));
    b.dynOn = readJsonBool (v, "dynOn", false);
    b.dynRange = readClamped (v, "dynRange", -6.0f, -24.0f, 24.0f);
    b.dynThreshold = readClamped (v, "dynThreshold", -30.0f, -60.0f, 0.0f);
    b.dynRatio = readClamped (v, "dynRatio", 2.0f, 1.0f, 20.0f);
    b.dynAttack = readClamped (v, "dynAttack", 10.0f, 0.1f, 250.0f);
    b.dynRelease = readClamped (v, "dynRelease", 180.0f, 10.0f, 2000.0f);
    b.dynExt = readJsonBool (v, "dynExt", false);
    return b;
}

// A state that compares equal is not handed to the DSP. A new field that affects the sound must
// therefore be compared here, or changing it alone would have no audible effect.
bool EQCurveDspState::operator== (const EQCurveDspState& o) const noexcept
{
    if (enabled != o.enabled || numBands != o.numBands)
        return false;
    // Both counts are equal by now, so either may bound the loop; the limit keeps an out-of-range
    // count inside the array.
    for (int i = 0; i < juce::jlimit (0, maxBands, numBands); ++i)
    {
        const auto& a = bands[(size_t) i];
        const auto& b = o.bands[(size_t) i];
        if (a.enabled != b.enabled)
            return false;
        // Both bands are disabled at this point, so their other settings cannot matter.
        if (!a.enabled)
            continue;
        if (a.type != b.type || a.slope != b.slope || a.placement != b.placement || a.dynOn != b.dynOn
            || a.dynExt != b.dynExt)
            return false;
        if (!near (a.freq, b.freq) || !near (a.gain, b.gain) || !near (a.q, b.q) || !near (a.dynRange, b.dynRange)
            || !near (a.dynThreshold, b.dynThreshold) || !near (a.dynRatio, b.dynRatio)
            || !near (a.dynAttack, b.dynAttack) || !near (a.dynRelease, b.dynRelease))
            return false;
    }
    return true;
}

// Band 1 and the count of three come from the member defaults. All gains are 0, so the curve
// starts flat.
EQCurveState EQCurveState::makeInitial()
{
    EQCurveState s;
    s.bands[0].type = eqLowShelf;
    s.bands[0].freq = 200.0f;
    s.bands[0].q = 0.707f;
    s.bands[2].type = eqHighShelf;
    s.bands[2].freq = 5000.0f;
    s.bands[2].q = 0.707f;
    return s;
}

juce::var EQCurveState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    o->setProperty ("numBands", numBands);
    o->setProperty ("presetName", presetName);
    if (vizExtraWidth > 0)
        o->setProperty ("vizExtraWidth", vizExtraWidth);
    if (analyzerMode != 0)
        o->setProperty ("analyzerMode", analyzerMode);
    juce::Array<juce::var> list;
    // Only bands in use are written; settings left in higher bands are lost on a save and reload.
    for (int i = 0; i < juce::jlimit (0, maxBands, numBands); ++i)
        list.add (bands[(size_t) i].toVar());
    o->setProperty ("bands", list);
    return juce::var (o);
}

// A value that is not an object gives the initial curve, but an object without bands gives three
// default 1 kHz peaks instead.
EQCurveState EQCurveState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    if (v.getDynamicObject() == nullptr) // arrays and other objects too
        return makeInitial();
    EQCurveState s;
    s.enabled = readJsonBool (v, "enabled", true);
    // Clamped before the loop below uses it as its bound, so the band index stays under nine.
    s.numBands = juce::jlimit (1, maxBands, readJsonInt (v, "numBands", 3));
    s.presetName = readJsonString (v, "presetName", {});
    s.vizExtraWidth = juce::jlimit (0, 600, readJsonInt (v, "vizExtraWidth", 0));
    s.analyzerMode = juce::jlimit (0, 2, readJsonInt (v, "analyzerMode", 0));
    // Entries beyond numBands are ignored, and missing ones leave default bands: a count of 5 with
    // two entries leaves bands 2 to 4 as flat 1 kHz peaks.
    if (const auto* list = v.getProperty ("bands", {}).getArray())
        for (int i = 0; i < juce::jmin (list->size(), s.numBands); ++i)
            s.bands[(size_t) i] = EQBandState::fromVar (list->getReference (i));
    return s;
}

namespace
{
EQBandState band (int type, float freq, float gain, float q, int slope = 2, int placement = 0)
{
    EQBandState b;
    b.type = type;
    b.freq = freq;
    b.gain = gain;
    b.q = q;
    b.slope = slope;
    b.placement = placement;
    return b;
}

// Works on its own copy of the band, so it can wrap a call to band directly. The band's type
// should be a peak or shelf, the types canBeDynamic accepts.
EQBandState dynamic (EQBandState b, float range, float threshold, float ratio, float attack, float release, bool ext = false)
{
    b.dynOn = true;
    b.dynRange = range;
    b.dynThreshold = threshold;
    b.dynRatio = ratio;
    b.dynAttack = attack;
    b.dynRelease = release;
    b.dynExt = ext;
    return b;
}

// The list length becomes numBands, so a list must hold one to nine bands; the index is not
// checked.
EQCurveState preset (std::initializer_list<EQBandState> list)
{
    EQCurveState s;
    s.numBands = (int32_t) list.size();
    int i = 0;
    for (const auto& b : list)
        s.bands[(size_t) i++] = b;
    return s;
}
} // namespace

// Built on the first call and shared by reference afterwards. Order matters: the first ten entries
// form the first-use group, so new presets belong at the end, with the array size raised here and
// in the header. In "Mono Bass" the trailing 4, 2 mean slope 4 (24 dB/oct) and placement 2 (side),
// which removes the side signal's lows below about 145 Hz and leaves the mid alone.
const std::array<EQCurveFactoryPreset, 17>& eqCurveFactoryPresets()
{
    static const std::array<EQCurveFactoryPreset, 17> presets{{
        {"Flat", EQCurveState::makeInitial()},
        {"Low Cut 80Hz", preset ({band (eqLowCut, 80, 0, 0.707f)})},
        {"High Cut 12kHz", preset ({band (eqHighCut, 12000, 0, 0.707f)})},
        {"Air", preset ({band (eqHighShelf, 10000, 2.5f, 0.707f)})},
        {"Warm", preset ({band (eqLowShelf, 200, 2, 0.707f), band (eqHighShelf, 8000, -1, 0.707f)})},
        {"Telephone", preset ({band (eqLowCut, 300, 0, 0.707f), band (eqHighCut, 3000, 0, 0.707f)})},
        {"Presence Boost", preset ({band (eqPeak, 3000, 3, 1.4f)})},
        {"Scooped Mids", preset ({band (eqPeak, 500, -4, 0.8f)})},
        {"Notch 50Hz", preset ({band (eqNotch, 50, 0, 8)})},
        {"Broadcast", preset ({band (eqLowCut, 80, 0, 0.707f), band (eqPeak, 3000, 2, 1.2f),
                               band (eqHighShelf, 10000, 1.5f, 0.707f)})},
        {"Mono Bass", preset ({band (eqLowCut, 145, 0, 0.707f, 4, 2)})},
        {"Stereo Widen", preset ({band (eqLowCut, 120, 0, 0.707f, 2, 2), band (eqLowShelf, 200, -2.5f, 0.707f, 2, 1),
                                  band (eqHighShelf, 6000, 3.5f, 0.707f, 2, 2)})},
        {"De-Esser", preset ({dynamic (band (eqPeak, 7000, 0, 2), -8, -32, 2, 2, 80)})},
        {"De-Boom", preset ({dynamic (band (eqPeak, 90, 0, 1), -6, -30, 2, 10, 200)})},
        {"Vocal Clarity", preset ({band (eqLowCut, 90, 0, 0.707f), dynamic (band (eqPeak, 250, 0, 1.2f), -4, -35, 2, 15, 250),
                                   band (eqPeak, 3500, 2.5f, 1.2f), band (eqHighShelf, 11000, 2, 0.707f)})},
        {"Duck Bass (Sidechain)", preset ({dynamic (band (eqPeak, 80, 0, 1), -9, -38, 2, 5, 120, true)})},
        {"Unmask Vocal (Sidechain)", preset ({dynamic (band (eqPeak, 3000, 0, 1.1f), -3.5f, -40, 2, 20, 300, true)})},
    }};
    return presets;
}
