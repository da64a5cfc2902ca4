#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <functional>

namespace Virodad
{
// How a surround master is written; a stereo master ignores it.
enum class ExportFold : int32_t
{
    Discrete = 0,
    StereoFold = 1,
    Binaural = 2
};

// The longest song a render writes; a clip placed absurdly far out would
// otherwise write for hours and fill the disk.
constexpr double maxExportSeconds = 24.0 * 60.0 * 60.0;

// The render itself is HostAudioProcessor::exportSongToWavFile and its length
// HostAudioProcessor::getExportLengthSeconds (SongExport.cpp).

// The MP3 encoder program: beside the executable (and its parents), then
// beside the working folder, then on PATH. `searched` collects the paths looked at.
juce::File findMp3Encoder (juce::StringArray& searched);

// The program in the first absolute folder of PATH that holds it; relative entries are skipped.
juce::File findOnProgramPath (const juce::String& program, juce::StringArray& searched);
} // namespace Virodad
