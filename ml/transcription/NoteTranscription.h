#pragma once

// An audio stretch to MIDI notes with the note model: mono at 22,050 Hz,
// windows of 43,844 samples, stitched posteriors, decoded note events, and
// the clip notes and pitch-bend points built from them. convertAudioToNotes
// runs on a job's worker thread; notesToClipContent on the message thread.

#include "Common/AutomationLane.h"
#include "Common/MusicalTime.h"
#include "ml/transcription/NoteEventDecoding.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>

namespace Virodad::AudioToMidi
{
enum class DecodePreset
{
    General = 0,       // "General (piano, guitar, mixes)"
    VocalLeads = 1,    // "Vocals & melodic leads"
    Bass = 2,          // "Bass"
    FastPercussive = 3 // "Fast & percussive"
};

struct ConversionRequest
{
    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    double sampleRate = 44100.0;
    std::int32_t startSample = 0, numSamples = 0;
    DecodeSettings settings;
};

struct ConversionResult
{
    bool succeeded = false, cancelled = false;
    juce::String errorMessage;
    std::vector<NoteEvent> notes;
};

struct NoteClipContent
{
    juce::var notes; // {"note", "velocity", "start", "duration"} in beats from the clip start
    std::vector<AutomationPoint> pitchBendPoints;
};

// A value outside 0..3 is General.
DecodeSettings decodeSettingsForPreset (int preset, bool includePitchBends);

// Transcription is part of this program (the runtime is opened when first used).
bool isAvailable();

std::vector<float> prepareMonoAudio (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                                     double sampleRate);

ConversionResult convertAudioToNotes (const ConversionRequest& request, const std::function<void (double)>& progress,
                                      const std::function<bool()>& cancel);

NoteClipContent notesToClipContent (const std::vector<NoteEvent>& events, const TempoMap& tempo, double clipStartBeat,
                                    double clipLengthBeats);
} // namespace Virodad::AudioToMidi
