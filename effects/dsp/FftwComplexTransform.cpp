/*
 * Runs complex FFTs between two buffers that the object owns. The constructor allocates the
 * buffers and then makes one plan for each direction; a caller fills the memory behind getInput,
 * calls perform and reads getOutput. A failed step leaves null pointers in Plans, which isReady
 * reports and perform checks before it executes anything.
 */
#include "effects/dsp/FftwComplexTransform.h"

#include "effects/dsp/FftwPlanner.h"

#include <fftw3.h>

#include <cstring>

struct FftwComplexTransform::Plans
{
    fftwf_complex* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan forward = nullptr, inverse = nullptr;
};

FftwComplexTransform::FftwComplexTransform (int order) : plans (std::make_unique<Plans>())
{
    // A refused order leaves size at 0 and all pointers null. The largest accepted order gives 1
    // << 24 = 16777216 points.
    if (order < 0 || order > 24)
        return;
    size = 1 << order;
    plans->in = fftwf_alloc_complex ((size_t)size);
    plans->out = fftwf_alloc_complex ((size_t)size);
    if (plans->in == nullptr || plans->out == nullptr)
        return;
    // The allocator does not clear memory, so this makes a perform before the first fill read
    // zeros. Planning with FFTW_ESTIMATE leaves the arrays as they are.
    std::memset (plans->in, 0, sizeof (fftwf_complex) * (size_t)size);
    std::memset (plans->out, 0, sizeof (fftwf_complex) * (size_t)size);
    const std::lock_guard<std::mutex> lock (fftwPlannerLock());
    plans->forward = fftwf_plan_dft_1d (size, plans->in, plans->out, FFTW_FORWARD, FFTW_ESTIMATE);
    plans->inverse = fftwf_plan_dft_1d (size, plans->in, plans->out, FFTW_BACKWARD, FFTW_ESTIMATE);
}

FftwComplexTransform::~FftwComplexTransform()
{
    {
        const std::lock_guard<std::mutex> lock (fftwPlannerLock());
        if (plans->forward != nullptr)
            fftwf_destroy_plan (plans->forward);
        if (plans->inverse != nullptr)
            fftwf_destroy_plan (plans->inverse);
    }
    fftwf_free (plans->in);
    fftwf_free (plans->out);
}

bool FftwComplexTransform::isReady() const noexcept
{
    return plans->forward != nullptr && plans->inverse != nullptr;
}

std::complex<float>* FftwComplexTransform::getInput() const noexcept
{
    // fftwf_complex is float[2], the layout that std::complex<float> guarantees, so the cast views
    // the same memory without a copy.
    return reinterpret_cast<std::complex<float>*> (plans->in);
}

std::complex<float>* FftwComplexTransform::getOutput() const noexcept
{
    return reinterpret_cast<std::complex<float>*> (plans->out);
}

void FftwComplexTransform::perform (bool inverse) const noexcept
{
    if (!isReady())
        return;
    // An out-of-place complex plan without FFTW_DESTROY_INPUT keeps its input.
    fftwf_execute (inverse ? plans->inverse : plans->forward);
    if (inverse)
    {
        // FFTW scales neither direction: with size 8, an input of ones gives 8 in bin 0, the
        // inverse returns 8 for each sample, and the factor 1/8 restores 1.
        const float scale = 1.0f / (float)size;
        auto* o = getOutput();
        for (int k = 0; k < size; ++k)
            o[k] *= scale;
    }
}
