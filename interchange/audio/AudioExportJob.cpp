/*
 * Turns the export settings into a list of render jobs and works through them on a background
 * thread. The constructor settles which tracks become stems, run renders the master mix first and
 * then each stem through the engine, and the shared atomic carries the overall progress to the
 * outside. The first failure or a cancel ends the whole run. The outcome and the finished files
 * are written to members as run goes, so read them once the thread has stopped.
 */
#include "interchange/audio/AudioExportJob.h"

#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"
#include "engine/export/SongExport.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// Format numbers are 1 for FLAC, 2 for MP3 and anything else for WAV; exportExtension and the
// flags passed in run follow the same numbering and must change together with it.
juce::String formatName (int format)
{
    return format == 1 ? "FLAC" : format == 2 ? "MP3" : "WAV";
}

// Unknown modes fall back to discrete output.
ExportFold foldOf (int mode)
{
    return mode == 1 ? ExportFold::StereoFold : mode == 2 ? ExportFold::Binaural : ExportFold::Discrete;
}
} // namespace

juce::String exportExtension (int format)
{
    return format == 1 ? ".flac" : format == 2 ? ".mp3" : ".wav";
}

// The mix comes first, then the stems in the order given. With both switched off, or stems on but
// none chosen, the list is empty, which run reports as an error.
std::vector<AudioExportJob> buildAudioExportJobs (const AudioExportSettings& settings,
                                                  const std::vector<StemTrackEntry>& stemTracks)
{
    std::vector<AudioExportJob> jobs;
    if (settings.masterMix)
        jobs.push_back ({settings.outputFile, -1});
    if (!settings.stems)
        return jobs;

    // For an output of Song.wav, a stem called Bass becomes Song_Bass.wav, inside the folder "Song
    // Stems" when the subfolder is on.
    const auto base = settings.outputFile.getFileNameWithoutExtension();
    auto folder = settings.outputFile.getParentDirectory();
    if (settings.stemsSubfolder)
        folder = folder.getChildFile (base + " Stems");
    const auto extension = exportExtension (settings.format);
    for (const auto& stem : stemTracks)
    {
        // Indices count from 0 but names from 1: an unnamed track with index 2 becomes Track3.
        // Characters that file systems reject are removed below.
        const auto name = stem.name.isNotEmpty() ? stem.name : "Track" + juce::String (stem.trackIndex + 1);
        jobs.push_back ({folder.getChildFile (base + "_" + juce::File::createLegalFileName (name) + extension),
                         stem.trackIndex});
    }
    return jobs;
}

// Ignores case, so Song.WAV stays as it is for WAV, while Song.wav becomes Song.mp3 for MP3.
juce::File withExportExtension (const juce::File& file, int format)
{
    const auto extension = exportExtension (format);
    if (file.getFileExtension().equalsIgnoreCase (extension))
        return file;
    return file.withFileExtension (extension);
}

// Goes by notes and loaded samples first; failing those, a track of kind 0 still counts if it has
// an instrument, and one of kind 2 if it has a beats engine.
bool trackHasExportableContent (Track* track)
{
    if (track == nullptr)
        return false;
    {
        // The two spin locks are taken one after the other in separate scopes, never nested, so no
        // lock order arises between them.
        const juce::SpinLock::ScopedLockType sl (track->notesLock);
        if (track->notesCopy.getNumEvents() > 0)
            return true;
    }
    {
        const juce::SpinLock::ScopedLockType sl (track->contentsLock);
        for (const auto* clip : track->contents)
        {
            if (clip->type == TrackContent::notesKind && clip->notes.getNumEvents() > 0)
                return true;
            if (clip->type == TrackContent::sampleKind && clip->sampleLoaded)
                return true;
        }
    }
    if (track->kind == 0)
        return track->hostedInstrument != nullptr || track->builtInInstrument != nullptr;
    if (track->kind == 2)
        return track->beatsEngine != nullptr;
    return false;
}

// An empty list of track indices means no restriction, not no tracks.
std::vector<StemTrackEntry> chooseStemTracks (HostAudioProcessor& engine, const AudioExportSettings& settings,
                                              const juce::StringArray& trackNames)
{
    std::vector<StemTrackEntry> stems;
    if (!settings.stems)
        return stems;
    const auto& wanted = settings.trackIndices;
    for (int index = 0; index < HostAudioProcessor::maxTracks; ++index)
    {
        if (!trackHasExportableContent (engine.getTrack (index)))
            continue;
        if (!wanted.empty() && std::find (wanted.begin(), wanted.end(), index) == wanted.end())
            continue;
        // A track beyond the end of the name list gets an empty name, which buildAudioExportJobs
        // replaces by its number.
        stems.push_back ({index, index < trackNames.size() ? trackNames[index] : juce::String()});
    }
    return stems;
}

// The tracks are chosen here, on the creating thread, and later edits do not change the list.
// trackNames must be declared before stemTracks, because members are initialised in declaration
// order and the choice reads the names already moved in.
AudioExportThread::AudioExportThread (std::shared_ptr<std::atomic<double>> progressFraction,
                                      HostAudioProcessor& processor, const AudioExportSettings& exportSettings,
                                      juce::StringArray names)
    : juce::Thread ("Audio Export"),
      progress (std::move (progressFraction)),
      engine (processor),
      settings (exportSettings),
      trackNames (std::move (names)),
      stemTracks (chooseStemTracks (processor, exportSettings, trackNames)),
      engineRate (processor.getEngineSampleRate())
{
    // Gives run a counter of its own, so it can store progress without testing for null.
    if (progress == nullptr)
        progress = std::make_shared<std::atomic<double>> (0.0);
}

// The timeout of -1 waits without limit. The exit request makes the progress callback return false
// in the meantime.
AudioExportThread::~AudioExportThread()
{
    // The owner joins before it deletes; this only guards a forgotten join.
    stopThread (-1);
}

// Each return sets succeeded and a message first, so the owner finds a result on every path.
void AudioExportThread::run()
{
    const bool selection = settings.rangeMode == 1;
    // A value of -1 stands for no choice: the complete song for the range, the project's own rate
    // for the sample rate.
    const double start = selection ? settings.rangeStart : -1.0;
    const double end = selection ? settings.rangeEnd : -1.0;
    const double rate = settings.sampleRate > 0.0 ? settings.sampleRate : -1.0;

    const auto jobs = buildAudioExportJobs (settings, stemTracks);
    if (jobs.empty())
    {
        succeeded = false;
        resultMessage = "Nothing selected to export.";
        return;
    }

    const auto reportCancelled = [this]
    {
        succeeded = false;
        cancelled = true;
        resultMessage = "Export cancelled.";
    };

    exportedFiles.clear();
    const auto count = (double) jobs.size();
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        // Catches a cancel that arrives between two files, before the next one is begun.
        if (threadShouldExit())
        {
            reportCancelled();
            return;
        }
        const auto& job = jobs[i];
        // The stems subfolder may not exist yet.
        job.outputFile.getParentDirectory().createDirectory();

        // The callback holds its own reference to the counter.
        const auto shared = progress;
        const double done = (double) i;
        auto onProgress = [this, shared, done, count] (double fraction)
        {
            // Each job takes an equal share: with four jobs, the second at half way gives (1 +
            // 0.5) / 4 = 0.375. Returning false asks the export to stop.
            shared->store ((done + juce::jlimit (0.0, 1.0, fraction)) / count);
            return !threadShouldExit();
        };

        juce::String error;
        if (engine.exportSongToWavFile (job.outputFile, onProgress, error, start, end, settings.bitsPerSample, rate,
                                        settings.format == 1, settings.format == 2, settings.mp3Bitrate,
                                        job.trackIndex, settings.dither, foldOf (settings.foldMode),
                                        settings.realtime))
        {
            exportedFiles.add (job.outputFile.getFullPathName());
            continue;
        }
        // A cancelled export also comes back as a failure, so the exit flag decides which of the
        // two is reported. Files finished earlier stay listed.
        if (threadShouldExit())
        {
            reportCancelled();
            return;
        }
        juce::String reason;
        if (job.trackIndex < 0)
            reason = error.isNotEmpty() ? error : juce::String ("Failed to export the combined mix.");
        else
            reason = error.isNotEmpty() ? "Track " + juce::String (job.trackIndex + 1) + ": " + error
                                        : "Failed to export track " + juce::String (job.trackIndex + 1);
        succeeded = false;
        resultMessage = buildFailureReport (reason);
        return;
    }
    progress->store (1.0);
    succeeded = true;
    resultMessage = juce::String (exportedFiles.size()) + " file(s) exported.";
}

// Lists the settings as they were used, so that a user can pass the text on as a report.
juce::String AudioExportThread::buildFailureReport (const juce::String& reason) const
{
    juce::String text = "Cannot export audio.\n\n";
    text << "Reason: " << (reason.isNotEmpty() ? reason : juce::String ("Unknown error")) << "\n\n";
    text << "Export settings:\n";
    text << "- Output: " << settings.outputFile.getFullPathName() << "\n";
    text << "- Format: " << formatName (settings.format) << "\n";
    if (settings.rangeMode == 1)
        text << "- Range: Selection (" << juce::String (settings.rangeStart, 2) << "s - "
             << juce::String (settings.rangeEnd, 2) << "s)\n";
    else
        text << "- Range: Complete song\n";
    // The bitrate is held in bits per second: 192000 shows as 192 kbps. It takes the place of the
    // bit depth for MP3.
    if (settings.format == 2)
        text << "- MP3 bitrate: " << juce::String (settings.mp3Bitrate / 1000) << " kbps\n";
    else
        text << "- Bit depth: " << juce::String (settings.bitsPerSample) << "-bit\n";
    // Prefers the chosen rate, then the engine's rate noted at construction, and names no number
    // when neither is known.
    if (settings.sampleRate > 0.0)
        text << "- Sample rate: " << juce::String (juce::roundToInt (settings.sampleRate)) << " Hz\n";
    else if (engineRate > 0.0)
        text << "- Sample rate: " << juce::String (juce::roundToInt (engineRate)) << " Hz (current project)\n";
    else
        text << "- Sample rate: current project sample rate\n";
    text << "- Separate tracks: " << (settings.stems ? "Yes" : "No") << "\n\n";
    text << "Try:\n";
    text << "1. Ensure the output folder exists and is writable.\n";
    text << "2. Ensure the destination file is not open in another app.\n";
    text << "3. Retry as WAV 24-bit at 44100 or 48000 Hz.\n";
    return text;
}
} // namespace Virodad
