/*
 * Reads, limits, converts and writes the saved settings of the reverb, and names its modes.
 * fromVar fills a default record from the keys present, limits it, and only then adapts room sizes
 * saved under the older law. toVar marks its output as version 1, so a saved record is converted
 * at most once.
 */
#include "effects/processors/ReverbState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

#include <algorithm>
#include <cmath>

namespace
{
float unit (float v, float fallback) noexcept
{
    return limitFinite (v, 0.0f, 1.0f, fallback);
}

// Room size under the older law, tabled at 0, 0.1, ..., 1 for the modes whose law changed.
float convertOlderRoomSize (int mode, float roomSize) noexcept
{
    static constexpr float plate[11] = {0, 0, 0.0065f, 0.1079f, 0.2313f, 0.3680f, 0.5147f, 0.6926f, 0.8847f, 0.9530f, 0.9530f};
    static constexpr float spring[11] = {0, 0, 0, 0, 0, 0, 0.0111f, 0.0339f, 0.0618f, 0.0982f, 0.1314f};
    static constexpr float hall[11] = {0, 0, 0, 0, 0.0169f, 0.0756f, 0.1326f, 0.2199f, 0.3547f, 0.5290f, 0.7205f};
    static constexpr float shimmer[11] = {0, 0.0375f, 0.0849f, 0.1273f, 0.1702f, 0.2301f, 0.3128f, 0.4184f, 0.5459f, 0.6892f, 0.8598f};
    const float* table = mode == 1 ? plate : mode == 3 ? spring : mode == 7 ? hall : shimmer;
    // The value is interpolated between neighbouring entries: a plate room size of 0.45 gives x =
    // 4.5, i = 4 and f = 0.5, so the result is halfway from 0.2313 to 0.3680, about 0.2997.
    const float x = 10.0f * std::clamp (roomSize, 0.0f, 1.0f);
    // Stopping at 9 keeps i + 1 inside the table; a room size of 1 then gives f = 1 and yields the
    // last entry.
    const int i = std::clamp ((int)std::floor (x), 0, 9);
    const float f = std::clamp (x - (float)i, 0.0f, 1.0f);
    return std::clamp (table[i] + (table[i + 1] - table[i]) * f, 0.0f, 1.0f);
}
} // namespace

void ReverbState::limit() noexcept
{
    mode = limitInt (mode, 0, modeCount - 1);
    roomSize = unit (roomSize, 0.5f);
    damping = unit (damping, 0.5f);
    wet = unit (wet, 0.33f);
    dry = unit (dry, 1.0f);
    width = unit (width, 1.0f);
    freeze = unit (freeze, 0.0f);
    shimmerAmount = unit (shimmerAmount, 0.5f);
    warp = unit (warp, 0.5f);
}

ReverbState ReverbState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    ReverbState s;
    s.enabled = readJsonBool (v, "enabled", true);
    s.mode = readJsonInt (v, "mode", 0);
    s.roomSize = readJsonFloat (v, "roomSize", s.roomSize);
    s.damping = readJsonFloat (v, "damping", s.damping);
    s.wet = readJsonFloat (v, "wet", s.wet);
    s.dry = readJsonFloat (v, "dry", s.dry);
    s.width = readJsonFloat (v, "width", s.width);
    s.freeze = readJsonFloat (v, "freeze", s.freeze);
    s.shimmerAmount = readJsonFloat (v, "shimmerAmount", s.shimmerAmount);
    s.warp = readJsonFloat (v, "warp", s.warp);
    s.presetName = readJsonString (v, "presetName", {});
    // Must precede the conversion, which picks its table by mode and expects a limited room size.
    s.limit();
    // A missing version reads as 0 and counts as old. Modes outside this list keep their room
    // size.
    if (readJsonInt (v, "stateVersion", 0) < 1 && (s.mode == 1 || s.mode == 3 || s.mode == 7 || s.mode == 8))
        s.roomSize = convertOlderRoomSize (s.mode, s.roomSize);
    return s;
}

juce::var ReverbState::toVar() const
{
    // The returned var takes shared ownership of the object, so nothing here deletes it.
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    o->setProperty ("mode", mode);
    o->setProperty ("roomSize", (double)roomSize);
    o->setProperty ("damping", (double)damping);
    o->setProperty ("wet", (double)wet);
    o->setProperty ("dry", (double)dry);
    o->setProperty ("width", (double)width);
    o->setProperty ("freeze", (double)freeze);
    o->setProperty ("shimmerAmount", (double)shimmerAmount);
    o->setProperty ("warp", (double)warp);
    o->setProperty ("presetName", presetName);
    o->setProperty ("stateVersion", 1);
    return juce::var (o);
}

const char* ReverbState::modeName (int mode) noexcept
{
    static constexpr const char* names[modeCount] = {"Hall",   "Plate",  "Room", "Spring", "Chamber", "Gated",
                                                     "Early Reflections", "Modulated Hall", "Shimmer", "Expanse"};
    // An out-of-range mode gets the nearest name: 12 reads as "Expanse".
    return names[juce::jlimit (0, modeCount - 1, mode)];
}

juce::StringArray ReverbState::modeNames()
{
    juce::StringArray names;
    for (int m = 0; m < modeCount; ++m)
        names.add (modeName (m));
    return names;
}
