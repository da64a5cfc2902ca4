#pragma once

#include "Common/AudioFormats.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace VirodadTest
{
// A folder of its own for one test, removed with everything in it afterwards.
struct ScratchFolder
{
    juce::TemporaryFile name;
    juce::File folder = name.getFile();

    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
    int fileCount() const { return folder.getNumberOfChildFiles (juce::File::findFiles); }
};

// An audio file as its reader sees it (WAV, FLAC or MP3); no channels when unreadable.
struct AudioFileContents
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    int bits = 0;
    bool floatingPoint = false;
    juce::AudioChannelSet layout;
};

inline AudioFileContents readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    AudioFileContents c;
    if (reader == nullptr)
        return c;
    c.sampleRate = reader->sampleRate;
    c.bits = (int)reader->bitsPerSample;
    c.floatingPoint = reader->usesFloatingPointData;
    c.layout = reader->getChannelLayout();
    c.audio.setSize ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&c.audio, 0, c.audio.getNumSamples(), 0, true, true);
    return c;
}

// 0.1 s at 48 kHz: an impulse of 0.5 on the left at its first sample, a
// sawtooth of 0 to 0.099 in steps of 0.001 on the right.
inline juce::AudioBuffer<float> impulseAndRampClip()
{
    juce::AudioBuffer<float> clip (2, 4800);
    clip.clear();
    clip.setSample (0, 0, 0.5f);
    for (int i = 0; i < 4800; ++i)
        clip.setSample (1, i, 0.001f * (float)(i % 100));
    return clip;
}
} // namespace VirodadTest
