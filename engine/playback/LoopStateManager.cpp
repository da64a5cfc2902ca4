/*
 * Starts, edits and ends previews by writing two kinds of shared state: payloads built whole on
 * the heap and published, and single atomics that the render reads block by block. A start builds
 * and publishes its payload first, then beginPreview stores the range and source and raises the
 * active flag. Ending publishes null payloads and clears the flag; the render, when it reaches the
 * end by itself, clears atomics and nothing else. The callbacks run after the values they report
 * are stored.
 */
#include "engine/playback/LoopStateManager.h"

#include <algorithm>
#include <new>

void LoopStateManager::changed() const
{
    if (onChange)
        onChange();
}

void LoopStateManager::publishEmptyPayloads()
{
    samplePayload.publish (nullptr, blocksCompletedProvider);
    midiPayload.publish (nullptr, blocksCompletedProvider);
}

// The range is reset only if a preview was active; otherwise it holds the transport's own loop and
// has to survive this call. onChange runs before the playback mode returns to the song, so its
// listener still reads the old mode.
int64_t LoopStateManager::stopPreview()
{
    publishEmptyPayloads();
    if (active.load() != 0)
    {
        rangeStart.store (0.0);
        rangeEnd.store (-1.0);
    }
    source.store (0);
    kind.store (noPreview);
    active.store (0);
    const int64_t was = currentSource.exchange (0);
    state.store (stopped);
    changed();
    setPlaybackMode (1, 0); // the song again
    return was;
}

// From idle, active is stored after range, source and kind, so a block that finds isPreviewMode
// true also finds the new range. Payloads must be published before this call, because the new kind
// sends the render to them.
void LoopStateManager::beginPreview (int32_t newKind, double start, double end, int64_t sourceId, uint8_t newState)
{
    rangeStart.store (start);
    rangeEnd.store (end);
    source.store (sourceId);
    currentSource.store (sourceId);
    kind.store (newKind);
    active.store (1);
    state.store (newState);
    changed();
}

void LoopStateManager::setShaping (SamplePreviewPayload& payload, float gain, double fadeInSeconds,
                                   double fadeOutSeconds, float fadeInShape, float fadeOutShape) noexcept
{
    payload.gain = gain;
    payload.fadeInSeconds = fadeInSeconds;
    payload.fadeOutSeconds = fadeOutSeconds;
    payload.fadeInShape = fadeInShape;
    payload.fadeOutShape = fadeOutShape;
}

void LoopStateManager::markTrackPreview (double start, double end, int64_t sourceId)
{
    beginPreview (trackPreview, start, end, sourceId, trackPreviewPlaying);
}

// Changes what is reported, not what plays: active, kind and source stay, so isPreviewMode gives
// the same answer as before.
void LoopStateManager::setState (uint8_t newState, int64_t sourceId)
{
    currentSource.store (sourceId);
    state.store (newState);
    changed();
}

void LoopStateManager::setPlaybackMode (uint8_t mode, int64_t contentId)
{
    const auto previousMode = playMode.exchange (mode);
    const auto previousContent = playContentId.exchange (contentId);
    if (onPlaybackModeChanged)
        onPlaybackModeChanged (previousMode, previousContent);
}

void LoopStateManager::setLoopRange (double start, double end)
{
    publishEmptyPayloads();
    rangeStart.store (start);
    // Any negative end is stored as exactly -1, the open range: -0.25 becomes -1.
    rangeEnd.store (end < 0.0 ? -1.0 : end);
    kind.store (noPreview);
    source.store (0);
    active.store (0);
    currentSource.store (0);
    state.store (stopped);
    changed();
}

// Moves the range without ending a preview or touching a payload, and tells onLoopChanged instead
// of onChange.
void LoopStateManager::rescaleLoop (double start, double end, double ratio)
{
    (void)ratio;
    rangeStart.store (start);
    rangeEnd.store (end);
    if (onLoopChanged)
        onLoopChanged();
}

void LoopStateManager::startMidiPreview (double start, double end, const juce::MidiBuffer& midi, int64_t sourceId)
{
    std::shared_ptr<MidiPreviewPayload> payload;
    try
    {
        payload = std::make_shared<MidiPreviewPayload>();
        payload->midi = midi;
        const double provided = sampleRateProvider ? sampleRateProvider() : 0.0;
        // Positions are samples at the engine's rate: 22050 at 44100 Hz becomes 0.5 s. A missing
        // or non-positive rate counts as 44100, which keeps the division valid.
        const double rate = provided > 0.0 ? provided : 44100.0;
        payload->events.reserve ((size_t)midi.getNumEvents());
        for (const auto metadata : midi) // a MidiBuffer iterates in time order
            payload->events.push_back ({metadata.samplePosition / rate, metadata.getMessage()});
        // planPreviewBlock takes this as the run length when the range has no end.
        if (!payload->events.empty())
            payload->endSeconds = payload->events.back().timeSeconds;
    }
    catch (const std::bad_alloc&)
    {
        return; // everything stays as it was
    }
    midiPayload.publish (std::move (payload), blocksCompletedProvider);
    beginPreview (midiPreview, start, end, sourceId, sourceId == 0 ? playingWithoutSource : midiPlaying);
}

void LoopStateManager::startSamplePreview (double start, double end, const juce::AudioBuffer<float>& audio,
                                           double sampleRate, float gain, int64_t sourceId, double fadeInSeconds,
                                           double fadeOutSeconds, float fadeInShape, float fadeOutShape)
{
    std::shared_ptr<SamplePreviewPayload> payload;
    try
    {
        payload = std::make_shared<SamplePreviewPayload>();
        // A deep copy, so the caller may change or free its buffer once this returns.
        payload->audio.makeCopyOf (audio, true);
    }
    catch (const std::bad_alloc&)
    {
        return; // everything stays as it was
    }
    payload->sampleRate = sampleRate;
    // 88200 samples at 44100 Hz give 2 s; a rate of zero or less gives length 0 rather than a
    // division by zero.
    payload->lengthSeconds = sampleRate > 0.0 ? audio.getNumSamples() / sampleRate : 0.0;
    setShaping (*payload, gain, fadeInSeconds, fadeOutSeconds, fadeInShape, fadeOutShape);
    samplePayload.publish (std::move (payload), blocksCompletedProvider);

    beginPreview (samplePreview, std::max (start, 0.0), end, sourceId,
                  sourceId == 0 ? playingWithoutSource : samplePlaying);
}

bool LoopStateManager::updateSamplePreview (float gain, double fadeInSeconds, double fadeOutSeconds, float fadeInShape,
                                            float fadeOutShape)
{
    const auto current = samplePayload.readForMessageThread();
    if (current == nullptr || (current->gain == gain && current->fadeInSeconds == fadeInSeconds &&
                               current->fadeOutSeconds == fadeOutSeconds && current->fadeInShape == fadeInShape &&
                               current->fadeOutShape == fadeOutShape))
        return false;

    // The render may be reading the current payload, so it is never edited in place. The copy
    // includes the audio, which makes each changed gain or fade cost as much as the sample is
    // long.
    auto next = std::make_shared<SamplePreviewPayload> (*current);
    setShaping (*next, gain, fadeInSeconds, fadeOutSeconds, fadeInShape, fadeOutShape);
    samplePayload.publish (std::move (next), blocksCompletedProvider);
    return true;
}

void LoopStateManager::setSampleGain (float gain)
{
    if (const auto current = samplePayload.readForMessageThread())
        updateSamplePreview (gain, current->fadeInSeconds, current->fadeOutSeconds, current->fadeInShape,
                             current->fadeOutShape);
}

// Leaves the range and calls no callback, since this runs on the audio thread. State 0 differs
// from stopped (1), so a reader can tell an end reached by the render from a stop.
void LoopStateManager::endFromRender() noexcept
{
    source.store (0);
    kind.store (noPreview);
    active.store (0);
    currentSource.store (0);
    state.store (0);
}
