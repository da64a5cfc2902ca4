/*
 * Carries a sample from a click to sound in three steps: a request takes a new generation number,
 * a pool worker reads the file into memory, and a message back on the message thread loads the
 * engine and starts the transport. The generation ties these steps together, since each one stops
 * when a later request has raised the counter. Cloud samples pass through a fetch first, guarded
 * in the same way by the pending key. The remaining code stops, seeks, and reports the engine's
 * state to the browser's panels.
 */
#include "browser/BrowserPreviewController.h"

#include "Common/AppLog.h"
#include "Common/AudioFormats.h"
#include "Common/FunctionPoolJob.h"
#include "Common/RegularFile.h"
#include "browser/BrowserPanel.h"
#include "cloud/CloudSamplesClient.h"
#include "engine/HostAudioProcessor.h"
#include "sync/TransportCoordinator.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <new>

namespace Virodad
{
// The work receives its own pool job, which lets a long decode poll `shouldExit()` between chunks.
class BrowserPreviewController::SampleDecodeJob : public FunctionPoolJob
{
public:
    explicit SampleDecodeJob (std::function<void (juce::ThreadPoolJob&)> work)
        : FunctionPoolJob ("sample preview decode", std::move (work))
    {
    }
};

// Everything the message thread needs from a finished decode. The worker fills this instead of
// writing controller members, so those members need no lock.
struct BrowserPreviewController::DecodedSample
{
    juce::int64 generation = 0;
    double sampleRate = 0.0, startSeconds = 0.0;
    juce::AudioBuffer<float> audio;
};

BrowserPreviewController::BrowserPreviewController (Dependencies d)
    : deps (std::move (d)), aliveFlag (std::make_shared<std::atomic<bool>> (true)),
      decodePool (std::make_unique<juce::ThreadPool> (1))
{
    jassert (deps.engine != nullptr && deps.transport != nullptr);
}

BrowserPreviewController::~BrowserPreviewController()
{
    // Cleared before the pool goes: a message the worker has already posted, or posts while this
    // waits, then finds the flag false and touches no member.
    aliveFlag->store (false);
    decodePool.reset(); // asks a running decode to exit and waits for it
}

bool BrowserPreviewController::transportPlays() const noexcept { return deps.engine->playing.load(); }

// All three conditions must hold, so a loop of another kind, or one in another state, does not
// count as a sample preview.
bool BrowserPreviewController::isSamplePreviewLoaded() const noexcept
{
    const auto& loop = deps.engine->loopState;
    return loop.active.load() == 1 && loop.kind.load() == LoopStateManager::samplePreview
           && loop.state.load() == LoopStateManager::playingWithoutSource;
}

void BrowserPreviewController::stopEngineOnly() { deps.transport->stopEngineOnly(); }

void BrowserPreviewController::playSamplePreview (const juce::File& file, double startSeconds)
{
    AppLog::write ("[Preview] playBrowserSamplePreview ENTER file=" + file.getFileName()
                   + (deps.describeUiContext ? deps.describeUiContext() : juce::String())
                   + " isPlaying=" + (transportPlays() ? "1" : "0")
                   + " isContentPreview=" + (deps.engine->loopState.isPreviewMode() ? "1" : "0"));
    // With an empty failure handler, a file that cannot be decoded ends silently here.
    startSampleDecode (file, startSeconds, {});
}

juce::int64 BrowserPreviewController::playOtherSamplePreview (const juce::File& file, DecodeFailed onFailed)
{
    const auto generation = startSampleDecode (file, 0.0, std::move (onFailed));
    // A refused file returns 0 and leaves the earlier mark in place. The mark is set in time for
    // the decoded result, because that arrives as a later message on this same thread.
    if (generation != 0)
        otherViewGeneration = generation;
    return generation;
}

// Needs both a running transport and a loaded sample preview, since `loadedGeneration` keeps its
// last value after playback stops.
juce::int64 BrowserPreviewController::getSoundingPreviewGeneration() const noexcept
{
    return transportPlays() && isSamplePreviewLoaded() ? loadedGeneration : 0;
}

juce::int64 BrowserPreviewController::startSampleDecode (const juce::File& file, double startSeconds, DecodeFailed onFailed)
{
    // Tested before the counter rises, so a refused file disturbs neither a decode under way nor
    // the preview now sounding.
    if (!isRegularFile (file))
        return 0;
    // Raising the counter is what retires the previous request: its decode sees the mismatch at
    // its next check. The first value is 1, which leaves 0 free to mean no preview.
    const auto generation = ++previewGeneration;
    auto alive = aliveFlag;
    // The pool deletes the job when it is done (the `true` below). With one worker, a new job
    // waits until the old one has noticed that it is stale.
    decodePool->addJob (new SampleDecodeJob (
                            [this, alive, file, generation, startSeconds, failed = std::move (onFailed)] (juce::ThreadPoolJob& job)
                            { decodeSample (this, alive, job, file, generation, startSeconds, failed); }),
                        true);
    return generation;
}

// Static, with `self` passed in, to make the thread rule visible: on the worker `self` is used for
// `previewGeneration` alone, and inside the posted messages it is used after `alive` has been
// checked.
void BrowserPreviewController::decodeSample (BrowserPreviewController* self, std::shared_ptr<std::atomic<bool>> alive,
                                             juce::ThreadPoolJob& job, const juce::File& file, juce::int64 generation,
                                             double startSeconds, const DecodeFailed& onFailed)
{
    const auto current = [&] { return !job.shouldExit() && self->previewGeneration.load() == generation; };
    // A decode that gives up tells its asker, unless a newer preview replaced it meanwhile.
    const auto fail = [&] (const juce::String& reason)
    {
        if (!onFailed || !current())
            return;
        // Both tests repeat on the message thread, because a newer request or the destructor can
        // come between posting and running. `alive` goes first, since `self` may no longer exist.
        juce::MessageManager::callAsync (
            [self, alive, generation, onFailed, reason]
            {
                if (alive->load() && self->previewGeneration.load() == generation)
                    onFailed (reason);
            });
    };
    if (!current())
        return;
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return fail ("The file is no audio this program reads.");
    const auto length = reader->lengthInSamples;
    // The buffer counts samples in an int, so a longer file is refused here. This bound also keeps
    // the int casts of `length` and `offset` below within range.
    if (length <= 0 || length > 2147483647 || reader->numChannels <= 0 || reader->sampleRate <= 0.0)
        return fail ("The file holds no playable audio.");

    auto result = std::make_unique<DecodedSample>();
    try
    {
        result->audio.setSize ((int) reader->numChannels, (int) length);
    }
    catch (const std::bad_alloc&)
    {
        // too big for this machine: no preview, the pool thread carries on
        return fail ("The file is too long to preview.");
    }
    // Reading in chunks bounds how long a stale decode goes on. With 150000 samples the reads are
    // 65536, 65536 and 18928, with a check before each.
    for (juce::int64 offset = 0; offset < length; offset += decodeChunk)
    {
        if (!current())
            return;
        const int n = (int) std::min<juce::int64> (length - offset, decodeChunk);
        if (!reader->read (&result->audio, (int) offset, n, offset, true, true))
            return fail ("The file could not be read.");
    }
    if (job.shouldExit())
        return;
    result->generation = generation;
    result->sampleRate = reader->sampleRate;
    result->startSeconds = startSeconds;
    reader.reset();
    // Shared rather than unique because `callAsync` takes a `std::function`, which needs a
    // copyable lambda. The audio itself is not copied.
    std::shared_ptr<DecodedSample> message (std::move (result));
    juce::MessageManager::callAsync (
        [self, alive, message]
        {
            if (alive->load())
                self->onSampleDecoded (*message);
        });
}

void BrowserPreviewController::onSampleDecoded (DecodedSample& result)
{
    // A newer request may have come in while this message waited in the queue; its own result will
    // follow.
    if (previewGeneration.load() != result.generation)
        return;
    // Whatever plays now is ended first: a preview by stopping the engine alone, project playback
    // through the shell's callback.
    if (transportPlays())
    {
        if (deps.engine->loopState.isPreviewMode())
            stopEngineOnly();
        else if (deps.stopProjectPlayback)
            deps.stopProjectPlayback();
    }
    // The index is held to 0..127, so -1 for no selection becomes track 0, as does a missing
    // callback.
    const int target = deps.getSelectedTrackIndex ? std::clamp (deps.getSelectedTrackIndex(), 0, 127) : 0;
    deps.engine->setAuditionTrack (target);
    deps.engine->requestTrackDelayLineClear (target); // no delayed tail of earlier playing
    deps.engine->loopState.startSamplePreview (0.0, -1.0, result.audio, result.sampleRate, 1.0f, 0, 0.0, 0.0, 0.5f,
                                               0.5f);
    // Set together with the engine's new content, so that the generation and length reported to
    // other views describe the sample just loaded. For example, 96000 samples at 48000 Hz give 2.0
    // seconds.
    loadedGeneration = result.generation;
    loadedLengthSeconds = result.sampleRate > 0.0 ? result.audio.getNumSamples() / result.sampleRate : 0.0;
    moveTransportTo (std::max (result.startSeconds, 0.0));
}

// With the transport already running only the position changes, so a seek within a sounding
// preview does not restart the engine.
void BrowserPreviewController::moveTransportTo (double seconds)
{
    // The engine starts a preview at its beginning, so the position is set once it plays.
    if (!transportPlays())
        deps.transport->startEngineOnly();
    deps.transport->setPlayPositionSeconds (seconds);
}

void BrowserPreviewController::playBrowserSampleFile (const juce::File& file)
{
    if (pendingCloudKey.isNotEmpty() && browserPanel != nullptr)
        browserPanel->setCloudSampleDownloading (pendingCloudKey, false);
    // Clearing the key also cancels a cloud fetch still under way: its callback compares keys and
    // gives up, so it cannot replace this local file later.
    pendingCloudKey.clear();
    playSamplePreview (file, 0.0);
}

void BrowserPreviewController::handleCloudSampleClicked (const juce::String& key)
{
    if (browserPanel == nullptr)
        return;
    if (transportPlays() && isSamplePreviewLoaded())
        stopEngineOnly();
    if (pendingCloudKey.isNotEmpty() && pendingCloudKey != key)
        browserPanel->setCloudSampleDownloading (pendingCloudKey, false);
    // Set before the fetch begins, as the callback accepts a file only while its key is still the
    // pending one. Click A, then B, and A's file is dropped when it arrives.
    pendingCloudKey = key;
    // The title is the part after the last slash: "drums/kicks/a.wav" shows as "a.wav".
    const auto name = key.containsChar ('/') ? key.fromLastOccurrenceOf ("/", false, false) : key;

    if (deps.getCloudCacheFolder)
    {
        // A key that would leave the cache names no file: it shows as loading
        // until the fetch refuses it.
        const auto cached = CloudSamplesClient::cacheTargetForKey (deps.getCloudCacheFolder(), key);
        if (cached == juce::File() || !cached.existsAsFile())
            browserPanel->showSamplePreviewPlaceholder (name, key);
    }
    if (!deps.fetchCloudSample)
        return;
    auto alive = aliveFlag;
    deps.fetchCloudSample (key,
                           [this, alive, key, name] (const juce::File& file)
                           {
                               // `alive` is tested first because reading `pendingCloudKey` already
                               // needs the controller to exist.
                               if (!alive->load() || pendingCloudKey != key)
                                   return;
                               if (browserPanel != nullptr)
                               {
                                   browserPanel->getSamplePreview().setDownloadProgress (-1.0f);
                                   browserPanel->showSampleInPreview (file, name);
                               }
                               playSamplePreview (file, 0.0);
                           });
}

void BrowserPreviewController::stopSamplePreview()
{
    // The check reads the loop state, so it has to come before `stopPreview` acts on that state.
    if (transportPlays() && isSamplePreviewLoaded())
        stopEngineOnly();
    deps.engine->loopState.stopPreview();
    if (pendingCloudKey.isNotEmpty() && browserPanel != nullptr)
        browserPanel->setCloudSampleDownloading (pendingCloudKey, false);
    pendingCloudKey.clear();
}

void BrowserPreviewController::seekSamplePreview (double seconds)
{
    // With no preview loaded there is nothing to move within, so the panel's file is decoded anew
    // and the wanted position travels along as its start. Without such a file the call still
    // starts the transport if it is stopped.
    if (!isSamplePreviewLoaded() && browserPanel != nullptr)
    {
        const auto file = browserPanel->getSamplePreview().getFile();
        if (isRegularFile (file))
        {
            playSamplePreview (file, seconds);
            return;
        }
    }
    moveTransportTo (seconds);
}

void BrowserPreviewController::handleTrackPreviewState (bool previewTrackSounding)
{
    // Buttons are reset once the preview track has gone quiet. Each flag is cleared as it is
    // handled, so repeated calls with false touch no button again.
    if (previewTrackSounding)
        return;
    if (trackPresetPreviewActive)
    {
        trackPresetPreviewActive = false;
        if (browserPanel != nullptr)
            browserPanel->getTrackPresetPreview().setPlaying (false);
    }
    if (instrumentPreviewActive)
    {
        instrumentPreviewActive = false;
        if (browserPanel != nullptr)
            browserPanel->getInstrumentPreview().setPreviewPlaying (false);
    }
}

void BrowserPreviewController::updatePreviewDisplays (bool playing, bool samplePreviewLoaded, double positionSeconds,
                                                      bool midiPreviewActive, double midiPreviewBeat)
{
    if (browserPanel == nullptr)
        return;
    auto& sample = browserPanel->getSamplePreview();
    // Both generation counters start at 0, so the test for 0 below keeps a preview without a
    // recorded generation from being taken for another view's.
    if (sample.isVisible())
    {
        // Another view's preview is not the browser's to show.
        const bool sounding = playing && samplePreviewLoaded && (loadedGeneration == 0 || loadedGeneration != otherViewGeneration);
        browserPanel->setCloudPreviewState (pendingCloudKey, sounding);
        if (sounding)
            browserPanel->setCloudPreviewPosition (positionSeconds);
        else
            browserPanel->clearPreviewPositions();
        sample.setPlaying (sounding);
    }
    else
        browserPanel->setCloudPreviewState ({}, false);

    auto& midi = browserPanel->getMidiPreview();
    if (midi.isVisible())
    {
        if (midiPreviewActive)
            midi.setPlayheadBeats (midiPreviewBeat);
        else
            midi.clearPlayhead();
        midi.setPlaying (midiPreviewActive);
    }
    // A missing callback counts as no armed track. The hint is updated even while the MIDI panel
    // is hidden, so it is right when the panel appears.
    const bool armed = deps.getArmedInstrumentTracks && !deps.getArmedInstrumentTracks().empty();
    midi.setHint (armed ? juce::String() : juce::translate (armHint));
}
} // namespace Virodad
