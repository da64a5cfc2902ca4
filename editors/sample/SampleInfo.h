#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace Virodad
{
// What the sample editor tells about the audio file behind a clip. Plain
// data; reading it opens the file (any thread that may do I/O).
struct SampleInfo
{
    enum Status : int
    {
        noFile = 0,
        fileNotFound = 1,
        unreadable = 2,
        read = 3
    };

    int status = noFile;
    juce::String path;
    juce::String formatName;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
    bool isLossy = false;
    int numChannels = 0;
    double lengthSeconds = 0.0;
    juce::int64 fileSizeBytes = -1;
};

// The clip's own values stay when the file cannot be read.
SampleInfo readSampleInfo (const juce::String& path, double sampleRate, int numChannels, double lengthSeconds);

// (name, value) of the seven rows, "Format" to "Filename".
std::vector<std::pair<juce::String, juce::String>> makeSampleInfoRows (const SampleInfo& info);

// m:ss.mmm, or h:mm:ss.mmm from an hour; "-" when not above 0.
juce::String formatSampleLength (double seconds);

// Breaks after path separators first, inside a segment only when it alone is too wide.
juce::String wrapPathForWidth (const juce::String& text, const juce::Font& font, int width);
} // namespace Virodad
