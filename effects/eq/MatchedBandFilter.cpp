/*
 * Turns a band's frequency, Q and gain into coefficients and filters audio with them.
 * setParameters picks a design kind, designMatchedSection maps the analog prototype's roots to z
 * and fits a FIR, and setSection rewrites the result as the state-variable gains that process
 * runs. The kind and sample rate must be set before setParameters. setChannels replaces the
 * cascades with default sections, so setParameters has to follow it before the band's response
 * applies.
 */
#include "effects/eq/MatchedBandFilter.h"

#include "Common/EffectRoutines.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

// p2 s^2 + p1 s + p0 of the prototype normalised to the band frequency.
struct Polynomial
{
    double p2 = 0.0, p1 = 0.0, p0 = 1.0;

    double magnitudeAt (double w) const noexcept
    {
        // With s = jw the squared term turns negative and real, and only p1 contributes to the
        // imaginary part.
        const double re = p0 - p2 * w * w, im = p1 * w;
        return std::sqrt (re * re + im * im);
    }
};

struct Prototype
{
    Polynomial numerator, denominator;
};

Prototype prototypeFor (int designKind, double gainDb, double q) noexcept
{
    // Dividing by 40 makes a the square root of the linear gain: +12 dB gives a = 1.995, and the
    // bell's centre ratio (a / q) / (1 / (a q)) = a * a = 3.98.
    const double a = std::pow (10.0, gainDb / 40.0);
    const double rootA = std::sqrt (a);
    switch (designKind)
    {
    case 0:
        return {{1.0, a / q, 1.0}, {1.0, 1.0 / (a * q), 1.0}};
    case 1:
        return {{a, a * rootA / q, a * a}, {a, rootA / q, 1.0}};
    case 2:
        return {{a * a, a * rootA / q, a}, {1.0, rootA / q, a}};
    case 3:
        return {{0.0, 0.0, 1.0}, {1.0, 1.0 / q, 1.0}};
    case 4:
        return {{1.0, 0.0, 0.0}, {1.0, 1.0 / q, 1.0}};
    case 11:
        return {{0.0, 1.0 / q, 0.0}, {1.0, 1.0 / q, 1.0}};
    case 12:
        return {{1.0, 0.0, 1.0}, {1.0, 1.0 / q, 1.0}};
    default:
        return {{1.0, -1.0 / q, 1.0}, {1.0, 1.0 / q, 1.0}};
    }
}

// Every root r becomes z = exp(r w0T); the polynomial's leading factor is dropped.
std::array<double, 3> matchedZ (const Polynomial& p, double w0T) noexcept
{
    if (p.p2 != 0.0)
    {
        const double disc = p.p1 * p.p1 - 4.0 * p.p2 * p.p0;
        if (disc < 0.0)
        {
            // A complex pair becomes radius rho and angle theta. Positive coefficients give rho
            // below 1, hence stable poles.
            const double rho = std::exp (-p.p1 / (2.0 * p.p2) * w0T);
            const double theta = std::sqrt (-disc) / (2.0 * std::abs (p.p2)) * w0T;
            return {1.0, -2.0 * rho * std::cos (theta), rho * rho};
        }
        // Real roots, including the high-pass numerator s^2: both are 0, so z1 = z2 = 1 and the
        // result is (1, -2, 1), a double zero at DC.
        const double root = std::sqrt (disc);
        const double z1 = std::exp ((-p.p1 + root) / (2.0 * p.p2) * w0T);
        const double z2 = std::exp ((-p.p1 - root) / (2.0 * p.p2) * w0T);
        return {1.0, -(z1 + z2), z1 * z2};
    }
    if (p.p1 != 0.0)
        return {1.0, -std::exp (-p.p0 / p.p1 * w0T), 0.0};
    return {1.0, 0.0, 0.0};
}

// |p0 + p1 z^-1 + p2 z^-2|^2 on the unit circle, with phi = sin^2(pi f / fs).
double squaredMagnitude (const std::array<double, 3>& p, double phi) noexcept
{
    // At phi = 0 this is the squared sum of the taps; at phi = 1 (Nyquist) it reduces to (p0 - p1
    // + p2)^2.
    const double sum = p[0] + p[1] + p[2];
    return sum * sum - 4.0 * (p[0] * p[1] + 4.0 * p[0] * p[2] + p[1] * p[2]) * phi + 16.0 * p[0] * p[2] * phi * phi;
}

double phiAt (double frequency, double sampleRate) noexcept
{
    const double s = std::sin (pi * frequency / sampleRate);
    return s * s;
}
} // namespace

double MatchedSectionDesign::magnitudeAt (double f, double fs) const noexcept
{
    const double phi = phiAt (f, fs);
    const double den = squaredMagnitude (denominator, phi);
    // Written as a negation so that NaN is caught as well as zero.
    if (!(den > 0.0))
        return 0.0;
    double m2 = squaredMagnitude (numerator, phi) / den;
    if (firOn)
        m2 *= squaredMagnitude (fir, phi);
    return std::sqrt (std::max (0.0, m2));
}

MatchedSectionDesign designMatchedSection (double f0, double gainDb, double q, int designKind, double fs) noexcept
{
    const auto proto = prototypeFor (designKind, gainDb, q);
    const double w0T = 2.0 * pi * f0 / fs;
    MatchedSectionDesign d;
    d.numerator = matchedZ (proto.numerator, w0T);
    d.denominator = matchedZ (proto.denominator, w0T);

    // Prototype over section at three frequencies. Near-DC rather than DC so
    // that a high-pass compares two small values instead of two zeros.
    const auto ratioAt = [&] (double f)
    {
        const double w = f / f0;
        const double analog = proto.numerator.magnitudeAt (w) / proto.denominator.magnitudeAt (w);
        const double phi = phiAt (f, fs);
        const double digital = std::sqrt (squaredMagnitude (d.numerator, phi) / squaredMagnitude (d.denominator, phi));
        // Both vanish where a zero sits on the frequency: leave that point alone.
        return digital > 1.0e-12 ? analog / digital : 1.0;
    };
    const double bm = ratioAt (fs / 44100.0), im = ratioAt (fs / 6.0), om = ratioAt (fs / 3.0);
    // The taps must sum to bm. At fs / 6 and fs / 3 phi is 1/4 and 3/4, and subtracting the two
    // magnitude equations leaves im^2 - om^2 = 2 r (bm - r), a quadratic for the middle tap r; u
    // then follows from a second one. Ratios of 1, 1, 1 give p = 1, r = 0, s = 9, u = 0 and the
    // neutral FIR (1, 0, 0). A negative p or s is clamped to 0, and the match is then approximate.
    const double p = bm * bm - 2.0 * im * im + 2.0 * om * om;
    const double r = (bm - std::sqrt (std::max (0.0, p))) / 2.0;
    const double s = 12.0 * im * im - 3.0 * bm * bm - 6.0 * bm * r - 3.0 * r * r;
    const double u = (3.0 * (bm - r) - std::sqrt (std::max (0.0, s))) / 6.0;
    d.fir = {bm - r - u, r, u};
    d.firOn = std::isfinite (d.fir[0]) && std::isfinite (d.fir[1]) && std::isfinite (d.fir[2]);
    if (!d.firOn)
        d.fir = {1.0, 0.0, 0.0};
    return d;
}

SvfCascade::SvfCascade (int channels, int numSections)
    : sections ((size_t)std::max (0, numSections)),
      states ((size_t)std::max (0, channels), std::vector<SectionState> ((size_t)std::max (0, numSections)))
{
}

void SvfCascade::setSection (const MatchedSectionDesign& design)
{
    const double b0 = design.numerator[0], b1 = design.numerator[1], b2 = design.numerator[2];
    const double a1 = design.denominator[1], a2 = design.denominator[2];
    // The two sums are the denominator at DC and at Nyquist. Both are positive while the poles lie
    // inside the unit circle, which g and k need to be finite.
    const double g = std::sqrt ((1.0 + a1 + a2) / (1.0 - a1 + a2));
    const double k = 2.0 * (1.0 - a2) / std::sqrt ((1.0 + a2) * (1.0 + a2) - a1 * a1);
    const double d = 1.0 + g * (g + k);
    SvfSection s;
    s.g = (float)g;
    s.k = (float)k;
    s.h = (float)(1.0 / d);
    // Only hp is left at Nyquist and only lp at DC, so those mixes are the numerator's values
    // there, rescaled. Numerator and denominator (1, 0, 0) give g = 1, k = 2, d = 4 and mixes 1,
    // 2, 1, the defaults of SvfSection.
    s.mixHp = (float)((b0 - b1 + b2) * d / 4.0);
    s.mixBp = (float)((b0 - b2) * d / (2.0 * g));
    s.mixLp = (float)((b0 + b1 + b2) * d / (4.0 * g * g));
    s.t0 = (float)design.fir[0];
    s.t1 = (float)design.fir[1];
    s.t2 = (float)design.fir[2];
    s.firOn = design.firOn;
    sections.resize (1);
    sections[0] = s;
    // Clearing the states on every parameter change would make running audio jump.
    for (auto& channel : states)
        if (channel.size() != sections.size())
            channel.assign (sections.size(), {});
}

void SvfCascade::process (const float* const* inputs, float* const* outputs, int n) noexcept
{
    for (size_t c = 0; c < states.size(); ++c)
    {
        auto& channel = states[c];
        // A skipped channel keeps its states, and its output is not written.
        if (channel.size() != sections.size() || inputs[c] == nullptr || outputs[c] == nullptr)
            continue;
        const float* in = inputs[c];
        float* out = outputs[c];
        for (size_t si = 0; si < sections.size(); ++si)
        {
            const auto& sec = sections[si];
            auto st = channel[si];
            const float gk = sec.g + sec.k;
            for (int i = 0; i < n; ++i)
            {
                // Solves the feedback loop for the current sample directly: h = 1 / (1 + g (g +
                // k)) accounts for the bp and lp that this hp is about to produce.
                const float hp = (in[i] - gk * st.s1 - st.s2) * sec.h;
                const float u1 = sec.g * hp;
                const float bp = u1 + st.s1;
                st.s1 = bp + u1;
                const float u2 = sec.g * bp;
                const float lp = u2 + st.s2;
                st.s2 = lp + u2;
                const float y = sec.mixHp * hp + sec.mixBp * bp + sec.mixLp * lp;
                if (sec.firOn)
                {
                    // The FIR's history holds y, the mix before the FIR, not the output. in[i] has
                    // already been read, so writing in place is fine.
                    out[i] = sec.t0 * y + sec.t1 * st.y1 + sec.t2 * st.y2;
                    st.y2 = st.y1;
                    st.y1 = y;
                }
                else
                    out[i] = y;
            }
            channel[si] = st;
            in = out;
        }
    }
}

void SvfCascade::clear() noexcept
{
    for (auto& channel : states)
        std::fill (channel.begin(), channel.end(), SectionState{});
}

int MatchedBandFilter::designKindFor (int bandKind) noexcept
{
    return Virodad::filterDesignTypeCode (bandKind);
}

void MatchedBandFilter::setChannels (int numChannels)
{
    channels = std::max (0, numChannels);
    for (auto& c : cascades)
        c = SvfCascade (channels, 1);
}

double MatchedBandFilter::gainDb() const noexcept
{
    // Zero, negative and NaN gains take the -100 dB floor, keeping the logarithm finite; 0.5 gives
    // about -6.02 dB.
    if (!(gain > 0.0f))
        return -100.0;
    return std::max (-100.0, 20.0 * std::log10 ((double)gain));
}

void MatchedBandFilter::setParameters (float newFrequency, float newQ, float newGain) noexcept
{
    frequency = newFrequency;
    q = newQ;
    gain = newGain;
    // The values are stored even when off, but the sections keep their old coefficients, so
    // turning the band on needs another call.
    if (kind == off)
        return;
    const int designKind = designKindFor (kind);
    // Both sections are designed whatever the mode, so a change of mode alone needs no new design.
    designs[0] = designMatchedSection (frequency, gainDb(), q, designKind, sampleRate);
    designs[1] = designMatchedSection (frequency, gainDb(), secondSectionQ, designKind, sampleRate);
    cascades[0].setSection (designs[0]);
    cascades[1].setSection (designs[1]);
}

float MatchedBandFilter::magnitudeAt (float f) const noexcept
{
    // Designs afresh from the current fields instead of reading designs, so a changed kind or
    // sample rate shows before setParameters runs. Each call costs one or two full designs.
    const int designKind = designKindFor (kind);
    double m = designMatchedSection (frequency, gainDb(), q, designKind, sampleRate).magnitudeAt (f, sampleRate);
    if (mode == 1)
        m *= designMatchedSection (frequency, gainDb(), secondSectionQ, designKind, sampleRate)
                 .magnitudeAt (f, sampleRate);
    return (float)m;
}

void MatchedBandFilter::clear() noexcept
{
    for (auto& c : cascades)
        c.clear();
}
