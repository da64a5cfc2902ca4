#pragma once

#include "Common/MusicalTime.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <utility>
#include <vector>

// The timeline strips' shared drawing: bar and time rulers, loop handles,
// lines, hit tests and range rules, and the clipped-sample marks of waveform
// views. Stateless apart from the clip-mark collector of one paint call.
// Message thread.
namespace Virodad
{
struct RulerSpan
{
    int xStart = 0, xEnd = 0;
    double pixelsPerUnit = 0.0; // per beat (bar ruler) or per second (time ruler)
    double startUnit = 0.0;
    const MeterMap* meters = nullptr;
};

struct RulerBand
{
    int top = 0, height = 0;
};

void drawBarRuler (juce::Graphics& g, const RulerSpan& span, const RulerBand& band);
void drawTimeRuler (juce::Graphics& g, const RulerSpan& span, const RulerBand& band);

// Bars between labels for a bar width, and whether unlabelled bars get a tick.
int barLabelInterval (double barWidth);
// The time ruler's step row for a zoom: {step seconds, subdivisions, decimals}.
struct TimeRulerStep
{
    double step;
    int subdivisions, decimals;
};
TimeRulerStep timeRulerStepFor (double pixelsPerSecond);

juce::String formatRulerTime (double seconds, int decimals);

juce::Colour loopRegionTint();
juce::Colour loopMarkerColour();
juce::Colour loopRegionFill();
juce::Colour loopAccent (float brightness);

juce::MouseCursor::StandardCursorType loopEdgeCursor (int edge, bool hasEnd);
// 0 none, 1 start, 2 end (the nearer when both; the start on a tie).
int hitLoopEdge (float x, std::optional<float> startX, std::optional<float> endX, float reach);
double clampLoopStart (double proposed, double fallback, double end, double minLength);
double clampLoopEnd (double proposed, double fallback, double start, double minLength, double maximum);
// (a, -1) for a click without a range.
std::pair<double, double> makeLoopRange (double a, double b, double minLength);
void drawLoopHandle (juce::Graphics& g, int x, int y, int size, bool atEnd, juce::Colour colour);
void drawLoopLine (juce::Graphics& g, int x1, int x2, int y, juce::Colour colour);

// Collects runs of clipped columns along the top (max above 1) and bottom
// (min below -1) of a waveform and draws them when finished or destroyed.
class ClipMarkPainter
{
public:
    ClipMarkPainter (juce::Graphics& g, float top, float bottom);
    ~ClipMarkPainter();

    void addColumn (float x, float maxSample, float minSample);
    void finish();

    const std::vector<juce::Rectangle<float>>& pending() const noexcept { return rectangles; }

private:
    struct Run
    {
        float start = 0, end = 0, y = 0;
        bool open = false;
    };
    void take (Run& run, float x);
    void close (Run& run);

    juce::Graphics& g;
    float thickness;
    Run topRun, bottomRun;
    std::vector<juce::Rectangle<float>> rectangles;
};
} // namespace Virodad
