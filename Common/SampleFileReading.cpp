#include "Common/SampleFileReading.h"

#include "Common/AudioFormats.h"
#include "Common/RegularFile.h"
#include "Common/StrictUtf8.h"
#include "Common/XmlTextGuard.h"

#include <algorithm>
#include <limits>
#include <new>

namespace Virodad
{
namespace
{
// A file of more chunks than this is not a recording.
constexpr int maxWavChunks = 10000;
// Metadata text beyond this is not a take's notes.
constexpr juce::int64 maxTextChunkBytes = juce::int64 (16) << 20;

bool readTag (juce::InputStream& in, char (&tag)[4])
{
    return in.read (tag, 4) == 4;
}

bool tagIs (const char (&tag)[4], const char* name)
{
    return std::equal (tag, tag + 4, name);
}

// The chunks JUCE's WAV reader reads; at an empty chunk of any other kind it stops.
bool isChunkJuceReads (const char (&tag)[4])
{
    for (const auto* name : {"fmt ", "data", "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn"})
        if (tagIs (tag, name))
            return true;
    return false;
}

bool isUncompressedFormat (const juce::AudioFormatReader& reader)
{
    return reader.getFormatName() == "WAV file" || reader.getFormatName() == "AIFF file";
}
} // namespace

bool wavTextChunkIsReadable (juce::InputStream& in, juce::int64 chunkPosition)
{
    const auto total = in.getTotalLength();
    const auto bodyStart = chunkPosition + 8;
    if (chunkPosition < 0 || bodyStart > total || !in.setPosition (chunkPosition + 4))
        return false;
    const auto size = (juce::int64)(juce::uint32)in.readInt();
    const auto readable = std::min<juce::int64> (size, total - bodyStart);
    juce::MemoryBlock text;
    if (readable > maxTextChunkBytes || in.readIntoMemoryBlock (text, (ssize_t)readable) != (size_t)readable
        || !isStrictUtf8 (text.getData(), text.getSize()))
        return false;
    const auto xml = juce::String::fromUTF8 (static_cast<const char*> (text.getData()), (int)text.getSize());
    return xmlParserCanFinish (xml) && xmlNestsNoDeeperThan (xml);
}

WavDataExtent readWavDataExtent (juce::InputStream& in)
{
    WavDataExtent extent;
    const auto total = in.getTotalLength();
    char tag[4];
    if (total < 12 || !in.setPosition (0) || !readTag (in, tag))
        return extent;
    const bool sixtyFour = tagIs (tag, "RF64") || tagIs (tag, "BW64");
    if (!sixtyFour && !tagIs (tag, "RIFF"))
        return extent;
    // The RIFF size is as unreliable as the data size; JUCE's reader walks no further than it
    // (or than the 64-bit size), and it is only an end to the walk here.
    const auto riffSize = (juce::int64)(juce::uint32)in.readInt();
    if (!readTag (in, tag) || !tagIs (tag, "WAVE"))
        return extent;
    auto walkEnd = sixtyFour ? total : std::min (total, 8 + riffSize);

    // The walk is the one JUCE's reader makes, so that the chunks judged here are the ones it
    // reads: a 64-bit file's sizes come from a "ds64" chunk only where it comes first, and its
    // data size then stands for every data chunk's own.
    juce::int64 ds64DataBytes = -1;
    juce::int64 position = 12;
    // As the reader, a chunk starting before the end is read whole.
    for (int chunk = 0; position < walkEnd && position + 8 <= total; ++chunk)
    {
        // A file of tiny chunks is not a recording, and what lies past them goes unjudged.
        if (chunk == maxWavChunks)
        {
            extent.tooManyChunks = true;
            return extent;
        }
        if (!in.setPosition (position) || !readTag (in, tag))
            break;
        const auto size = (juce::int64)(juce::uint32)in.readInt();
        const auto bodyStart = position + 8;

        if (tagIs (tag, "ds64") && position == 12 && size >= 28)
        {
            // Unsigned, as the reader takes it: a size with its top bit set walks the whole file.
            const auto riff64 = (juce::uint64)in.readInt64();
            walkEnd = riff64 >= (juce::uint64)total ? total : std::min<juce::int64> (total, 8 + (juce::int64)riff64);
            ds64DataBytes = in.readInt64();
        }
        else if (size == 0 && !isChunkJuceReads (tag))
        {
            break; // where JUCE's reader stops
        }
        else if (tagIs (tag, "data") && !extent.found)
        {
            auto declared = size;
            if (sixtyFour && ds64DataBytes > 0)
                declared = ds64DataBytes;
            declared = std::max<juce::int64> (declared, 0);
            extent.found = true;
            extent.dataStart = bodyStart;
            extent.declaredBytes = declared;
            extent.presentBytes = std::clamp<juce::int64> (total - bodyStart, 0, declared);
            // A cut-off take ends inside its audio; chunks after complete audio are still read.
            if (bodyStart + declared >= total)
                return extent;
            position = bodyStart + declared + (declared & 1);
            continue;
        }
        else if (tagIs (tag, "data") && sixtyFour && ds64DataBytes > 0)
        {
            position = bodyStart + ds64DataBytes + (ds64DataBytes & 1);
            continue;
        }
        else if (size > total)
        {
            extent.oversizedChunk = true;
            extent.oversizedChunkPosition = position;
            return extent;
        }
        else if (tagIs (tag, "fmt "))
        {
            // JUCE's reader divides by a negative rate (a fault at the lowest one); no file has one.
            in.skipNextBytes (4);
            if (in.readInt() < 0)
            {
                extent.badFormatChunk = true;
                return extent;
            }
        }
        else if (tagIs (tag, "iXML") || tagIs (tag, "axml"))
        {
            if (!wavTextChunkIsReadable (in, position))
                extent.unreadableTextChunks.push_back ({position, juce::String (tag, 4)});
        }
        position = bodyStart + size + (size & 1);
    }
    return extent;
}

juce::int64 framesPresent (const juce::AudioFormatReader& reader, juce::int64 sourceBytes,
                           const WavDataExtent* wavExtent)
{
    auto frames = reader.lengthInSamples;
    const auto channels = (juce::int64)reader.numChannels;
    if (frames <= 0 || channels <= 0)
        return 0;

    sourceBytes = std::max<juce::int64> (0, sourceBytes);
    if (isUncompressedFormat (reader))
    {
        const auto bytesPerFrame = channels * (juce::int64)(reader.bitsPerSample / 8);
        if (bytesPerFrame <= 0)
            return 0;
        const auto present = wavExtent != nullptr && wavExtent->found ? wavExtent->presentBytes : sourceBytes;
        frames = std::min (frames, present / bytesPerFrame);
    }
    else
    {
        const auto expandable = (sourceBytes + 4096) * maxCompressionRatio;
        frames = std::min (frames, expandable / (channels * (juce::int64)sizeof (float)));
    }

    frames = std::min (frames, maxDecodedSampleBytes / (channels * (juce::int64)sizeof (float)));
    return std::min<juce::int64> (frames, std::numeric_limits<int>::max());
}

juce::int64 framesPresentInFile (const juce::AudioFormatReader& reader, const juce::File& file)
{
    WavDataExtent extent;
    if (reader.getFormatName() == "WAV file")
        if (juce::FileInputStream in (file); in.openedOk())
            extent = readWavDataExtent (in);
    return framesPresent (reader, file.getSize(), &extent);
}

std::unique_ptr<juce::AudioFormatReader> openSampleFileReader (juce::AudioFormatManager& formats,
                                                               const juce::File& file, juce::String& why)
{
    if (!isRegularFile (file))
    {
        why = "not a regular file";
        return nullptr;
    }

    if (juce::FileInputStream in (file); in.openedOk())
        if (const auto extent = readWavDataExtent (in); extent.refused())
        {
            why = juce::String ("a damaged WAV header (") + extent.refusal() + ")";
            return nullptr;
        }

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->numChannels < 1 || !(reader->sampleRate > 0.0))
    {
        why = "not a readable audio file";
        return nullptr;
    }
    return reader;
}

bool readWholeSampleFile (const juce::File& file, SampleFileAudio& result, juce::String& why)
{
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    const auto reader = openSampleFileReader (formats, file, why);
    if (reader == nullptr)
        return false;

    const auto frames = framesPresentInFile (*reader, file);
    if (frames <= 0)
    {
        why = "holds no audio";
        return false;
    }

    try
    {
        juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)frames);
        if (!reader->read (&audio, 0, (int)frames, 0, true, true))
        {
            why = "could not be read";
            return false;
        }
        result.audio = std::move (audio);
        result.sampleRate = reader->sampleRate;
        return true;
    }
    catch (const std::bad_alloc&)
    {
        why = "does not fit in memory";
        return false;
    }
}

SampleFileCheck checkSampleFile (const juce::File& file)
{
    if (!isRegularFile (file))
        return SampleFileCheck::notRegular;
    if (file.getSize() > maxDecodedSampleBytes)
        return SampleFileCheck::tooLarge;
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    juce::String why;
    const auto reader = openSampleFileReader (formats, file, why);
    return reader != nullptr && framesPresentInFile (*reader, file) > 0 ? SampleFileCheck::usable : SampleFileCheck::notAudio;
}
} // namespace Virodad
