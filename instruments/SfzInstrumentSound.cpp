#include "instruments/SfzInstrumentSound.h"

#include "Common/AudioFormats.h"
#include "instruments/SfzParser.h"
#include "instruments/SfzVoice.h"

#include <sys/stat.h>

#include <cmath>

namespace
{
// A FIFO, device or folder would block or fail the reader; only plain files are opened.
bool isRegularFile (const juce::File& f)
{
    struct stat info;
    return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

void toStereo (const juce::AudioBuffer<float>& source, int frames, juce::AudioBuffer<float>& dest)
{
    for (int c = 0; c < 2; ++c)
        dest.copyFrom (c, 0, source, std::min (c, source.getNumChannels() - 1), 0, frames);
}
} // namespace

SfzInstrumentSound::SfzInstrumentSound()
{
    ++liveSounds;
    for (int g = 0; g < 16; ++g)
    {
        groupLevels[g] = 1.0f;
        groupPeaks[g].store (0.0f);
    }
    Virodad::registerAudioFormats (formatManager);
    worker = std::thread ([this] { streamWorkerMain(); });
}

SfzInstrumentSound::~SfzInstrumentSound()
{
    {
        const std::lock_guard<std::mutex> sl (requestLock);
        stopping = true;
    }
    workerWake.notify_all();
    if (worker.joinable())
        worker.join();
    const std::lock_guard<std::mutex> sl (requestLock);
    for (auto& r : requests)
        r = {};
    pendingRequests = 0;
    --liveSounds;
}

bool SfzInstrumentSound::loadFromSfzFile (const juce::File& sfzFile, const juce::File& samplesRoot, juce::String& error,
                                          const std::function<void (float)>& progress)
{
    regions.clear();
    slots.clear();
    samplePaths.clear();
    loadedFlags.reset();
    error = {};

    auto parsed = SfzParser::parseFile (sfzFile, samplesRoot);
    if (!parsed.ok())
    {
        error = parsed.error;
        return false;
    }
    regions = std::move (parsed.regions);
    samplePaths = parsed.samplePaths;
    slots = std::vector<SfzSampleSlot> ((size_t)samplePaths.size());
    loadedFlags.reset (new std::atomic<bool>[(size_t)samplePaths.size()]);
    for (int i = 0; i < samplePaths.size(); ++i)
        loadedFlags[(size_t)i].store (false);
    if (progress)
        progress (1.0f);
    return true;
}

void SfzInstrumentSound::addLoadProblem (const juce::String& text)
{
    const std::lock_guard<std::mutex> sl (problemLock);
    loadProblems.add (text);
}

juce::StringArray SfzInstrumentSound::getLoadProblems() const
{
    const std::lock_guard<std::mutex> sl (problemLock);
    return loadProblems;
}

void SfzInstrumentSound::preloadThreadMain (Ptr sound, std::shared_ptr<std::atomic<bool>> cancel,
                                            std::shared_ptr<std::atomic<int>> loadedCount)
{
    int n = 0;
    for (int i = 0; i < sound->getNumSamples() && !cancel->load(); ++i)
    {
        if (!sound->isSampleLoaded (i))
        {
            juce::String error;
            if (!sound->readSampleFile (i, error))
            {
                juce::Logger::writeToLog ("[SfzInstrument] preload skipped: index=" + juce::String (i) + " path='"
                                          + sound->samplePaths[i] + "' err='" + error + "'");
                sound->addLoadProblem (error);
            }
        }
        if (sound->isSampleLoaded (i))
            ++n;
        loadedCount->store (n);
    }
}

bool SfzInstrumentSound::readSampleFile (int index, juce::String& error)
{
    error = {};
    if (index < 0 || index >= getNumSamples())
        return false;
    if (isSampleLoaded (index))
        return true;
    const std::lock_guard<std::mutex> ll (slotLoadLock);
    if (isSampleLoaded (index))
        return true;

    const juce::File file (samplePaths[index]);
    if (!file.existsAsFile())
    {
        error = "Sample file does not exist: " + file.getFullPathName();
        return false;
    }
    if (!isRegularFile (file))
    {
        error = "Not a regular audio file: " + file.getFullPathName();
        return false;
    }
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples < 0 || !(reader->sampleRate > 0.0))
    {
        error = "Failed to read sample (reader null): " + file.getFullPathName();
        return false;
    }

    auto& slot = slots[(size_t)index];
    const auto length = reader->lengthInSamples;
    const auto preload = std::max<juce::int64> (0, std::min<juce::int64> (length, std::llround (reader->sampleRate * 0.3)));
    slot.preloaded.setSize (2, (int)preload);
    slot.readerLock = std::make_unique<std::mutex>();
    if (preload > 0)
    {
        const std::lock_guard<std::mutex> sl (*slot.readerLock);
        juce::AudioBuffer<float> temp ((int)reader->numChannels, (int)preload);
        reader->read (&temp, 0, (int)preload, 0, true, true);
        toStereo (temp, (int)preload, slot.preloaded);
    }
    slot.preloadedFrames = (int)preload;
    slot.sampleRate = reader->sampleRate;
    slot.lengthFrames = length;
    slot.reader = std::move (reader);
    loadedFlags[(size_t)index].store (true, std::memory_order_release);
    return true;
}

const SfzSampleSlot* SfzInstrumentSound::sampleToStart (int index)
{
    if (const auto* slot = getLoadedSample (index))
        return slot;
    if (!nonRealtime.load (std::memory_order_relaxed) || index < 0 || index >= getNumSamples())
        return nullptr;
    juce::String error; // the preload reports a file that cannot be read when it gets there
    return readSampleFile (index, error) ? &slots[(size_t)index] : nullptr;
}

bool SfzInstrumentSound::requestStreamChunk (SfzVoice* voice, int slotOfVoice, int sampleIndex, juce::int64 startFrame,
                                             std::uint64_t generation)
{
    if (voice == nullptr || slotOfVoice < 0 || slotOfVoice >= maxVoices || !isSampleLoaded (sampleIndex))
        return true; // nothing to ask for
    if (nonRealtime.load (std::memory_order_relaxed))
    {
        // Offline export: this thread reads the file itself.
        const std::lock_guard<std::mutex> sl (fillLock);
        fillStreamChunk (voice, sampleIndex, startFrame, generation);
        return true;
    }
    std::unique_lock<std::mutex> sl (requestLock, std::try_to_lock);
    if (!sl.owns_lock())
        return false;
    auto& r = requests[slotOfVoice];
    if (r.voice == nullptr)
        ++pendingRequests;
    r = {voice, sampleIndex, startFrame, generation};
    sl.unlock();
    workerWake.notify_one();
    return true;
}

void SfzInstrumentSound::withdrawVoice (SfzVoice* voice, int slotOfVoice)
{
    {
        const std::lock_guard<std::mutex> sl (requestLock);
        if (slotOfVoice >= 0 && slotOfVoice < maxVoices && requests[slotOfVoice].voice == voice)
        {
            requests[slotOfVoice] = {};
            --pendingRequests;
        }
    }
    // A fill of this voice that is under way finishes before the voice goes.
    const std::lock_guard<std::mutex> fl (fillLock);
}

void SfzInstrumentSound::streamWorkerMain()
{
    int nextSlot = 0;
    for (;;)
    {
        {
            std::unique_lock<std::mutex> sl (requestLock);
            workerWake.wait (sl, [this] { return stopping || pendingRequests > 0; });
            if (stopping)
                return;
        }
        const std::lock_guard<std::mutex> fl (fillLock);
        Request request;
        {
            const std::lock_guard<std::mutex> sl (requestLock);
            if (stopping)
                return;
            for (int k = 0; k < maxVoices && request.voice == nullptr; ++k)
            {
                const int slot = (nextSlot + k) % maxVoices;
                if (requests[slot].voice != nullptr)
                {
                    request = requests[slot];
                    requests[slot] = {};
                    --pendingRequests;
                    filling = true;
                    nextSlot = slot + 1;
                }
            }
        }
        if (request.voice != nullptr)
            fillStreamChunk (request.voice, request.sampleIndex, request.start, request.generation);
        const std::lock_guard<std::mutex> sl (requestLock);
        filling = false;
    }
}

bool SfzInstrumentSound::isStreamingIdle()
{
    const std::lock_guard<std::mutex> sl (requestLock);
    return pendingRequests == 0 && !filling;
}

bool SfzInstrumentSound::fillStreamChunk (SfzVoice* voice, int index, juce::int64 start, std::uint64_t generation)
{
    if (voice == nullptr || !isSampleLoaded (index))
        return false;
    auto& slot = slots[(size_t)index];
    if (slot.reader == nullptr)
        return false;
    const auto length = slot.lengthFrames;
    const juce::int64 s = length <= 1 || start < 0 ? 0 : std::min (start, length - 1);
    const int n = (int)juce::jlimit<juce::int64> (0, streamChunkFrames, length - s);
    if (n < 1)
        return false;
    if (fillScratch.getNumSamples() < streamChunkFrames)
        fillScratch.setSize (2, streamChunkFrames);
    {
        const std::lock_guard<std::mutex> rl (*slot.readerLock);
        juce::AudioBuffer<float> temp ((int)slot.reader->numChannels, n);
        slot.reader->read (&temp, 0, n, s, true, true);
        toStereo (temp, n, fillScratch);
    }
    voice->writeStreamChunk (fillScratch, n, s, generation);
    return true;
}

void SfzInstrumentSound::raiseGroupPeak (int group, float peak) noexcept
{
    if (group < 0 || group >= 16)
        return;
    auto& cell = groupPeaks[group];
    float current = cell.load (std::memory_order_relaxed);
    while (peak > current && !cell.compare_exchange_weak (current, peak))
    {
    }
}
