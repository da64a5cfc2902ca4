/*
 * Turns a pitch contour and a plan into a curve of cents per contour frame, then re-renders only
 * the parts of the audio where that curve is audible. apply builds the curve, and
 * renderCorrectionRegions groups its audible frames into regions, copies each with some context
 * around it, has the copy shifted and crossfades it back. The shifting tries the stretcher first
 * and falls back to the delay-line shifter. Curve and contour share one frame index, and frame k
 * is centred at half a window plus k hops, a rule that every conversion between samples and frames
 * here relies on.
 */
#include "engine/pitch/PitchRenderStage.h"

#include "Common/RenderPathGuard.h"
#include "engine/pitch/DelayLinePitchShifter.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

namespace
{
// Values at or below this count as no correction, both when runs are looked for and when apply
// decides whether to render at all.
constexpr float audibleCents = 0.01f;

// Sorts the caller's vector in place, so callers refill it for each frame. It must not be empty;
// the callers keep to that because a voiced frame is always part of its own neighbourhood. An even
// count gives the mean of the middle two: 60 and 62 give 61.
double medianOfRange (std::vector<double>& v)
{
    std::sort (v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 != 0 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) * 0.5;
}

// Calls fn (first, end) for each run of frames below n with an audible correction.
template <typename Fn>
void forEachCorrectionRun (const std::vector<float>& curve, int n, Fn&& fn)
{
    for (int k = 0; k < n;)
    {
        if (std::abs (curve[(size_t)k]) <= audibleCents)
        {
            ++k;
            continue;
        }
        int e = k;
        while (e < n && std::abs (curve[(size_t)e]) > audibleCents)
            ++e;
        // The callback may change the curve inside its own run, because the scan goes on from e
        // and does not read those frames again.
        fn (k, e);
        k = e;
    }
}

bool isVoiced (const Virodad::PitchContour::Frame& f) { return f.f0Hz > 0.0f && f.clarity >= 0.5f && f.levelDb >= -80.0f; }

// Shapes both ends of each run with raised-cosine ramps of about 20 ms, so a correction does not
// switch on or off in one step. With three ramp frames the start is scaled by 0.25, 0.75 and 1,
// and the end by 1, 0.5 and 0. In a run shorter than the ramp both ramps cover all of it and
// multiply.
void fadeCorrectionEdges (std::vector<float>& curve, double spf)
{
    const int f = std::max (1, (int)std::lround (0.02 / spf));
    const int n = (int)curve.size();
    forEachCorrectionRun (curve, n, [&] (int k, int e)
    {
        const int m = std::min (e - k, f);
        const double pi = juce::MathConstants<double>::pi;
        for (int i = 0; i < m; ++i)
            curve[(size_t)(k + i)] *= (float)((1.0 - std::cos ((i + 1) * pi / m)) / 2.0);
        // The last frame of a run becomes exactly zero. A run of one frame is dropped altogether,
        // which also avoids dividing by m - 1 = 0.
        for (int j = 0; j < m; ++j)
            curve[(size_t)(e - 1 - j)] *= m == 1 ? 0.0f : (float)((1.0 - std::cos (j * pi / (m - 1))) / 2.0);
    });
}

// The stretcher's transposition at a sample of the work buffer, in cents.
double centsAt (double p, const Virodad::PitchContour& contour, const std::vector<float>& curve)
{
    const int frames = (int)std::min (contour.frames.size(), curve.size());
    if (frames == 0)
        return 0.0;
    // Interpolates between frame centres and holds the first and last value beyond them. With a
    // window of 1024 and a hop of 256, sample 640 gives (640 - 512) / 256 = 0.5, halfway between
    // frames 0 and 1.
    const double x = std::clamp ((p - contour.windowSize / 2.0) / contour.hopSize, 0.0, (double)(frames - 1));
    const int a = (int)x, b = std::min (a + 1, frames - 1);
    return curve[(size_t)a] + (curve[(size_t)b] - curve[(size_t)a]) * (x - a);
}

// Real-time mode so the transposition can follow the curve block by block;
// the start pad and start delay are taken off so the output is aligned
// sample for sample with the input.
bool renderWithStretcher (juce::AudioBuffer<float>& audio, double sampleRate, const Virodad::PitchContour& contour,
                          const std::vector<float>& curve)
{
    using Stretcher = RubberBand::RubberBandStretcher;
    if (sampleRate < 8000.0)
        return false;
    const int channels = audio.getNumChannels(), n = audio.getNumSamples();
    Stretcher stretcher ((size_t)std::lround (sampleRate), (size_t)channels,
                         Stretcher::OptionProcessRealTime | Stretcher::OptionEngineFiner | Stretcher::OptionFormantPreserved
                             | Stretcher::OptionPitchHighConsistency,
                         1.0, 1.0);
    // Cents become a frequency ratio: 1200 gives 2.0, 0 gives 1.0 and -1200 gives 0.5.
    auto scaleAt = [&] (double p) { return std::pow (2.0, centsAt (p, contour, curve) / 1200.0); };
    stretcher.setPitchScale (scaleAt (0.0));
    const int pad = (int)stretcher.getPreferredStartPad();
    const int delay = (int)stretcher.getStartDelay();
    // Input shorter than the stretcher's latency is refused here, before anything is written, so
    // the caller can still use the other shifter on it.
    if (pad + delay < 1 || n < pad + delay)
        return false;

    // The transposition is constant within one interval of about 30 ms, so this sets how finely
    // the output follows the curve.
    const int interval = std::max (1, (int)((float)sampleRate * 0.03f));
    juce::AudioBuffer<float> output (channels, n), silence (channels, interval), chunk (channels, 1 << 16);
    output.clear();
    silence.clear();
    std::vector<const float*> in ((size_t)channels);
    std::vector<float*> out ((size_t)channels);

    // Counts every sample retrieved, including the delay at the front. Subtracting the delay gives
    // the place in the output; samples before 0 or from n on are counted but not stored.
    juce::int64 produced = 0;
    auto drain = [&]
    {
        for (int available = stretcher.available(); available > 0; available = stretcher.available())
        {
            const int want = std::min (available, chunk.getNumSamples());
            for (int c = 0; c < channels; ++c)
                out[(size_t)c] = chunk.getWritePointer (c);
            const int got = (int)stretcher.retrieve (out.data(), (size_t)want);
            for (int s = 0; s < got; ++s, ++produced)
            {
                const auto at = produced - delay;
                if (at >= 0 && at < n)
                    for (int c = 0; c < channels; ++c)
                        output.setSample (c, (int)at, chunk.getSample (c, s));
            }
            // Leaves the loop if the stretcher reports samples but hands none over, which would
            // otherwise repeat forever.
            if (got <= 0)
                break;
        }
    };
    auto feed = [&] (const juce::AudioBuffer<float>& from, int start, int count)
    {
        for (int c = 0; c < channels; ++c)
            in[(size_t)c] = from.getReadPointer (c, start);
        stretcher.process (in.data(), (size_t)count, false);
        drain();
    };

    // The pad goes in by pieces because the silence buffer holds only one interval.
    for (int left = pad; left > 0; left -= interval)
        feed (silence, 0, std::min (left, interval));
    for (int i = 0; i < n; i += interval)
    {
        const int g = std::min (interval, n - i);
        // The scale must be set before the block is processed; it is taken at the middle of the
        // block as the best single value for it.
        stretcher.setPitchScale (scaleAt (i + g / 2.0));
        feed (audio, i, g);
    }
    // Silence pushes the tail through; bounded in case the stretcher stalls.
    const juce::int64 wanted = (juce::int64)n + delay;
    for (int guard = 0; produced < wanted && guard < 1000; ++guard)
        feed (silence, 0, interval);
    if (produced < wanted)
        return false;
    // The input is overwritten only once the whole output exists. Every earlier return of false
    // leaves it as it was.
    for (int c = 0; c < channels; ++c)
        audio.copyFrom (c, 0, output, c, 0, n);
    return true;
}
} // namespace

// Returns one value per contour frame, all zero when there is nothing to correct. Detected pitches
// become MIDI numbers, frames are assigned to notes, each voiced frame gets a wanted shift, and
// that shift is smoothed over time before the run ends are faded.
std::vector<float> computeCorrectionCurve (const Virodad::PitchContour& contour, const Virodad::PitchRenderPlan& plan)
{
    const int count = (int)contour.frames.size();
    std::vector<float> curve ((size_t)count, 0.0f);
    const double spf = contour.sampleRate > 0.0 ? contour.hopSize / contour.sampleRate : 0.0;
    if (count == 0 || !(spf > 0.0) || !plan.hasAudibleEdits())
        return curve;

    std::vector<char> voiced ((size_t)count);
    std::vector<double> raw ((size_t)count, 0.0), smooth ((size_t)count, 0.0);
    for (int k = 0; k < count; ++k)
    {
        voiced[(size_t)k] = isVoiced (contour.frames[(size_t)k]);
        // 440 Hz gives 69 and 220 Hz gives 57. Unvoiced frames keep 0, which is no real pitch, so
        // every later use checks voiced first.
        if (voiced[(size_t)k])
            raw[(size_t)k] = 69.0 + 12.0 * std::log2 (contour.frames[(size_t)k].f0Hz / 440.0);
    }
    // A median over up to five voiced frames, used only when the plan has no notes. It picks the
    // scale step to snap to, so a single misdetected frame does not change the target.
    std::vector<double> around;
    for (int k = 0; k < count; ++k)
    {
        if (!voiced[(size_t)k])
            continue;
        around.clear();
        for (int j = std::max (0, k - 2); j <= std::min (count - 1, k + 2); ++j)
            if (voiced[(size_t)j])
                around.push_back (raw[(size_t)j]);
        smooth[(size_t)k] = medianOfRange (around);
    }
    const int mask = Virodad::pitchScaleMask (plan.scaleId, plan.keyRoot);
    const bool hasNotes = !plan.notes.empty();

    // Which note each frame belongs to, extended over unassigned voiced runs.
    std::vector<int> noteOf ((size_t)count, -1);
    if (hasNotes)
    {
        // Finds the frame whose centre is nearest to a sample. With a window of 1024 and a hop of
        // 256, sample 1000 gives 1.9 and so frame 2.
        auto frameOf = [&] (juce::int64 s)
        {
            const auto k = std::llround (((double)s - contour.windowSize / 2.0) / contour.hopSize);
            return (int)std::clamp<long long> (k, 0, count - 1);
        };
        for (size_t i = 0; i < plan.notes.size(); ++i)
        {
            const auto& note = plan.notes[i];
            // The end sample is exclusive, hence the - 1; the max gives even an empty note one
            // frame. Where notes overlap, the later one in the list takes the frame.
            const int first = frameOf (note.startSample), last = frameOf (std::max (note.startSample, note.endSample - 1));
            for (int k = first; k <= last; ++k)
                noteOf[(size_t)k] = (int)i;
        }
        // A note may spread at most about 250 ms into voiced frames that no note claims. Between
        // two notes the gap is split: of five frames the earlier note gets three and the later
        // two. Frames beyond reach stay at -1 and get no correction.
        const int E = std::max (1, (int)std::lround (0.25 / spf));
        for (int k = 0; k < count;)
        {
            if (!voiced[(size_t)k] || noteOf[(size_t)k] >= 0)
            {
                ++k;
                continue;
            }
            int e = k;
            while (e < count && voiced[(size_t)e] && noteOf[(size_t)e] < 0)
                ++e;
            // Only a voiced neighbour counts, so a note does not spread across a silent or
            // unpitched stretch.
            const int before = k > 0 && voiced[(size_t)k - 1] ? noteOf[(size_t)k - 1] : -1;
            const int after = e < count && voiced[(size_t)e] ? noteOf[(size_t)e] : -1;
            const int w = e - k, half = (w + 1) / 2;
            if (before >= 0)
                for (int j = 0; j < std::min (E, after >= 0 ? half : w); ++j)
                    noteOf[(size_t)(k + j)] = before;
            if (after >= 0)
                for (int j = 0; j < std::min (E, before >= 0 ? w - half : w); ++j)
                    noteOf[(size_t)(e - 1 - j)] = after;
            k = e;
        }
        // Runs after the spreading so that the added frames get their note's octave shift too. The
        // note's centre below is shifted by the same amount, which keeps the two comparable.
        for (int k = 0; k < count; ++k)
            if (voiced[(size_t)k] && noteOf[(size_t)k] >= 0)
                raw[(size_t)k] += 12.0 * plan.notes[(size_t)noteOf[(size_t)k]].detectionOctaveShift;
    }

    // The slow trend that vibrato keeping moves while leaving the wobble.
    std::vector<double> trend;
    bool wantsTrend = hasNotes && plan.vibratoKeep > 0.0001f;
    for (const auto& note : plan.notes)
        wantsTrend = wantsTrend || (hasNotes && note.vibratoKeep > 0.0001f);
    if (wantsTrend)
    {
        auto halfOf = [] (long w) { return w >= 4 ? (int)(w / 2) : 1; };
        // Half widths in frames of the median and of the mean after it. At 10 ms per frame they
        // are 12 and 6.
        const int h1 = halfOf (std::lround (0.25 / spf)), h2 = halfOf (std::lround (0.12 / spf));
        trend.assign ((size_t)count, 0.0);
        std::vector<double> med ((size_t)count, 0.0);
        // Works on one voiced run at a time and cuts the windows at its ends, so the zeros of
        // unvoiced frames never enter the trend.
        for (int k = 0; k < count;)
        {
            if (!voiced[(size_t)k])
            {
                ++k;
                continue;
            }
            int e = k;
            while (e < count && voiced[(size_t)e])
                ++e;
            for (int j = k; j < e; ++j)
            {
                around.assign (raw.begin() + std::max (k, j - h1), raw.begin() + std::min (j + h1, e - 1) + 1);
                med[(size_t)j] = medianOfRange (around);
            }
            for (int j = k; j < e; ++j)
            {
                const int a = std::max (k, j - h2), b = std::min (j + h2, e - 1);
                double sum = 0.0;
                for (int q = a; q <= b; ++q)
                    sum += med[(size_t)q];
                trend[(size_t)j] = sum / (b - a + 1);
            }
            k = e;
        }
    }

    // Share of the remaining distance kept per frame, with the retune time as time constant and 1
    // ms as its floor. At 50 ms and 10 ms per frame it is about 0.82, so the shift covers some 18
    // percent of the distance each frame.
    const double a = std::exp (-spf / std::max (plan.retuneMs / 1000.0, 0.001));
    double S = 0.0;
    bool active = false;
    int lastNote = -1;
    for (int k = 0; k < count; ++k)
    {
        if (!voiced[(size_t)k])
        {
            // An unvoiced gap inside the same note holds the last shift, so the correction does
            // not drop out and glide in again. Any other gap ends the glide.
            if (active && hasNotes && noteOf[(size_t)k] == lastNote)
                curve[(size_t)k] = (float)S;
            else
                active = false;
            continue;
        }
        double u = 0.0;
        bool gets = false;
        if (!hasNotes)
        {
            u = (Virodad::snapToScale (smooth[(size_t)k], mask) - raw[(size_t)k]) * plan.strength * 100.0;
            gets = true;
        }
        else if (noteOf[(size_t)k] >= 0)
        {
            const auto& note = plan.notes[(size_t)noteOf[(size_t)k]];
            // A negative strength, flatten or vibratoKeep on a note means it has no value of its
            // own and the plan's may apply. A note with no target, no offset and no such strength
            // or flatten is left alone unless the plan corrects all.
            const bool explicitTarget = note.targetMidi >= 0 || std::abs (note.offsetCents) > 0.0001f;
            if (explicitTarget || plan.correctAll || note.strength >= 0.0f || note.flatten >= 0.0f)
            {
                // The note's centre as a MIDI number; the floor of 1 Hz keeps the logarithm finite
                // when the median is zero.
                const double c = 69.0 + 12.0 * std::log2 (std::max (note.medianF0 * std::pow (2.0, note.detectionOctaveShift), 1.0) / 440.0);
                const double t = note.targetPitch (mask);
                double F = 0.0;
                if (note.flatten >= 0.0f)
                    F = note.flatten;
                else if (note.strength >= 0.0f)
                    F = note.strength;
                else if (plan.correctAll)
                    F = plan.flatten >= 0.0f ? plan.flatten : plan.strength;
                F = std::clamp (F, 0.0, 1.0);
                const double K = std::clamp ((double)(note.vibratoKeep >= 0.0f ? note.vibratoKeep : plan.vibratoKeep), 0.0, 1.0);
                // The distance from the sung pitch to the note's centre, split into slow drift and
                // fast wobble. K is the share of wobble kept: with full flattening, K = 0.5 and a
                // frame 0.4 semitones above the trend, 0.2 remain.
                const double d = trend.empty() ? c - raw[(size_t)k]
                                               : (c - trend[(size_t)k]) + (1.0 - K) * (trend[(size_t)k] - raw[(size_t)k]);
                // An explicit target moves the centre all the way, and F only flattens around it.
                // With c = 60.3, t = 61, d = 0.1 and F = 0.5 the shift is 70 + 5 = 75 cents.
                // Without one, the move to the target is scaled by the strength G as well.
                if (explicitTarget)
                    u = (t - c) * 100.0 + d * F * 100.0;
                else
                {
                    const double G = std::clamp ((double)(note.strength >= 0.0f ? note.strength : plan.correctAll ? plan.strength : 0.0f), 0.0, 1.0);
                    u = (t - c) * G * 100.0 + d * F * 100.0;
                }
                gets = true;
            }
        }
        if (!gets)
        {
            active = false;
            continue;
        }
        if (!active)
        {
            S = 0.0;
            active = true;
        }
        // Glides towards the wanted shift, limited to an octave each way. S starts from zero after
        // a break but carries over between adjoining notes, so a change of note glides instead of
        // jumping.
        S += (std::clamp (u, -1200.0, 1200.0) - S) * (1.0 - a);
        curve[(size_t)k] = (float)S;
        lastNote = hasNotes ? noteOf[(size_t)k] : -1;
    }
    fadeCorrectionEdges (curve, spf);
    return curve;
}

void renderPitchCurve (juce::AudioBuffer<float>& audio, double sampleRate, const Virodad::PitchContour& contour,
                       const std::vector<float>& curve, int block)
{
    // A stretcher that gives up has not touched the audio, so the delay-line shifter starts from
    // the same input.
    if (!renderWithStretcher (audio, sampleRate, contour, curve))
        renderWithDelayLineShifter (audio, sampleRate, contour, curve, block);
}

void renderCorrectionRegions (juce::AudioBuffer<float>& audio, double sampleRate, const Virodad::PitchContour& contour,
                              const std::vector<float>& curve, int block)
{
    const int n = (int)std::min (contour.frames.size(), curve.size());
    const int numSamples = audio.getNumSamples(), channels = audio.getNumChannels();
    if (n == 0 || numSamples == 0 || channels == 0 || contour.sampleRate <= 0.0)
        return;
    const int hop = contour.hopSize;
    const double spf = hop / contour.sampleRate;
    const int c = std::max (1, (int)std::lround (sampleRate * 0.015));
    const int R = std::max (2, (int)std::lround (0.1 / spf));
    const int S = (c + hop - 1) / hop;
    // Runs closer than this are joined, leaving separate regions room for context (R, about 100
    // ms) and crossfade (S, 15 ms in whole hops) on both sides. At 48 kHz with a hop of 480, R is
    // 10, S is 2 and U is 26, so a gap of 25 frames is joined and one of 26 is not.
    const int U = 2 * (R + S) + 2;

    std::vector<std::pair<int, int>> regions;
    forEachCorrectionRun (curve, n, [&] (int k, int e)
    {
        if (!regions.empty() && k - regions.back().second < U)
            regions.back().second = e;
        else
            regions.push_back ({ k, e });
    });

    auto sampleOf = [&] (int k)
    {
        // The centre of frame k, converted from the contour's rate to that of the audio and kept
        // inside the buffer.
        const auto s = std::llround ((k * (double)hop + contour.windowSize * 0.5) / contour.sampleRate * sampleRate);
        return (int)std::clamp<long long> (s, 0, numSamples);
    };
    for (const auto& [a, b] : regions)
    {
        const int a2 = a - R < 1 ? 0 : a - R;
        const int b2 = std::min (b + R, n);
        // The copy starts where the window of frame a2 starts, so frame 0 of the cut contour lines
        // up with sample 0 of the copy and centsAt needs no offset.
        const int s0 = a2 * hop;
        const int s1 = std::min (contour.windowSize + b2 * hop, numSamples);
        if (s1 <= s0)
            continue;
        juce::AudioBuffer<float> work (channels, s1 - s0);
        for (int ch = 0; ch < channels; ++ch)
            work.copyFrom (ch, 0, audio, ch, s0, s1 - s0);
        Virodad::PitchContour sub;
        sub.sampleRate = contour.sampleRate;
        sub.hopSize = hop;
        sub.windowSize = contour.windowSize;
        sub.frames.assign (contour.frames.begin() + a2, contour.frames.begin() + b2);
        const std::vector<float> subCurve (curve.begin() + a2, curve.begin() + b2);
        renderPitchCurve (work, sampleRate, sub, subCurve, block);
        // A copy that came back in another size no longer lines up with the audio, so this region
        // keeps its original sound.
        if (work.getNumSamples() != s1 - s0 || work.getNumChannels() != channels)
            continue;

        // A region that begins at the first frame starts at sample 0 without a fade in, and one
        // that ends at the last frame has no fade out.
        const int m = a == 0 ? 0 : sampleOf (a);
        const int o = b == n ? numSamples : sampleOf (b);
        const int x0 = std::max (s0, m - c), x1 = std::min (o + c, s1);
        for (int ch = 0; ch < channels; ++ch)
        {
            float* out = audio.getWritePointer (ch);
            const float* wet = work.getReadPointer (ch);
            for (int s = x0; s < m; ++s)
            {
                // A linear crossfade whose two gains add up to 1. Over 720 samples the wet share
                // rises from 1/720 to 1 at the sample before m, where the fully wet part takes
                // over.
                const float g = (float)(s - x0 + 1) / (float)(m - x0);
                out[s] = (1.0f - g) * out[s] + g * wet[s - s0];
            }
            for (int s = std::max (m, s0); s < std::min (o, s1); ++s)
                out[s] = wet[s - s0];
            for (int s = std::max (o, s0); s < x1; ++s)
            {
                // The mirror of the fade in: the original returns and reaches full gain at the
                // last sample before x1.
                const float g = (float)(s - o + 1) / (float)(x1 - o);
                out[s] = (1.0f - g) * wet[s - s0] + g * out[s];
            }
        }
    }
}

void PitchRenderStage::apply (juce::AudioBuffer<float>& audio, double sampleRate, const Virodad::PitchRenderPlan& plan,
                              const Virodad::PitchContour& contour)
{
    Virodad::warnIfOnRenderPath ("PitchRenderStage::apply");
    if (audio.getNumChannels() == 0 || audio.getNumSamples() == 0 || !(sampleRate > 0.0) || !plan.hasAudibleEdits()
        || contour.frames.empty())
        return;
    const auto curve = computeCorrectionCurve (contour, plan);
    // An edit in the plan can still give a curve with nothing audible, for instance when no frame
    // is voiced; the audio is then left bit for bit as it was. The 64 is the block size, which
    // only the delay-line shifter receives.
    if (std::any_of (curve.begin(), curve.end(), [] (float v) { return std::abs (v) > audibleCents; }))
        renderCorrectionRegions (audio, sampleRate, contour, curve, 64);
}
