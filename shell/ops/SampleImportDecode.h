#pragma once

// Audio files on their way to new tracks: each file's planned place in the
// project, its decoded audio, and the summary the import ends with. The
// decode step runs on any one thread at a time over entries it owns.

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace Virodad
{
struct PreparedSampleImport
{
    juce::String sourceFile;
    juce::String audioFile;   // the planned copy in "Samples", or sourceFile
    bool copyPlanned = false;
    bool attempted = false;   // the decode step reached this entry
    bool decoded = false;     // rate, channels and length all above 0
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
};

struct LoadedAudio
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
};

// The whole file from sample 0; an empty buffer with rate 0 when there is no
// reader, no audio or no memory for it.
LoadedAudio loadAudioFileIntoBuffer (juce::AudioFormatManager& formats, const juce::String& path);

using SampleImportProgress = std::function<void (int index, int count, const juce::String& path)>;

// Makes each planned copy, reads it and deletes a copy that did not decode.
// A cancel stops before the next file; progress (count, count, "") ends it.
void decodeSampleImports (juce::Array<PreparedSampleImport>& entries, const std::function<bool()>& cancel,
                          const SampleImportProgress& progress);

// "Imported 3 stems; 1 skipped (track limit reached); 1 could not be read"
juce::String stemImportSummary (int imported, int skipped, int unreadable, int cancelled);
} // namespace Virodad
