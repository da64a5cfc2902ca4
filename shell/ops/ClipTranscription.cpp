/*
 * Connects the shell to the transcription code: drum presets and hits are converted to the model's
 * types and handed on, and a clip's position in beats becomes a range of samples in its audio
 * buffer.
 */
#include "shell/ops/ClipTranscription.h"

#include "ml/transcription/DrumTranscription.h"

#include <algorithm>
#include <cmath>

namespace DrumAudioToMidi
{
// The shell's request and hit types are adapters; the rules live in the drum transcription.
namespace Model = Virodad::DrumAudioToMidi;

DetectionOptions makeDetectionOptions (SensitivityPreset preset)
{
    return Model::peakPickSettingsForPreset ((int)preset);
}

juce::var buildClipNotes (const std::vector<DrumHit>& hits, const Virodad::TempoMap& tempo, double startBeat,
                          double lengthBeats, const std::function<int (int)>& noteForClass)
{
    std::vector<Model::DrumHit> modelHits;
    modelHits.reserve (hits.size());
    // The shell's hit has no counterpart for the last field, so it is 1 for each hit.
    for (const auto& hit : hits)
        modelHits.push_back ({hit.seconds, hit.drumClass, hit.strength, 1.0f});
    return Model::hitsToClipNotes (modelHits, tempo, startBeat, lengthBeats, noteForClass);
}
} // namespace DrumAudioToMidi

namespace Virodad
{
TranscriptionRange transcriptionRangeForClip (double tempoAtStart, double contentStartOffset, double lengthBeats,
                                              double sampleRate, int bufferSamples)
{
    TranscriptionRange r;
    // The floor of 1 BPM prevents a division by zero.
    const auto secondsPerBeat = 60.0 / std::max (tempoAtStart, 1.0);
    // At 120 BPM and 44100 Hz, an offset of 2 beats starts at sample 44100, and 4 beats ask for
    // 88200 samples; a buffer of 100000 leaves 55900 of them.
    r.firstSample = juce::jlimit (0, std::max (0, bufferSamples),
                                  (int) std::floor (secondsPerBeat * std::max (contentStartOffset, 0.0) * sampleRate));
    const auto count = std::ceil (secondsPerBeat * std::max (lengthBeats, 0.0) * sampleRate);
    const auto available = (double) (bufferSamples - r.firstSample);
    r.sampleCount = (int) std::min (count, available);
    // A clip that starts at or beyond the end of the buffer has no samples left and is reported as
    // not valid.
    r.valid = count >= 0.0 && r.sampleCount > 0;
    return r;
}
} // namespace Virodad
