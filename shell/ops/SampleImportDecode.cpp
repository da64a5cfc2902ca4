/*
 * Copies audio files into place where planned and decodes them into memory, entry by entry.
 * decodeSampleImports() records the outcome in each entry's flags and buffer, and
 * loadAudioFileIntoBuffer() reports failure through a rate of 0 instead of an error.
 * stemImportSummary() turns the caller's final counts into one line of text.
 */
#include "shell/ops/SampleImportDecode.h"

#include "Common/AudioFormats.h"
#include "Common/SampleFileReading.h"

namespace Virodad
{
LoadedAudio loadAudioFileIntoBuffer (juce::AudioFormatManager& formats, const juce::String& path)
{
    LoadedAudio loaded;
    const juce::File file (path);
    juce::String why;
    // The shared sample reader clamps a header's frame count to what the file can hold.
    const auto reader = openSampleFileReader (formats, file, why);
    if (reader == nullptr)
        return loaded;
    const auto frames = framesPresentInFile (*reader, file);
    if (frames <= 0)
        return loaded;
    const auto length = (int) frames;
    try
    {
        loaded.buffer.setSize ((int) reader->numChannels, length);
    }
    catch (const std::bad_alloc&)
    {
        // A file too large for memory ends like an unreadable one, with an empty result, so the
        // rest of the import goes on.
        return {};
    }
    reader->read (&loaded.buffer, 0, length, 0, true, true);
    // Set last, so a rate above 0 also tells that the read was reached.
    loaded.sampleRate = reader->sampleRate;
    return loaded;
}

void decodeSampleImports (juce::Array<PreparedSampleImport>& entries, const std::function<bool()>& cancel,
                          const SampleImportProgress& progress)
{
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    const int count = entries.size();
    for (int i = 0; i < count; ++i)
    {
        // Entries after a cancel keep attempted false, which tells them from files that were tried
        // and failed.
        if (cancel && cancel())
            break;
        auto& entry = entries.getReference (i);
        if (progress)
            progress (i, count, entry.sourceFile);
        entry.attempted = true;
        const juce::File source (entry.sourceFile), target (entry.audioFile);
        // When source and target are the same file it counts as copied; otherwise the delete below
        // would remove the source itself.
        bool copied = !entry.copyPlanned || source == target;
        if (!copied)
        {
            if (target.exists())
                target.deleteFile();
            copied = source.copyFileTo (target);
        }
        if (!copied)
        {
            // A failed copy can leave part of a file behind. The entry stays attempted but not
            // decoded.
            target.deleteFile();
            continue;
        }
        auto loaded = loadAudioFileIntoBuffer (formats, entry.audioFile);
        entry.decoded = loaded.sampleRate > 0.0 && loaded.buffer.getNumChannels() > 0 && loaded.buffer.getNumSamples() > 0;
        entry.buffer = std::move (loaded.buffer);
        entry.sampleRate = loaded.sampleRate;
        // Only a copy made here is deleted, never the source.
        if (!entry.decoded && entry.copyPlanned && source != target)
            target.deleteFile();
    }
    // Also sent after a cancel, so a progress display can close on index == count.
    if (progress)
        progress (count, count, {});
}

juce::String stemImportSummary (int imported, int skipped, int unreadable, int cancelled)
{
    // Counts of 0 are left out: 1, 0, 2, 0 gives "Imported 1 stem; 2 could not be read".
    juce::StringArray parts;
    if (imported > 0)
        parts.add ("Imported " + juce::String (imported) + (imported == 1 ? " stem" : " stems"));
    if (skipped > 0)
        parts.add (juce::String (skipped) + " skipped (track limit reached)");
    if (unreadable > 0)
        parts.add (juce::String (unreadable) + " could not be read");
    if (cancelled > 0)
        parts.add (juce::String (cancelled) + " cancelled");
    return parts.isEmpty() ? juce::String ("No audio files were imported") : parts.joinIntoString ("; ");
}
} // namespace Virodad
