/*
 * Adapts the model conversions to the function signatures of the shell's TranscriptionBackend.
 * Each function copies the request into the conversion's type, passes the progress and cancel
 * callbacks through and copies the result back. The leading "::" decides which type is meant: with
 * it the shell's global one, without it the one of the same name inside Virodad.
 */
#include "shell/ops/ModelTranscriptionBackend.h"

#include "ml/transcription/DrumTranscription.h"
#include "ml/transcription/NoteTranscription.h"

namespace Virodad
{
namespace
{
::AudioToMidi::ConversionResult convertNotes (const ::AudioToMidi::ConversionRequest& request, ProgressFn progress,
                                              CancelFn cancel)
{
    AudioToMidi::ConversionRequest q;
    q.audio = request.audio;
    q.sampleRate = request.sampleRate;
    q.startSample = request.firstSample;
    q.numSamples = request.sampleCount;
    q.settings = request.options;
    auto r = AudioToMidi::convertAudioToNotes (q, progress, cancel);
    ::AudioToMidi::ConversionResult out;
    // The flags and the error text are carried over for failed and cancelled runs too, so the
    // caller tells the cases apart by them.
    out.success = r.succeeded;
    out.cancelled = r.cancelled;
    out.error = r.errorMessage;
    // The notes are moved as a whole, which is why r is not const here, unlike in convertDrums.
    out.notes = std::move (r.notes);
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
    q.settings = request.options;
    const auto r = DrumAudioToMidi::convertAudioToDrums (q, progress, cancel);
    ::DrumAudioToMidi::ConversionResult out;
    out.success = r.succeeded;
    out.cancelled = r.cancelled;
    out.error = r.errorMessage;
    out.hits.reserve (r.hits.size());
    // Hits are rebuilt one by one. The braces depend on the field order of the shell's hit: time,
    // class, velocity.
    for (const auto& h : r.hits)
        out.hits.push_back ({h.timeSeconds, h.drumClass, h.velocity});
    return out;
}
} // namespace

TranscriptionBackend modelTranscriptionBackend()
{
    TranscriptionBackend backend;
    // One test covers both functions, so they are set together or not at all; otherwise the back
    // end goes back as default-constructed.
    if (AudioToMidi::isAvailable())
    {
        backend.notes = &convertNotes;
        backend.drums = &convertDrums;
    }
    return backend;
}
} // namespace Virodad
