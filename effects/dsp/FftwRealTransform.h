#pragma once

#include <complex>
#include <memory>

// A real transform of one power-of-two length N on FFTW, in juce::dsp::FFT's
// real-only layout: forward gives bins 0..N/2 unscaled, inverse takes bins
// 0..N/2 (the imaginary parts of bins 0 and N/2 are ignored) and scales by 1/N.
// One object serves any number of threads at once: the buffers are the
// caller's, and must be aligned as alignas (64) or fftwf_malloc gives them.
//
// Threads: construction and destruction make and destroy the plans under the
// program's one planner lock; forward and inverse allocate nothing.
class FftwRealTransform
{
public:
    explicit FftwRealTransform (int order);
    ~FftwRealTransform();
    FftwRealTransform (const FftwRealTransform&) = delete;
    FftwRealTransform& operator= (const FftwRealTransform&) = delete;

    int getSize() const noexcept { return size; }
    // False when FFTW made no plan; the transforms then do nothing.
    bool isReady() const noexcept;

    // N samples into N/2 + 1 bins; the input is kept.
    void forward (const float* input, std::complex<float>* bins) const noexcept;
    // N/2 + 1 bins into N samples; the bins are overwritten.
    void inverse (std::complex<float>* bins, float* output) const noexcept;

private:
    struct Plans;
    int size = 0;
    std::unique_ptr<Plans> plans;
};
