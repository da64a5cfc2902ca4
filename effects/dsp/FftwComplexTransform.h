#pragma once

#include <complex>
#include <memory>

// A complex transform of one power-of-two length on FFTW, from its own input
// buffer into its own output buffer (both SIMD-aligned): forward unscaled,
// inverse scaled by 1/N, as juce::dsp::FFT gives them (JUCE's own transform
// here is its slow fallback, several times FFTW's cost).
//
// Threads: construction and destruction make and destroy the plans under the
// program's one planner lock; perform and the buffers belong to one thread at
// a time per object (execution allocates nothing).
class FftwComplexTransform
{
public:
    explicit FftwComplexTransform (int order);
    ~FftwComplexTransform();
    FftwComplexTransform (const FftwComplexTransform&) = delete;
    FftwComplexTransform& operator= (const FftwComplexTransform&) = delete;

    int getSize() const noexcept { return size; }
    // False when FFTW made no plan or buffer; perform then does nothing.
    bool isReady() const noexcept;

    std::complex<float>* getInput() const noexcept;
    std::complex<float>* getOutput() const noexcept;

    // Transforms the input buffer into the output buffer; the input is kept.
    void perform (bool inverse) const noexcept;

private:
    struct Plans;
    int size = 0;
    std::unique_ptr<Plans> plans;
};
