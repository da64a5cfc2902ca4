/*
 * Turns plain value records into pictures: meters, waveform, spectrum, reverb tails and the
 * bitcrusher's staircase. The painters keep no animation state; movement comes from the time field
 * in the view records, so equal input gives an equal picture under the same palette. Bars and
 * their scale marks go through the same fraction functions, and the reverb curves, gate line and
 * decay marker share one time span, which is what keeps them lined up. Within each painter the
 * order of calls is the stacking order, with fills first and outlines or labels on top. The label
 * cache for the micro-shift picture is the one record a painter writes to.
 */
#include "widgets/VisualizerPainters.h"

#include "effects/framework/EditorDisplay.h"
#include "effects/processors/ReverbState.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/CurvePaths.h"
#include "widgets/OutputViewValues.h"

#include <cmath>

namespace Virodad
{
namespace
{
constexpr int ringSize = 512;
constexpr int spectrumPoints = 48;
constexpr float pi = juce::MathConstants<float>::pi;

float dbFraction (float level, float floorDb, float rangeDb) noexcept
{
    // A level of zero or below takes the floor directly, because its logarithm is not finite. With
    // a -48 dB floor and a 54 dB range, a level of 0.5 is -6.02 dB and gives 41.98 / 54 = 0.777.
    const float db = level > 0.0f ? juce::jmax (20.0f * std::log10 (level), floorDb) : floorDb;
    return juce::jlimit (0.0f, 1.0f, (db - floorDb) / rangeDb);
}

// Marks at 0, -12, -24 and -36 dB across both bars; labels only from 0.3 up.
void paintMeterScale (juce::Graphics& g, juce::Rectangle<int> bars, juce::Rectangle<int> scale,
                      float (*fraction) (float))
{
    const auto label = ThemePalette::instance().app.visualizer.modeLabel;
    g.setFont (7.0f);
    for (const int db : {0, -12, -24, -36})
    {
        // The mark is turned back into a linear level and sent through the bars' own fraction
        // function, so a mark cannot drift from the bar it measures. On the VU scale 0 dB lands at
        // 48 / 54 = 0.889 and -36 dB at 0.222, which is below the label limit.
        const float f = fraction (std::pow (10.0f, (float)db / 20.0f));
        const int y = bars.getBottom() - juce::roundToInt ((float)bars.getHeight() * f);
        g.setColour (label.brighter (0.4f).withAlpha (db == 0 ? 0.55f : 0.28f));
        g.drawHorizontalLine (y, (float)bars.getX(), (float)bars.getRight());
        if (f >= 0.3f)
        {
            g.setColour (label.brighter (0.5f));
            // The text box is 8 px high and starts 4 px above the mark, which centres the number
            // on its line.
            g.drawText (juce::String (db), scale.getX(), y - 4, scale.getWidth(), 8, juce::Justification::centredLeft,
                        false);
        }
    }
}

struct MeterLayout
{
    juce::Rectangle<int> left, right, scale;
};

// The area comes by value and is cut up from the left. content must equal the sum of the pieces
// for the group to be centred: 24 + gap + 24 + 4 + 16, so 78 for a gap of 10 and 80 for a gap of
// 12. In a narrower area the margin is 0 and the rightmost pieces shrink first.
MeterLayout layoutMeters (juce::Rectangle<int> area, int content, int gap)
{
    MeterLayout l;
    area.removeFromLeft (juce::jmax ((area.getWidth() - content) / 2, 0));
    l.left = area.removeFromLeft (24);
    area.removeFromLeft (gap);
    l.right = area.removeFromLeft (24);
    area.removeFromLeft (4);
    l.scale = area.removeFromLeft (16);
    return l;
}

void paintVuBar (juce::Graphics& g, juce::Rectangle<int> bar, float peak, float average, juce::Colour colour)
{
    const auto& meters = ThemePalette::instance().app.meters;
    const auto b = bar.toFloat();
    g.setColour (meters.background);
    g.fillRoundedRectangle (b, 2.0f);
    const float fp = vuFraction (peak), fa = vuFraction (average);
    const int bh = bar.getHeight();
    // Both heights are rounded to whole pixels before they are subtracted, so the peak band starts
    // exactly where the average bar ends, with neither a gap nor an overlap.
    const int up = juce::roundToInt ((float)bh * fp), ua = juce::roundToInt ((float)bh * fa);
    constexpr float warningFraction = 42.0f / 54.0f, clipFraction = 47.0f / 54.0f; // -6 and -1 dB
    if (fa > 0.002f)
    {
        g.setColour (colour.withAlpha (0.35f));
        g.fillRoundedRectangle (b.getX(), b.getBottom() - (float)ua, b.getWidth(), (float)ua, 2.0f);
    }
    // The band between average and peak is drawn only when the two differ by more than 0.004 of
    // the scale.
    if (fp > fa + 0.004f)
    {
        // Tested in this order, so a band above -6 dB is always the warning colour; only the
        // peak line turns to the clip colour.
        const auto band = fp > warningFraction ? meters.warning : (fp > clipFraction ? meters.clip : colour);
        g.setColour (band.withAlpha (0.92f));
        g.fillRect (b.getX(), b.getBottom() - (float)up, b.getWidth(), (float)(up - ua));
    }
    if (fp > 0.002f)
    {
        // The 2 px peak line has its own threshold, so it can show even when peak and average are
        // too close together for a band.
        g.setColour (fp > clipFraction ? meters.clip : colour.brighter (0.4f));
        g.fillRect (b.getX(), b.getBottom() - (float)up, b.getWidth(), 2.0f);
    }
}

void paintLoudnessBar (juce::Graphics& g, juce::Rectangle<int> bar, float average, juce::Colour colour)
{
    const auto b = bar.toFloat();
    g.setColour (ThemePalette::instance().app.meters.background);
    g.fillRoundedRectangle (b, 1.5f);
    const float f = loudnessFraction (average);
    // The track is already painted here, so a silent channel still shows an empty bar.
    if (f <= 0.002f)
        return;
    const int e = juce::roundToInt ((float)bar.getHeight() * f);
    // The gradient runs over the full bar and not over the filled part, so a given height has the
    // same colour at any level and a rising level uncovers the brighter end.
    juce::ColourGradient gradient (colour.darker (1.4f), b.getX(), b.getBottom(), colour.brighter (0.35f), b.getX(),
                                   b.getY(), false);
    gradient.addColour (0.85, colour);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (b.getX(), b.getBottom() - (float)e, b.getWidth(), (float)e, 1.5f);
}
} // namespace

float vuFraction (float level) noexcept
{
    return dbFraction (level, -48.0f, 54.0f);
}
float loudnessFraction (float level) noexcept
{
    // Zero has no finite logarithm and is passed on as -50 dB, the bottom of this scale.
    return meterFractionFromDb (level > 0.0f ? 20.0f * std::log10 (level) : -50.0f);
}

void paintOutputWaveform (juce::Graphics& g, juce::Rectangle<int> area, const float* left, const float* right,
                          int writeIndex)
{
    const int w = area.getWidth(), h = area.getHeight();
    if (w <= 1 || h <= 1)
        return;
    const auto& palette = ThemePalette::instance();
    const int x = area.getX(), c = area.getY() + h / 2;
    juce::Path leftPath, rightPath;
    // Both traces start on the centre line, so the first lineTo adds a vertical stroke from there
    // to the first sample.
    leftPath.startNewSubPath ((float)x, (float)c);
    rightPath.startNewSubPath ((float)x, (float)c);
    for (int i = 0; i < w; ++i)
    {
        // Each pixel column reads one ring sample without averaging: at a width of 256 every
        // second sample is used, at 1024 each sample serves two columns. The remainder of a
        // negative number is negative in C++, so a negative writeIndex needs the correction below
        // to stay inside 0..511.
        int index = (writeIndex + i * ringSize / w) % ringSize;
        if (index < 0)
            index += ringSize;
        // Full scale reaches 0.45 of the height on either side of the centre, which leaves a small
        // margin at the top and bottom.
        leftPath.lineTo ((float)(x + i), (float)c - 0.45f * (float)h * left[index]);
        rightPath.lineTo ((float)(x + i), (float)c - 0.45f * (float)h * right[index]);
    }
    g.setColour (palette.app.visualizer.waveformRight.withAlpha (0.5f));
    // The right channel goes down first, fainter and thinner, so the left one stays readable where
    // they cross.
    g.strokePath (rightPath, juce::PathStrokeType (1.5f));
    g.setColour (palette.app.visualizer.waveformLeft.withAlpha (0.8f));
    g.strokePath (leftPath, juce::PathStrokeType (2.0f));
    g.setColour (palette.app.grid.centerLine);
    g.drawHorizontalLine (c, (float)x, (float)(x + w));
}

void paintOutputSpectrum (juce::Graphics& g, juce::Rectangle<float> area, const float* levels, double sampleRate)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (w <= 1.0f || h <= 1.0f)
        return;
    const auto& palette = ThemePalette::instance();
    const double sr = sampleRate > 0.0 ? juce::jmax (sampleRate, 1.0) : 44100.0;
    // The axis ends at half the sample rate or at 20 kHz, whichever is lower.
    const double top = juce::jmin (sr / 2.0, 20000.0);
    // At 20 Hz or less the logarithm of top / 20 would be zero or negative and could not serve as
    // a divisor.
    if (top > 20.0)
    {
        g.setColour (palette.app.grid.centerLine.withAlpha (0.45f));
        // One line per decade. With a top of 20 kHz the lines at 100, 1000 and 10000 Hz fall at
        // 0.233, 0.566 and 0.900 of the width.
        for (double f = 100.0; f <= top; f *= 10.0)
        {
            const float lx = x + (float)juce::roundToInt (std::log (f / 20.0) / std::log (top / 20.0) * w);
            g.drawVerticalLine ((int)lx, y, y + h);
        }
    }
    juce::Path curve;
    EditorDisplay::buildSpectrumPath (curve, spectrumPoints, levels, spectrumPoints, area);

    const auto accent = palette.accent.primary;
    g.setGradientFill (
        juce::ColourGradient (accent.withAlpha (0.45f), x, y, accent.darker (1.5f).withAlpha (0.08f), x, y + h, false));
    // The area under the curve is filled before the curve is stroked, so the line stays crisp on
    // top of the gradient.
    g.fillPath (closePathAlongBottom (curve, area));
    g.setColour (accent);
    g.strokePath (curve, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

void paintVuMeters (juce::Graphics& g, juce::Rectangle<int> area, const MasterLevels& levels)
{
    const auto& accent = ThemePalette::instance().accent;
    const auto l = layoutMeters (area, 78, 10);
    paintVuBar (g, l.left, levels.peakLeft, levels.averageLeft, accent.primary);
    paintVuBar (g, l.right, levels.peakRight, levels.averageRight, accent.secondary);
    // The union of the two bars includes the gap between them, so each mark runs across both
    // channels in one stroke.
    paintMeterScale (g, l.left.getUnion (l.right), l.scale, [] (float v) { return vuFraction (v); });
}

void paintLoudnessBars (juce::Graphics& g, juce::Rectangle<int> area, const MasterLevels& levels)
{
    const auto& accent = ThemePalette::instance().accent;
    const auto l = layoutMeters (area, 80, 12);
    paintLoudnessBar (g, l.left, levels.averageLeft, accent.primary);
    paintLoudnessBar (g, l.right, levels.averageRight, accent.secondary);
    paintMeterScale (g, l.left.getUnion (l.right), l.scale, [] (float v) { return loudnessFraction (v); });
}

// ---- reverb decay curves ------------------------------------------------------------

const ReverbModeInfo& reverbModeInfo (int mode) noexcept
{
    // The table is built on the first call and lives until the program ends, so the returned
    // reference stays valid. The rows are in mode order, and the mode constants further down rely
    // on that order.
    static const ReverbModeInfo table[] = {
        {ReverbState::modeName (0), 1.0f, 7.0f}, {ReverbState::modeName (1), 0.8f, 4.0f},
        {ReverbState::modeName (2), 0.3f, 3.0f}, {ReverbState::modeName (3), 0.5f, 4.0f},
        {ReverbState::modeName (4), 0.8f, 5.0f}, {ReverbState::modeName (5), 0.3f, 2.0f},
        {ReverbState::modeName (6), 0.3f, 1.5f}, {ReverbState::modeName (7), 1.0f, 7.0f},
        {ReverbState::modeName (8), 1.5f, 8.0f}, {ReverbState::modeName (9), 3.0f, 12.0f}};
    return table[juce::jlimit (0, 9, mode)];
}

namespace
{
constexpr int gatedMode = 5, reflectionsMode = 6, modulatedMode = 7, springMode = 3, shimmerMode = 8, expanseMode = 9;

float decayTime (const ReverbModeView& v) noexcept
{
    const auto& info = reverbModeInfo (v.mode);
    // Mode 0 at size 0.5 gives 1 + 7 x 0.5 = 4.5 seconds.
    return info.baseDecay + info.decayRange * v.size;
}

// The divisor that stretches the tail as hold rises: 1 at hold 0, 0.75 at 0.5. Hold is capped at
// 0.999, where the result is about 0.002, so dividing by it never meets zero.
float holdFactor (const ReverbModeView& v) noexcept
{
    const float h2 = juce::jlimit (0.0f, 0.999f, v.hold);
    return 1.0f - h2 * h2;
}
} // namespace

float reverbDisplaySpan (const ReverbModeView& v) noexcept
{
    // The extra quarter leaves room after the end of the tail, which therefore lies at 80 % of the
    // width. Tails shorter than 0.4 s are shown on a span of 0.5 s instead and end further left.
    return juce::jmax (decayTime (v) / holdFactor (v) * 1.25f, 0.5f);
}

void reverbModeDecayCurve (juce::Graphics& g, juce::Rectangle<float> area, float span, int points, float decay,
                           juce::Colour colour, float fillOpacity, const ReverbModeView& v)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The comparisons on span and decay are written as negations so that a NaN is turned away too;
    // both values are used as divisors or scales below.
    if (points <= 0 || w <= 0.0f || h <= 0.0f || !(span > 0.0f) || !(decay > 0.0f))
        return;
    const int mode = juce::jlimit (0, 9, v.mode);
    // Modes without a gate get a time of ten spans, which t never reaches, so the loop needs no
    // separate case for them.
    const float gateTime = mode == gatedMode ? 0.55f * decayTime (v) : 10.0f * span;
    // The seconds the tail takes to fall by 60 dB, with hold included.
    const float d60 = decay / holdFactor (v);
    const float rippleDecay = juce::jmax (decay, 0.1f);
    juce::Path line, fill;
    // The fill starts and ends on the bottom edge to enclose the tail, while the line stays open
    // so that its outline does not run along the bottom and sides.
    fill.startNewSubPath (x, y + h);
    for (int i = 0; i <= points; ++i)
    {
        const float t = (float)i / (float)points * span;
        // The fall is linear in dB: with a d60 of 4.5 s the level at 2.25 s is -30 dB. Above 9000
        // s the tail is drawn as a flat line at 0 dB.
        float level = d60 > 9000.0f ? 0.0f : juce::jlimit (-60.0f, 0.0f, -60.0f * t / d60);
        // The ripples of the two modes below die away with the unstretched decay, so a long hold
        // does not lengthen them. Only the first one uses v.time and moves; the spring ripple
        // stands still.
        const float fade = std::exp (-t / rippleDecay);
        if (mode == modulatedMode)
            level += 1.8f * std::sin (1.8f * v.time + 3.5f * t) * fade;
        else if (mode == springMode)
            level += 1.2f * std::sin (18.0f * t) * fade;
        // The ripple can lift the start above 0 dB or push the end below -60 dB, so the level is
        // limited again after it is added.
        level = juce::jlimit (-60.0f, 0.0f, level);
        // Past the gate the curve drops straight to the bottom edge, whatever is left of the tail.
        const float shown = t > gateTime ? 60.0f : -level;
        const juce::Point<float> p (x + (float)i / (float)points * w, y + h * juce::jlimit (0.0f, 1.0f, shown / 60.0f));
        if (i == 0)
            line.startNewSubPath (p);
        else
            line.lineTo (p);
        fill.lineTo (p);
    }
    fill.lineTo (x + w, y + h);
    fill.closeSubPath();
    g.setColour (colour.withAlpha (fillOpacity));
    g.fillPath (fill);
    g.setColour (colour.withAlpha (0.65f));
    g.strokePath (line, juce::PathStrokeType (1.1f));
}

void paintReverbModeCurves (juce::Graphics& g, juce::Rectangle<float> area, const ReverbModeView& v)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int n = (int)w;
    if (n <= 0 || h <= 0.0f)
        return;
    const int mode = juce::jlimit (0, 9, v.mode);
    const auto accent = ThemePalette::instance().accent.primary;
    const float T = decayTime (v), span = reverbDisplaySpan (v);

    // The darker-sounding tail first, then the brighter one, the plain decay on top.
    const auto loColour = accent.darker (0.45f), hiColour = juce::Colour (0xff9bb1c7);
    // The three tails share one span so that their lengths can be compared. At damping 0.5 the low
    // tail lasts 1.1 T and the high one 0.625 T; at full damping they last 1.0 T and 0.25 T.
    reverbModeDecayCurve (g, area, span, n, T * (1.0f + 0.2f * (1.0f - v.damping)), loColour, 0.12f, v);
    reverbModeDecayCurve (g, area, span, n, T * juce::jmax (1.0f - 0.75f * v.damping, 0.15f), hiColour, 0.12f, v);
    reverbModeDecayCurve (g, area, span, n, T, accent, 0.22f, v);

    if (mode == gatedMode)
    {
        // This repeats the gate time of the curve, 0.55 of the decay time, so the line stands
        // where the tails drop. A change to one factor has to be made in both places.
        const int gx = (int)(x + 0.55f * T / span * w);
        g.setColour (accent.withAlpha (0.5f));
        g.drawVerticalLine (gx, y, y + h);
        g.setColour (accent.withAlpha (0.65f));
        g.setFont (juce::Font (8.5f, juce::Font::bold));
        g.drawText ("Gate", juce::Rectangle<float> ((float)gx - 14.0f, y + 2.0f, 28.0f, 10.0f),
                    juce::Justification::centred, false);
    }
    else if (mode == reflectionsMode)
    {
        // The bars' places and heights are fixed fractions of the area and do not follow size,
        // damping or time.
        static const float at[] = {0.06f, 0.12f, 0.19f, 0.28f, 0.40f, 0.56f};
        static const float tall[] = {0.95f, 0.72f, 0.55f, 0.40f, 0.27f, 0.17f};
        for (int i = 0; i < 6; ++i)
        {
            g.setColour (accent.withAlpha (0.5f - 0.06f * (float)i));
            g.fillRoundedRectangle (x + w * at[i] - 1.0f, y + h - h * tall[i], 2.0f, h * tall[i], 0.5f);
        }
    }
    else if (mode == shimmerMode)
    {
        for (int i = 0; i < 4; ++i)
        {
            const float ax = x + (0.18f * (float)i + 0.18f) * w;
            // The arrows start on the same 60 dB scale as the curve, at 18, 25, 32 and 39 dB below
            // the top, and their length swings between 8 and 12 px with time.
            const float ay = y + h * juce::jlimit (0.0f, 1.0f, (18.0f + 7.0f * (float)i) / 60.0f);
            const float len = 10.0f + 2.0f * std::sin (1.3f * (float)i + 2.2f * v.time);
            g.setColour (accent.brighter (0.6f).withAlpha (0.38f - 0.07f * (float)i));
            g.drawArrow ({ax, ay, ax, ay - len}, 1.5f, 5.0f, 4.0f);
        }
    }
    else if (mode == expanseMode)
    {
        for (int i = 1; i <= 3; ++i)
        {
            // Each ring breathes by 2 px around its radius, offset by its number so that the three
            // do not pulse together. The rings are 0.9 as high as wide and centred 4 px below the
            // middle.
            const float r = 0.11f * h * (float)i + 2.0f * std::sin (0.6f * v.time + (float)i);
            g.setColour (accent.withAlpha (0.14f - 0.03f * (float)i));
            g.drawEllipse (area.getCentreX() - r, y + h / 2.0f + 4.0f - 0.45f * r, 2.0f * r, 0.9f * r, 1.0f);
        }
    }

    if (v.hold > 0.01f)
    {
        // The white frame grows with the square of hold but never fades below 0.05 once it is
        // shown: hold 0.5 gives 0.0875, hold 1 gives 0.35.
        g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.05f, 0.35f, v.hold * v.hold * 0.35f)));
        g.drawRoundedRectangle (area, 2.0f, 1.0f);
    }

    // Marks where the plain tail reaches -60 dB, using the same stretch and span as the curve.
    const float dx = x + T / holdFactor (v) / span * w;
    if (dx < x + w - 2.0f)
    {
        g.setColour (accent.withAlpha (0.35f));
        // Dashes of 2 px every 4 px; the loop condition keeps the last dash from crossing the
        // bottom edge.
        for (float dy = y; dy + 2.0f <= y + h; dy += 4.0f)
            g.fillRect ((float)(int)dx, dy, 1.0f, 2.0f);
        g.setColour (accent.withAlpha (0.75f));
        g.setFont (juce::Font (8.5f, juce::Font::bold));
        // The label is centred on the marker but kept within the width. The inner maximum keeps
        // the upper limit from falling below x when the area is narrower than the 60 px label. The
        // text itself lies below the area, from 1 to 12 px under its bottom edge.
        const float left = juce::jlimit (x, juce::jmax (x, x + w - 60.0f), dx - 30.0f);
        g.drawText (v.decayLabel, juce::Rectangle<float> (left, y + h + 1.0f, 60.0f, 11.0f),
                    juce::Justification::centred, false);
    }

    struct Legend
    {
        const char* name;
        juce::Colour colour;
    };
    const Legend legend[] = {{"Hi", hiColour}, {"Mid", accent}, {"Lo", loColour}};
    g.setFont (8.0f);
    float lx = x + w;
    // The entries are placed from the right edge inwards, 22 px each, so "Hi" ends up rightmost
    // and "Lo" leftmost.
    for (const auto& item : legend)
    {
        lx -= 22.0f;
        g.setColour (item.colour.withAlpha (0.75f));
        g.fillEllipse (lx, y + 2.0f, 5.0f, 5.0f);
        g.drawText (item.name, juce::Rectangle<float> (lx + 6.0f, y - 1.0f, 16.0f, 11.0f),
                    juce::Justification::centredLeft, false);
    }
}

void paintReverb2Ribbon (juce::Graphics& g, juce::Rectangle<float> area, const Reverb2View& v)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto accent = ThemePalette::instance().accent.primary;
    // How fast the ribbon narrows to the right: less for a long decay, more for high damping. With
    // decay 2 and damping 0.5 it is 1.15 x 1.4 = 1.61, which leaves about a fifth of the height at
    // the right edge.
    const float k = (1.2f - 0.5f * juce::jlimit (0.0f, 1.0f, v.decay / 20.0f)) * (2.2f * v.damping + 0.3f);
    const float a = (0.35f * v.amplitude + 0.15f) * h;
    const float c = y + h / 2.0f;
    constexpr int points = 160;
    juce::Path upper, lower, ribbon;
    juce::Point<float> lowerPoints[points];
    ribbon.startNewSubPath (x, c);
    for (int i = 0; i < points; ++i)
    {
        const float o = (float)i / (float)(points - 1), e = std::exp (-o * k);
        // Time and position feed one phase, so v.speed sets how fast the waves travel and a speed
        // of 0 freezes the ribbon.
        const float phase = v.time * v.speed * 0.3f + 12.0f * o;
        const juce::Point<float> up (x + o * w, c - e * a * std::sin (phase));
        lowerPoints[i] = {x + o * w, c + 0.8f * e * a * std::cos (phase + 1.0f)};
        if (i == 0)
        {
            upper.startNewSubPath (up);
            lower.startNewSubPath (lowerPoints[i]);
        }
        else
        {
            upper.lineTo (up);
            lower.lineTo (lowerPoints[i]);
        }
        ribbon.lineTo (up);
    }
    // The ribbon ran along the upper curve from left to right; walking the stored lower points
    // backwards closes it into one outline instead of a shape crossed by a diagonal.
    for (int i = points - 1; i >= 0; --i)
        ribbon.lineTo (lowerPoints[i]);
    ribbon.closeSubPath();
    fillPathWithFadeGradient (g, ribbon, area, accent);

    if (v.ringStyle)
    {
        for (int j = 1; j <= 4; ++j)
        {
            const float r = 0.12f * h * (float)j + 2.0f * std::sin (0.5f * v.time + (float)j);
            g.setColour (accent.withAlpha (0.25f - 0.05f * (float)j));
            g.drawEllipse (area.getCentreX() - r, area.getCentreY() - r / 2.0f, 2.0f * r, r, 1.0f);
        }
    }
    else
    {
        for (int u = 0; u < 5; ++u)
        {
            const float sx = x + (0.17f * (float)u + 0.12f) * w;
            // The streaks scale with the amplitude and vanish at 0, while the ribbon itself keeps
            // a minimum height.
            g.setColour (accent.brighter (0.5f).withAlpha ((0.3f - 0.04f * (float)u) * v.amplitude));
            g.drawLine (sx, c + 0.12f * h, sx + 0.06f * w, y + (0.04f * (float)u + 0.08f) * h, 1.2f);
        }
    }
    // Both curves in one path: three strokes a frame instead of six (the
    // rasteriser is most of a frame's cost).
    upper.addPath (lower);
    strokeGlowPath (g, upper, accent, 1.0f);
}

// ---- bitcrusher ---------------------------------------------------------------------

void bitcrusherLevels (float bits, float& levels, float& noiseScale) noexcept
{
    // A depth that is not finite cannot be rounded to an integer and counts as 16 bits.
    const int b = std::isfinite (bits) ? (int)std::lround (bits) : 16;
    // A signed quantiser has 2^(bits - 1) steps on each side of zero: 8 bits give 128, 16 bits
    // 32768, and 1 bit or less gives 1.
    levels = b < 1 ? 1.0f : (b > 16 ? 32768.0f : std::pow (2.0f, (float)(b - 1)));
    // Up to 4 bits the noise is as large as one step; from 5 bits on, where a step is 1/16 or
    // smaller, it stays at 1/12 so that it remains visible.
    noiseScale = juce::jmax (1.0f / 12.0f, 1.0f / levels);
}

void paintBitcrusherDisplay (juce::Graphics& g, juce::Rectangle<float> area, float centreY, const BitcrusherView& v)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto& palette = ThemePalette::instance();
    const auto accent = palette.accent.primary;
    const float a = 0.38f * h;
    constexpr int count = 200;
    float s[count];
    juce::Path clean;
    for (int i = 0; i < count; ++i)
    {
        // Two cycles over 200 points; the picture moves on by one cycle every four seconds of
        // v.time.
        s[i] = std::sin (pi * (0.5f * v.time + 4.0f * (float)i / 199.0f));
        const juce::Point<float> p (x + (float)i / 199.0f * w, centreY - a * s[i]);
        if (i == 0)
            clean.startNewSubPath (p);
        else
            clean.lineTo (p);
    }
    g.setColour (accent.withAlpha (0.1f));
    g.strokePath (clean, juce::PathStrokeType (1.0f));

    const float rate = juce::jlimit (1000.0f, 48000.0f, v.rate);
    // A one-pole low-pass at half the reduced rate, taking the points as samples at 48 kHz. It
    // runs in place before the quantiser, and the clean curve is already drawn, so only the
    // staircase shows it. At a rate of 1000 each point moves about 6 % of the way to its input.
    if (v.smoothing && rate < 48000.0f)
    {
        const float coefficient = std::exp (-2.0f * pi * (rate / 2.0f) / 48000.0f);
        float state = 0.0f;
        for (auto& sample : s)
        {
            state += (sample - state) * (1.0f - coefficient);
            sample = state;
        }
    }
    float m = 1.0f, q = 1.0f;
    bitcrusherLevels (v.bits, m, q);
    // The width of one step in points: a rate of 6000 gives 8, and the full 48000 gives 1.
    const float hold = 48000.0f / juce::jmax (rate, 1000.0f);

    juce::Path stairs;
    juce::Array<juce::Point<float>> steps;
    float p = 0.0f, step = hold;
    for (int j = 0; p < 199.0f && j < 201; ++j)
    {
        float u = s[juce::jlimit (0, 199, (int)p)];
        // The noise is a product of two sines of the step number and the time, so repainting at
        // the same time gives the same steps.
        if (v.noise > 0.0f)
            u += std::sin (20.0f * v.time + 13.0f * (float)j) * std::sin (7.3f * (float)j + 11.0f * v.time) * v.noise *
                 q;
        float value = 0.0f;
        // Values snap to the middle of a step: with 8 bits, 0.5 becomes 64.5 / 128 = 0.504.
        // Without the test an input of zero would sit half a step above the centre line, which at
        // 1 bit is half the amplitude.
        if (std::abs (u) >= 1.0f / 65536.0f)
            value = (juce::jlimit (-m, m - 1.0f, std::floor (juce::jlimit (-1.0f, 1.0f, u) * m)) + 0.5f) / m;
        const juce::Point<float> point (x + p / 199.0f * w, centreY - a * value);
        if (j == 0)
            stairs.startNewSubPath (point);
        else
        {
            // Goes across at the previous height, then up or down to the new one. The previous
            // point is still the last in the list because the new one is added only after this.
            stairs.lineTo (point.x, steps.getLast().y);
            stairs.lineTo (point);
        }
        steps.add (point);
        // Jitter varies the step around its nominal width: with hold 8 and jitter 1 it runs from 1
        // to 16 points. The minimum of 1 keeps the loop moving forward.
        step = (v.jitter > 0.0f && hold > 1.0f)
                   ? juce::jmax ((std::sin (3.7f * (float)j + 5.0f * v.time) * v.jitter + 1.0f) * hold, 1.0f)
                   : hold;
        p += step;
    }
    // The last step is held to the right edge, which the loop seldom reaches by itself.
    if (!steps.isEmpty())
        stairs.lineTo (x + w, steps.getLast().y);
    const auto colour = accent.withMultipliedBrightness (0.5f);
    strokeGlowPath (g, stairs, colour, 1.0f);
    // The dots are 3 px wide and would merge into a band if the steps were closer than 4 px.
    if (hold / 199.0f * w >= 4.0f)
    {
        g.setColour (colour.withAlpha (0.35f));
        for (const auto& point : steps)
            g.fillRect (point.x - 1.5f, point.y - 1.5f, 3.0f, 3.0f);
    }
    g.setColour (palette.text.muted);
    g.setFont (11.0f);
    g.drawText (v.label,
                juce::Rectangle<float> (x + 4.0f, y + 4.0f, juce::jmax (w - 8.0f, 0.0f),
                                        juce::jmin (juce::jmax (h - 8.0f, 0.0f), 14.0f)),
                juce::Justification::centredLeft, true);
}

void microShiftLabels (juce::Graphics& g, juce::Rectangle<float> area, MicroShiftLabelCache& cache)
{
    // The build count is tested as well as the area, because a new cache holds an empty area that
    // could equal the one asked for and would then never be laid out.
    if (cache.builds == 0 || cache.area != area)
    {
        static const juce::Font font (9.0f);
        const float top = area.getBottom() - 11.0f;
        cache.glyphs.clear();
        cache.glyphs.addFittedText (font, "L", area.getX(), top, 12.0f, 10.0f, juce::Justification::centredLeft, 1);
        cache.glyphs.addFittedText (font, "R", area.getRight() - 12.0f, top, 12.0f, 10.0f,
                                    juce::Justification::centredRight, 1);
        cache.area = area;
        ++cache.builds;
    }
    g.setColour (juce::Colour (0xff606066));
    cache.glyphs.draw (g);
}

void paintNewsHeadlineText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                            juce::Colour background, juce::Justification justification, bool highlighted)
{
    static const juce::Font font (10.5f);
    // The text colour is derived from the background, so it stays readable on light and dark ones;
    // highlighting only raises the contrast.
    g.setColour (background.contrasting (highlighted ? 0.82f : 0.45f));
    g.setFont (font);
    // One line, shrunk to fit rather than cut short.
    g.drawFittedText (text, area.getX() + 10, area.getY(), juce::jmax (area.getWidth() - 20, 0), area.getHeight(),
                      justification, 1);
}
} // namespace Virodad
