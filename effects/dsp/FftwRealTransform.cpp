/*
 * Transforms between real samples and the non-redundant half of their spectrum, using plans that
 * outlive the arrays they were made on. The constructor plans on temporary buffers, and forward
 * and inverse hand the caller's arrays to FFTW's new-array execute functions. Both are const and
 * change nothing in the object, which is what lets threads share it.
 */
#include "effects/dsp/FftwRealTransform.h"

#include "effects/dsp/FftwPlanner.h"

#include <fftw3.h>

#include <cassert>
#include <cstdint>

struct FftwRealTransform::Plans
{
    fftwf_plan forward = nullptr, inverse = nullptr;
};

namespace
{
// The mask 63 keeps the low six address bits, which are zero exactly at multiples of 64. With
// NDEBUG the asserts vanish and nothing calls this, hence maybe_unused.
[[maybe_unused]] bool aligned (const void* p) noexcept { return ((std::uintptr_t)p & 63u) == 0; }
} // namespace

FftwRealTransform::FftwRealTransform (int order) : plans (std::make_unique<Plans>())
{
    // Order 1 is the smallest accepted: two samples and two bins.
    if (order < 1 || order > 24)
        return;
    size = 1 << order;
    // The plans are made on buffers of their own; execution takes the caller's.
    auto* samples = fftwf_alloc_real ((size_t)size);
    // The spectrum of real input is conjugate-symmetric, so for size 8 the bins 0 to 4 (8 / 2 + 1
    // = 5) hold all of it.
    auto* bins = fftwf_alloc_complex ((size_t)size / 2 + 1);
    if (samples != nullptr && bins != nullptr)
    {
        const std::lock_guard<std::mutex> lock (fftwPlannerLock());
        plans->forward = fftwf_plan_dft_r2c_1d (size, samples, bins, FFTW_ESTIMATE);
        plans->inverse = fftwf_plan_dft_c2r_1d (size, bins, samples, FFTW_ESTIMATE);
    }
    fftwf_free (samples);
    fftwf_free (bins);
}

FftwRealTransform::~FftwRealTransform()
{
    {
        const std::lock_guard<std::mutex> lock (fftwPlannerLock());
        if (plans->forward != nullptr)
            fftwf_destroy_plan (plans->forward);
        if (plans->inverse != nullptr)
            fftwf_destroy_plan (plans->inverse);
    }
}

bool FftwRealTransform::isReady() const noexcept
{
    return plans->forward != nullptr && plans->inverse != nullptr;
}

void FftwRealTransform::forward (const float* input, std::complex<float>* bins) const noexcept
{
    assert (aligned (input) && aligned (bins));
    if (!isReady())
        return;
    // An out-of-place real-to-complex plan keeps its input.
    fftwf_execute_dft_r2c (plans->forward, const_cast<float*> (input), reinterpret_cast<fftwf_complex*> (bins));
}

void FftwRealTransform::inverse (std::complex<float>* bins, float* output) const noexcept
{
    // The plans were made for separate arrays, so bins and output must not be the same memory.
    assert (aligned (bins) && aligned (output));
    if (!isReady())
        return;
    fftwf_execute_dft_c2r (plans->inverse, reinterpret_cast<fftwf_complex*> (bins), output);
    // FFTW's inverse returns N times the signal, so the scaling is done here.
    const float scale = 1.0f / (float)size;
    for (int i = 0; i < size; ++i)
        output[i] *= scale;
}
