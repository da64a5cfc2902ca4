#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

class HostAudioProcessor;
class Track;

// The audio export's settings, its list of files and the "Audio Export"
// thread that renders them one after the other through the engine's offline
// export. The thread object is built on the message thread (which also picks
// the stem tracks), runs once, and is read only after it has stopped.
namespace Virodad
{
struct AudioExportSettings
{
    int rangeMode = 0; // 0 the whole song, 1 the selection
    int format = 0;    // 0 WAV, 1 FLAC, 2 MP3
    int bitsPerSample = 24;
    double sampleRate = 0.0; // 0: the engine's current rate
    int mp3Bitrate = 320000;
    bool dither = true;
    int foldMode = 0; // 0 discrete, 1 stereo fold, 2 binaural
    bool realtime = false;
    juce::File outputFile;
    double rangeStart = 0.0;
    double rangeEnd = 0.0;
    bool masterMix = true;
    bool stems = false;
    bool stemsSubfolder = false;
    std::vector<int> trackIndices; // empty: every track with content
};

struct StemTrackEntry
{
    int trackIndex = 0;
    juce::String name;
};

struct AudioExportJob
{
    juce::File outputFile;
    int trackIndex = -1; // -1 the master mix
};

std::vector<AudioExportJob> buildAudioExportJobs (const AudioExportSettings& settings,
                                                  const std::vector<StemTrackEntry>& stemTracks);

// ".wav", ".flac" or ".mp3" for format 0, 1, 2 (anything else ".wav").
juce::String exportExtension (int format);
// The file with its format's extension.
juce::File withExportExtension (const juce::File& file, int format);

// Message thread: whether a track is offered and rendered as a stem.
bool trackHasExportableContent (Track* track);

// Message thread: the engine's tracks with content that the settings tick, in slot order.
std::vector<StemTrackEntry> chooseStemTracks (HostAudioProcessor& engine, const AudioExportSettings& settings,
                                              const juce::StringArray& trackNames);

class AudioExportThread : public juce::Thread
{
public:
    // Message thread: the stem tracks are chosen here, so the thread never
    // looks at the engine's track slots (a track removed meanwhile is never read).
    AudioExportThread (std::shared_ptr<std::atomic<double>> progress, HostAudioProcessor& engine,
                       const AudioExportSettings& settings, juce::StringArray trackNames);
    ~AudioExportThread() override;

    void run() override;

    juce::String buildFailureReport (const juce::String& reason) const;

    // Shared with the dialog, which polls it; written only by run. The shared
    // pointer keeps it alive for whichever side ends last.
    std::shared_ptr<std::atomic<double>> progress;
    HostAudioProcessor& engine;
    const AudioExportSettings settings;
    const juce::StringArray trackNames;
    const std::vector<StemTrackEntry> stemTracks;
    const double engineRate; // read on the message thread, for the report

    // Written only by run, read only after the thread has stopped.
    bool succeeded = false;
    bool cancelled = false;
    juce::String resultMessage;
    juce::StringArray exportedFiles;
};
} // namespace Virodad
