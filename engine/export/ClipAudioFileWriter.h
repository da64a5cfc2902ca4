#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// One block of audio in memory written in the format the target's extension
// names (WAV, AIFF, FLAC, Ogg Vorbis, MP3), through a temporary sibling that
// replaces the target only when everything was written.
struct AudioFileWriteResult
{
    // 0 written; 1 no audio; 2 no MP3 encoder; 3 folder or file not created;
    // 4 no writer; 5 writing failed; 6 the target could not be replaced.
    int code = 0;
    juce::String message;
};

// The file of that name in "Tools/Lame" below the starting folder or one of its
// five nearest ancestors, the nearest first; the empty file when none has it.
juce::File findInToolsLameUpwards (const juce::String& fileName, const juce::File& startFolder);

// bitsPerSample applies to WAV and AIFF; FLAC is 24-bit, Ogg and MP3 16-bit.
AudioFileWriteResult writeAudioBufferToFile (const juce::File& target, const juce::AudioBuffer<float>& buffer,
                                             double sampleRate, int bitsPerSample);
