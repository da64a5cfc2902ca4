/*
 * Computes the pictures that effect editors draw: a spectrum line, an arpeggiator preview, a
 * limiter transfer curve and a list of pitched notes. Each function works from its arguments alone
 * and keeps no state between calls, so equal settings give an equal picture. The limiter paths are
 * sampled from limiterCurveOutputDb, while the other builders stand on their own.
 */
#include "effects/framework/EditorDisplay.h"

#include "Common/EffectRoutines.h"
#include "effects/dsp/OptoCompressorEngine.h"

#include "effects/processors/ArpeggiatorTables.h"

#include <cmath>

namespace EditorDisplay
{
void buildSpectrumPath (juce::Path& path, int n, const float* bands, int bandCount, juce::Rectangle<float> area)
{
    path.clear();
    // The path is already cleared, so unusable input leaves it empty instead of showing the
    // previous frame.
    if (n <= 1 || bands == nullptr || bandCount <= 0)
        return;
    // Maps band i to a point: 0 lies on the bottom edge, 1 on the top, and values outside are
    // clamped. A single band would divide by zero, hence the fixed left edge.
    auto point = [&] (int i)
    {
        const float v = bands[std::min (i, bandCount - 1)];
        const float x = bandCount > 1 ? area.getX() + (float)i / (float)(bandCount - 1) * area.getWidth() : area.getX();
        return juce::Point<float> (x, area.getY() + area.getHeight() - area.getHeight() * juce::jlimit (0.0f, 1.0f, v));
    };
    path.startNewSubPath (point (0));
    for (int i = 0; i <= n - 2; ++i)
    {
        // Each band point is the control point and the midpoint to the next one is the end, so
        // neighbouring segments meet without a corner. With n = 3 the ends are the midpoints of
        // 0-1 and 1-2, then the line runs to point 2.
        const auto p = point (i), q = point (i + 1);
        path.quadraticTo (p, (p + q) * 0.5f);
    }
    path.lineTo (point (n - 1));
}

std::vector<ArpPreviewEvent> buildArpPreview (const ArpPreviewSettings& a)
{
    std::vector<ArpPreviewEvent> events;
    // A free rate is converted at 500 ms per beat, so 150 ms is 0.3 beats. The floor of 1/32 beat
    // limits the loop below to 256 steps and keeps a zero rate from looping forever.
    const float stepBeats = std::max (
        0.03125f, a.tempoSync ? (float)arpSyncDivisions[(size_t)juce::jlimit (0, 7, a.syncDivision)].beatsPerStep
                              : a.rateMs / 500.0f);

    std::vector<int> base;
    for (int i = 0; i < a.octaveRange; ++i)
        base.push_back (60 + 12 * i);

    std::vector<int> order;
    switch (a.mode)
    {
    case 1:
        order.assign (base.rbegin(), base.rend());
        break;
    case 2:
        order = base;
        // Up and back down without repeating the ends: 60 72 84 is followed by 72. The size test
        // matters because size() - 2 is unsigned and would wrap for fewer than two notes.
        if (base.size() >= 3)
            for (size_t i = base.size() - 2; i >= 1; --i)
                order.push_back (base[i]);
        break;
    case 3:
        if (!base.empty())
        {
            // A fixed seed makes the random mode draw the same pattern on every repaint. It must
            // not be zero, since this xorshift would then stay at zero.
            std::uint32_t s = 42u;
            const auto picks = std::max<size_t> (2 * base.size(), 4);
            for (size_t i = 0; i < picks; ++i)
            {
                s ^= s << 13;
                s ^= s >> 17;
                s ^= s << 5;
                order.push_back (base[s % base.size()]);
            }
        }
        break;
    default:
        order = base;
        break;
    }
    // An octave range of zero or less leaves no notes; one entry keeps the modulo below from
    // dividing by zero.
    if (order.empty())
        order.push_back (60);

    const auto* groove = arpGrooveTemplate (a.groove);
    size_t next = 0;
    for (int c = 0; (float)c * stepBeats < 8.0f; ++c)
    {
        const float t = (float)c * stepBeats;
        float velocity = 1.0f, gate = 1.0f;
        if (groove != nullptr)
        {
            const auto& step = groove->steps[(size_t)(c % groove->stepCount)];
            // A silent step takes up time but does not advance next, so the note order resumes at
            // the next sounding step.
            if (!step.on)
                continue;
            velocity = step.velocityScale;
            gate = juce::jlimit (0.05f, 1.0f, step.gateScale * groove->gateScale);
        }
        const float length = stepBeats * gate;
        // A chord groove plays all base notes at once and ignores the order built from the mode.
        if (groove != nullptr && groove->chord)
            for (const int note : base)
                events.push_back ({t, note, velocity, length});
        else
            events.push_back ({t, order[next++ % order.size()], velocity, length});
    }
    return events;
}

float limiterCurveOutputDb (const LimiterCurveSettings& s, float m, float floorDb)
{
    const float G = s.gainDb, C = s.ceilingDb;
    if (s.mode == 2)
        return std::min (m + G, C);
    // The opto curve is the processor's own gain cell in limit mode.
    if (s.mode == 1)
        return std::min (C, m - optoGainReductionDb (OptoCompressorEngine::limit, m, s.threshold) + G);
    // The threshold 0..1 maps to -12..-42 dB; 0.5 gives -27 dB.
    const float T = -12.0f - 30.0f * juce::jlimit (0.0f, 1.0f, s.threshold);
    const float over = m - T;
    // Above the knee 90% of the excess is removed, a 10:1 ratio: 10 dB over loses 9 dB. The
    // quadratic knee spans 2 dB either side and meets both neighbours, giving 0 at -2 and 1.8 at
    // +2.
    const float R = over > 2.0f ? 0.9f * over : over > -2.0f ? (over + 2.0f) * (over + 2.0f) * 0.9f / 8.0f : 0.0f;
    const float L = m - R + G;
    auto lin = [] (float x) { return x > -100.0f ? std::pow (10.0f, x / 20.0f) : 0.0f; };
    const auto softClip = [] (float x) { return Virodad::limiterSoftCeiling (x); };
    const float ceiling = lin (C);
    // The soft clip works on the level relative to the ceiling. A ceiling of -100 dB or less
    // becomes 0 in lin, and the test avoids dividing by it.
    const float A = ceiling > 0.0f ? softClip (lin (L) / ceiling) : 0.0f;
    const float out = A * ceiling;
    return out > 0.0f ? std::max (20.0f * std::log10 (out), floorDb) : floorDb;
}

// Here a and b are the input range, c and d the output range. Both ranges must have a nonzero
// width because they are divisors.
void buildLimiterCurvePaths (const LimiterCurveSettings& s, juce::Rectangle<float> area, float a, float b, float c,
                             float d, juce::Path& line, juce::Path& fill)
{
    line.clear();
    fill.clear();
    std::array<juce::Point<float>, 220> points;
    for (int i = 0; i < 220; ++i)
    {
        // Dividing by 219, one less than the number of points, puts the last sample exactly on b.
        const float m = a + (float)i / 219.0f * (b - a);
        const float o = limiterCurveOutputDb (s, m, c);
        const float x = area.getX() + area.getWidth() * juce::jlimit (0.0f, 1.0f, (m - a) / (b - a));
        const float y = area.getBottom() - area.getHeight() * juce::jlimit (0.0f, 1.0f, (o - c) / (d - c));
        points[(size_t)i] = {juce::jlimit (area.getX(), area.getRight(), x),
                             juce::jlimit (area.getY(), area.getBottom(), y)};
    }
    line.startNewSubPath (points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        line.lineTo (points[i]);

    // The outline starts and ends on the bottom edge, so closing it fills the area under the
    // curve.
    fill.startNewSubPath (points[0].x, area.getBottom());
    for (const auto& p : points)
        fill.lineTo (p);
    fill.lineTo (area.getRight(), area.getBottom());
    fill.closeSubPath();
}

std::vector<PitchPreviewEntry> buildPitchPreview (int offset, const std::array<float, 128>& levels)
{
    std::vector<PitchPreviewEntry> entries;
    for (int i = 0; i < 128 && entries.size() < 8; ++i)
        if (levels[(size_t)i] > 0.01f)
            entries.push_back ({juce::jlimit (0, 127, i - offset), i, levels[(size_t)i], false});
    if (entries.empty())
        for (const int note : {60, 64, 67})
        {
            const int played = note + offset;
            const bool outside = played < 0 || played > 127;
            // A demonstration note shifted out of 0..127 is shown at its source pitch and flagged:
            // 60 with offset 70 would be 130, so it stays at 60.
            entries.push_back ({note, outside ? note : played, 0.0f, outside});
        }
    return entries;
}
} // namespace EditorDisplay
