/*
 * Bundles the export's long positional argument list into a struct with defaults and forwards it
 * in a single call.
 */
#pragma once

#include "engine/HostAudioProcessor.h"
#include "engine/export/SongExport.h"

#include <functional>

namespace VirodadTest
{
// The arguments of HostAudioProcessor::exportSongToWavFile by name, so that a
// test states only the ones it changes.
struct SongExportArgs
{
    juce::File file;
    std::function<bool (double)> progress;
    double startSeconds = 0.0;
    double endSeconds = -1.0;
    int32_t bitDepth = 24;
    double sampleRate = 0.0;
    bool flac = false;
    bool mp3 = false;
    int32_t mp3BitRate = 320000;
    int32_t soloTrackIndex = -1;
    bool dither = true;
    Virodad::ExportFold fold = Virodad::ExportFold::Discrete;
    bool realtime = false;
};

// The error text stays a separate parameter because it is an output, while the arguments are
// const.
inline bool exportSongToWavFile (HostAudioProcessor& engine, const SongExportArgs& a, juce::String& error)
{
    // The order must follow the engine's signature: neighbouring numbers and bools convert
    // silently, so a swapped pair could still compile.
    return engine.exportSongToWavFile (a.file, a.progress, error, a.startSeconds, a.endSeconds, a.bitDepth,
                                       a.sampleRate, a.flac, a.mp3, a.mp3BitRate, a.soloTrackIndex, a.dither, a.fold,
                                       a.realtime);
}
} // namespace VirodadTest
