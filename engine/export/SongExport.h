#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <functional>

class HostAudioProcessor;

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

struct SongExportRequest
{
    juce::File file;
    std::function<bool (double)> progress; // fraction done; false cancels
    double startSeconds = 0.0;             // negative: 0
    double endSeconds = -1.0;              // negative: the song length
    int32_t bitDepth = 24;                 // 16, 24 or 32 (float in WAV); anything else 24
    double sampleRate = 0.0;               // 0 or less: the engine's rate
    bool flac = false;
    bool mp3 = false;
    int32_t mp3BitRate = 320000;
    int32_t soloTrackIndex = -1;
    bool dither = true;
    ExportFold fold = ExportFold::Discrete;
    bool realtime = false;
    // As ExportSession::Options: prepared by the caller for this export, and
    // not played after it (a headless render).
    bool pluginsPrepared = false;
    bool engineRetires = false;
};

// Renders the song (or a range) offline into one file. The file is written
// beside the target under a temporary name and moved into place only when it
// is complete, so a cancelled or failed export leaves no partial file.
// Blocks the calling thread; never the message or the audio thread.
bool exportSong (HostAudioProcessor& engine, const SongExportRequest& request, juce::String& errorMessage);

// Range length: 0 when start >= end, plus the 2-second tail when asked.
double exportLengthSeconds (HostAudioProcessor& engine, double startSeconds, double endSeconds, bool withTail);

// The MP3 encoder program: beside the executable (and its parents), then
// beside the working folder, then on PATH. `searched` collects the paths looked at.
juce::File findMp3Encoder (juce::StringArray& searched);

// The program in the first absolute folder of PATH that holds it; relative entries are skipped.
juce::File findOnProgramPath (const juce::String& program, juce::StringArray& searched);
} // namespace Virodad
