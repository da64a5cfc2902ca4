#include "shell/ops/SampleImportDecode.h"

#include <limits>

namespace Virodad
{
LoadedAudio loadAudioFileIntoBuffer (juce::AudioFormatManager& formats, const juce::String& path)
{
    LoadedAudio loaded;
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (path)));
    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->numChannels == 0 || reader->lengthInSamples <= 0)
        return loaded;
    auto frames = juce::jmin (reader->lengthInSamples, (juce::int64) std::numeric_limits<int>::max());
    // A PCM file holds no more frames than its bytes can carry: a damaged
    // header must not make a few bytes decode into gigabytes of silence.
    const auto format = reader->getFormatName();
    if (format.containsIgnoreCase ("WAV") || format.containsIgnoreCase ("AIFF"))
    {
        const auto bytesPerFrame = (juce::int64) juce::jmax (1u, reader->bitsPerSample / 8) * reader->numChannels;
        frames = juce::jmin (frames, juce::File (path).getSize() / bytesPerFrame);
    }
    // Larger audio than the samplers take (1 GiB decoded) is refused as they refuse it.
    constexpr juce::int64 maximumDecodedBytes = ((juce::int64) 1 << 30) - 4096;
    if (frames <= 0 || frames * (juce::int64) reader->numChannels * (juce::int64) sizeof (float) > maximumDecodedBytes)
        return loaded;
    const auto length = (int) frames;
    try
    {
        loaded.buffer.setSize ((int) reader->numChannels, length);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
    reader->read (&loaded.buffer, 0, length, 0, true, true);
    loaded.sampleRate = reader->sampleRate;
    return loaded;
}

void decodeSampleImports (juce::Array<PreparedSampleImport>& entries, const std::function<bool()>& cancel,
                          const SampleImportProgress& progress)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const int count = entries.size();
    for (int i = 0; i < count; ++i)
    {
        if (cancel && cancel())
            break;
        auto& entry = entries.getReference (i);
        if (progress)
            progress (i, count, entry.sourceFile);
        entry.attempted = true;
        const juce::File source (entry.sourceFile), target (entry.audioFile);
        bool copied = !entry.copyPlanned || source == target;
        if (!copied)
        {
            if (target.exists())
                target.deleteFile();
            copied = source.copyFileTo (target);
        }
        if (!copied)
        {
            target.deleteFile();
            continue;
        }
        auto loaded = loadAudioFileIntoBuffer (formats, entry.audioFile);
        entry.decoded = loaded.sampleRate > 0.0 && loaded.buffer.getNumChannels() > 0 && loaded.buffer.getNumSamples() > 0;
        entry.buffer = std::move (loaded.buffer);
        entry.sampleRate = loaded.sampleRate;
        if (!entry.decoded && entry.copyPlanned && source != target)
            target.deleteFile();
    }
    if (progress)
        progress (count, count, {});
}

juce::String stemImportSummary (int imported, int skipped, int unreadable, int cancelled)
{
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
