#pragma once

// Audio clips to notes: the requests and results of the two transcription
// paths (pitched notes, drum hits), the drum option maker, the drum clip
// notes built from a result, and the back end they run through. Pitched
// notes are the note decoder's own events and settings, and their clip is
// built by the transcription's notesToClipContent. The program installs the
// model back end (ModelTranscriptionBackend); without one the shell answers
// "not available". Pure functions; the conversions run on the calling thread.

#include "Common/MusicalTime.h"
#include "ml/transcription/DrumTranscription.h"
#include "ml/transcription/NoteEventDecoding.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace AudioToMidi
{
enum class DecodePreset
{
    general = 0,
    vocals = 1,
    bass = 2,
    percussive = 3,
};

// The decoder's settings; Virodad::AudioToMidi::decodeSettingsForPreset makes them.
using DecodeOptions = Virodad::AudioToMidi::DecodeSettings;

struct ConversionRequest
{
    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    double sampleRate = 44100.0;
    int firstSample = 0, sampleCount = 0;
    DecodeOptions options;
};

using TranscribedNote = Virodad::AudioToMidi::NoteEvent;

struct ConversionResult
{
    bool success = false, cancelled = false;
    juce::String error;
    std::vector<TranscribedNote> notes;
};

} // namespace AudioToMidi

namespace DrumAudioToMidi
{
// The drum transcription's own presets, targets and peak-picking settings.
using SensitivityPreset = Virodad::DrumAudioToMidi::SensitivityPreset;
using DrumMidiTarget = Virodad::DrumAudioToMidi::DrumMidiTarget;
using DetectionOptions = Virodad::DrumAudioToMidi::PeakPickSettings;
DetectionOptions makeDetectionOptions (SensitivityPreset preset);

struct ConversionRequest
{
    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    double sampleRate = 44100.0;
    int firstSample = 0, sampleCount = 0;
    DetectionOptions options;
};

struct DrumHit
{
    double seconds = 0.0;
    int drumClass = 0; // 0..7
    float strength = 1.0f;
};

struct ConversionResult
{
    bool success = false, cancelled = false;
    juce::String error;
    std::vector<DrumHit> hits;
};

juce::var buildClipNotes (const std::vector<DrumHit>& hits, const Virodad::TempoMap& tempo, double startBeat,
                          double lengthBeats, const std::function<int (int)>& noteForClass);
} // namespace DrumAudioToMidi

namespace Virodad
{
using ProgressFn = std::function<void (double)>;
using CancelFn = std::function<bool()>;

// The models behind the two paths; an empty function is a path not available.
struct TranscriptionBackend
{
    std::function<::AudioToMidi::ConversionResult (const ::AudioToMidi::ConversionRequest&, ProgressFn, CancelFn)> notes;
    std::function<::DrumAudioToMidi::ConversionResult (const ::DrumAudioToMidi::ConversionRequest&, ProgressFn, CancelFn)> drums;
};

// The audio a clip plays: the first sample and the count from its content
// offset and length at the tempo at its start (tempo changes inside are not followed).
struct TranscriptionRange
{
    int firstSample = 0, sampleCount = 0;
    bool valid = false;
};
TranscriptionRange transcriptionRangeForClip (double tempoAtStart, double contentStartOffset, double lengthBeats,
                                              double sampleRate, int bufferSamples);

constexpr double maxTranscriptionSeconds = 600.0;

// What the options dialog hands back.
struct TranscriptionChoice
{
    bool drums = false;
    ::AudioToMidi::DecodePreset decodePreset = ::AudioToMidi::DecodePreset::general;
    bool includePitchBends = true;
    ::DrumAudioToMidi::SensitivityPreset sensitivity = ::DrumAudioToMidi::SensitivityPreset::Normal;
    ::DrumAudioToMidi::DrumMidiTarget drumTarget = ::DrumAudioToMidi::DrumMidiTarget::AnalogDrums;
};

// The clip captured when the dialog opens; the job keeps its audio alive.
struct TranscriptionSource
{
    juce::int64 trackId = 0, clipId = 0;
    juce::String clipName;
    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    double sampleRate = 0.0;
    TranscriptionRange range;
};
} // namespace Virodad
