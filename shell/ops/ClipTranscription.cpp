#include "shell/ops/ClipTranscription.h"

#include <algorithm>
#include <cmath>

namespace AudioToMidi
{
DecodeOptions makeDecodeOptions (DecodePreset preset, bool includePitchBends)
{
    DecodeOptions o;
    o.includePitchBends = includePitchBends;
    switch (preset)
    {
        case DecodePreset::vocals:
            o.onsetThreshold = 0.4f;
            o.frameThreshold = 0.25f;
            o.lowestNote = 36;
            o.highestNote = 96;
            break;
        case DecodePreset::bass:
            o.frameThreshold = 0.25f;
            o.highestNote = 67;
            break;
        case DecodePreset::percussive:
            o.onsetThreshold = 0.6f;
            o.frameThreshold = 0.35f;
            o.minNoteFrames = 5;
            o.melodiaTrick = false;
            break;
        case DecodePreset::general:
        default:
            break;
    }
    return o;
}

ClipNotes buildClipNotes (const std::vector<TranscribedNote>& notes, const Virodad::TempoMap& tempo, double startBeat,
                          double lengthBeats)
{
    juce::ignoreUnused (lengthBeats);
    ClipNotes out;
    juce::Array<juce::var> list;
    const auto clipSeconds = tempo.beatToSeconds (startBeat);
    const auto beatOf = [&] (double seconds) { return tempo.secondsToBeat (clipSeconds + seconds) - startBeat; };
    std::vector<std::pair<double, float>> bends;
    for (const auto& note : notes)
    {
        const auto end = beatOf (std::max (note.endSeconds, note.startSeconds));
        if (end <= 0.0)
            continue;
        const auto start = std::max (0.0, beatOf (note.startSeconds));
        const auto duration = std::max (0.03125, end - start);
        auto* object = new juce::DynamicObject();
        object->setProperty ("note", juce::jlimit (0, 127, note.pitch));
        object->setProperty ("velocity", juce::jlimit (1, 127, note.velocity));
        object->setProperty ("start", start);
        object->setProperty ("duration", duration);
        list.add (juce::var (object));
        const auto count = note.pitchBends.size();
        for (size_t i = 0; i < count; ++i)
            bends.emplace_back (start + duration * (double) i / (double) count,
                                juce::jlimit (0.0f, 1.0f, note.pitchBends[i] * 0.25f + 0.5f));
        if (count > 0)
            bends.emplace_back (start + duration, 0.5f);
    }
    out.notes = juce::var (list);
    if (bends.empty())
        return out;
    std::stable_sort (bends.begin(), bends.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    if (bends.front().first > 0.0)
        bends.insert (bends.begin(), {0.0, 0.5f});
    // Thinned: a point within 0.01 of the last kept value adds nothing, except the last.
    for (size_t i = 0; i < bends.size(); ++i)
        if (out.bendPoints.empty() || i + 1 == bends.size()
            || std::abs (bends[i].second - out.bendPoints.back().second) >= 0.01f)
            out.bendPoints.push_back (bends[i]);
    return out;
}
} // namespace AudioToMidi

namespace DrumAudioToMidi
{
DetectionOptions makeDetectionOptions (SensitivityPreset preset)
{
    DetectionOptions o;
    const float threshold = preset == SensitivityPreset::low ? 0.65f : preset == SensitivityPreset::high ? 0.35f : 0.5f;
    o.thresholds.fill (threshold);
    return o;
}

namespace
{
int fromTable (const std::array<int, 8>& table, int drumClass)
{
    return drumClass >= 0 && drumClass < 8 ? table[(size_t) drumClass] : 36;
}
} // namespace

int analogDrumsNoteForClass (int c) { return fromTable ({36, 38, 47, 42, 51, 51, 49, 42}, c); }
int drumKitNoteForClass (int c) { return fromTable ({36, 38, 45, 42, 51, 56, 49, 37}, c); }
int generalMidiNoteForClass (int c) { return fromTable ({36, 38, 45, 42, 51, 56, 49, 75}, c); }

juce::var buildClipNotes (const std::vector<DrumHit>& hits, const Virodad::TempoMap& tempo, double startBeat,
                          double lengthBeats, const std::function<int (int)>& noteForClass)
{
    juce::Array<juce::var> list;
    const auto clipSeconds = tempo.beatToSeconds (startBeat);
    for (const auto& hit : hits)
    {
        const auto start = tempo.secondsToBeat (clipSeconds + std::max (hit.seconds, 0.0)) - startBeat;
        if (start < 0.0 || start > lengthBeats)
            continue;
        auto* object = new juce::DynamicObject();
        object->setProperty ("note", noteForClass ? noteForClass (hit.drumClass) : 36);
        object->setProperty ("velocity",
                             std::min (127, (int) std::lround (juce::jlimit (0.0f, 1.0f, hit.strength) * 126.0f) + 1));
        object->setProperty ("start", start);
        object->setProperty ("duration", 0.03125);
        list.add (juce::var (object));
    }
    return juce::var (list);
}
} // namespace DrumAudioToMidi

namespace Virodad
{
TranscriptionRange transcriptionRangeForClip (double tempoAtStart, double contentStartOffset, double lengthBeats,
                                              double sampleRate, int bufferSamples)
{
    TranscriptionRange r;
    const auto secondsPerBeat = 60.0 / std::max (tempoAtStart, 1.0);
    r.firstSample = juce::jlimit (0, std::max (0, bufferSamples),
                                  (int) std::floor (secondsPerBeat * std::max (contentStartOffset, 0.0) * sampleRate));
    const auto count = std::ceil (secondsPerBeat * std::max (lengthBeats, 0.0) * sampleRate);
    const auto available = (double) (bufferSamples - r.firstSample);
    r.sampleCount = (int) std::min (count, available);
    r.valid = count >= 0.0 && r.sampleCount > 0;
    return r;
}
} // namespace Virodad
