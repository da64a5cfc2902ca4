// Imported audio files: any bytes, saved under one of the extensions the
// stem import offers, decoded as the import decodes them. Decoding must not
// crash; a decoded file has audio, a failed one none.

#include "fuzz/FuzzInput.h"

#include "shell/ops/SampleImportDecode.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // ".mp3" is left out: JUCE's MP3 decoder has an open finding of its own
    // (the audio_file_info entry in quarantine.txt).
    static const char* const extensions[] = {".wav", ".flac", ".ogg", ".aiff"};
    if (size < 1)
        return 0;
    const juce::TemporaryFile temporary (extensions[data[0] % 4]);
    {
        // A stream, not replaceWithData: that deletes the file for empty data.
        juce::FileOutputStream out (temporary.getFile());
        if (!out.openedOk())
            return 0;
        out.write (data + 1, size - 1);
    }

    juce::Array<Virodad::PreparedSampleImport> entries;
    Virodad::PreparedSampleImport entry;
    entry.sourceFile = entry.audioFile = temporary.getFile().getFullPathName();
    entries.add (std::move (entry));
    Virodad::decodeSampleImports (entries, {}, {});
    const auto& e = entries.getReference (0);
    VirodadFuzz::check (e.attempted, "the one entry is reached");
    VirodadFuzz::check (e.decoded == (e.sampleRate > 0.0 && e.buffer.getNumSamples() > 0 && e.buffer.getNumChannels() > 0),
                        "decoded exactly when there is audio");
    VirodadFuzz::check (temporary.getFile().existsAsFile(), "a file used in place is never deleted");
    return 0;
}
