/*
 * Draws bar and time rulers into a horizontal band, supplies the geometry and limits for loop
 * edges, and marks clipped samples. Both rulers place a unit at xStart + (unit - startUnit) *
 * pixelsPerUnit and choose their label spacing from the zoom. Clip marks gather column by column
 * as runs and reach the graphics context only in finish, which the destructor also calls.
 */
#include "widgets/RulerPainters.h"

#include "theme/ThemePalette.h"

#include <cmath>

namespace Virodad
{
namespace
{
// Keep the rows in ascending step order, because timeRulerStepFor takes the first one that is wide
// enough. The decimals suffice to print multiples of the step: 0.025 needs three.
const TimeRulerStep timeSteps[] = {{0.01, 2, 3},  {0.025, 5, 3}, {0.05, 5, 3}, {0.1, 2, 2},   {0.25, 5, 2},
                                   {0.5, 5, 1},   {1, 4, 0},     {2, 4, 0},    {5, 5, 0},     {10, 2, 0},
                                   {15, 3, 0},    {30, 2, 0},    {60, 4, 0},   {120, 4, 0},   {300, 5, 0},
                                   {600, 2, 0},   {1800, 3, 0},  {3600, 4, 0}};

struct RulerInk
{
    juce::Colour text = ThemePalette::instance().app.loopMarkers.barNumberText;
    juce::Colour tick = ThemePalette::instance().app.loopMarkers.rulerTick;
};

void tick (juce::Graphics& g, int x, const RulerBand& band, int height, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRect (x, band.top + band.height - height, 1, height);
}

bool spanDrawable (const RulerSpan& span, const RulerBand& band)
{
    return span.pixelsPerUnit > 0.0 && span.xStart < span.xEnd && band.height > 0;
}
} // namespace

// Doubles until labels stand at least 42 px apart: 10 px bars go through 2 (20 px) and 4 (40 px)
// to 8. The cap on n ends the loop for a zero width before int can overflow.
int barLabelInterval (double barWidth)
{
    if (barWidth >= 42.0)
        return 1;
    int n = 2;
    while (n * barWidth < 42.0 && n < (1 << 30))
        n *= 2;
    return n;
}

void drawBarRuler (juce::Graphics& g, const RulerSpan& span, const RulerBand& band)
{
    if (!spanDrawable (span, band))
        return;
    static const MeterMap plainMeter;
    const auto& meters = span.meters != nullptr ? *span.meters : plainMeter;
    const RulerInk ink;
    const auto clip = g.getClipBounds();
    const int right = juce::jmin (span.xEnd, clip.getRight());
    const double ppb = span.pixelsPerUnit;
    // Measured from bar 0's meter alone, so the label interval does not vary along the ruler.
    const double barWidth = juce::jmax (meters.beatsPerBarAt (0) * ppb, 1.0);
    const int every = barLabelInterval (barWidth);
    const bool plainBars = barWidth >= 8.0;

    std::int64_t first = span.startUnit > 0.0 ? meters.beatToBarPosition (span.startUnit).bar : 0;
    // The loop casts bar numbers to 32 bits; this limit is the largest such value less the loop's
    // 100000 bars, so the cast cannot overflow.
    if (first > 2147383647)
        return;
    g.setFont (10.0f);
    for (std::int64_t i = first; i < first + 100000; ++i)
    {
        const double beat = meters.barToBeat ((std::int32_t) i);
        const int x = span.xStart + (int) ((beat - span.startUnit) * ppb);
        if (x >= span.xEnd || x > clip.getRight())
            break;
        // Counted from bar 0, not from the first visible bar, so scrolling keeps labels on the
        // same bars: an interval of 4 labels 1, 5, 9.
        const bool labelled = i % every == 0;
        if (x >= span.xStart)
        {
            if (labelled)
            {
                tick (g, x, band, 12, ink.tick);
                const juce::Rectangle<int> box (x + 3, band.top, 34, band.height);
                if (box.intersects (clip))
                {
                    g.setColour (ink.text);
                    g.drawText (juce::String (i + 1), box, juce::Justification::centredLeft, false);
                }
            }
            else if (plainBars)
            {
                tick (g, x, band, 7, ink.tick);
            }
        }
        // Runs even when the bar line lies left of xStart, since later beats of that bar may be
        // visible. At 40 px per unit, 6/8 beats are 4 / 8 * 40 = 20 px apart.
        const auto meter = meters.meterAtBar ((std::int32_t) i);
        const double beatWidth = 4.0 / meter.denominator * ppb;
        if (beatWidth >= 14.0)
            for (int b = 1; b < meter.numerator; ++b)
            {
                const int bx = x + (int) (b * beatWidth);
                if (bx >= right)
                    break;
                if (bx >= span.xStart)
                    tick (g, bx, band, 4, ink.tick);
            }
    }
}

TimeRulerStep timeRulerStepFor (double pixelsPerSecond)
{
    // At 100 px per second the 0.5 s row gives only 50 px, so the 1 s row is taken.
    for (const auto& row : timeSteps)
        if (row.step * pixelsPerSecond >= 56.0)
            return row;
    return timeSteps[std::size (timeSteps) - 1];
}

void drawTimeRuler (juce::Graphics& g, const RulerSpan& span, const RulerBand& band)
{
    if (!spanDrawable (span, band))
        return;
    const RulerInk ink;
    const auto clip = g.getClipBounds();
    const double pps = span.pixelsPerUnit;
    const auto row = timeRulerStepFor (pps);
    const double subStep = row.step / row.subdivisions;
    const bool subTicks = row.subdivisions >= 2 && subStep * pps >= 6.0;
    const double endTime = span.startUnit + (span.xEnd - span.xStart) / pps;
    g.setFont (10.0f);
    for (auto k = (std::int64_t) std::floor (span.startUnit / row.step); k <= (std::int64_t) std::ceil (endTime / row.step); ++k)
    {
        const int x = span.xStart + (int) ((k * row.step - span.startUnit) * pps);
        // 55 is the label's 3 px offset plus its 52 px width, so a line left of the clip is still
        // drawn while its text reaches in.
        if (x < span.xStart || x > span.xEnd || x + 55 < clip.getX() || x > clip.getRight())
            continue;
        tick (g, x, band, 12, ink.tick);
        g.setColour (ink.text);
        g.drawText (formatRulerTime (k * row.step, row.decimals), juce::Rectangle<int> (x + 3, band.top, 52, band.height),
                    juce::Justification::centredLeft, false);
        if (subTicks)
            for (int s = 1; s < row.subdivisions; ++s)
            {
                const int sx = x + (int) (s * subStep * pps);
                if (sx > span.xEnd)
                    break;
                tick (g, sx, band, 4, ink.tick);
            }
    }
}

// Rounds to the smallest shown unit before splitting, so a carry reaches the minutes: 59.96 with
// one decimal is 600 tenths, giving "1:00.0". Hours are not split off: 3600 s gives "60:00".
juce::String formatRulerTime (double seconds, int decimals)
{
    decimals = juce::jlimit (0, 3, decimals);
    const double scale = std::pow (10.0, decimals);
    const auto units = (std::int64_t) std::llround (std::abs (seconds) * scale);
    const auto wholeSeconds = units / (std::int64_t) scale;
    const auto fraction = units % (std::int64_t) scale;
    juce::String text = seconds < 0.0 ? "-" : "";
    text << juce::String (wholeSeconds / 60) << ":" << juce::String (wholeSeconds % 60).paddedLeft ('0', 2);
    if (decimals > 0)
        text << "." << juce::String (fraction).paddedLeft ('0', decimals);
    return text;
}

juce::Colour loopAccent (float brightness)
{
    return ThemePalette::instance().accent.secondary.withMultipliedSaturation (1.5f).withMultipliedBrightness (brightness);
}

juce::Colour loopRegionTint()
{
    return loopAccent (1.0f).withAlpha (0.096f);
}

juce::Colour loopMarkerColour()
{
    return ThemePalette::instance().accent.secondaryLight.withMultipliedSaturation (1.5f).withMultipliedBrightness (0.6f);
}

juce::Colour loopRegionFill()
{
    return loopAccent (0.6f).withAlpha (8.0f / 15.0f);
}

juce::MouseCursor::StandardCursorType loopEdgeCursor (int edge, bool hasEnd)
{
    return edge == 2 || (edge == 1 && hasEnd) ? juce::MouseCursor::LeftRightResizeCursor
                                              : juce::MouseCursor::PointingHandCursor;
}

// Each zone extends 10 px into the loop, the largest size drawLoopHandle draws, and reach px
// outside it. With a loop from 100 to 112, x = 108 hits both and the end wins, 4 px against 8.
int hitLoopEdge (float x, std::optional<float> startX, std::optional<float> endX, float reach)
{
    const bool start = startX.has_value() && x >= *startX - reach && x <= *startX + 10.0f;
    const bool end = endX.has_value() && x >= *endX - 10.0f && x <= *endX + reach;
    if (start && end)
        return std::abs (x - *startX) <= std::abs (x - *endX) ? 1 : 2;
    return start ? 1 : end ? 2 : 0;
}

// The fallback covers an end too close to zero to leave minLength, where jlimit would get an upper
// bound below its lower one. End 8 and minLength 1 turn a proposed 9 into 7.
double clampLoopStart (double proposed, double fallback, double end, double minLength)
{
    if (end - minLength < 0.0)
        return fallback;
    return juce::jlimit (0.0, end - minLength, proposed);
}

double clampLoopEnd (double proposed, double fallback, double start, double minLength, double maximum)
{
    if (maximum < start + minLength)
        return fallback;
    return juce::jmax (proposed, start + minLength);
}

// Points closer than half of minLength count as a click. With minLength 1, 4 and 4.3 give (4, -1),
// while 6 and 4 give (4, 6).
std::pair<double, double> makeLoopRange (double a, double b, double minLength)
{
    if (std::abs (b - a) < minLength / 2.0)
        return {a, -1.0};
    return {juce::jmin (a, b), juce::jmax (a, b)};
}

void drawLoopHandle (juce::Graphics& g, int x, int y, int size, bool atEnd, juce::Colour colour)
{
    if (size <= 0)
        return;
    size = juce::jmin (size, 10);
    // The upright side sits on the loop edge and the triangle points into the loop.
    const float cx = (float) (atEnd ? x + 1 : x), cy = (float) y, s = (float) size;
    juce::Path triangle;
    triangle.addTriangle (cx, cy, cx, cy + s, atEnd ? cx - s : cx + s, cy);
    g.setColour (colour);
    g.fillPath (triangle);
}

void drawLoopLine (juce::Graphics& g, int x1, int x2, int y, juce::Colour colour)
{
    if (x1 >= x2)
        return;
    g.setColour (colour);
    g.fillRect (x1, y, x2 - x1 + 1, 2);
}

// The marks are a quarter of the height thick, within 1 to 2 px. Each run's y is set once here and
// carried along by take.
ClipMarkPainter::ClipMarkPainter (juce::Graphics& graphics, float top, float bottom)
    : g (graphics), thickness (juce::jlimit (1.0f, 2.0f, (bottom - top) * 0.25f))
{
    topRun.y = top;
    bottomRun.y = bottom - thickness;
}

// May still draw, so the graphics context must outlive this object.
ClipMarkPainter::~ClipMarkPainter()
{
    finish();
}

// Expects one-pixel columns from left to right: x = 10, 11, 12 grow one run from 10 to 13, while a
// gap closes it and opens another.
void ClipMarkPainter::take (Run& run, float x)
{
    if (run.open && x <= run.end)
    {
        run.end = x + 1.0f;
        return;
    }
    close (run);
    run = {x, x + 1.0f, run.y, true};
}

void ClipMarkPainter::close (Run& run)
{
    if (run.open && run.start < run.end)
        rectangles.push_back ({run.start, run.y, run.end - run.start, thickness});
    run.open = false;
}

void ClipMarkPainter::addColumn (float x, float maxSample, float minSample)
{
    if (maxSample > 1.0f)
        take (topRun, x);
    else
        close (topRun);
    if (minSample < -1.0f)
        take (bottomRun, x);
    else
        close (bottomRun);
}

// Open runs are not in rectangles yet, so they must be closed first. Clearing at the end keeps the
// destructor's call from drawing the same marks twice.
void ClipMarkPainter::finish()
{
    close (topRun);
    close (bottomRun);
    if (rectangles.empty())
        return;
    g.setColour (ThemePalette::instance().app.meters.clip);
    for (const auto& r : rectangles)
        g.fillRect (r);
    rectangles.clear();
}
} // namespace Virodad
