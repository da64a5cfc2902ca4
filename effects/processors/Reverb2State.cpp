/*
 * Reads, writes and edits the reverb settings, with one table giving the key, field, default and
 * limits of each float. fromVar fills the fields from the table, repairs special values, applies
 * the limits and then converts shimmer states saved before version 1. The repairs depend on seeing
 * the raw numbers, so they come before the limits. toVar stamps version 1, which keeps a state
 * from being converted twice. setKnobValue sends its change through both, so an edited state obeys
 * the reader's rules.
 */
#include "effects/processors/Reverb2State.h"

#include "Common/JsonReaders.h"
#include "effects/editors/EditorControlRules.h"
#include "effects/framework/StateValues.h"

#include <cmath>
#include <iterator>

namespace
{
using S = Reverb2State;

// Writing order, which is also the reading order of the steps below.
const S::FloatKey keys[] = {
    {"mix", &S::mix, 0.5f, 0.0f, 1.0f},
    {"lpCutoff", &S::lpCutoff, 18000.0f, 25.0f, 22000.0f},
    {"hpCutoff", &S::hpCutoff, 250.0f, 25.0f, 22000.0f},
    {"echoDelay", &S::echoDelay, 0.5f, 0.0f, 20.0f},
    {"echoFeedback", &S::echoFeedback, 0.5f, 0.0f, 0.99f},
    {"shimModDepth", &S::shimModDepth, 1.0f, 0.0f, 1.0f},
    {"pitchA", &S::pitchA, 12.0f, -12.0f, 12.0f},
    {"pitchB", &S::pitchB, 5.0f, -24.0f, 24.0f},
    {"shimmer", &S::shimmer, 0.6f, 0.0f, 1.0f},
    {"modRate", &S::modRate, 0.6f, 0.02f, 6.0f},
    {"decay", &S::decay, 4.68f, 0.1f, 60.0f},
    {"damping", &S::damping, 0.6f, 0.0f, 1.0f},
    {"reverbMix", &S::reverbMix, 1.0f, 0.0f, 1.0f},
    {"jpSize", &S::jpSize, 1.0f, 0.5f, 5.0f},
    {"jpEarlyDiff", &S::jpEarlyDiff, 0.707f, 0.0f, 0.99f},
    {"jpModDepth", &S::jpModDepth, 0.1f, 0.0f, 1.0f},
    {"jpLow", &S::jpLow, 1.0f, 0.0f, 1.0f},
    {"jpMid", &S::jpMid, 1.0f, 0.0f, 1.0f},
    {"jpHigh", &S::jpHigh, 1.0f, 0.0f, 1.0f},
    {"jpLowCut", &S::jpLowCut, 500.0f, 100.0f, 6000.0f},
    {"jpHighCut", &S::jpHighCut, 2000.0f, 1000.0f, 10000.0f},
    {"bhGravity", &S::bhGravity, 0.85f, 0.4f, 0.99f},
    {"bhSize", &S::bhSize, 1.0f, 0.5f, 5.0f},
    {"bhModDepth", &S::bhModDepth, 0.3f, 0.0f, 1.0f},
    {"bhSpread", &S::bhSpread, 0.25f, 0.0f, 1.0f},
    {"bhTone", &S::bhTone, 0.7f, 0.0f, 1.0f},
    {"maximize", &S::maximize, 0.0f, 0.0f, 1.0f},
    {"boost", &S::boost, -1.0f, 0.0f, 1.0f},
    {"ztPreDelay", &S::ztPreDelay, 60.0f, 20.0f, 100.0f},
    {"ztLfCross", &S::ztLfCross, 200.0f, 50.0f, 1000.0f},
    {"ztLowRT60", &S::ztLowRT60, 3.0f, 1.0f, 8.0f},
    {"ztMidRT60", &S::ztMidRT60, 2.0f, 1.0f, 8.0f},
    {"ztHfDamp", &S::ztHfDamp, 6000.0f, 1500.0f, 23520.0f},
    {"ztEq1Freq", &S::ztEq1Freq, 315.0f, 40.0f, 2500.0f},
    {"ztEq1Level", &S::ztEq1Level, 0.0f, -15.0f, 15.0f},
    {"ztEq2Freq", &S::ztEq2Freq, 1500.0f, 160.0f, 10000.0f},
    {"ztEq2Level", &S::ztEq2Level, 0.0f, -15.0f, 15.0f},
    {"smFeedback", &S::smFeedback, 0.7f, 0.0f, 0.99f},
    {"smSize", &S::smSize, 1.0f, 0.5f, 5.0f},
    {"smDiffusion", &S::smDiffusion, 0.618f, 0.0f, 0.99f},
    {"smTankDiff", &S::smTankDiff, 0.5f, 0.0f, 0.99f},
    {"smModDepth", &S::smModDepth, 0.3f, 0.0f, 1.0f},
    {"smDamping", &S::smDamping, 0.5f, 0.0f, 1.0f},
    {"smEarlyMix", &S::smEarlyMix, 0.3f, 0.0f, 1.0f},
    {"smPreDelay", &S::smPreDelay, 20.0f, 0.0f, 100.0f},
};

// Pairs the eight settings an old preset is recognized by with the nine that replace them.
// applyLegacyPreset reads both arrays by position, so their order must not change.
struct LegacyPreset
{
    float oldValues[8]; // decay, damping, lpCutoff, hpCutoff, echoDelay, echoFeedback, shimmer, modRate
    float newValues[9]; // decay, damping, lpCutoff, hpCutoff, shimmer, modRate, bhSize, bhGravity, bhModDepth
};

// Presets of the first release, matched in this order; their names are not used.
const LegacyPreset legacyPresets[] = {
    {{25, 0.45f, 12000, 200, 1.5f, 0.55f, 0.6f, 0.5f}, {14, 0.45f, 11900, 200, 0.6f, 0.08f, 3.65f, 0.6f, 0.35f}},
    {{5, 0.2f, 22000, 400, 0.3f, 0.25f, 0.75f, 4}, {5, 0.15f, 17300, 400, 0.75f, 0.3f, 2.525f, 0.62f, 0.25f}},
    {{15, 0.4f, 16000, 150, 0.8f, 0.4f, 0.5f, 1.5f}, {12, 0.5f, 11000, 150, 0.5f, 0.1f, 4.1f, 0.58f, 0.2f}},
    {{5, 0.5f, 18000, 250, 0.2f, 0.1f, 0.6f, 6}, {5, 0.4f, 12800, 250, 0.6f, 1.2f, 2.525f, 0.62f, 0.8f}},
    {{6, 0.5f, 18000, 200, 0.4f, 0.3f, 0.7f, 2.5f}, {6, 0.45f, 11900, 250, 0.7f, 0.2f, 2.75f, 0.6f, 0.3f}},
    {{4, 0.15f, 22000, 500, 0.2f, 0.15f, 0.8f, 5}, {4, 0.1f, 18200, 500, 0.85f, 0.5f, 1.85f, 0.68f, 0.35f}},
    {{10, 0.8f, 8000, 100, 0.6f, 0.35f, 0.4f, 1.2f}, {9, 0.8f, 5600, 100, 0.4f, 0.12f, 3.875f, 0.56f, 0.25f}},
    {{8, 0.45f, 16000, 200, 0.5f, 0.35f, 0.65f, 3.5f}, {8, 0.45f, 11900, 200, 0.65f, 0.35f, 2.975f, 0.6f, 0.9f}},
    {{20, 0.85f, 5000, 80, 3, 0.7f, 0.4f, 0.3f}, {16, 0.85f, 4700, 80, 0.4f, 0.05f, 4.775f, 0.52f, 0.2f}},
    {{20, 0.3f, 14000, 300, 1.2f, 0.6f, 0.8f, 0.8f}, {18, 0.3f, 14600, 300, 0.8f, 0.06f, 4.325f, 0.6f, 0.3f}},
    {{5, 0.5f, 18000, 250, 0.4f, 0.3f, 0.6f, 6}, {5, 0.45f, 11900, 250, 0.6f, 4.5f, 2.75f, 0.6f, 0.6f}},
    {{45, 0.35f, 10000, 150, 2, 0.7f, 0.85f, 0.3f}, {20, 0.35f, 13700, 150, 0.85f, 0.05f, 4.55f, 0.62f, 0.2f}},
    {{60, 0.25f, 12000, 200, 2, 0.8f, 0.9f, 0.8f}, {20, 0.4f, 12800, 200, 0.9f, 0.07f, 5, 0.6f, 0.25f}},
    {{30, 0.5f, 15000, 200, 0.5f, 0.4f, 0.5f, 2}, {16, 0.5f, 11000, 200, 0.5f, 0.1f, 3.425f, 0.6f, 0.25f}},
    {{50, 0.3f, 10000, 100, 2.5f, 0.75f, 0.9f, 0.5f}, {19, 0.6f, 9200, 100, 0.9f, 0.06f, 5, 0.58f, 0.3f}},
    {{5, 0.5f, 18000, 250, 0.3f, 0.2f, 0.8f, 3}, {5, 0.35f, 13700, 250, 0.9f, 0.2f, 2.75f, 0.6f, 0.2f}},
    {{2, 0.55f, 18000, 300, 0.1f, 0.15f, 0.3f, 3.5f}, {1.2f, 0.45f, 11900, 300, 0.3f, 0.4f, 1.175f, 0.66f, 0.3f}},
    {{8, 0.5f, 15000, 200, 0.5f, 0.4f, 0.65f, 0.2f}, {8, 0.5f, 11000, 200, 0.65f, 0.05f, 2.975f, 0.6f, 0.7f}},
    {{3, 0.2f, 22000, 600, 0.15f, 0.1f, 0.7f, 6}, {2.5f, 0.05f, 19100, 600, 0.7f, 0.8f, 1.4f, 0.64f, 0.4f}},
    {{4, 0.55f, 18000, 250, 0.3f, 0.2f, 0.25f, 2}, {4, 0.5f, 11000, 250, 0.25f, 0.2f, 2.3f, 0.6f, 0.25f}},
    {{55, 0.9f, 6000, 50, 4, 0.85f, 0.95f, 0.15f}, {20, 0.9f, 3800, 50, 0.95f, 0.04f, 5, 0.54f, 0.3f}},
    {{15, 0.75f, 8000, 100, 1, 0.5f, 0.55f, 1.5f}, {10, 0.7f, 7400, 100, 0.55f, 0.15f, 3.2f, 0.6f, 0.3f}},
    {{4.68f, 0.6f, 18000, 250, 0.5f, 0.5f, 0.6f, 0.6f}, {4.68f, 0.5f, 11000, 250, 0.6f, 0.2f, 2.75f, 0.6f, 0.3f}},
};

bool near (float value, float old) noexcept
{
    return std::abs (value - old) <= std::max (std::abs (old) * 0.001f, 0.001f);
}

bool applyLegacyPreset (S& s) noexcept
{
    for (const auto& row : legacyPresets)
    {
        const float current[8] = {s.decay,     s.damping,      s.lpCutoff, s.hpCutoff,
                                  s.echoDelay, s.echoFeedback, s.shimmer,  s.modRate};
        bool match = true;
        for (int i = 0; i < 8 && match; ++i)
            match = near (current[i], row.oldValues[i]);
        if (!match)
            continue;
        const auto* v = row.newValues;
        s.decay = v[0];
        s.damping = v[1];
        s.lpCutoff = v[2];
        s.hpCutoff = v[3];
        s.shimmer = v[4];
        s.modRate = v[5];
        s.bhSize = v[6];
        s.bhGravity = v[7];
        s.bhModDepth = v[8];
        return true;
    }
    return false;
}

// Long shimmer decays of the first release map onto the tank's range.
float mapLegacyDecay (float decay) noexcept
{
    // Straight lines between these points: a decay of 20 lies halfway from 15 to 25 and becomes 12
    // + 0.5 * 3 = 13.5. Up to 8 nothing changes, so the curve has no jump there.
    const float from[] = {8, 15, 25, 40, 60};
    const float to[] = {8, 12, 15, 18, 20};
    if (decay <= 8.0f)
        return decay;
    for (int i = 1; i < 5; ++i)
        if (decay <= from[i])
            return to[i - 1] + (decay - from[i - 1]) / (from[i] - from[i - 1]) * (to[i] - to[i - 1]);
    return 20.0f;
}
} // namespace

// Hands out the static table itself, which lives as long as the program. The effect walks it to
// copy the numbers without touching the preset name.
const Reverb2State::FloatKey* Reverb2State::floatKeys (int& count) noexcept
{
    count = (int)std::size (keys);
    return keys;
}

Reverb2State Reverb2State::fromVar (const juce::var& v)
{
    using namespace Virodad;
    Reverb2State s;
    s.enabled = readJsonBool (v, "enabled", true);
    const int rawMode = readJsonInt (v, "mode", 0);
    for (const auto& k : keys)
        s.*k.member = readJsonFloat (v, k.key, k.missingDefault);

    // A stored 3.1 is taken as the default rate, 0.6. The flag is kept because such a rate must
    // not be divided by ten in the conversion below.
    const bool legacyModRate = std::abs (s.modRate - 3.1f) <= 0.0001f;
    if (legacyModRate)
        s.modRate = 0.6f;
    // The table's default of -1 marks a missing boost. This has to happen before the limits, which
    // would turn -1 into 0, and that is silence at the output.
    if (s.boost < 0.0f)
        s.boost = 1.0f;

    if (rawMode == darkStarMode)
    {
        // Dark Star may have shimmer and pitch keys of its own. The -1 stands for a missing key,
        // and then the shared values read above stay.
        const float bhShimmer = readJsonFloat (v, "bhShimmer", -1.0f);
        if (bhShimmer >= 0.0f)
        {
            s.shimmer = bhShimmer;
            s.pitchA = readJsonFloat (v, "bhPitchA", 12.0f);
            s.pitchB = readJsonFloat (v, "bhPitchB", 5.0f);
        }
    }
    s.presetName = readJsonString (v, "presetName", {});

    for (const auto& k : keys)
        s.*k.member = limitFinite (s.*k.member, k.minimum, k.maximum, k.missingDefault);
    // Modes 3 and 4 both run as JPverb, and so does a larger number, while a negative one becomes
    // 0.
    s.mode = std::clamp (rawMode, 0, 4);
    if (s.mode >= 3)
        s.mode = jpverbMode;
    // pitchB always follows pitchA, whatever was read for it: a pitchA of 7 gives 14.
    s.pitchB = std::clamp (2.0f * s.pitchA, -24.0f, 24.0f);

    // The order of the tests matters, because applyLegacyPreset changes the state when it matches
    // and so must run just for old shimmer states. A bhSize of 1 is also what a missing key gives;
    // with another size the state already has tank settings and is left as it is.
    if (readJsonInt (v, "stateVersion", 0) < 1 && s.mode == shimmerMode && !applyLegacyPreset (s) &&
        std::abs (s.bhSize - 1.0f) <= 0.001f)
    {
        s.decay = mapLegacyDecay (s.decay);
        // Uses the decay mapped just above: an old decay of 20 has become 13.5, which gives a size
        // of about 4.13.
        s.bhSize = std::clamp (std::sqrt (s.decay) * 1.15f - 0.1f, 0.5f, 5.0f);
        s.bhGravity = 0.6f;
        s.bhModDepth = std::clamp (s.shimModDepth * 0.3f, 0.0f, 1.0f);
        if (!legacyModRate)
            s.modRate = std::clamp (s.modRate * 0.1f, 0.02f, 6.0f);
    }
    return s;
}

// Floats are stored as doubles under the keys fromVar reads. The Dark Star keys are not written,
// so its shimmer travels under the shared key.
juce::var Reverb2State::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    o->setProperty ("mode", mode);
    for (const auto& k : keys)
        o->setProperty (k.key, (double)(this->*k.member));
    o->setProperty ("presetName", presetName);
    o->setProperty ("stateVersion", 1);
    return juce::var (o);
}

// Takes a knob position in percent and sets the field that knob stands for in the current mode.
// The round trip at the end applies the limits and derives pitchB again; the version stamp keeps
// the old-state conversion out of it.
void Reverb2State::setKnobValue (int index, double percent)
{
    const auto v = reverb2ValuesFromPercent (index, mode, (float) percent);
    // No values means there is nothing to set for this knob, and the state stays untouched.
    if (v.count == 0)
        return;
    const bool jp = mode == jpverbMode;
    switch (index)
    {
    case 0: (jp ? jpSize : bhSize) = v.values[0]; break;
    case 1: decay = v.values[0]; break;
    case 2: mix = v.values[0]; break;
    case 3:
        // One knob can move two fields: damping, and with a second value the tone field of the
        // current mode.
        damping = v.values[0];
        if (v.count > 1)
            (mode == shimmerMode ? lpCutoff : jp ? jpHighCut : bhTone) = v.values[1];
        break;
    case 4: (jp ? jpEarlyDiff : bhGravity) = v.values[0]; break;
    case 5: ztPreDelay = v.values[0]; break;
    case 6: (jp ? jpModDepth : bhModDepth) = v.values[0]; break;
    case 7: shimmer = v.values[0]; break;
    case 8: modRate = v.values[0]; break;
    case 9: jpLow = v.values[0]; break;
    case 10: jpHigh = v.values[0]; break;
    case 11: bhSpread = v.values[0]; break;
    default: break;
    }
    // The reader's own limits.
    *this = fromVar (toVar());
}
