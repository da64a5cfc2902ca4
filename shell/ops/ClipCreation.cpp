/*
 * Works out where a new clip goes, what it holds and what it is called, from plain values and
 * without touching a track. Positions and lengths use a grid of four steps per beat, and the drop
 * filter reuses the placement snapping to compare drops. Only that filter keeps state between
 * calls.
 */
#include "shell/ops/ClipCreation.h"

#include <cmath>

namespace Virodad
{
double snapToQuarterBeat (double beat)
{
    return std::round (std::max (beat, 0.0) * 4.0) / 4.0;
}

double findFreeClipStart (const std::vector<std::pair<double, double>>& clips, double start, double length)
{
    // With clips at 0..4 and 4..6, start 1 and length 2, the first clip pushes s to 4 and the
    // second to 6, which is returned. A start that already fits comes back as passed, without
    // rounding.
    double s = start;
    for (size_t i = 0; i < clips.size();)
    {
        const double clipStart = clips[i].first, clipEnd = clips[i].first + clips[i].second;
        if (s + length > clipStart && s < clipEnd)
        {
            const double next = std::ceil (clipEnd * 4.0) / 4.0;
            // s has to grow before the scan restarts, or the loop would not end.
            s = next > s ? next : s + 0.25;
            i = 0; // the new start may overlap a clip already passed
            continue;
        }
        ++i;
    }
    return s;
}

BeatsClipShape beatsClipShape (double requestedLengthBeats)
{
    if (requestedLengthBeats <= 0.0)
        return {};
    // 0.1 beats round to 0 steps and are raised to 1 (0.25 beats); 20 beats give 80 steps, cut to
    // 64 (16 beats).
    const int steps = juce::jlimit (1, 64, (int)std::round (requestedLengthBeats * 4.0));
    return {steps, steps / 4.0};
}

GeneratedNotes normaliseGeneratedNotes (const juce::var& notes)
{
    GeneratedNotes out;
    const auto* list = notes.getArray();
    if (list == nullptr)
        return out;
    auto number = [] (const juce::var& object, const char* key, double fallback)
    {
        const auto v = object.getProperty (key, {});
        // A missing key or a text value yields the fallback; the text "60" is not parsed as a
        // number.
        return v.isInt() || v.isInt64() || v.isDouble() || v.isBool() ? (double)v : fallback;
    };
    for (const auto& element : *list)
    {
        if (!element.isObject())
            continue;
        const int note = juce::jlimit (0, 127, (int)number (element, "note", 60.0));
        const int rawVelocity = (int)number (element, "velocity", 100.0);
        // In MIDI a note-on with velocity 0 means note-off, so 0 and below become 1.
        const int velocity = rawVelocity > 0 ? juce::jmin (127, rawVelocity) : 1;
        const double start = juce::jmax (0.0, number (element, "start", 0.0));
        const double duration = juce::jmax (0.03125, number (element, "duration", 1.0));
        auto* object = new juce::DynamicObject();
        object->setProperty ("note", note);
        object->setProperty ("velocity", velocity);
        object->setProperty ("start", start);
        object->setProperty ("duration", duration);
        out.notes.add (juce::var (object));
        // The list may be in any time order, so the furthest end is kept rather than the final
        // element's.
        out.lastEnd = juce::jmax (out.lastEnd, start + duration);
    }
    return out;
}

double generatedClipLength (double lastEnd, double minimumLength)
{
    return juce::jmax (0.25, lastEnd, minimumLength);
}

juce::String beatsClipName (int clipsOnTrack) { return "Pattern " + juce::String (clipsOnTrack + 1); }
juce::String notesClipName (int clipsOnTrack) { return "Pianoroll" + juce::String (clipsOnTrack + 1); }

juce::String generatedClipName (const juce::String& given, int clipsOnTrack)
{
    return given.isNotEmpty() ? given : "AI Clip " + juce::String (clipsOnTrack + 1);
}

bool ClipDropFilter::accept (int trackIndex, const juce::String& path, double beat, juce::int64 nowMs)
{
    const double snapped = snapToQuarterBeat (beat);
    // A refused repeat does not renew lastMs: after a drop accepted at 0 ms, one at 150 ms is
    // refused and one at 250 ms goes on.
    if (any && trackIndex == lastTrack && path == lastPath && std::abs (snapped - lastBeat) <= 1e-9
        && nowMs - lastMs < 200)
        return false;
    any = true;
    lastTrack = trackIndex;
    lastPath = path;
    lastBeat = snapped;
    lastMs = nowMs;
    return true;
}
} // namespace Virodad
