#pragma once

#include "PronouncingDictionary.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The speaking instruments' sound source: phonemes to timed formant segments,
// a source-filter render of segments into a mono clip (off the audio thread),
// and a clip player with a loop over the vowel (audio thread, no allocation).

struct SpeechSegment
{
    float durationMs = 0.0f;
    float formant1Hz = 0.0f, formant2Hz = 0.0f, formant3Hz = 0.0f;
    float gain1 = 0.0f, gain2 = 0.0f, gain3 = 0.0f;
    bool voiced = false;
    bool burst = false;
    float noiseMix = 0.0f;
    bool vowel = false;
};

// Symbol (upper case, no stress digit; "" is the pause) to its segment.
// Built once, read-only afterwards.
const std::map<std::string, SpeechSegment>& speechPhonemeTable();

std::vector<SpeechSegment> phonemesToSegments (const Pronunciation& phonemes, float durationScale);

struct SpeechClip
{
    std::vector<float> samples;
    std::int64_t vowelStart = 0;
    std::int64_t vowelEnd = 0;
};

struct FormantVoice
{
    float pitchHz = 120.0f;
    float formantShift = 1.0f;
    float speed = 1.0f;
    // Breath and burst noise; seeded, so a phrase renders the same every time
    // (renders repeat, stems cancel against the mix).
    juce::Random rng{0x5eed};

    SpeechClip render (const std::vector<SpeechSegment>& segments, double sampleRate);
};

struct SpeechClipPlayer
{
    std::vector<float> ownSamples;
    const std::vector<float>* source = nullptr; // not owned; the owner keeps it alive while set
    double sampleRate = 44100.0;
    double position = 0.0;
    bool released = false;
    double loopStart = 0.0, loopEnd = 0.0;
    bool forward = true;
    bool playThrough = false;

    float nextSample (double step) noexcept;
};
