#include "Common/GuardedWavAudioFormat.h"

#include "Common/AppLog.h"
#include "Common/SampleFileReading.h"

#include <mutex>
#include <set>
#include <vector>

namespace Virodad
{
namespace
{
// The stream as read, with the tags at the given positions read as "JUNK":
// the reader skips those chunks by their sizes, which are left as they are.
class MaskedTagsInputStream : public juce::InputStream
{
public:
    MaskedTagsInputStream (juce::InputStream* sourceToOwn, std::vector<juce::int64> tagPositions)
        : source (sourceToOwn), tags (std::move (tagPositions))
    {
    }

    // Gives the source back unread, for a caller that keeps it.
    juce::InputStream* releaseSource() { return source.release(); }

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
        return got;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    std::vector<juce::int64> tags;
};

void logSkippedOnce (const juce::String& path, const WavDataExtent& extent)
{
    static std::mutex lock;
    static std::set<juce::String> logged;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (!logged.insert (path).second)
            return;
    }
    juce::StringArray tags;
    for (const auto& chunk : extent.unreadableTextChunks)
        tags.addIfNotAlreadyThere (chunk.tag);
    AppLog::write ("Skipped " + juce::String (extent.unreadableTextChunks.size()) + " unreadable "
                   + tags.joinIntoString (" and ") + " metadata chunk(s) in " + path + "; its audio is read without them.");
}
} // namespace

juce::AudioFormatReader* GuardedWavAudioFormat::createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails)
{
    if (source == nullptr)
        return nullptr;
    // The chunk positions are the file's own: only a stream read from its start is looked at.
    if (source->getPosition() != 0)
        return juce::WavAudioFormat::createReaderFor (source, deleteStreamIfOpeningFails);
    const auto extent = readWavDataExtent (*source);
    source->setPosition (0);
    if (extent.unreadableTextChunks.empty() && extent.oversizedChunkPosition < 0)
        return juce::WavAudioFormat::createReaderFor (source, deleteStreamIfOpeningFails);

    std::vector<juce::int64> positions;
    for (const auto& chunk : extent.unreadableTextChunks)
        positions.push_back (chunk.position);
    // A chunk that runs past the end of the file is skipped too: the framework's reader
    // would size its tables from its contents (a cue count of billions).
    if (extent.oversizedChunkPosition >= 0)
        positions.push_back (extent.oversizedChunkPosition);
    auto masked = std::make_unique<MaskedTagsInputStream> (source, std::move (positions));
    if (auto* reader = juce::WavAudioFormat::createReaderFor (masked.get(), false))
    {
        masked.release(); // the reader owns it now, and through it the source
        if (auto* file = dynamic_cast<juce::FileInputStream*> (source); file != nullptr && !extent.unreadableTextChunks.empty())
            logSkippedOnce (file->getFile().getFullPathName(), extent);
        return reader;
    }
    masked->releaseSource();
    masked.reset();
    source->setPosition (0);
    if (deleteStreamIfOpeningFails)
        delete source;
    return nullptr;
}
} // namespace Virodad
