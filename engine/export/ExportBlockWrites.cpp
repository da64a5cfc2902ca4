/*
 * Moves rendered blocks to the writer through two slots that swap roles: one is filled while the
 * other waits. The caller fills nextBlock or nextFolded, hands it over with queueNext, and run
 * dithers and writes it. The last queued block has no successor to push it out, so it needs a run
 * of its own.
 */
#include "engine/export/ExportBlockWrites.h"

#include "effects/dsp/TpdfDither.h"

namespace Virodad
{
ExportBlockWrites::ExportBlockWrites (juce::AudioFormatWriter& w, TpdfDither* d, int channels, int blockSize,
                                      int foldedChannels)
    : writer (w), dither (d)
{
    for (auto& slot : slots)
    {
        // Allocated at full size up front, so later resizes to n up to blockSize reuse the memory.
        slot.block.setSize (channels, blockSize);
        slot.folded.setSize (foldedChannels, foldedChannels > 0 ? blockSize : 0);
    }
}

juce::AudioBuffer<float>& ExportBlockWrites::nextBlock (int n) noexcept
{
    auto& block = slots[(size_t)next].block;
    // The final true keeps the allocation when the block shrinks, as for a short last block.
    block.setSize (block.getNumChannels(), n, false, false, true);
    block.clear();
    return block;
}

juce::AudioBuffer<float>& ExportBlockWrites::nextFolded (int n) noexcept
{
    auto& folded = slots[(size_t)next].folded;
    folded.setSize (folded.getNumChannels(), folded.getNumChannels() > 0 ? n : 0, false, false, true);
    folded.clear();
    return folded;
}

void ExportBlockWrites::queueNext (bool fromFolded, int from, int count) noexcept
{
    // One block waits at a time: the one before is written first.
    run();
    auto& slot = slots[(size_t)next];
    slot.fromFolded = fromFolded;
    slot.from = from;
    slot.count = count;
    waiting = next;
    // Flips between 0 and 1: after the first call slot 0 waits and slot 1 is next; the second call
    // writes slot 0, then leaves slot 1 waiting.
    next = 1 - next;
}

void ExportBlockWrites::run() noexcept
{
    if (waiting < 0)
        return;
    auto& slot = slots[(size_t)waiting];
    // Cleared before any early return, so a second run finds nothing and cannot write the block
    // twice.
    waiting = -1;
    // After one failure later blocks are dropped, so the file never continues past a gap.
    if (failure || slot.count <= 0)
        return;
    auto& out = slot.fromFolded ? slot.folded : slot.block;
    // Dithers in place, and only the samples about to be written.
    if (dither != nullptr)
        dither->apply (out, slot.from, slot.count);
    try
    {
        if (!writer.writeFromAudioSampleBuffer (out, slot.from, slot.count))
        {
            failure = true;
            return;
        }
    }
    catch (...)
    {
        // A writer that throws (out of memory) fails the export like a full disk.
        failure = true;
        return;
    }
    // Counts successful writes only.
    written += slot.count;
}
} // namespace Virodad
