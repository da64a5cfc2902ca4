// Change signatures that gate the state listener's costly rebuilds; only
// their equality matters.
#include "store/AppState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace VirodadStore
{
namespace
{
// Running 64-bit hash. Each step mixes the new value with the current one, so the order of the add
// calls is part of the result and must stay the same for signatures to be comparable.
struct Fold
{
    uint64_t value = 0xcbf29ce484222325ull;

    void add (uint64_t v) noexcept
    {
        // splitmix-style mixing, then a hash-combine step.
        v += 0x9e3779b97f4a7c15ull;
        v = (v ^ (v >> 30)) * 0xbf58476d1ce4e5b9ull;
        v = (v ^ (v >> 27)) * 0x94d049bb133111ebull;
        v ^= v >> 31;
        value ^= v + 0x9e3779b97f4a7c15ull + (value << 6) + (value >> 2);
    }
    void add (double d) noexcept
    {
        // -0.0 equals 0.0 but has other bits, and NaN has many bit patterns; without this, values
        // treated as the same could give different signatures.
        if (std::isnan (d) || d == 0.0)
            d = 0.0; // NaN and -0 count as 0
        uint64_t bits = 0;
        std::memcpy (&bits, &d, sizeof (bits));
        add (bits);
    }
    // Widens with the sign, so -1 folds the same whether it comes as int or as juce::int64.
    void add (int v) noexcept { add ((uint64_t)(int64_t)v); }
    void add (juce::int64 v) noexcept { add ((uint64_t)v); }
    void add (bool v) noexcept { add ((uint64_t)(v ? 1 : 0)); }
    void add (const juce::String& s) noexcept { add ((uint64_t)s.hashCode64()); }
};

// The notes value folded in without building its text.
void addVar (Fold& f, const juce::var& v)
{
    if (const auto* array = v.getArray())
    {
        // Tag and length keep nested shapes apart: [[1], 2] and [[1, 2]] hold the same numbers but
        // fold lengths 2, 1 and 1, 2.
        f.add ((uint64_t)0xA11A);
        f.add (array->size());
        for (const auto& e : *array)
            addVar (f, e);
    }
    else if (auto* object = v.getDynamicObject())
    {
        f.add ((uint64_t)0x0B1E);
        // Properties fold in stored order, so the same set in another order gives another
        // signature.
        for (const auto& p : object->getProperties())
        {
            f.add (p.name.toString());
            addVar (f, p.value);
        }
    }
    else if (v.isString())
    {
        f.add (v.toString());
    }
    else if (v.isVoid() || v.isUndefined())
    {
        f.add ((uint64_t)0x401D);
    }
    else
    {
        // Numbers and booleans meet as double, so 1, 1.0 and true fold alike.
        f.add ((double)v);
    }
}
} // namespace

// Covers which plugins sit where, not their settings: a changed plugin state text leaves the
// result as it was. The counts ahead of each list mark where one list ends and the next begins.
uint64_t AppState::pluginLayoutSignature() const
{
    const auto& state = *this;
    Fold f;
    f.add ((int)state.tracks.size());
    for (const auto& t : state.tracks)
    {
        f.add (t.index);
        f.add (t.trackId);
        f.add (t.instrumentPluginPath);
        f.add (t.internalInstrumentId);
        f.add ((int)t.midiEffects.size());
        for (const auto& m : t.midiEffects)
        {
            f.add (m.uid);
            f.add (m.internalPluginId);
        }
        f.add ((int)t.effects.size());
        for (const auto& e : t.effects)
        {
            f.add (e.uid);
            f.add (e.isInternal);
            // Folds only the identifier that matches the slot's kind, so a leftover value in the
            // other field has no effect.
            f.add (e.isInternal ? e.internalPluginId : e.pluginPath);
        }
    }
    const auto& master = state.project.masterEffects;
    f.add ((int)master.size());
    for (const auto& e : master)
    {
        f.add (e.uid);
        f.add (e.isInternal);
        f.add (e.isInternal ? e.internalPluginId : e.pluginPath);
    }
    return f.value;
}

// Changes with tempo, or with the place, source or notes of a note clip; other clip types are left
// out.
uint64_t AppState::noteTimingSignature() const
{
    const auto& state = *this;
    Fold f;
    const auto& project = state.project;
    f.add (project.bpm);
    f.add ((int)project.tempoPoints.size());
    for (const auto& p : project.tempoPoints)
    {
        f.add (p.beat);
        f.add (p.bpm);
        f.add (p.ramp);
        f.add ((double)p.curve);
        f.add (p.scurve);
    }

    std::vector<juce::int64> ids;
    for (const auto& [id, clip] : state.contents)
        if (clip.type == ContentState::Type::Notes)
            ids.push_back (id);
    // Sorting makes the result independent of the order in which the clip table is walked.
    std::sort (ids.begin(), ids.end());
    for (const auto id : ids)
    {
        const auto& clip = state.contents.at (id);
        f.add (id);
        // A clip without a source stands as its own: clip 7 folds 7, 7 with source 0, and 7, 3
        // with source 3.
        f.add (clip.sourceContentId != 0 ? clip.sourceContentId : id);
        f.add (clip.trackIndex);
        f.add (clip.startBeat);
        f.add (clip.lengthBeats);
        f.add (clip.contentStartOffset);
        addVar (f, clip.notesData);
    }
    return f.value;
}
} // namespace VirodadStore
