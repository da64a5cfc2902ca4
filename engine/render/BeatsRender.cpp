#include "engine/render/BeatsRender.h"

#include "engine/ClipSnapshot.h"
#include "engine/Track.h"
#include "engine/playback/ClipAudioPlayback.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
int stepSample (const BlockTransport& t, double songBeat) noexcept
{
    const int n = t.numSamples;
    int sample = 0;
    if (t.tempoMap != nullptr && t.tempoMap->getPoints().size() > 1 && !t.previewActive)
    {
        sample = (int)std::llround ((t.tempoMap->beatToSeconds (songBeat) - t.startSeconds) * t.sampleRate);
    }
    else
    {
        const double span = t.endBeat() - t.startBeat;
        if (span >= 1e-12)
            sample = (int)std::llround ((double)n * (songBeat - t.startBeat) / span);
    }
    return std::clamp (sample, 0, std::max (n - 1, 0));
}

// Notes leave for devices through the track's MIDI-out list, which the
// stage's serial post-pass moves into the engine's ring; notes for tracks go
// to the track's router outbox (owned by this track until the stage ends,
// then emptied by the block render's delivery; the own track has rendered by
// then, so what it sends itself arrives next block). Never allocates.
struct ScratchMidiOut final : BeatsEngine::DeviceMidiOut
{
    TrackRenderScratch* scratch = nullptr;
    const MidiRouterOutbox* outbox = nullptr;

    void send (const char* device, const juce::MidiMessage& message, int offset) noexcept override
    {
        if (scratch != nullptr)
            scratch->queueMidiOutEvent (device, message, offset);
    }

    void sendToTrack (const char* uid, const juce::MidiMessage& message, int offset) noexcept override
    {
        if (outbox == nullptr || outbox->graph == nullptr || outbox->events == nullptr || outbox->count == nullptr)
            return;
        const int t = findActiveTrack (*outbox->graph, uid);
        const int size = message.getRawDataSize();
        if (t < 0 || t >= 128 || size < 1 || size > 3 || *outbox->count >= outbox->capacity)
            return;
        auto& out = outbox->events[(size_t)(*outbox->count)++];
        out.target = (int16_t)t;
        out.size = (uint8_t)size;
        std::copy_n (message.getRawData(), size, out.bytes.begin());
        out.sample = std::max (offset, 0);
    }
};
} // namespace

void triggerStepsInRange (const TrackRenderJob& job, const ClipSnapshot::Entry& clip, double offset, double from,
                          double to) noexcept
{
    auto* beats = job.track->beatsEngine;
    const auto* data = clip.beatsData.get();
    if (beats == nullptr || data == nullptr)
        return;

    using Steps = TrackContent::BeatsStepData;
    const int stepCount = std::clamp (data->numSteps, 0, Steps::maxSteps);
    const int first = std::max ((int)std::floor ((offset + from) * 4.0), 0);
    const int last = std::min ((int)std::ceil ((offset + to) * 4.0) + 1, stepCount - 1);

    for (int s = first; s <= last; ++s)
    {
        const double clipBeat = s * 0.25 - offset;
        if (clipBeat < from || clipBeat >= to)
            continue;

        const int sample = stepSample (*job.transport, clip.startBeat + clipBeat);
        for (int row = 0; row < Steps::rowCount; ++row)
            if (data->steps[row][s])
                beats->triggerVoice (row, data->velocity[row][s], data->pan[row][s], sample);
    }
}

void renderBeats (const TrackRenderJob& job, bool frozenPlayback, const MidiRouterOutbox& outbox) noexcept
{
    auto* beats = job.track->beatsEngine;
    if (beats == nullptr)
        return;

    const auto& t = *job.transport;
    ScratchMidiOut midiOut;
    midiOut.scratch = job.scratch;
    midiOut.outbox = &outbox;

    // A frozen track plays its audio: the notes it still owes end now.
    if (frozenPlayback)
    {
        beats->releasePendingNotes (0, midiOut);
        return;
    }

    const bool beatsPreview = t.previewActive && t.previewKind == 3 && t.previewTrack == job.trackIndex;
    const bool playSteps = t.playing && job.entry->hasBeatsClips && (!t.previewActive || beatsPreview);

    // A second render of the same engine (an offline one) waits its turn by skipping.
    int32_t idle = 0;
    if (!beats->renderBusy.compare_exchange_strong (idle, 1, std::memory_order_acq_rel))
        return;

    // A beats preview's transport counts from the preview start; its steps
    // are placed on the song's beats.
    BlockTransport songTransport;
    TrackRenderJob stepJob = job;
    if (beatsPreview)
    {
        songTransport = t;
        songTransport.startBeat += t.previewStartSeconds * t.bpm / 60.0;
        stepJob.transport = &songTransport;
    }

    if (playSteps)
        if (const auto* snapshot = job.track->clipSnapshot.readForAudio())
        {
            const auto& st = *stepJob.transport;
            const double segStart = st.startBeat;
            const double segEnd = st.endBeat();
            for (const auto& clip : snapshot->entries)
            {
                if (clip.kind != 3 || clip.beatsData == nullptr)
                    continue;
                if (beatsPreview && t.previewContentId != 0 && clip.contentId != t.previewContentId)
                    continue;
                const double clipEnd = clip.startBeat + clip.lengthBeats;
                if (segStart >= clipEnd || segEnd <= clip.startBeat)
                    continue;

                const double from = std::max (segStart - clip.startBeat, 0.0);
                const double to = std::min (segEnd - clip.startBeat, clip.lengthBeats);
                forEachLoopPass (from, to, clip.lengthBeats, clip.loopLengthBeats, clip.contentOffsetBeats,
                                 [&] (double passStart, double passEnd, double contentStart) {
                                     triggerStepsInRange (stepJob, clip, contentStart - passStart, passStart, passEnd);
                                 });
            }
        }

    // Row outputs sized like the track buffer, within what preparation gave them.
    auto& scratch = *job.scratch;
    static_assert (TrackRenderScratch::maxRowOutputs == BeatsEngine::rowCount);
    for (auto& row : scratch.rowOutputs)
        row.setSize (scratch.trackBuffer.getNumChannels(), t.numSamples, false, false, true);
    const bool sendsMidi = !t.offline && !t.previewActive;
    beats->renderRowsRouted (scratch.trackBuffer,
                             {&scratch.rowOutputs, &scratch.rowWroteAudio, &scratch.instrumentMidiCopy,
                              sendsMidi ? &midiOut : nullptr, playSteps},
                             t.numSamples);
    beats->renderBusy.store (0, std::memory_order_release);
}
} // namespace Virodad
