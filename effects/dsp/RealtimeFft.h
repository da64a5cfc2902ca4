#pragma once

#include <complex>
#include <vector>

// An in-place radix-2 FFT whose tables are built by the constructor, so a
// transform neither allocates nor locks (JUCE's fallback engine takes a spin
// lock per call, which the audio thread must not).
class RealtimeFft
{
public:
    explicit RealtimeFft (int order);

    int getSize() const noexcept { return size; }
    // `data` holds getSize() complex values; replaced by its forward transform.
    void forward (std::complex<float>* data) const noexcept;
    // Magnitudes of the first getSize() / 2 bins of a real signal of getSize() samples.
    void magnitudes (const float* signal, std::complex<float>* scratch, float* out) const noexcept;

private:
    int size;
    std::vector<std::complex<float>> twiddles;
    std::vector<int> reversed;
};
