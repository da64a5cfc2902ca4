/*
 * Keeps one process-wide palette of slot colours behind a mutex. The getters and setters are small
 * lambdas handed to read and write, which take the lock, run the lambda on the palette and let go.
 * The palette starts with the built-in colours and the setters overwrite it in place, so a getter
 * gives whatever was set last.
 */
#include "Common/SlotColours.h"

#include <map>
#include <mutex>

namespace Virodad::SlotColours
{
namespace
{
struct Palette
{
    // Colours are written 0xAARRGGBB. These initialisers are also what resetToDefaults goes back
    // to, since it assigns a fresh Palette.
    juce::Colour primary{0xff00d4ff};
    juce::Colour secondary{0xffff006e};
    juce::Colour defaultEffect{0xff888888};
    std::map<juce::String, juce::Colour> effects{
        {"eqcurve3", juce::Colour (0xff5588ff)},   {"limiter", juce::Colour (0xffcc4444)},
        {"compressor", juce::Colour (0xffcc8844)}, {"maximize", juce::Colour (0xffd4af37)},
        {"exciter", juce::Colour (0xffaa44cc)},    {"filter", juce::Colour (0xff4488ff)},
        {"jchorus", juce::Colour (0xff7744ff)},    {"phaser", juce::Colour (0xff00c853)},
        {"pan2d", juce::Colour (0xff00ccaa)},      {"overdrive", juce::Colour (0xffe5b700)},
        {"tube", juce::Colour (0xffcc6622)},       {"bitcrusher", juce::Colour (0xff4a7dff)},
        {"ir", juce::Colour (0xff8b6914)},         {"tape", juce::Colour (0xff44aaff)},
        {"vinyl", juce::Colour (0xffb04a66)},      {"visualizer", juce::Colour (0xff44aaff)},
        {"tuner", juce::Colour (0xff2ec27e)},      {"feedbacker", juce::Colour (0xffe0672a)},
        {"eq3", juce::Colour (0xffdd8833)},        {"chorus", juce::Colour (0xff40e0d0)},
        {"viber", juce::Colour (0xff44aaff)},      {"reverb", juce::Colour (0xff4aa3ff)},
        {"tapeecho", juce::Colour (0xff3f9d7a)},   {"pitcher", juce::Colour (0xffdd3333)}};
};

struct Shared
{
    std::mutex lock;
    Palette palette;
};

Shared& shared()
{
    // Made on the first call, which the language guards against races, so a caller running during
    // static initialisation finds it ready too.
    static Shared s;
    return s;
}

// The plain auto return type gives a copy, not a reference into the palette, so the result
// outlives the lock. The lambda must not call a function that locks again: std::mutex is not
// recursive.
template <typename Read> auto read (Read r)
{
    auto& s = shared();
    const std::lock_guard<std::mutex> g (s.lock);
    return r (s.palette);
}

template <typename Write> void write (Write w)
{
    auto& s = shared();
    const std::lock_guard<std::mutex> g (s.lock);
    w (s.palette);
}
} // namespace

juce::Colour primaryAccent()
{
    return read ([] (const Palette& p) { return p.primary; });
}

juce::Colour secondaryAccent()
{
    return read ([] (const Palette& p) { return p.secondary; });
}

juce::Colour effectColour (const juce::String& typeId)
{
    return read (
        [&] (const Palette& p)
        {
            const auto it = p.effects.find (typeId);
            return it != p.effects.end() ? it->second : p.defaultEffect;
        });
}

juce::Colour defaultEffectColour()
{
    return read ([] (const Palette& p) { return p.defaultEffect; });
}

void setAccentColours (juce::Colour primary, juce::Colour secondary)
{
    // Both change under one lock, so no reader gets in between the two assignments.
    write (
        [&] (Palette& p)
        {
            p.primary = primary;
            p.secondary = secondary;
        });
}

void setEffectColour (const juce::String& typeId, juce::Colour colour)
{
    // Adds an entry for a type that had none; from then on the default effect colour no longer
    // applies to it.
    write ([&] (Palette& p) { p.effects[typeId] = colour; });
}

void setDefaultEffectColour (juce::Colour colour)
{
    write ([&] (Palette& p) { p.defaultEffect = colour; });
}

void resetToDefaults()
{
    write ([] (Palette& p) { p = Palette{}; });
}
} // namespace Virodad::SlotColours
