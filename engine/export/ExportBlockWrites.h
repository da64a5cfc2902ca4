#pragma once

#include "engine/workers/RenderWorkerPool.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cstdint>

class TpdfDither;

namespace Virodad
{
// An export's blocks on their way to the file, two at a time: while one is
// rendered, the one before waits to be dithered and written, which the
// render's owner does while it waits for its workers' last jobs, or a worker
// done with its part of a stage while the owner still renders (offered to
// the worker pool as its idle work), or, when neither came to it, the owner
// right after the block. Blocks are written whole and in order, so the file
// is the same whoever wrote when.
// Thread: the export's thread, except run(), which a worker may call
// between the offer and the take-back. Hand-off: the pool's idle-work state
// (RenderWorkerPool::offerIdleWork); the export touches the waiting slot,
// the writer, the dither and the counts again only after the take-back.
class ExportBlockWrites final : public RenderWorkerPool::IdleWork
{
public:
    ExportBlockWrites (juce::AudioFormatWriter& writer, TpdfDither* dither, int channels, int blockSize,
                       int foldedChannels);

    // The buffers of the next block to render (not the one waiting), sized
    // for n samples and cleared; folded has no channels without a fold.
    juce::AudioBuffer<float>& nextBlock (int n) noexcept;
    juce::AudioBuffer<float>& nextFolded (int n) noexcept;

    // The next block waits to be written, samples [from, from + count) of
    // its folded buffer or, without a fold, of its block.
    void queueNext (bool fromFolded, int from, int count) noexcept;
    bool hasWaiting() const noexcept { return waiting >= 0; }

    // Writes the waiting block now (it is run once).
    void run() noexcept override;

    bool failed() const noexcept { return failure; }
    int64_t samplesWritten() const noexcept { return written; }

private:
    struct Slot
    {
        juce::AudioBuffer<float> block, folded;
        bool fromFolded = false;
        int from = 0, count = 0;
    };

    juce::AudioFormatWriter& writer;
    TpdfDither* dither;
    std::array<Slot, 2> slots;
    int next = 0, waiting = -1;
    bool failure = false;
    int64_t written = 0;
};
} // namespace Virodad
