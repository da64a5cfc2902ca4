/*
 * Boils a clip's singing inputs down to a digest and compares digests to tell whether rendered
 * audio is still current. The inputs are written into one text in a fixed order, with times
 * rounded first, and that text is hashed. A change to the layout or order changes the digests, so
 * signatures stored earlier stop matching and their renders count as stale.
 */
#include "shell/ops/SingerRenderSignature.h"

#include <cmath>

namespace Virodad
{
namespace
{
double round6 (double v)
{
    // Six decimals absorb floating-point noise, so 0.30000000000000004 and 0.3 give the same text.
    return std::round (v * 1.0e6) / 1.0e6;
}

juce::String fnv1a64Hex (const juce::String& text)
{
    // The multiplication wraps modulo 2^64, which unsigned arithmetic guarantees; empty text
    // yields the starting value, "cbf29ce484222325".
    std::uint64_t hash = 14695981039346656037ull;
    for (const auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        hash ^= (std::uint8_t) *p;
        hash *= 1099511628211ull;
    }
    return juce::String::toHexString ((juce::uint64) hash).toLowerCase();
}
} // namespace

juce::String makeSingerRenderSignature (const juce::MidiMessageSequence& notes, const juce::String& lyrics,
                                        const std::vector<VirodadStore::SingerLyricGroup>& lyricGroups,
                                        const juce::String& phonemeOverrides, const juce::String& subbank,
                                        const std::vector<AutomationLane>& clipAutomation, const TempoMap& tempoMap,
                                        double startBeat, const juce::String& phonemeTiming)
{
    // A control character between fields keeps lyrics "ab" with no overrides distinct from lyrics
    // "a" with override "b".
    const juce::String sep = juce::String::charToString ((juce::juce_wchar) 1);
    juce::String text;
    text << "v2:" << lyrics << sep << phonemeOverrides << sep << phonemeTiming << sep << subbank << sep;
    for (const auto& g : lyricGroups)
        text << g.noteStartIndex << "," << g.noteCount << "," << g.displayLyric << ";";
    text << sep;

    const double clipStartSeconds = tempoMap.beatToSeconds (startBeat);
    for (int i = 0; i < notes.getNumEvents(); ++i)
    {
        const auto& m = notes.getEventPointer (i)->message;
        // Controllers and other events leave the signature alone. JUCE counts a note-on with
        // velocity 0 as a note-off, so it is written as "f".
        if (! m.isNoteOn() && ! m.isNoteOff())
            continue;
        const double beat = m.getTimeStamp();
        // Seconds count from the clip's start: at a steady 120 BPM, beat 2 gives 1 second wherever
        // the clip sits, while a tempo change inside the clip alters the text.
        const double seconds = tempoMap.beatToSeconds (startBeat + beat) - clipStartSeconds;
        text << (m.isNoteOn() ? "n" : "f") << ":" << m.getNoteNumber() << ":" << juce::String (round6 (beat)) << ":"
             << juce::String (round6 (seconds));
        if (m.isNoteOn())
            text << ":" << (int) m.getVelocity();
        text << ";";
    }
    text << sep;

    for (const auto& lane : clipAutomation)
    {
        // A lane without points adds nothing, so creating an empty one does not make the render
        // stale.
        if (lane.points.empty())
            continue;
        text << lane.parameterId << "=";
        for (const auto& p : lane.points)
            text << juce::String (round6 (p.beatPosition)) << "," << juce::String (p.value) << ","
                 << juce::String (p.curve) << "," << (p.shape == AutomationPoint::holdShape ? 1 : 0) << ";";
        text << "|";
    }
    return fnv1a64Hex (text);
}

int singerRenderStateFor (const juce::String& renderedAudioPath, const juce::String& storedSignature,
                          const juce::String& currentSignature)
{
    if (renderedAudioPath.isEmpty())
        return 0;
    // An empty current signature gives 2 even when the stored one is empty too.
    return currentSignature.isNotEmpty() && currentSignature == storedSignature ? 1 : 2;
}
} // namespace Virodad
