#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// One channel of a uniformly partitioned convolution on FFTW (overlap-save with a
// frequency-domain delay line). Two timings:
//  - zero latency: every call transforms the partly filled partition again, so each
//    output sample is exact at once (for a short head of the response);
//  - one partition of latency: transforms only when a partition is full (for the
//    long rest of a response, whose part starts that many samples late anyway).
//
// Built and destroyed off the audio thread (plans are made under one lock: FFTW's
// planner is not thread-safe); process and reset on the audio thread, which touches
// only buffers made here and FFTW's new-array execute, which allocates nothing.
class PartitionedConvolver
{
public:
    enum class Timing
    {
        zeroLatency,
        onePartitionLate
    };

    // response: `length` samples; partition: a power of two, at least 16.
    PartitionedConvolver (const float* response, int length, int partition, Timing timing);
    ~PartitionedConvolver();
    PartitionedConvolver (const PartitionedConvolver&) = delete;
    PartitionedConvolver& operator= (const PartitionedConvolver&) = delete;

    int latency() const noexcept { return timing == Timing::zeroLatency ? 0 : partition; }
    int partitionSize() const noexcept { return partition; }

    // Silence everywhere; `lead` samples of silence already taken (less than a partition), so that
    // convolvers sharing a block fill their partitions in different blocks. Latency stays.
    void reset (int lead = 0) noexcept;
    // Adds the convolution of `in` to `out` (they may be the same buffer only for a zero-latency one).
    void processAdding (const float* in, float* out, int n) noexcept;

private:
    struct Plans;
    struct FftwFree
    {
        void operator() (void* p) const noexcept;
    };
    template <typename T> using Aligned = std::unique_ptr<T[], FftwFree>;

    const int partition, bins;
    const Timing timing;
    int partitions = 0;
    std::unique_ptr<Plans> plans;

    // Spectra in split form (real parts, then imaginary), one run of `bins` each.
    Aligned<float> responseRe, responseIm;       // partitions × bins
    Aligned<float> historyRe, historyIm;         // partitions × bins, newest at `newest`
    Aligned<float> sumRe, sumIm;                 // the older partitions' share for the partition being filled
    Aligned<float> window;                       // 2 × partition: previous partition, then the current one
    Aligned<float> spectrum;                     // bins complex values, interleaved
    Aligned<float> result;                       // 2 × partition
    Aligned<float> delayed;                      // one-partition-late output, read as the next partition fills
    int newest = 0, fill = 0;

    void transformWindow() noexcept;                 // window → spectrum
    void splitInto (float* re, float* im) noexcept;  // spectrum → split
    void completePartition() noexcept;
    void accumulateOlder() noexcept;                 // sum = Σ H_k X_{n-k}, k ≥ 1 (zero latency)
    void inverseOf (const float* re, const float* im) noexcept; // → result
};
