#include "shell/ops/ModelTranscriptionBackend.h"

#include "ml/transcription/DrumTranscription.h"
#include "ml/transcription/NoteTranscription.h"

namespace Virodad
{
namespace
{
AudioToMidi::DecodeSettings decodeSettingsOf (const ::AudioToMidi::DecodeOptions& o)
{
    AudioToMidi::DecodeSettings s;
    s.onsetThreshold = o.onsetThreshold;
    s.frameThreshold = o.frameThreshold;
    s.minNoteLengthFrames = o.minNoteFrames;
    s.energyToleranceFrames = o.minGapFrames;
    s.inferOnsets = o.inferOnsets;
    s.sweepRemainingEnergy = o.melodiaTrick;
    s.includePitchBends = o.includePitchBends;
    s.pitchBendToleranceBins = o.energyTolerance;
    s.minMidiPitch = o.lowestNote;
    s.maxMidiPitch = o.highestNote;
    return s;
}

::AudioToMidi::ConversionResult convertNotes (const ::AudioToMidi::ConversionRequest& request, ProgressFn progress,
                                              CancelFn cancel)
{
    AudioToMidi::ConversionRequest q;
    q.audio = request.audio;
    q.sampleRate = request.sampleRate;
    q.startSample = request.firstSample;
    q.numSamples = request.sampleCount;
    q.settings = decodeSettingsOf (request.options);
    auto r = AudioToMidi::convertAudioToNotes (q, progress, cancel);
    ::AudioToMidi::ConversionResult out;
    out.success = r.succeeded;
    out.cancelled = r.cancelled;
    out.error = r.errorMessage;
    out.notes.reserve (r.notes.size());
    for (auto& n : r.notes)
        out.notes.push_back ({n.pitch, n.velocity, n.startSeconds, n.endSeconds, std::move (n.pitchBends)});
    return out;
}

::DrumAudioToMidi::ConversionResult convertDrums (const ::DrumAudioToMidi::ConversionRequest& request,
                                                  ProgressFn progress, CancelFn cancel)
{
    DrumAudioToMidi::ConversionRequest q;
    q.audio = request.audio;
    q.sampleRate = request.sampleRate;
    q.startSample = request.firstSample;
    q.numSamples = request.sampleCount;
    q.settings.thresholds = request.options.thresholds;
    q.settings.minGapFrames = request.options.minGapFrames;
    const auto r = DrumAudioToMidi::convertAudioToDrums (q, progress, cancel);
    ::DrumAudioToMidi::ConversionResult out;
    out.success = r.succeeded;
    out.cancelled = r.cancelled;
    out.error = r.errorMessage;
    out.hits.reserve (r.hits.size());
    for (const auto& h : r.hits)
        out.hits.push_back ({h.timeSeconds, h.drumClass, h.velocity});
    return out;
}
} // namespace

TranscriptionBackend modelTranscriptionBackend()
{
    TranscriptionBackend backend;
    if (AudioToMidi::isAvailable())
    {
        backend.notes = &convertNotes;
        backend.drums = &convertDrums;
    }
    return backend;
}
} // namespace Virodad
