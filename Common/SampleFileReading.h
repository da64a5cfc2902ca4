#pragma once

// Reading whole audio files from outside (samples, rendered takes) without
// trusting their headers: a recorder cut off leaves a data size larger than
// the file, and a hostile header can declare gigabytes in a few bytes. The
// frame count is clamped to what the file can hold, the decoded size is
// capped, and an allocation that still fails is a failed read. Any thread.

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace Virodad
{
// Decoded float audio a single file may take: over three hours of stereo at 48 kHz.
constexpr juce::int64 maxDecodedSampleBytes = juce::int64 (4) << 30;
// The most a compressed file may expand (silence in FLAC reaches about 1000).
constexpr juce::int64 maxCompressionRatio = 4096;

// Where the data chunk of a RIFF, RF64 or BW64 WAV starts and how many of its
// declared bytes the stream holds.
struct WavDataExtent
{
    bool found = false;
    juce::int64 dataStart = 0;
    juce::int64 declaredBytes = 0;
    juce::int64 presentBytes = 0;
    // A chunk other than the audio that declares more bytes than the whole file: JUCE's reader
    // would allocate its declared size, so such a file is refused before it reads it.
    bool oversizedChunk = false;
    juce::int64 oversizedChunkPosition = -1; // where that chunk starts
    // Where each "iXML" or "axml" chunk starts that is not well-formed UTF-8 (JUCE's reader turns it
    // into a string and its string code then reads past the chunk) or XML its parser cannot finish.
    // The WAV reader (GuardedWavAudioFormat) skips each such chunk its walk meets and reads the audio.
    struct TextChunk
    {
        juce::int64 position = 0;
        juce::String tag;
    };
    std::vector<TextChunk> unreadableTextChunks;

    // A format chunk with a negative sample rate, which JUCE's reader divides by.
    bool badFormatChunk = false;
    // More chunks than any recording has: what follows them is not judged.
    bool tooManyChunks = false;

    bool refused() const noexcept { return oversizedChunk || badFormatChunk || tooManyChunks; }
    // What is wrong with a refused file, for its error.
    const char* refusal() const noexcept
    {
        return oversizedChunk ? "a chunk larger than the file"
                              : badFormatChunk ? "a negative sample rate" : "too many chunks";
    }
};
WavDataExtent readWavDataExtent (juce::InputStream& in);

// Whether the "iXML" or "axml" chunk starting at `chunkPosition` is well-formed UTF-8 and XML
// JUCE's parser can finish (see above); moves the stream.
bool wavTextChunkIsReadable (juce::InputStream& in, juce::int64 chunkPosition);

// The frames of `reader` (made from `file`) that the file can really supply,
// within the decoded-size cap; 0 when none.
juce::int64 framesPresentInFile (const juce::AudioFormatReader& reader, const juce::File& file);

// The same from the source's size and, for a WAV, its data extent (may be null).
juce::int64 framesPresent (const juce::AudioFormatReader& reader, juce::int64 sourceBytes,
                           const WavDataExtent* wavExtent);

struct SampleFileAudio
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

// A reader for `file` when it is a regular audio file with at least one channel, a positive
// rate and, for a WAV, no chunk declaring more bytes than the file (JUCE's reader would
// allocate that size); else null with the reason. Read at most framesPresentInFile() frames.
std::unique_ptr<juce::AudioFormatReader> openSampleFileReader (juce::AudioFormatManager& formats,
                                                               const juce::File& file, juce::String& why);

// The whole file decoded; false (with the reason) when it is not a regular
// file, not audio, holds no frames or does not fit in memory.
bool readWholeSampleFile (const juce::File& file, SampleFileAudio& result, juce::String& why);

// Whether a file named from outside (a project's clip, an imported project's
// media) may be copied in as a sample: a regular file no larger than the
// decoded audio one sample may take, that opens through the audio readers
// and holds frames. Anything else is left where it is.
enum class SampleFileCheck
{
    usable,
    notRegular,
    tooLarge,
    notAudio
};
SampleFileCheck checkSampleFile (const juce::File& file);
} // namespace Virodad
