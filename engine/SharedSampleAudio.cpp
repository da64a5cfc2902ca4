/*
 * Lets clips share decoded files and processed results through two maps guarded by one mutex. The
 * maps hold weak pointers, so a buffer lives only as long as its users keep it, and expired
 * entries are swept when a new one is stored. Decoding and processing run outside the lock.
 */
#include "engine/SharedSampleAudio.h"

#include "Common/RenderPathGuard.h"
#include "Common/SampleFileReading.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

namespace Virodad
{
namespace
{
using Buffer = juce::AudioBuffer<float>;

struct FileEntry
{
    std::weak_ptr<const Buffer> audio;
    double sampleRate = 0.0;
};

struct ProcessedEntry
{
    std::weak_ptr<const Buffer> source; // the key's address names this buffer only while it lives
    std::weak_ptr<const Buffer> audio;
};

std::mutex cacheLock;
std::map<juce::String, FileEntry> files;
std::map<std::pair<const Buffer*, juce::String>, ProcessedEntry> processed;

template <typename Map> void forgetExpired (Map& map)
{
    for (auto it = map.begin(); it != map.end();)
        it = it->second.audio.expired() ? map.erase (it) : std::next (it);
}

// The path with the size and time of change, so a file changed on disk is read again; one look-up.
juce::String fileKey (const juce::File& file)
{
    struct stat info{};
    const auto& path = file.getFullPathName();
    // A file that cannot be queried still gets a key, with zeros for size and time.
    if (::stat (path.toRawUTF8(), &info) != 0)
        return path + "\n0\n0";
    const auto modifiedMs = (juce::int64)info.st_mtim.tv_sec * 1000 + info.st_mtim.tv_nsec / 1000000;
    return path + "\n" + juce::String ((juce::int64)info.st_size) + "\n" + juce::String (modifiedMs);
}
} // namespace

bool readSharedSampleFile (const juce::File& file, SharedSampleFile& result, juce::String& why)
{
    warnIfOnRenderPath ("readSharedSampleFile");
    // Taken before decoding: if the file changes meanwhile, the entry sits under the old stamp and
    // the next call, seeing the new one, reads again.
    const auto key = fileKey (file);
    {
        const std::lock_guard<std::mutex> lock (cacheLock);
        if (const auto it = files.find (key); it != files.end())
            if (auto audio = it->second.audio.lock())
            {
                result.audio = std::move (audio);
                result.sampleRate = it->second.sampleRate;
                return true;
            }
    }

    // Decoded outside the lock: two first readers of one file may both decode it; the later one wins the entry.
    SampleFileAudio read;
    // A failed read stores nothing and leaves the result untouched, so a later call tries again.
    if (!readWholeSampleFile (file, read, why))
        return false;
    auto audio = std::make_shared<const Buffer> (std::move (read.audio));

    const std::lock_guard<std::mutex> lock (cacheLock);
    forgetExpired (files);
    files[key] = {audio, read.sampleRate};
    result.audio = std::move (audio);
    result.sampleRate = read.sampleRate;
    return true;
}

std::vector<PageRange> sharedSampleAudioPages()
{
    std::vector<PageRange> ranges;
    const auto add = [&ranges] (const std::weak_ptr<const Buffer>& held)
    {
        // Adds one range per channel: 48000 stereo samples give two ranges of 192000 bytes. The
        // ranges hold no ownership and stay valid only while someone else keeps the buffer.
        if (const auto audio = held.lock())
            for (int channel = 0; channel < audio->getNumChannels(); ++channel)
                ranges.push_back ({audio->getReadPointer (channel), (std::size_t)audio->getNumSamples() * sizeof (float)});
    };
    const std::lock_guard<std::mutex> lock (cacheLock);
    for (const auto& [key, entry] : files)
        add (entry.audio);
    for (const auto& [key, entry] : processed)
        add (entry.audio);
    return ranges;
}

std::shared_ptr<const Buffer> sharedProcessedAudio (const std::shared_ptr<const Buffer>& source,
                                                    const juce::String& processingKey,
                                                    const std::function<std::shared_ptr<const Buffer>()>& make)
{
    warnIfOnRenderPath ("sharedProcessedAudio");
    if (source == nullptr)
        return make();
    const auto key = std::make_pair (source.get(), processingKey);
    {
        const std::lock_guard<std::mutex> lock (cacheLock);
        // The address alone is not enough, since a new buffer may reuse that of a freed one; the
        // stored weak source must still lead to this very buffer.
        if (const auto it = processed.find (key); it != processed.end() && it->second.source.lock() == source)
            if (auto audio = it->second.audio.lock())
                return audio;
    }

    // Called without the lock, which is not recursive, so the callback may itself use these
    // caches. Two threads may both make the same audio; each gets its own result and the later one
    // takes the entry.
    auto audio = make();
    if (audio == nullptr)
        return audio;
    const std::lock_guard<std::mutex> lock (cacheLock);
    forgetExpired (processed);
    processed[key] = {source, audio};
    return audio;
}
} // namespace Virodad
