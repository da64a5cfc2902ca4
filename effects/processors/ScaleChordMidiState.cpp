/*
 * Holds the scale table, converts the settings to and from a var, and finds the scale note nearest
 * to a key. fromVar limits what it reads, so the scale index it yields fits the table.
 */
#include "effects/processors/ScaleChordMidiState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

#include <cstdlib>

// Saved states store a row's index, so reordering rows changes their meaning. The zeros after a
// short scale are padding; loops must stop at size.
const std::array<ScaleChordScale, 7> scaleChordScales{{
    {"Major", 7, {0, 2, 4, 5, 7, 9, 11}},
    {"Minor", 7, {0, 2, 3, 5, 7, 8, 10}},
    {"Dorian", 7, {0, 2, 3, 5, 7, 9, 10}},
    {"Mixolydian", 7, {0, 2, 4, 5, 7, 9, 10}},
    {"Minor Pentatonic", 5, {0, 3, 5, 7, 10, 0, 0}},
    {"Major Pentatonic", 5, {0, 2, 4, 7, 9, 0, 0}},
    {"Blues", 6, {0, 3, 5, 6, 7, 10, 0}},
}};

ScaleChordMidiState ScaleChordMidiState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    ScaleChordMidiState s;
    s.rootKey = limitInt (readJsonInt (v, "rootKey", 0), 0, 11);
    s.scale = limitInt (readJsonInt (v, "scale", 0), 0, 6);
    s.mode = limitInt (readJsonInt (v, "mode", 0), 0, 1);
    s.richness = limitFinite (readJsonFloat (v, "richness", 0.0f), 0.0f, 1.0f, 0.0f);
    s.bassOctaves = limitInt (readJsonInt (v, "bassOctaves", 0), 0, 2);
    s.strumMs = limitFinite (readJsonFloat (v, "strumMs", 0.0f), 0.0f, 1000.0f, 0.0f);
    s.humanizeMs = limitFinite (readJsonFloat (v, "humanizeMs", 0.0f), 0.0f, 40.0f, 0.0f);
    return s;
}

juce::var ScaleChordMidiState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("rootKey", rootKey);
    o->setProperty ("scale", scale);
    o->setProperty ("mode", mode);
    o->setProperty ("richness", (double)richness);
    o->setProperty ("bassOctaves", bassOctaves);
    o->setProperty ("strumMs", (double)strumMs);
    o->setProperty ("humanizeMs", (double)humanizeMs);
    return juce::var (o);
}

int snapToScale (int k, int rootKey, int scale) noexcept
{
    const auto& sc = scaleChordScales[(size_t)juce::jlimit (0, 6, scale)];
    // The search starts an octave low because the root can lie above k: for k = 60 and root 11,
    // the octaves tried start at 59, 71 and 83.
    const int b = rootKey + (k / 12) * 12 - 12;
    int best = -1, bestDistance = 1 << 30;
    for (int o = b; o <= b + 24; o += 12)
        for (int i = 0; i < sc.size; ++i)
        {
            const int e = o + sc.semitones[(size_t)i];
            if (e < 0 || e > 127)
                continue;
            const int d = std::abs (k - e);
            // Candidates rise in pitch, so the strict comparison keeps the lower one on a tie: in
            // C major, 61 is equally far from 60 and 62 and gives 60.
            if (d < bestDistance)
            {
                best = e;
                bestDistance = d;
            }
        }
    return best >= 0 ? best : juce::jlimit (0, 127, k);
}
