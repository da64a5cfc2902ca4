#include "engine/render/RenderRecords.h"

#include "effects/dsp/ZeroPageAllocator.h"

#include <algorithm>

double BlockTransport::endBeat() const noexcept
{
    if (!previewActive && tempoMap != nullptr && tempoMap->getPoints().size() > 1)
        return tempoMap->secondsToBeat (endSeconds);

    return startBeat + (endSeconds - startSeconds) * bpm / 60.0;
}

void TrackRenderScratch::resize (int outputs, int block, int wide)
{
    midiOutEvents.resize (256);
    const int c = std::max (outputs, 2);
    const int n = std::max (block, 1);
    // Every buffer here is cleared or written whole before it is read (the
    // track and instrument buffers at each block, the wide one before each
    // use, the spare one copied into; a row before its first write of a
    // block, an aux output copied whole): clearing here only backs their
    // pages, which an offline-only process leaves to the first write (most
    // of the 128 sets are never used).
    // A smaller block keeps the allocations.
    const bool back = pagesBackedWhenPrepared();
    trackBuffer.setSize (c, n, false, back, true);
    instrumentBuffer.setSize (c, n, false, back, true);
    // The wide buffer keeps room for the longest block it ever had, at its full width.
    wideSamples = std::max (wideSamples, n);
    instrumentScratchBuffer.setSize (std::max (c, wide), wideSamples, false, back, true);
    spareBuffer.setSize (c, n, false, back, true);
    for (auto& row : rowOutputs)
        row.setSize (c, n, false, back, true);
    for (auto& aux : auxOutputs)
        aux.setSize (2, n, false, back, true);
    auxPreparedSamples = std::max (auxPreparedSamples, n);

    // Room for a busy block: note-ons and -offs of many voices plus the
    // channel-mode messages of a flush, without growing on the audio thread.
    // Asked again on every resize: a buffer swapped with a smaller one since gets its room back.
    for (auto* midi : {&instrumentMidi, &instrumentMidiCopy, &spareMidi, &mergedMidi})
        midi->ensureSize (8192);
    for (auto* midi : {&midiEffectMidi, &effectChainMidi})
        midi->ensureSize (2048);
    geometry = {outputs, block, std::max (c, wide)};
}

void resizeRenderScratchSets (RenderScratchPool& pool, int outputs, int block, int wide, int count)
{
    // A set records its wide buffer's real width, which is never below its outputs.
    const RenderScratchGeometry madeFor{outputs, block, std::max ({outputs, 2, wide})};
    const auto sets = std::min ({(size_t)std::max (count, 0), pool.sets.size(), (size_t)128});
    for (size_t i = 0; i < sets; ++i)
        if (auto& set = pool.sets[i]; !(set.geometry == madeFor))
            set.resize (outputs, block, wide);
    pool.geometry = {outputs, block, wide};
}

bool TrackRenderScratch::queueMidiOutEvent (const char* deviceName, const juce::MidiMessage& message,
                                            int sampleOffset) noexcept
{
    if (midiOutCount >= (int32_t)midiOutEvents.size()
        || !Virodad::fillMidiOutEvent (midiOutEvents[(size_t)midiOutCount], deviceName, message, sampleOffset))
    {
        ++midiOutDropped;
        return false;
    }
    ++midiOutCount;
    return true;
}

void TrackRenderScratch::clearForJob (int channels, int numSamples) noexcept
{
    midiOutCount = midiOutDropped = 0;
    instrumentMidi.clear();
    midiEffectMidi.clear();
    instrumentMidiCopy.clear();
    effectChainMidi.clear();
    spareMidi.clear();
    mergedMidi.clear();

    heldNoteFlushPending = false;
    loopWrapNoteOffSample = -1;
    loopWrapUsesLiveTable = false;
    loopWrapChannelMask = 0;
    keepLiveTableAtWrap = false;
    keepLiveMask = 0;

    // Keeps the allocation while the block fits what preparation gave it.
    trackBuffer.setSize (channels, numSamples, false, false, true);
    trackBuffer.clear();
    instrumentCpuLoad = -1.0f;
    auxWroteAudio.fill (0);
    rowWroteAudio.fill (0);
    slotMeterCount = slotMeterOverflow = 0;
    slotTimingCount = slotTimingOverflow = 0;
    automationValues.clear();
    hasTrackAutomation = false;
}

const juce::AudioBuffer<float>* StageRenderContext::sourceBuffer (int source) const noexcept
{
    if (source >= 0 && source < 128)
        return trackOutputs != nullptr && trackOutputWritten != nullptr && trackOutputWritten[source]
                   ? &trackOutputs[source]
                   : silence;
    if (source >= 128 && source < 160)
        return inputBuffers != nullptr && inputPresent != nullptr && inputPresent[source - 128]
                   ? &inputBuffers[source - 128]
                   : silence;
    return nullptr;
}
