/*
 * Bit-reverses the input order, then runs order butterfly passes over the twiddle and index tables
 * that the constructor fills. The magnitudes path copies a real signal into the caller's scratch
 * and transforms it there, so the const methods change no member state.
 */
#include "effects/dsp/RealtimeFft.h"

#include <cmath>
#include <utility>

RealtimeFft::RealtimeFft (int order) : size (1 << order), twiddles ((size_t)size / 2), reversed ((size_t)size)
{
    for (int k = 0; k < size / 2; ++k)
        twiddles[(size_t)k] = std::polar (1.0f, (float)(-2.0 * 3.14159265358979323846 * k / size));
    for (int i = 0; i < size; ++i)
    {
        int r = 0;
        // Mirrors the low order bits of i: with order 3, i = 1 (001) gives r = 4 (100).
        for (int b = 0; b < order; ++b)
            r |= ((i >> b) & 1) << (order - 1 - b);
        reversed[(size_t)i] = r;
    }
}

void RealtimeFft::forward (std::complex<float>* data) const noexcept
{
    // The test r > i swaps each pair once; a second swap would undo the first.
    for (int i = 0; i < size; ++i)
        if (const int r = reversed[(size_t)i]; r > i)
            std::swap (data[i], data[r]);
    for (int length = 2; length <= size; length <<= 1)
    {
        const int half = length / 2, step = size / length;
        for (int start = 0; start < size; start += length)
            for (int k = 0; k < half; ++k)
            {
                const auto t = twiddles[(size_t)(k * step)] * data[start + k + half];
                data[start + k + half] = data[start + k] - t;
                data[start + k] += t;
            }
    }
}

void RealtimeFft::magnitudes (const float* signal, std::complex<float>* scratch, float* out) const noexcept
{
    for (int i = 0; i < size; ++i)
        scratch[i] = {signal[i], 0.0f};
    forward (scratch);
    for (int k = 0; k < size / 2; ++k)
        out[k] = std::abs (scratch[k]);
}
