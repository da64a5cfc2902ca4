#pragma once

// An audio stretch to drum hits with the drum model: mono at 44,100 Hz, a
// 250-band log-mel spectrogram at 100 frames per second, one model run, and
// the per-class onsets peak-picked into hits; then the hits as drum clip notes
// for one of three note tables. convertAudioToDrums runs on a job's worker
// thread; hitsToClipNotes on the message thread.

#include "Common/MusicalTime.h"
#include "ml/transcription/DrumTranscriptionModel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace Virodad::DrumAudioToMidi
{
enum class SensitivityPreset
{
    Low = 0,    // "Low"
    Normal = 1, // "Normal"
    High = 2    // "High"
};

enum class DrumMidiTarget
{
    AnalogDrums = 0,       // "AnalogDrums track"
    SalamanderDrumkit = 1, // "Salamander Drumkit track"
    GeneralMidi = 2        // "Empty track (General MIDI)"
};

struct PeakPickSettings
{
    std::array<float, 8> thresholds{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    std::array<std::int32_t, 8> minGapFrames{3, 3, 3, 5, 6, 3, 8, 3};
};

struct ConversionRequest
{
    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    double sampleRate = 44100.0;
    std::int32_t startSample = 0, numSamples = 0;
    PeakPickSettings settings;
};

struct DrumHit
{
    double timeSeconds = 0.0;
    std::int32_t drumClass = 0; // 0..7
    float velocity = 0.0f;      // 0..1
    float probability = 0.0f;   // 0..1
};

struct ConversionResult
{
    bool succeeded = false, cancelled = false;
    juce::String errorMessage;
    std::vector<DrumHit> hits;
};

// Values other than 0 and 2 are Normal.
PeakPickSettings peakPickSettingsForPreset (int preset);

std::vector<float> prepareMonoAudio (const juce::AudioBuffer<float>& buffer, double sampleRate, int startSample,
                                     int numSamples);
std::vector<float> computeLogMelSpectrogram (const std::vector<float>& samples,
                                             const std::function<void (double)>& progress);
std::vector<DrumHit> pickDrumHits (const DrumActivations& activations, const PeakPickSettings& settings);

ConversionResult convertAudioToDrums (const ConversionRequest& request, const std::function<void (double)>& progress,
                                      const std::function<bool()>& cancel);

// A class outside 0..7 is 36 in every table.
int analogDrumsNoteForClass (int drumClass);
int salamanderNoteForClass (int drumClass);
int generalMidiNoteForClass (int drumClass);

juce::var hitsToClipNotes (const std::vector<DrumHit>& hits, const TempoMap& tempo, double clipStartBeat,
                           double clipLengthBeats, const std::function<int (int)>& noteForClass);
} // namespace Virodad::DrumAudioToMidi
