/*
 * Convolves a signal with a fixed response cut into partitions whose spectra the constructor
 * computes once. Input gathers in the newer half of the window, and the spectrum of each completed
 * window enters a ring indexed by `newest`. Output is the sum of response spectra times input
 * spectra, taken back by one inverse transform, whose first half is dropped because it holds
 * circular wrap-around. Both timings share this state and differ in when they transform.
 * `spectrum` is scratch that the next transform overwrites, so its content must be used or split
 * out first.
 */
#include "effects/dsp/PartitionedConvolver.h"

#include "effects/dsp/FftwPlanner.h"

#include <fftw3.h>

#include <algorithm>
#include <cstring>

namespace
{
// Spectra are padded to a multiple of this, so the multiply-add loops need no tail.
constexpr int lanes = 16;

// Zeroed storage from FFTW's own allocator, aligned for its SIMD code; the caller owns it and must
// release it with fftwf_free, as FftwFree does. A count of 0 still asks for one element, so null
// can only mean failure.
template <typename T> T* allocate (std::size_t count)
{
    auto* p = static_cast<T*> (fftwf_malloc (sizeof (T) * std::max<std::size_t> (1, count)));
    if (p == nullptr)
        throw std::bad_alloc();
    std::memset (p, 0, sizeof (T) * std::max<std::size_t> (1, count));
    return p;
}

// y += h · x over `count` bins, split complex form.
inline void multiplyAdd (float* __restrict yr, float* __restrict yi, const float* __restrict hr,
                         const float* __restrict hi, const float* __restrict xr, const float* __restrict xi,
                         int count) noexcept
{
    for (int b = 0; b < count; ++b)
    {
        yr[b] += hr[b] * xr[b] - hi[b] * xi[b];
        yi[b] += hr[b] * xi[b] + hi[b] * xr[b];
    }
}
} // namespace

struct PartitionedConvolver::Plans
{
    fftwf_plan forward = nullptr, inverse = nullptr;
};

void PartitionedConvolver::FftwFree::operator() (void* p) const noexcept
{
    fftwf_free (p);
}

PartitionedConvolver::PartitionedConvolver (const float* response, int length, int partitionSize, Timing t)
    : partition (partitionSize), bins (partitionSize + 1), timing (t), plans (std::make_unique<Plans>())
{
    // Rounds the bins up to whole lanes: a partition of 64 has 65 bins and a stride of 80. The 15
    // spare floats stay zero, so running the products over them adds nothing.
    const int stride = (bins + lanes - 1) / lanes * lanes;
    // Rounds up, so 100 samples in partitions of 64 make 2, the last holding 36; an empty response
    // still gets one silent partition.
    partitions = std::max (1, (length + partition - 1) / partition);
    const auto spectra = (std::size_t)partitions * (std::size_t)stride;
    responseRe.reset (allocate<float> (spectra));
    responseIm.reset (allocate<float> (spectra));
    historyRe.reset (allocate<float> (spectra));
    historyIm.reset (allocate<float> (spectra));
    sumRe.reset (allocate<float> ((std::size_t)stride));
    sumIm.reset (allocate<float> ((std::size_t)stride));
    window.reset (allocate<float> (2 * (std::size_t)partition));
    spectrum.reset (allocate<float> (2 * (std::size_t)bins));
    result.reset (allocate<float> (2 * (std::size_t)partition));
    delayed.reset (allocate<float> ((std::size_t)partition));

    {
        const std::lock_guard<std::mutex> lock (fftwPlannerLock());
        plans->forward = fftwf_plan_dft_r2c_1d (2 * partition, window.get(), reinterpret_cast<fftwf_complex*> (spectrum.get()),
                                                FFTW_ESTIMATE);
        plans->inverse = fftwf_plan_dft_c2r_1d (2 * partition, reinterpret_cast<fftwf_complex*> (spectrum.get()), result.get(),
                                                FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }
    if (plans->forward == nullptr || plans->inverse == nullptr)
        throw std::bad_alloc();

    // Each partition of the response, zero-padded to the window, transformed; FFTW's unscaled
    // round trip (a factor of the window length) is taken out here once.
    const float scale = 1.0f / (float)(2 * partition);
    for (int k = 0; k < partitions; ++k)
    {
        std::fill (window.get(), window.get() + 2 * partition, 0.0f);
        const int start = k * partition, count = std::min (partition, length - start);
        for (int i = 0; i < count; ++i)
            window[(std::size_t)i] = response[start + i] * scale;
        transformWindow();
        splitInto (responseRe.get() + (std::size_t)k * (std::size_t)stride, responseIm.get() + (std::size_t)k * (std::size_t)stride);
    }
    // The loop above leaves the last response partition in `window`; without this it would be
    // convolved as earlier input.
    reset();
}

PartitionedConvolver::~PartitionedConvolver()
{
    const std::lock_guard<std::mutex> lock (fftwPlannerLock());
    if (plans->forward != nullptr)
        fftwf_destroy_plan (plans->forward);
    if (plans->inverse != nullptr)
        fftwf_destroy_plan (plans->inverse);
}

void PartitionedConvolver::reset (int lead) noexcept
{
    const int stride = (bins + lanes - 1) / lanes * lanes;
    const auto spectra = (std::size_t)partitions * (std::size_t)stride;
    std::fill (historyRe.get(), historyRe.get() + spectra, 0.0f);
    std::fill (historyIm.get(), historyIm.get() + spectra, 0.0f);
    std::fill (sumRe.get(), sumRe.get() + stride, 0.0f);
    std::fill (sumIm.get(), sumIm.get() + stride, 0.0f);
    std::fill (window.get(), window.get() + 2 * partition, 0.0f);
    std::fill (delayed.get(), delayed.get() + partition, 0.0f);
    newest = 0;
    // `fill` stays below `partition`, so processAdding has room for at least one sample per pass;
    // at `partition` its chunk would be 0 and its loop would not end.
    fill = std::clamp (lead, 0, partition - 1);
}

void PartitionedConvolver::transformWindow() noexcept
{
    // An out-of-place real-to-complex transform leaves its input intact, which the zero-latency
    // path relies on when it transforms the same window again with more samples in it.
    fftwf_execute_dft_r2c (plans->forward, window.get(), reinterpret_cast<fftwf_complex*> (spectrum.get()));
}

void PartitionedConvolver::splitInto (float* re, float* im) noexcept
{
    const float* s = spectrum.get();
    for (int b = 0; b < bins; ++b)
    {
        re[b] = s[2 * b];
        im[b] = s[2 * b + 1];
    }
}

void PartitionedConvolver::inverseOf (const float* re, const float* im) noexcept
{
    float* s = spectrum.get();
    for (int b = 0; b < bins; ++b)
    {
        s[2 * b] = re[b];
        s[2 * b + 1] = im[b];
    }
    fftwf_execute_dft_c2r (plans->inverse, reinterpret_cast<fftwf_complex*> (spectrum.get()), result.get());
}

void PartitionedConvolver::accumulateOlder() noexcept
{
    const int stride = (bins + lanes - 1) / lanes * lanes;
    std::fill (sumRe.get(), sumRe.get() + stride, 0.0f);
    std::fill (sumIm.get(), sumIm.get() + stride, 0.0f);
    for (int k = 1; k < partitions; ++k)
    {
        const auto h = (std::size_t)k * (std::size_t)stride;
        // `newest` is the partition just completed, the direct predecessor of the one about to
        // fill, so k = 1 pairs with `newest` itself. With 4 partitions and `newest` 1, k = 1, 2, 3
        // read slots 1, 0, 3; adding `partitions` keeps the remainder from going negative.
        const auto x = (std::size_t)((newest - (k - 1) + partitions) % partitions) * (std::size_t)stride;
        multiplyAdd (sumRe.get(), sumIm.get(), responseRe.get() + h, responseIm.get() + h, historyRe.get() + x,
                     historyIm.get() + x, stride);
    }
}

void PartitionedConvolver::completePartition() noexcept
{
    // The full partition becomes the window's older half; the new one starts silent.
    std::copy (window.get() + partition, window.get() + 2 * partition, window.get());
    std::fill (window.get() + partition, window.get() + 2 * partition, 0.0f);
    fill = 0;
}

void PartitionedConvolver::processAdding (const float* in, float* out, int n) noexcept
{
    const int stride = (bins + lanes - 1) / lanes * lanes;
    while (n > 0)
    {
        // A chunk stops at the partition's end: with a partition of 64, `fill` 50 and n 100, the
        // passes take 14, 64 and 22 samples.
        const int chunk = std::min (n, partition - fill);
        std::copy (in, in + chunk, window.get() + partition + fill);

        if (timing == Timing::zeroLatency)
        {
            // Samples not yet received are zeros in the window. The convolution is causal, so they
            // cannot affect outputs up to the last sample received, and those are already final.
            transformWindow();
            const bool completes = fill + chunk == partition;
            if (completes)
            {
                // The spectrum must reach the history before the product below overwrites it in
                // place. The sums were formed for this partition when the previous one completed,
                // so moving `newest` here does not disturb them.
                newest = (newest + 1) % partitions;
                splitInto (historyRe.get() + (std::size_t)newest * (std::size_t)stride,
                           historyIm.get() + (std::size_t)newest * (std::size_t)stride);
            }
            // Y = H0 · X (this partition so far) + the older partitions' share, interleaved in place.
            float* s = spectrum.get();
            const float* hr = responseRe.get();
            const float* hi = responseIm.get();
            for (int b = 0; b < bins; ++b)
            {
                const float xr = s[2 * b], xi = s[2 * b + 1];
                s[2 * b] = hr[b] * xr - hi[b] * xi + sumRe[(std::size_t)b];
                s[2 * b + 1] = hr[b] * xi + hi[b] * xr + sumIm[(std::size_t)b];
            }
            fftwf_execute_dft_c2r (plans->inverse, reinterpret_cast<fftwf_complex*> (spectrum.get()), result.get());
            const float* y = result.get() + partition + fill;
            for (int i = 0; i < chunk; ++i)
                out[i] += y[i];
            fill += chunk;
            if (completes)
            {
                completePartition();
                accumulateOlder();
            }
        }
        else
        {
            // Reads what the previous partition produced at this same position, which is where the
            // one partition of latency comes from.
            const float* y = delayed.get() + fill;
            for (int i = 0; i < chunk; ++i)
                out[i] += y[i];
            fill += chunk;
            if (fill == partition)
            {
                transformWindow();
                newest = (newest + 1) % partitions;
                splitInto (historyRe.get() + (std::size_t)newest * (std::size_t)stride,
                           historyIm.get() + (std::size_t)newest * (std::size_t)stride);
                std::fill (sumRe.get(), sumRe.get() + stride, 0.0f);
                std::fill (sumIm.get(), sumIm.get() + stride, 0.0f);
                for (int k = 0; k < partitions; ++k)
                {
                    const auto h = (std::size_t)k * (std::size_t)stride;
                    // Here the partition just completed is the one being output, so k = 0 pairs
                    // with `newest`: with 4 partitions and `newest` 1, k = 0 to 3 read slots 1, 0,
                    // 3, 2.
                    const auto x = (std::size_t)((newest - k + partitions) % partitions) * (std::size_t)stride;
                    multiplyAdd (sumRe.get(), sumIm.get(), responseRe.get() + h, responseIm.get() + h, historyRe.get() + x,
                                 historyIm.get() + x, stride);
                }
                inverseOf (sumRe.get(), sumIm.get());
                // `delayed` has been read to its end once `fill` reaches `partition`, so it can be
                // replaced whole.
                std::copy (result.get() + partition, result.get() + 2 * partition, delayed.get());
                completePartition();
            }
        }
        in += chunk;
        out += chunk;
        n -= chunk;
    }
}
