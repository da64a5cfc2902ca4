/*
 * Computes the difference function through two forward transforms, a spectral product and one
 * inverse transform. prepare builds a complete State, with buffers, plans and prefix sums, and
 * installs it only once both plans exist, so compute sees either a usable state or none. compute
 * then reuses those buffers on each call, which means one object serves one caller at a time and
 * must not be prepared while it computes.
 */
#include "effects/dsp/YinDifference.h"

#include "effects/dsp/FftwPlanner.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
struct FftwFree
{
    void operator() (void* p) const noexcept { fftwf_free (p); }
};
template <typename T> using Aligned = std::unique_ptr<T[], FftwFree>;

template <typename T> Aligned<T> allocate (std::size_t count)
{
    // A count of zero still asks for one element, so a null result can only mean that memory ran
    // out.
    auto* p = static_cast<T*> (fftwf_malloc (sizeof (T) * std::max<std::size_t> (1, count)));
    if (p == nullptr)
        throw std::bad_alloc();
    std::memset (p, 0, sizeof (T) * std::max<std::size_t> (1, count));
    return Aligned<T> (p);
}
} // namespace

struct YinDifference::State
{
    int frameSize = 0, windowSize = 0, size = 0;
    Aligned<float> window, frame, correlation;
    Aligned<fftwf_complex> windowSpectrum, frameSpectrum;
    std::unique_ptr<double[]> prefix; // prefix[i] = Σ_{j<i} x[j]², frameSize + 1 entries
    fftwf_plan forward = nullptr, inverse = nullptr;

    // FFTW's planner is not thread-safe and destroying a plan counts as planning, hence the lock.
    // This body runs before the members are destroyed, so the plans go before their buffers.
    ~State()
    {
        const std::lock_guard<std::mutex> lock (fftwPlannerLock());
        if (forward != nullptr)
            fftwf_destroy_plan (forward);
        if (inverse != nullptr)
            fftwf_destroy_plan (inverse);
    }
};

YinDifference::YinDifference() = default;
YinDifference::~YinDifference() = default;

bool YinDifference::prepare (int frameSize, int windowSize)
{
    if (state != nullptr && state->frameSize == frameSize && state->windowSize == windowSize)
        return isReady();
    // The old state goes first: if the sizes are refused, an allocation throws or planning fails,
    // the object is left not ready instead of keeping plans for other sizes.
    state.reset();
    if (windowSize < 1 || frameSize <= windowSize)
        return false;

    auto s = std::make_unique<State>();
    s->frameSize = frameSize;
    s->windowSize = windowSize;
    // Window index + lag stays below the frame size, so a transform of that length needs no padding against wrap-around.
    s->size = 1;
    // Rounds up to a power of two: a frame of 3000 gets 4096, one of 4096 stays at 4096.
    while (s->size < frameSize)
        s->size *= 2;
    const auto bins = (std::size_t)(s->size / 2 + 1);
    s->window = allocate<float> ((std::size_t)s->size);
    s->frame = allocate<float> ((std::size_t)s->size);
    s->correlation = allocate<float> ((std::size_t)s->size);
    s->windowSpectrum = allocate<fftwf_complex> (bins);
    s->frameSpectrum = allocate<fftwf_complex> (bins);
    s->prefix = std::make_unique<double[]> ((std::size_t)frameSize + 1);
    {
        // The lock has its own block because a failed s is destroyed on return, and ~State takes
        // the same mutex.
        const std::lock_guard<std::mutex> lock (fftwPlannerLock());
        // Planned on frame but also run on window in compute. That is allowed because both buffers
        // have the same size and come from fftwf_malloc, so their alignment matches.
        s->forward = fftwf_plan_dft_r2c_1d (s->size, s->frame.get(), s->frameSpectrum.get(), FFTW_ESTIMATE);
        s->inverse = fftwf_plan_dft_c2r_1d (s->size, s->frameSpectrum.get(), s->correlation.get(),
                                            FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }
    if (s->forward == nullptr || s->inverse == nullptr)
        return false;
    state = std::move (s);
    return true;
}

bool YinDifference::isReady() const noexcept
{
    return state != nullptr && state->forward != nullptr && state->inverse != nullptr;
}

void YinDifference::compute (const float* x, int maxLag, float* d) noexcept
{
    if (!isReady() || x == nullptr || d == nullptr)
        return;
    auto& s = *state;
    // Keeps tau + w within the frameSize + 1 prefix entries; d is left unwritten beyond the
    // clamped lag.
    const int w = s.windowSize, lags = std::clamp (maxLag, 0, s.frameSize - w);
    const auto bins = s.size / 2 + 1;

    std::copy (x, x + w, s.window.get());
    std::fill (s.window.get() + w, s.window.get() + s.size, 0.0f);
    std::copy (x, x + s.frameSize, s.frame.get());
    std::fill (s.frame.get() + s.frameSize, s.frame.get() + s.size, 0.0f);
    fftwf_execute_dft_r2c (s.forward, s.window.get(), s.windowSpectrum.get());
    fftwf_execute_dft_r2c (s.forward, s.frame.get(), s.frameSpectrum.get());

    // c(τ) = Σ_j w[j] x[j + τ]: the frame's spectrum times the window's conjugate.
    auto* a = s.windowSpectrum.get();
    auto* b = s.frameSpectrum.get();
    for (int k = 0; k < bins; ++k)
    {
        const float re = a[k][0] * b[k][0] + a[k][1] * b[k][1];
        const float im = a[k][0] * b[k][1] - a[k][1] * b[k][0];
        b[k][0] = re;
        b[k][1] = im;
    }
    fftwf_execute_dft_c2r (s.inverse, b, s.correlation.get());

    auto* prefix = s.prefix.get();
    prefix[0] = 0.0;
    // For x = 1, 2, 3 the entries are 0, 1, 5, 14, so the two samples from index 1 have the energy
    // 14 − 1 = 13.
    for (int i = 0; i < s.frameSize; ++i)
        prefix[i + 1] = prefix[i] + (double)x[i] * x[i];

    const double r0 = prefix[w];
    const double rootR0 = std::sqrt (r0);
    const double scale = 1.0 / (double)s.size; // FFTW's round trip is unscaled
    const float* c = s.correlation.get();
    for (int tau = 0; tau <= lags; ++tau)
    {
        const double e = prefix[tau + w] - prefix[tau];
        const double rootE = std::sqrt (e);
        const double value = r0 + e - 2.0 * scale * (double)c[tau];
        // With energies of 9 and 4 the bounds are 1 and 25, so a value rounded to 0.98 becomes 1.
        // The prefix sums never fall, so e is not negative and its root is real.
        const double low = (rootR0 - rootE) * (rootR0 - rootE), high = (rootR0 + rootE) * (rootR0 + rootE);
        d[tau] = (float)std::clamp (value, low, high);
    }
}
