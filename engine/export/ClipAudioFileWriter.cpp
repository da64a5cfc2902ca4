/*
 * Checks the audio, finds the MP3 encoder if one is needed, makes the folder, then writes to a
 * temporary file that takes the target's place as the last step. The extension picks the route:
 * MP3 goes through an intermediate WAV file and the external encoder, every other extension
 * through one JUCE writer. A failing step returns its code at once, so the target is not replaced
 * by a partial file.
 */
#include "engine/export/ClipAudioFileWriter.h"

#include "engine/export/Mp3Encoder.h"
#include "engine/export/SongExport.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr int streamBufferBytes = 32768;
// Ten minutes, 600000 ms, passed to the encoder as its time limit.
constexpr int encodeTimeoutMs = 10 * 60 * 1000;

constexpr int foldersSearchedForEncoder = 6;
AudioFileWriteResult failure (int code, const char* message) { return { code, message }; }

// bits and qualityIndex come in as the caller's wishes and are overwritten only where the format
// fixes them: "x.flac" turns 16 into 24, while "x.aiff" leaves it alone. An unknown or absent
// extension falls through to WAV.
std::unique_ptr<juce::AudioFormat> formatFor (const juce::File& target, int& bits, int& qualityIndex)
{
    if (target.hasFileExtension ("flac"))
    {
        bits = 24;
        return std::make_unique<juce::FlacAudioFormat>();
    }
    if (target.hasFileExtension ("aif;aiff"))
        return std::make_unique<juce::AiffAudioFormat>();
    if (target.hasFileExtension ("ogg"))
    {
        bits = 16;
        qualityIndex = 8; // "256 kbps"
        return std::make_unique<juce::OggVorbisAudioFormat>();
    }
    return std::make_unique<juce::WavAudioFormat>();
}

// Writes the samples into a file of the format; the writer owns the stream.
AudioFileWriteResult writeWith (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& buffer,
                                double sampleRate, int bits, int qualityIndex)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file, streamBufferBytes);
    if (! stream->openedOk())
        return failure (3, "Could not create output file.");

    // The writer takes over the stream only when it is created; on null the stream is still owned
    // here and is closed by its unique_ptr.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
        stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), bits, {}, qualityIndex));
    if (writer == nullptr)
        return failure (4, "Could not create audio writer for the selected format.");
    // The writer deletes the stream from here on, so letting go of it prevents a double delete.
    stream.release();

    const bool ok = writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    // Destroying the writer finishes the header and closes the file, which must happen before the
    // encoder reads it or it is moved over the target.
    writer.reset();
    if (! ok)
        return failure (5, "Failed while writing audio data.");
    return {};
}
} // namespace

juce::File findInToolsLameUpwards (const juce::String& fileName, const juce::File& startFolder)
{
    auto folder = startFolder;
    // From /a/b the folders tried are /a/b, /a and /, and then the walk ends early.
    for (int tried = 0; tried < foldersSearchedForEncoder; ++tried)
    {
        const auto candidate = folder.getChildFile ("Tools").getChildFile ("Lame").getChildFile (fileName);
        if (candidate.existsAsFile())
            return candidate;
        const auto parent = folder.getParentDirectory();
        // The root is its own parent, so without this test the same folder would be searched again
        // until the count ran out.
        if (parent == folder || ! parent.isDirectory())
            break;
        folder = parent;
    }
    return {};
}

AudioFileWriteResult writeAudioBufferToFile (const juce::File& target, const juce::AudioBuffer<float>& buffer,
                                             double sampleRate, int bitsPerSample)
{
    // An empty buffer or a rate of zero or less ends here, before the disk is touched.
    if (buffer.getNumChannels() < 1 || buffer.getNumSamples() < 1 || sampleRate <= 0.0)
        return failure (1, "Clip has no audio data to save.");

    const bool mp3 = target.hasFileExtension ("mp3");
    juce::File encoder;
    if (mp3)
    {
        // The executable's folder and its ancestors come before the working directory, so an
        // encoder found there wins.
        encoder = findInToolsLameUpwards ("lame.exe",
                                          juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory());
        if (encoder == juce::File())
            encoder = findInToolsLameUpwards ("lame.exe", juce::File::getCurrentWorkingDirectory());
#if ! JUCE_WINDOWS
        // No lame.exe runs here: the system's packaged encoder stands in for it.
        if (encoder == juce::File())
        {
            juce::StringArray searched;
            encoder = Virodad::findOnProgramPath ("lame", searched);
        }
#endif
        if (encoder == juce::File())
            return failure (2, "Could not find lame.exe. Place it in Tools/Lame/ next to the executable to enable MP3 export.");
    }

    // The temporary file sits beside the target, so the folder has to exist first. The encoder
    // search came earlier, so a missing encoder leaves no new folder behind.
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return failure (3, "Could not create destination folder.");

    // Both temporaries are removed when they go out of scope unmoved.
    juce::TemporaryFile temporary (target);
    if (mp3)
    {
        // The encoder reads a finished 16-bit WAV file and writes the MP3.
        juce::TemporaryFile wav (target.withFileExtension (".wav"));
        juce::WavAudioFormat wavFormat;
        // Always 16 bits here, whatever bitsPerSample says.
        if (auto written = writeWith (wavFormat, wav.getFile(), buffer, sampleRate, 16, 0); written.code != 0)
            return written;
        juce::String error;
        const Virodad::LameMp3Encoder lame (encoder);
        if (! lame.encode (wav.getFile(), temporary.getFile(), Virodad::LameMp3Encoder::qualityOptionForBitRate (192000),
                           sampleRate, encodeTimeoutMs, error))
            return failure (5, "Failed while writing audio data.");
    }
    else
    {
        // A local copy, since formatFor may replace the caller's depth.
        auto bits = bitsPerSample;
        auto qualityIndex = 0;
        const auto format = formatFor (target, bits, qualityIndex);
        if (auto written = writeWith (*format, temporary.getFile(), buffer, sampleRate, bits, qualityIndex); written.code != 0)
            return written;
    }

    // Reached only after a complete write or encode.
    if (! temporary.overwriteTargetFileWithTemporary())
        return failure (6, "Could not overwrite existing file.");
    return {};
}
