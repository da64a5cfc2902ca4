#include "shell/ops/ClipTranscription.h"

#include <algorithm>
#include <cmath>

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
