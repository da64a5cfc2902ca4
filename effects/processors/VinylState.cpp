/*
 * Loads and saves the vinyl settings and derives the record's marks from the seed. Numbers are
 * brought into range before any cast to int. The layout itself is not saved: the same seed
 * rebuilds it, and VinylEffectProcessor takes its scratch triggers from it.
 */
#include "effects/processors/VinylState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

#include <cmath>

VinylState VinylState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    VinylState s;
    s.enabled = readJsonBool (v, "enabled", true);
    auto unit = [&] (const char* key, float fallback)
    { return limitFinite (readJsonFloat (v, key, fallback), 0.0f, 1.0f, fallback); };
    s.wow = unit ("wow", 0.1f);
    s.drive = unit ("drive", 0.2f);
    // A state without "age" uses its "tone" value, and 0.2 if it has neither.
    s.age = limitFinite (readJsonFloat (v, "age", unit ("tone", 0.2f)), 0.0f, 1.0f, 0.2f);
    s.wear = unit ("wear", 0.2f);
    s.dust = unit ("dust", 0.3f);
    s.noise = unit ("noise", 0.15f);
    const float type = readJsonFloat (v, "type", 0.0f);
    // Clamped as a float first: a huge stored value must not overflow the cast.
    s.type = std::isfinite (type) ? (int)std::clamp (type, 0.0f, 2.0f) : 0;
    const double seed = readJsonDouble (v, "seed", 1.0);
    // The range is checked while the seed is still a double, as casting a larger value to int
    // would be undefined. NaN and anything below 1 become 1; 7.9 becomes 7.
    s.seed = !std::isfinite (seed) || seed < 1.0 ? 1 : seed > 2147483647.0 ? 2147483647 : (int)seed;
    s.presetName = readJsonString (v, "presetName", {});
    return s;
}

juce::var VinylState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled.load());
    o->setProperty ("wow", (double)wow);
    o->setProperty ("drive", (double)drive);
    o->setProperty ("age", (double)age);
    o->setProperty ("wear", (double)wear);
    o->setProperty ("dust", (double)dust);
    o->setProperty ("noise", (double)noise);
    o->setProperty ("type", type.load());
    o->setProperty ("seed", seed.load());
    o->setProperty ("presetName", presetName);
    return juce::var (o);
}

// The draws come from one generator in a fixed order, so adding, removing or moving one changes
// the look and sound of existing seeds.
VinylRecordLayout VinylRecordLayout::fromSeed (int seed)
{
    VinylRecordLayout layout;
    juce::Random r (seed);
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    for (auto& s : layout.scratches)
    {
        s.angle = r.nextFloat() * twoPi;
        s.innerRadius = r.nextFloat() * 0.3f + 0.42f;
        // The scratch is at least 0.12 long, as innerRadius stays below 0.72 and the cap is 0.96.
        s.outerRadius = std::min (r.nextFloat() * 0.25f + s.innerRadius + 0.12f, 0.96f);
        s.pan = (r.nextFloat() - 0.5f) * 0.15f;
        s.level = r.nextFloat();
        const float t = (-0.9f - s.angle) / twoPi;
        // The share of a turn after which the scratch reaches the angle -0.9, wrapped into one
        // turn: angle 0 gives -0.143 and so 0.857.
        s.triggerPhase = t - std::floor (t);
    }
    for (auto& d : layout.specks)
    {
        d.angle = r.nextFloat() * twoPi;
        d.radius = r.nextFloat() * 0.55f + 0.4f;
        d.size = r.nextFloat() * 1.3f + 1.0f;
        d.opacity = r.nextFloat() * 0.25f + 0.1f;
    }
    return layout;
}
