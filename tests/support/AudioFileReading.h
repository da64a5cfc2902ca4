#pragma once

#include "Common/AudioFormats.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// A whole audio file as the program's readers see it; empty when none reads it.
inline juce::AudioBuffer<float> readWholeAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> b ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&b, 0, b.getNumSamples(), 0, true, true);
    return b;
}

// The largest sample magnitude of a whole audio file; -1 when none reads it.
inline float audioFilePeak (const juce::File& file)
{
    const auto audio = readWholeAudioFile (file);
    if (audio.getNumChannels() == 0)
        return -1.0f;
    float peak = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        peak = juce::jmax (peak, audio.getMagnitude (ch, 0, audio.getNumSamples()));
    return peak;
}
