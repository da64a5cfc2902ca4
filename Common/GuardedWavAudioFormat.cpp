#include "Common/GuardedWavAudioFormat.h"

#include "Common/AppLog.h"
#include "Common/SampleFileReading.h"

#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace Virodad
{
namespace
{
// The stream as read, with the tags at the given positions read as "JUNK": the reader skips
// those chunks by their sizes, which are left as they are. While the reader opens, each tag of a
// chunk it parses, walks or sizes a block from is judged where it reads it, so a chunk is judged
// wherever its own walk finds it (a header field spelling such a tag is judged the same way); the
// audio read afterwards passes unchanged.
class MaskedTagsInputStream : public juce::InputStream
{
public:
    MaskedTagsInputStream (juce::InputStream* sourceToOwn, std::vector<juce::int64> tagPositions)
        : source (sourceToOwn), tags (std::move (tagPositions))
    {
    }

    // Gives the source back unread, for a caller that keeps it.
    juce::InputStream* releaseSource() { return source.release(); }

    void stopJudgingChunks() { judgingChunks = false; }
    const juce::StringArray& skippedTextTags() const { return skipped; }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source->setPosition (newPosition); }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        const auto start = source->getPosition();
        const auto got = source->read (destBuffer, maxBytesToRead);
        auto* bytes = static_cast<char*> (destBuffer);
        for (const auto tag : tags)
            for (juce::int64 i = 0; i < 4; ++i)
                if (const auto at = tag + i - start; at >= 0 && at < got)
                    bytes[at] = "JUNK"[i];
        if (judgingChunks && got == 4)
            if (const auto kind = kindOfTag (bytes); kind != TagKind::other)
            {
                const juce::String tag (bytes, 4);
                const auto skip = kind == TagKind::text ? !wavTextChunkIsReadable (*source, start)
                                                        : declaresMoreThanTheStream (start) || (kind == TagKind::list && listLoopsForever (start));
                source->setPosition (start + got);
                if (skip)
                {
                    std::memcpy (bytes, "JUNK", 4);
                    if (kind == TagKind::text)
                        skipped.add (tag);
                }
            }
        return got;
    }

private:
    enum class TagKind
    {
        other,
        text,  // parsed as XML
        list,  // walked entry by entry
        sized  // read into a block of its declared size
    };

    static TagKind kindOfTag (const char* bytes)
    {
        const auto is = [bytes] (const char* name) { return std::memcmp (bytes, name, 4) == 0; };
        if (is ("iXML") || is ("axml"))
            return TagKind::text;
        if (is ("LIST"))
            return TagKind::list;
        if (is ("bext") || is ("smpl") || is ("inst") || is ("INST") || is ("cue ") || is ("acid") || is ("Trkn"))
            return TagKind::sized;
        return TagKind::other;
    }

    // JUCE's reader allocates a chunk's declared size before it reads it.
    bool declaresMoreThanTheStream (juce::int64 position)
    {
        if (!source->setPosition (position + 4))
            return false;
        return (juce::int64)(juce::uint32)source->readInt() > source->getTotalLength();
    }

    // JUCE's reader walks an "adtl" list until it reaches the list's declared end (its pad byte
    // included), which it never does where that end lies past the end of the stream.
    bool listLoopsForever (juce::int64 position)
    {
        if (!source->setPosition (position + 4))
            return false;
        const auto size = (juce::int64)(juce::uint32)source->readInt();
        char kind[4] = {};
        return source->read (kind, 4) == 4 && std::memcmp (kind, "adtl", 4) == 0
            && position + 8 + size + (size & 1) > source->getTotalLength();
    }

    std::unique_ptr<juce::InputStream> source;
    std::vector<juce::int64> tags;
    bool judgingChunks = true;
    juce::StringArray skipped;
};

void logSkippedOnce (const juce::String& path, const juce::StringArray& skippedTags)
{
    static std::mutex lock;
    static std::set<juce::String> logged;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (!logged.insert (path).second)
            return;
    }
    juce::StringArray tags (skippedTags);
    tags.removeDuplicates (false);
    AppLog::write ("Skipped " + juce::String (skippedTags.size()) + " unreadable "
                   + tags.joinIntoString (" and ") + " metadata chunk(s) in " + path + "; its audio is read without them.");
}
} // namespace

juce::AudioFormatReader* GuardedWavAudioFormat::createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails)
{
    if (source == nullptr)
        return nullptr;
    // The header is walked only in a stream read from its start (the chunk positions are the
    // file's own); the text chunks are judged in any.
    std::vector<juce::int64> positions;
    if (source->getPosition() == 0)
    {
        const auto extent = readWavDataExtent (*source);
        source->setPosition (0);
        // A negative rate would be divided by, and past too many chunks nothing is judged:
        // such a header opens no reader.
        if (extent.badFormatChunk || extent.tooManyChunks)
        {
            if (deleteStreamIfOpeningFails)
                delete source;
            return nullptr;
        }
        // A chunk that runs past the end of the file is skipped: the framework's reader would
        // size its tables from its contents (a cue count of billions).
        if (extent.oversizedChunkPosition >= 0)
            positions.push_back (extent.oversizedChunkPosition);
    }
    const auto start = source->getPosition();
    auto masked = std::make_unique<MaskedTagsInputStream> (source, std::move (positions));
    if (auto* reader = juce::WavAudioFormat::createReaderFor (masked.get(), false))
    {
        masked->stopJudgingChunks();
        if (auto* file = dynamic_cast<juce::FileInputStream*> (source); file != nullptr && !masked->skippedTextTags().isEmpty())
            logSkippedOnce (file->getFile().getFullPathName(), masked->skippedTextTags());
        masked.release(); // the reader owns it now, and through it the source
        return reader;
    }
    masked->releaseSource();
    masked.reset();
    source->setPosition (start);
    if (deleteStreamIfOpeningFails)
        delete source;
    return nullptr;
}
} // namespace Virodad
