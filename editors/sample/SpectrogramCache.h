#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace juce::dsp
{
class FFT;
}

namespace Virodad
{
// The spectrogram of one sample as columns of dB per log-spaced band (40 Hz
// to half the rate), one column per frame of 1024 samples (FFT order 10,
// Hann window, channels mixed equally) every hop samples. Columns are kept
// in chunks by hop and frame number, so a zoom back or a scroll reuses what
// was computed and only new columns cost. Requests come from the message
// thread; a few worker threads of its own compute them, one chunk each at
// a time.
//
// Hand-off: a request replaces the job under `lock`; workers take its next
// chunk under the lock, read the audio through the job's own shared pointer
// and publish each finished chunk as an immutable shared_ptr<const Chunk>
// into the chunk map under the lock; readers copy the pointer under it too.
// A chunk is retired when the map drops it (new audio, or too many chunks)
// and the last reader lets go; a chunk of replaced audio is never stored.
// Workers are woken for each request and joined by the destructor; results
// are announced through an AsyncUpdater, whose message is cancelled then.
class SpectrogramCache : private juce::AsyncUpdater
{
public:
    static constexpr int fftOrder = 10;
    static constexpr int frameSize = 1 << fftOrder;
    static constexpr int bandCount = 160;
    static constexpr int chunkFrames = 32;
    static constexpr int minimumHop = 256;
    static constexpr float floorDb = -120.0f;
    static constexpr double lowestHz = 40.0;

    struct Chunk
    {
        std::vector<float> db; // chunkFrames x bandCount, frame by frame
    };

    SpectrogramCache();
    ~SpectrogramCache() override;

    void setAudio (std::shared_ptr<const juce::AudioBuffer<float>> audio, double sampleRate);

    // The hop for a zoom: 256 x 2^k, the smallest that keeps about 4 frames a pixel.
    static int hopFor (double samplesPerPixel);
    // Asks for frames first..last (inclusive) at a hop; true when all are there.
    // Older unfinished requests are dropped.
    bool request (int hop, juce::int64 firstFrame, juce::int64 lastFrame);
    // The chunk holding a frame, or null while it is not computed.
    std::shared_ptr<const Chunk> find (int hop, juce::int64 frame) const;

    // Runs on the message thread when new chunks are in.
    std::function<void()> onChunksReady;

    // For tests and the benchmark: frames computed since the audio was set.
    juce::int64 getComputedFrames() const noexcept { return computedFrames.load(); }
    bool isBusy() const;

private:
    struct Job
    {
        std::shared_ptr<const juce::AudioBuffer<float>> audio;
        double rate = 0.0;
        int hop = 0;
        std::vector<juce::int64> chunks;
        int generation = 0;
    };
    void handleAsyncUpdate() override;
    void run();
    bool jobHasWork() const { return nextChunk < job.chunks.size(); }
    static void computeChunk (const Job& job, juce::int64 chunk, Chunk& out, juce::dsp::FFT& fft,
                              std::vector<float>& fftBuffer, const std::vector<float>& window,
                              const std::vector<std::pair<int, int>>& bands);
    void trimChunks (int keepHop);
    static std::vector<std::pair<int, int>> bandBins (double rate);

    mutable std::mutex lock;
    std::condition_variable wake;
    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    double rate = 0.0;
    int audioGeneration = 0;
    std::map<std::pair<int, juce::int64>, std::shared_ptr<const Chunk>> chunks; // (hop, chunk index)
    Job job;
    size_t nextChunk = 0;
    std::set<std::pair<int, juce::int64>> inFlight; // taken by a worker, not yet stored
    int working = 0;
    bool quit = false;
    std::atomic<juce::int64> computedFrames{0};
    std::vector<std::thread> workers;
};
} // namespace Virodad
