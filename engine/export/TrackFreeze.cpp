#include "engine/export/TrackFreeze.h"

#include "engine/HostAudioProcessor.h"
#include "engine/export/ExportFiles.h"
#include "engine/export/ExportSession.h"
#include "engine/routing/LatencyPlan.h"

#include <algorithm>
#include <memory>
#include <new>

namespace Virodad
{
namespace
{
constexpr int freezeBlock = 512;
constexpr double tailSeconds = 2.0;
constexpr int64_t maxFreezeLatency = 192000;

// Renders the whole track into `capture`; false when cancelled.
bool renderCapture (HostAudioProcessor& engine, int trackIndex, juce::AudioBuffer<float>& capture, double rate,
                    const std::function<bool (double)>& progress)
{
    const FreezeTarget target{trackIndex, &capture};
    ExportSession::Options options;
    options.sampleRate = rate;
    options.blockSize = freezeBlock;
    options.startSample = 0;
    options.soloTrackIndex = trackIndex;
    options.freezeTarget = &target;
    options.realtime = false;
    ExportSession session (engine, options);

    const auto graph = engine.engineGraph.readForMessageThread();
    const int channels = graph != nullptr ? std::max (1, (int)graph->routing.master.channelCount) : 2;
    juce::AudioBuffer<float> block (channels, freezeBlock);
    juce::MidiBuffer midi;

    const int64_t total = capture.getNumSamples();
    int64_t position = 0;
    while (position < total)
    {
        if (progress && !progress ((double)position / (double)total))
            return false;
        const int n = (int)std::min<int64_t> (freezeBlock, total - position);
        block.setSize (channels, n, false, false, true);
        block.clear();
        midi.clear();
        position += n;
        session.renderBlock (block, midi, position); // the master output is not used
    }
    if (progress)
        progress (1.0);
    return true;
}
} // namespace

} // namespace Virodad

// Renders one track of the song offline (soloed, plug-ins non-realtime) and
// writes its signal after the effect chain, without the track's own plug-in
// delay, to a 32-bit float stereo WAV file. The song and a 2-second tail are
// held in memory and written once the engine has been given back; the file
// goes beside the target under a temporary name and replaces it only when
// complete, so a cancelled or failed freeze leaves no partial file.
// lengthSeconds is 0 on failure. Blocks the calling (worker) thread.
bool HostAudioProcessor::renderTrackFreezeToWavFile (int trackIndex, const juce::File& file,
                                                     const std::function<bool (double)>& progress,
                                                     juce::String& errorMessage, double& lengthSeconds)
{
    using namespace Virodad;
    auto& engine = *this;
    lengthSeconds = 0.0;
    const auto* track = engine.getTrack (trackIndex);
    if (track == nullptr)
    {
        errorMessage = "No such track.";
        return false;
    }
    if (!claimExport (engine))
    {
        errorMessage = exportBusyMessage;
        return false;
    }
    const ScopedExportFlagReset claim (engine);
    const juce::ScopedNoDenormals noDenormals;

    const double songLength = engine.getSongLengthSeconds();
    const double rate = engine.getEngineSampleRate();
    const int64_t latency = std::clamp<int64_t> (HostAudioProcessor::trackPluginLatencySamples (*track), 0, maxFreezeLatency);
    const int64_t audioSamples = (int64_t)((songLength + tailSeconds) * rate);
    const int64_t total = audioSamples + latency;
    if (audioSamples < 1 || total > maxFreezeSamples)
    {
        errorMessage = "The project is too long to freeze.";
        return false;
    }

    juce::AudioBuffer<float> capture;
    try
    {
        capture.setSize (2, (int)total);
        capture.clear();
        if (!renderCapture (engine, trackIndex, capture, rate, progress))
        {
            errorMessage = "Freeze cancelled.";
            return false;
        }
    }
    catch (const std::bad_alloc&)
    {
        errorMessage = "Not enough memory for the freeze render.";
        return false;
    }

    // Written beside the target and moved into place once complete.
    juce::TemporaryFile temp (file);
    auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile(), 32768);
    if (!file.getParentDirectory().isDirectory() || !stream->openedOk())
    {
        errorMessage = "Could not create the freeze file.";
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 32, {}, 0));
    if (writer == nullptr)
    {
        errorMessage = "Could not create the freeze audio writer.";
        return false;
    }
    stream.release(); // the writer owns it now

    // The track's own plug-in delay is removed by starting at its latency.
    const bool written = writer->writeFromAudioSampleBuffer (capture, (int)latency, (int)audioSamples);
    writer.reset(); // finishes the file
    if (!written || !fileHoldsSamples (wav, temp.getFile(), audioSamples))
    {
        errorMessage = "Error writing the freeze audio.";
        return false;
    }
    if (!temp.overwriteTargetFileWithTemporary())
    {
        errorMessage = "Could not create the freeze file.";
        return false;
    }
    lengthSeconds = (double)audioSamples / rate;
    return true;
}
