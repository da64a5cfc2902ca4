/*
 * Runs the same random input through the FFTW wrapper and JUCE's FFT for sizes 2, 32 and 2048, in
 * both directions, and compares them bin by bin. The caller fills getInput(), calls perform() and
 * reads getOutput().
 */
#include "effects/dsp/FftwComplexTransform.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

// The transform stands in for juce::dsp::FFT's complex perform: the same
// values forward (unscaled) and back (scaled by 1/N), its input kept.
TEST (FftwComplexTransform, GivesWhatJucesTransformGivesBothWays)
{
    juce::Random random (7);
    for (int order : {1, 5, 11})
    {
        SCOPED_TRACE (order);
        const int n = 1 << order;
        FftwComplexTransform fftw (order);
        ASSERT_TRUE (fftw.isReady());
        ASSERT_EQ (fftw.getSize(), n);
        juce::dsp::FFT juceFft (order);
        std::vector<std::complex<float>> in ((size_t)n), expected ((size_t)n);
        for (auto& v : in)
            v = {random.nextFloat() * 2.0f - 1.0f, random.nextFloat() * 2.0f - 1.0f};
        for (bool inverse : {false, true})
        {
            // Both directions start from the same data, so the inverse pass is compared on its own
            // and is not a round trip of the forward result.
            std::copy (in.begin(), in.end(), fftw.getInput());
            fftw.perform (inverse);
            juceFft.perform (in.data(), expected.data(), inverse);
            for (int k = 0; k < n; ++k)
            {
                // The tolerance grows with the size: 0.0002 for 2 points, 0.2048 for 2048.
                EXPECT_NEAR (fftw.getOutput()[k].real(), expected[(size_t)k].real(), 1.0e-4f * n) << k;
                EXPECT_NEAR (fftw.getOutput()[k].imag(), expected[(size_t)k].imag(), 1.0e-4f * n) << k;
                EXPECT_EQ (fftw.getInput()[k], in[(size_t)k]) << "the input is kept";
            }
        }
    }
}

TEST (FftwComplexTransform, AnOrderOutOfRangeMakesNoPlan)
{
    for (int order : {-1, 25})
    {
        FftwComplexTransform fftw (order);
        EXPECT_FALSE (fftw.isReady());
        fftw.perform (false); // does nothing
    }
}
