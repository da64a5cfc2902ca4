#include "effects/eq/MatchedBandFilter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

MatchedBandFilter makeBand (int kind, float hz, float q, float gainDb, int mode = 0)
{
    MatchedBandFilter band;
    band.kind = kind;
    band.mode = mode;
    band.sampleRate = rate;
    band.setChannels (1);
    band.setParameters (hz, q, std::pow (10.0f, gainDb / 20.0f));
    return band;
}

// The band's impulse response (one second) through its state-variable
// sections, so the measurement covers the filter that runs, not the design.
std::vector<float> impulseResponse (MatchedBandFilter& band)
{
    std::vector<float> x ((size_t)rate, 0.0f);
    x[0] = 1.0f;
    const float* in[1] = {x.data()};
    float* out[1] = {x.data()};
    band.cascades[0].process (in, out, (int)x.size());
    if (band.mode == 1)
        band.cascades[1].process (in, out, (int)x.size());
    return x;
}

// dB at a whole number of Hz: the DFT bin of a one-second response.
double responseDb (const std::vector<float>& h, double hz)
{
    std::complex<double> sum = 0.0;
    for (size_t i = 0; i < h.size(); ++i)
        sum += (double)h[i] * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz * (double)i / rate);
    return 20.0 * std::log10 (std::abs (sum));
}
} // namespace

TEST (MatchedBandFilter, MeasuredResponsesFollowTheAnalogPrototypes)
{
    // Expected values are the prototypes' magnitudes |H(j f / f0)|, worked out
    // by hand; 8 kHz and 16 kHz are fs / 6 and fs / 3, where the FIR makes the
    // match exact.
    struct Case
    {
        int kind;
        float hz, q, gainDb;
        double at, expectedDb;
    };
    using K = MatchedBandFilter::Kind;
    const Case cases[] = {
        {K::bell, 1000.0f, 1.0f, 6.0f, 1000.0, 6.0},
        {K::bell, 1000.0f, 1.0f, 6.0f, 250.0, 0.4241},
        {K::bell, 1000.0f, 1.0f, 6.0f, 3000.0, 0.7783},
        {K::bell, 1000.0f, 1.0f, 6.0f, 8000.0, 0.1026},
        {K::lowShelf, 200.0f, 0.707f, 12.0f, 20.0, 11.9983},
        {K::lowShelf, 200.0f, 0.707f, 12.0f, 200.0, 6.0},
        {K::lowShelf, 200.0f, 0.707f, 12.0f, 1000.0, 0.026},
        {K::highShelf, 5000.0f, 0.707f, -10.0f, 1000.0, -0.0198},
        {K::highShelf, 5000.0f, 0.707f, -10.0f, 5000.0, -5.0},
        {K::highShelf, 5000.0f, 0.707f, -10.0f, 15000.0, -9.8503},
        {K::lowPass, 2000.0f, 0.7071f, 0.0f, 500.0, -0.0169},
        {K::lowPass, 2000.0f, 0.7071f, 0.0f, 2000.0, -3.0104},
        {K::lowPass, 2000.0f, 0.7071f, 0.0f, 8000.0, -24.0993},
        {K::highPass, 500.0f, 0.7071f, 0.0f, 125.0, -24.0993},
        {K::highPass, 500.0f, 0.7071f, 0.0f, 500.0, -3.0104},
        {K::highPass, 500.0f, 0.7071f, 0.0f, 2000.0, -0.0169},
        {K::bandPass, 1000.0f, 2.0f, 0.0f, 500.0, -10.0},
        {K::bandPass, 1000.0f, 2.0f, 0.0f, 1000.0, 0.0},
        {K::bandPass, 1000.0f, 2.0f, 0.0f, 2000.0, -10.0},
    };
    for (const auto& c : cases)
    {
        auto band = makeBand (c.kind, c.hz, c.q, c.gainDb);
        const auto h = impulseResponse (band);
        EXPECT_NEAR (responseDb (h, c.at), c.expectedDb, 0.01) << "kind " << c.kind << " at " << c.at << " Hz";
        EXPECT_NEAR (20.0 * std::log10 (band.magnitudeAt ((float)c.at)), c.expectedDb, 0.01)
            << "drawn kind " << c.kind << " at " << c.at << " Hz";
    }

    auto notch = makeBand (K::notch, 1000.0f, 1.0f, 0.0f);
    EXPECT_LT (responseDb (impulseResponse (notch), 1000.0), -60.0);
}

TEST (MatchedBandFilter, FlatBellAndAllPassMagnitudes)
{
    // A 0 dB bell has equal numerator and denominator: exactly flat.
    auto flat = makeBand (MatchedBandFilter::bell, 1000.0f, 1.0f, 0.0f);
    for (float hz : {20.0f, 1000.0f, 9000.0f, 20000.0f})
        EXPECT_NEAR (flat.magnitudeAt (hz), 1.0f, 1.0e-5f) << hz;
    const auto h = impulseResponse (flat);
    EXPECT_NEAR (h[0], 1.0f, 1.0e-5f);
    EXPECT_NEAR (h[1], 0.0f, 1.0e-5f);

    // +6 dB at its own frequency: the prototype's A^2 = 10^(6/20) = 1.9953.
    EXPECT_NEAR (makeBand (MatchedBandFilter::bell, 1000.0f, 1.0f, 6.0f).magnitudeAt (1000.0f), 1.9953f, 0.005f);

    // A band that is off draws the all-pass, magnitude 1 everywhere.
    auto off = makeBand (MatchedBandFilter::off, 1000.0f, 1.0f, 0.0f);
    for (float hz : {50.0f, 1000.0f, 8000.0f, 16000.0f})
        EXPECT_NEAR (20.0f * std::log10 (off.magnitudeAt (hz)), 0.0f, 0.1f) << hz;
}

TEST (MatchedBandFilter, SecondSectionRunsInSeriesAndMultiplies)
{
    // Two Butterworth sections at the corner: -3.0103 dB each.
    auto band = makeBand (MatchedBandFilter::lowPass, 2000.0f, 0.70710677f, 0.0f, 1);
    EXPECT_NEAR (20.0 * std::log10 (band.magnitudeAt (2000.0f)), -6.0206, 0.1);
    EXPECT_NEAR (responseDb (impulseResponse (band), 2000.0), -6.0206, 0.1);
    // fs / 6 on a 2 kHz Butterworth: -24.0993 dB a section.
    EXPECT_NEAR (responseDb (impulseResponse (band), 8000.0), -48.1986, 0.1);
}

TEST (MatchedBandFilter, StatesSurviveParameterChanges)
{
    // A low-pass fed a step: redesigning with the same values mid-stream must
    // not clear the integrators (which would restart the step response).
    auto a = makeBand (MatchedBandFilter::lowPass, 300.0f, 0.7071f, 0.0f);
    auto b = makeBand (MatchedBandFilter::lowPass, 300.0f, 0.7071f, 0.0f);
    std::vector<float> xa (256, 1.0f), xb (256, 1.0f);
    auto run = [] (MatchedBandFilter& band, float* x, int n)
    {
        const float* in[1] = {x};
        float* out[1] = {x};
        band.cascades[0].process (in, out, n);
    };
    run (a, xa.data(), 128);
    run (b, xb.data(), 128);
    b.setParameters (300.0f, 0.7071f, 1.0f);
    run (a, xa.data() + 128, 128);
    run (b, xb.data() + 128, 128);
    for (size_t i = 0; i < xa.size(); ++i)
        ASSERT_FLOAT_EQ (xa[i], xb[i]) << i;
    EXPECT_GT (xa[128], 0.5f);
}

TEST (MatchedBandFilter, CascadeSkipsChannelsWithoutPointers)
{
    SvfCascade cascade (2, 1);
    cascade.setSection (designMatchedSection (1000.0, 6.0, 1.0, 0, rate));
    std::vector<float> left (64, 0.25f), right (64, 0.25f);
    const float* in[2] = {left.data(), nullptr};
    float* out[2] = {left.data(), right.data()};
    cascade.process (in, out, 64);
    for (float v : right)
        EXPECT_EQ (v, 0.25f);
    EXPECT_NE (left[10], 0.25f);
}

// A section set from a biquad: the flat design gives g = 1, k = 2, a = 1/4
// and the mix 1, 2, 1; an "off" band keeps its sections; a gain of 0 designs
// at -100 dB; and what the sections do to samples is the design's response.
TEST (MatchedBandFilter, SectionsFollowTheBiquadTheyComeFrom)
{
    SvfCascade flat (1, 1);
    flat.setSection (MatchedSectionDesign {});
    const auto& s = flat.section (0);
    EXPECT_FLOAT_EQ (s.g, 1.0f);
    EXPECT_FLOAT_EQ (s.k, 2.0f);
    EXPECT_FLOAT_EQ (s.h, 0.25f);
    EXPECT_FLOAT_EQ (s.mixHp, 1.0f);
    EXPECT_FLOAT_EQ (s.mixBp, 2.0f);
    EXPECT_FLOAT_EQ (s.mixLp, 1.0f);

    auto band = makeBand (MatchedBandFilter::lowPass, 1500.0f, 2.0f, 0.0f);
    const auto designed = band.designs;
    band.kind = MatchedBandFilter::off;
    band.setParameters (300.0f, 0.5f, 2.0f);
    EXPECT_EQ (band.frequency, 300.0f);
    EXPECT_EQ (band.designs[0].denominator, designed[0].denominator) << "an off band leaves its sections";

    auto silent = makeBand (MatchedBandFilter::bell, 1000.0f, 1.0f, 0.0f);
    silent.setParameters (1000.0f, 1.0f, 0.0f);
    EXPECT_NEAR (20.0 * std::log10 (silent.magnitudeAt (1000.0f)), -100.0, 0.5);

    auto lowPass = makeBand (MatchedBandFilter::lowPass, 1500.0f, 2.0f, 0.0f);
    const auto h = impulseResponse (lowPass);
    for (double hz : {100.0, 1000.0, 1500.0, 3000.0, 12000.0})
        EXPECT_NEAR (responseDb (h, hz), 20.0 * std::log10 (lowPass.designs[0].magnitudeAt (hz, rate)), 0.05) << hz;
}

namespace
{
// A band starts off, with one section, no channels, 44.1 kHz, 2 kHz, Q 0.7071 and no gain.
TEST (MatchedBandFilter, ANewBandHasItsDefaults)
{
    const MatchedBandFilter band;
    EXPECT_EQ (band.kind, MatchedBandFilter::off);
    EXPECT_EQ (band.mode, 0);
    EXPECT_EQ (band.channels, 0);
    EXPECT_EQ (band.sampleRate, 44100.0);
    EXPECT_EQ (band.frequency, 2000.0f);
    EXPECT_EQ (band.q, 0.7071f);
    EXPECT_EQ (band.gain, 0.0f);
}
} // namespace
