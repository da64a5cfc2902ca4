/*
 * Decodes MP3 streams to 32-bit float through libmpg123 and offers them as a JUCE reader; there is
 * no writer. createReaderFor() hands out an Mp3Reader only after open() has fixed the format,
 * measured the length and gone back to the start. From then on readSamples() decodes in blocks and
 * tracks the decoder's place in `position`, seeking only when a request does not continue from
 * there. The decoder handle reads from the stream that the reader owns, so the handle has to go
 * first.
 */
#include "Common/Mp3AudioFormat.h"

#include <mpg123.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

namespace
{
// libmpg123 reads the JUCE stream through these two calls.
mpg123_ssize_t readStream (void* handle, void* buffer, size_t bytes)
{
    auto* in = static_cast<juce::InputStream*> (handle);
    const int got = in->read (buffer, (int)std::min<size_t> (bytes, INT_MAX));
    // To the library 0 means the stream has ended and -1 that reading failed, so the two must stay
    // apart.
    return got < 0 ? -1 : (mpg123_ssize_t)got;
}

off_t seekStream (void* handle, off_t offset, int whence)
{
    auto* in = static_cast<juce::InputStream*> (handle);
    juce::int64 base = 0;
    if (whence == SEEK_CUR)
        base = in->getPosition();
    else if (whence == SEEK_END)
    {
        base = in->getTotalLength();
        if (base < 0)
            return -1;
    }
    else if (whence != SEEK_SET)
        return -1;
    // From SEEK_END the offset is normally negative: -128 on a stream of 1000 bytes lands on 872.
    const auto target = base + (juce::int64)offset;
    if (target < 0 || !in->setPosition (target))
        return -1;
    return (off_t)in->getPosition();
}

// Runs once for the process and remembers a failure, so later open() calls then fail too.
bool libraryReady()
{
    // A no-op in current versions; older ones want it once before any handle.
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}

class Mp3Reader final : public juce::AudioFormatReader
{
public:
    explicit Mp3Reader (juce::InputStream* source) : juce::AudioFormatReader (source, "MP3 file") {}

    ~Mp3Reader() override
    {
        // This runs before the base class destructor deletes the stream, so the library lets go of
        // it while it still exists. The handle is null when open() stopped before creating one.
        if (handle != nullptr)
        {
            mpg123_close (handle);
            mpg123_delete (handle);
        }
    }

    bool open()
    {
        if (!libraryReady())
            return false;
        int error = MPG123_OK;
        handle = mpg123_new (nullptr, &error);
        if (handle == nullptr)
            return false;
        // Gapless mode trims encoder delay and padding where the file states them, so the length
        // and positions count the samples that remain.
        mpg123_param (handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
        // Float output at whatever rate the stream has, never resampled.
        mpg123_format_none (handle);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates (&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format (handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

        if (mpg123_replace_reader_handle (handle, readStream, seekStream, nullptr) != MPG123_OK
            || mpg123_open_handle (handle, input) != MPG123_OK)
            return false;
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat (handle, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_FLOAT_32
            || rate <= 0 || channels < 1 || channels > 2)
            return false;
        // The exact length needs every frame header (and a seekable stream).
        if (mpg123_scan (handle) != MPG123_OK)
            return false;
        // Counted in samples per channel, not bytes. The seek back makes the decoder agree with
        // `position`, which starts at 0, so a first read from the start needs no seek of its own.
        const auto frames = mpg123_length (handle);
        if (frames <= 0 || mpg123_seek (handle, 0, SEEK_SET) != 0)
            return false;

        sampleRate = (double)rate;
        numChannels = (unsigned int)channels;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = (juce::int64)frames;
        streamRate = rate;
        streamChannels = channels;
        // Room for one interleaved block: 4096 stereo frames take 8192 floats. A read must never
        // ask for more frames than this.
        block.resize ((size_t)(blockFrames * channels));
        return true;
    }

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        // Zeroes what lies past the end and cuts numSamples to what the file still has, so it can
        // come back as 0 or negative.
        clearSamplesBeyondAvailableLength (destSamples, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                           numSamples, lengthInSamples);
        if (numSamples <= 0)
            return true;
        if (startSampleInFile != position && !seekTo (startSampleInFile))
        {
            clear (destSamples, numDestChannels, startOffsetInDestBuffer, numSamples);
            return false;
        }

        const int channels = streamChannels;
        while (numSamples > 0)
        {
            // With full blocks, a request for 10000 samples is decoded as 4096, 4096 and 1808.
            const int wanted = std::min (numSamples, blockFrames);
            size_t bytes = 0;
            const int result = mpg123_read (handle, block.data(), (size_t)(wanted * channels) * sizeof (float), &bytes);
            const int frames = std::min (wanted, (int)(bytes / (sizeof (float) * (size_t)channels)));
            // With usesFloatingPointData set, JUCE takes these int buffers to hold floats, hence
            // the cast. A null channel is one the caller does not want.
            for (int c = 0; c < std::min (numDestChannels, channels); ++c)
                if (auto* dest = reinterpret_cast<float*> (destSamples[c]))
                    for (int i = 0; i < frames; ++i)
                        dest[startOffsetInDestBuffer + i] = block[(size_t)(i * channels + c)];
            // Only decoded frames count, so after a short read the next request in sequence no
            // longer matches `position` and seeks first.
            position += frames;
            startOffsetInDestBuffer += frames;
            numSamples -= frames;
            if (frames > 0)
                continue;
            // The library can report a format without delivering samples; reading goes on only if
            // it is the one open() found, since the block's size and layout depend on it.
            if (result == MPG123_NEW_FORMAT && sameFormat())
                continue;
            // The end, a damaged frame the decoder gave up on, or a stream
            // whose format changed: what is left reads as silence.
            break;
        }
        clear (destSamples, numDestChannels, startOffsetInDestBuffer, numSamples);
        return true;
    }

private:
    static constexpr int blockFrames = 4096;

    bool seekTo (juce::int64 frame)
    {
        const auto reached = mpg123_seek (handle, (off_t)frame, SEEK_SET);
        if (reached < 0)
            return false;
        // Kept even when it is not the frame asked for, so the next request is compared with where
        // the decoder really is.
        position = (juce::int64)reached;
        return position == frame;
    }

    bool sameFormat()
    {
        long rate = 0;
        int channels = 0, encoding = 0;
        return mpg123_getformat (handle, &rate, &channels, &encoding) == MPG123_OK && rate == streamRate
               && channels == streamChannels && encoding == MPG123_ENC_FLOAT_32;
    }

    void clear (int* const* destSamples, int numDestChannels, int offset, int count) const
    {
        if (count <= 0)
            return;
        for (int c = 0; c < numDestChannels; ++c)
            if (destSamples[c] != nullptr)
                std::fill_n (reinterpret_cast<float*> (destSamples[c]) + offset, count, 0.0f);
    }

    mpg123_handle* handle = nullptr;
    long streamRate = 0;
    int streamChannels = 0;
    juce::int64 position = 0;
    std::vector<float> block;
};
} // namespace

namespace Virodad
{
Mp3AudioFormat::Mp3AudioFormat() : juce::AudioFormat ("MP3 file", ".mp3") {}

juce::Array<int> Mp3AudioFormat::getPossibleSampleRates()
{
    return {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
}

juce::Array<int> Mp3AudioFormat::getPossibleBitDepths()
{
    return {32};
}

juce::AudioFormatReader* Mp3AudioFormat::createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails)
{
    if (source == nullptr)
        return nullptr;
    auto reader = std::make_unique<Mp3Reader> (source);
    if (reader->open())
        return reader.release();
    // The base class destructor deletes `input`, so clearing it leaves the stream with the caller;
    // otherwise the stream goes with the failed reader.
    if (!deleteStreamIfOpeningFails)
        reader->input = nullptr;
    return nullptr;
}

juce::AudioFormatWriter* Mp3AudioFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                          const juce::StringPairArray&, int)
{
    return nullptr;
}
} // namespace Virodad
