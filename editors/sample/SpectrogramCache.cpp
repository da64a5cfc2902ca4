/*
 * Computes spectrogram columns on background threads and keeps them in a map by hop and chunk
 * index. A request becomes a job that lists the missing chunks, the workers in run take them one
 * by one, and an async update tells the owner when some are stored. One mutex guards the job, the
 * map, the in-flight set and the generation, while the FFT work runs with it released. New audio
 * raises the generation, by which a worker sees that its result is stale.
 */
#include "editors/sample/SpectrogramCache.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
constexpr size_t maximumChunks = 1024; // about 20 MB of columns
}

SpectrogramCache::SpectrogramCache()
{
    // Half the processors, between one and four: 6 give 3 workers, 16 give 4.
    const int count = juce::jlimit (1, 4, juce::SystemStats::getNumCpus() / 2);
    for (int i = 0; i < count; ++i)
        workers.emplace_back ([this] { run(); });
}

SpectrogramCache::~SpectrogramCache()
{
    {
        // The flag changes under the lock, so a worker between its test and its wait cannot miss
        // the wake-up.
        const std::lock_guard<std::mutex> l (lock);
        quit = true;
    }
    wake.notify_all();
    for (auto& w : workers)
        w.join();
    // This comes after the joins, because a worker that is still running could trigger another
    // update.
    cancelPendingUpdate();
}

void SpectrogramCache::setAudio (std::shared_ptr<const juce::AudioBuffer<float>> newAudio, double sampleRate)
{
    const std::lock_guard<std::mutex> l (lock);
    if (newAudio == audio && sampleRate == rate)
        return;
    audio = std::move (newAudio);
    rate = sampleRate;
    ++audioGeneration; // a running chunk of the old audio is thrown away
    chunks.clear();
    inFlight.clear(); // their results carry the old generation and are dropped
    job = {};
    nextChunk = 0;
    computedFrames = 0;
}

int SpectrogramCache::hopFor (double samplesPerPixel)
{
    int hop = minimumHop;
    // The hop doubles until four hops cover a pixel: 5000 samples per pixel gives 2048, as 4 x
    // 1024 = 4096 is still too few.
    while (hop * 4.0 < samplesPerPixel && hop < (1 << 24))
        hop *= 2;
    return hop;
}

bool SpectrogramCache::request (int hop, juce::int64 firstFrame, juce::int64 lastFrame)
{
    const std::lock_guard<std::mutex> l (lock);
    if (audio == nullptr || audio->getNumSamples() == 0 || audio->getNumChannels() == 0 || hop <= 0)
        return true;
    // Rounded up, so a short tail gets a frame of its own: 1000 samples at hop 256 make 4 frames.
    const juce::int64 frames = (audio->getNumSamples() + hop - 1) / hop;
    firstFrame = juce::jlimit<juce::int64> (0, frames - 1, firstFrame);
    lastFrame = juce::jlimit<juce::int64> (firstFrame, frames - 1, lastFrame);
    std::vector<juce::int64> missing;
    for (auto c = firstFrame / chunkFrames; c <= lastFrame / chunkFrames; ++c)
        if (chunks.find ({hop, c}) == chunks.end() && inFlight.count ({hop, c}) == 0)
            missing.push_back (c);
    // Nothing new to queue, but the answer stays false while a chunk is in flight, even one of
    // another hop.
    if (missing.empty())
        return inFlight.empty();
    // std::includes needs both lists sorted; the loop above builds them in ascending order.
    if (job.hop == hop && job.generation == audioGeneration && jobHasWork()
        && std::includes (job.chunks.begin(), job.chunks.end(), missing.begin(), missing.end()))
        return false; // already on its way
    // This drops what the old job had left; chunks already taken by a worker are still finished
    // and stored.
    job = {audio, rate, hop, std::move (missing), audioGeneration};
    nextChunk = 0;
    wake.notify_all();
    return false;
}

std::shared_ptr<const SpectrogramCache::Chunk> SpectrogramCache::find (int hop, juce::int64 frame) const
{
    const std::lock_guard<std::mutex> l (lock);
    const auto it = chunks.find ({hop, frame / chunkFrames});
    return it != chunks.end() ? it->second : nullptr;
}

bool SpectrogramCache::isBusy() const
{
    const std::lock_guard<std::mutex> l (lock);
    return jobHasWork() || working > 0;
}

void SpectrogramCache::handleAsyncUpdate()
{
    if (onChunksReady)
        onChunksReady();
}

std::vector<std::pair<int, int>> SpectrogramCache::bandBins (double sampleRate)
{
    std::vector<std::pair<int, int>> bins ((size_t)bandCount);
    const double nyquist = sampleRate * 0.5, binHz = sampleRate / frameSize;
    const double span = std::log (juce::jmax (nyquist, lowestHz * 1.01) / lowestHz);
    for (int b = 0; b < bandCount; ++b)
    {
        const double lo = lowestHz * std::exp (span * b / bandCount);
        const double hi = lowestHz * std::exp (span * (b + 1) / bandCount);
        const int first = juce::jlimit (0, frameSize / 2, (int)std::floor (lo / binHz + 0.5));
        // A band holds at least one bin. At 44.1 kHz a bin is about 43 Hz wide, so several of the
        // lowest bands share the same bin.
        const int last = juce::jlimit (first + 1, frameSize / 2 + 1, (int)std::floor (hi / binHz + 0.5));
        bins[(size_t)b] = {first, last};
    }
    return bins;
}

void SpectrogramCache::computeChunk (const Job& job, juce::int64 chunk, Chunk& out, juce::dsp::FFT& fft,
                                     std::vector<float>& buffer, const std::vector<float>& window,
                                     const std::vector<std::pair<int, int>>& bands)
{
    const auto& source = *job.audio;
    const int channels = source.getNumChannels();
    const juce::int64 total = source.getNumSamples();
    const float weight = 1.0f / (float)channels;
    // A full-scale sine reads 0 dB: the Hann window's sum over two.
    const float scale = 2.0f / (frameSize * 0.5f);
    out.db.assign ((size_t)(chunkFrames * bandCount), floorDb);
    for (int k = 0; k < chunkFrames; ++k)
    {
        const juce::int64 frame = chunk * chunkFrames + k;
        const juce::int64 start = frame * job.hop - frameSize / 2; // frames are centred on their hop
        if (start >= total)
            break;
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        // Frame 0 starts at sample -512, so from is 512 and the first half of the buffer stays
        // zero. The part past the end of the audio stays zero too.
        const int from = (int)std::max<juce::int64> (0, -start);
        const int to = (int)std::min<juce::int64> (frameSize, total - start);
        for (int ch = 0; ch < channels; ++ch)
        {
            const float* x = source.getReadPointer (ch) + start;
            for (int i = from; i < to; ++i)
                buffer[(size_t)i] += x[i] * weight;
        }
        juce::FloatVectorOperations::multiply (buffer.data(), window.data(), frameSize);
        fft.performFrequencyOnlyForwardTransform (buffer.data(), true);
        float* column = out.db.data() + (size_t)k * bandCount;
        for (int b = 0; b < bandCount; ++b)
        {
            float peak = 0.0f;
            for (int i = bands[(size_t)b].first; i < bands[(size_t)b].second; ++i)
                peak = juce::jmax (peak, buffer[(size_t)i]);
            column[b] = peak > 0.0f ? juce::jmax (floorDb, 20.0f * std::log10 (peak * scale)) : floorDb;
        }
    }
}

void SpectrogramCache::trimChunks (int keepHop)
{
    // The lock must be held. Chunks of other hops go first; if that is not enough, the lowest keys
    // of what is left go.
    for (auto it = chunks.begin(); it != chunks.end() && chunks.size() > maximumChunks;)
        it = it->first.first != keepHop ? chunks.erase (it) : std::next (it);
    while (chunks.size() > maximumChunks)
        chunks.erase (chunks.begin());
}

void SpectrogramCache::run()
{
    juce::dsp::FFT fft (fftOrder);
    std::vector<float> buffer ((size_t)frameSize * 2);
    std::vector<float> window ((size_t)frameSize);
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t)frameSize,
                                                              juce::dsp::WindowingFunction<float>::hann, false);
    // The FFT, buffers and band table belong to this worker, so computeChunk can use them without
    // the lock.
    double bandRate = -1.0;
    std::vector<std::pair<int, int>> bands;

    std::unique_lock<std::mutex> l (lock);
    for (;;)
    {
        wake.wait (l, [this] { return quit || jobHasWork(); });
        if (quit)
            return;
        const juce::int64 c = job.chunks[nextChunk++];
        if (chunks.count ({job.hop, c}) != 0 || inFlight.count ({job.hop, c}) != 0)
            continue;
        // The copy shares ownership of the audio, which keeps it alive when setAudio replaces the
        // job during the unlocked part.
        Job task{job.audio, job.rate, job.hop, {}, job.generation};
        inFlight.insert ({task.hop, c});
        ++working;
        l.unlock();
        if (task.rate != bandRate)
        {
            bands = bandBins (task.rate);
            bandRate = task.rate;
        }
        auto chunk = std::make_shared<Chunk>();
        computeChunk (task, c, *chunk, fft, buffer, window, bands);
        l.lock();
        --working;
        // setAudio has emptied inFlight by then, and the same key may have been taken again for
        // the new audio, so it must not be erased here.
        if (task.generation != audioGeneration)
            continue; // the audio was replaced meanwhile
        inFlight.erase ({task.hop, c});
        chunks[{task.hop, c}] = std::move (chunk);
        trimChunks (task.hop);
        computedFrames += chunkFrames;
        triggerAsyncUpdate();
    }
}
} // namespace Virodad
