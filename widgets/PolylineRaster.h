#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <initializer_list>
#include <limits>
#include <vector>

namespace Virodad
{
// Copies the pixels, keeping the destination's image while its size and format match
// (a cached picture's per-frame copy is refilled in place, not allocated again).
void copyImagePixels (const juce::Image& from, juce::Image& to);

// Thin anti-aliased traces drawn straight into an image's pixels: strokes of a
// few pixels' width with round joins and butt ends, and fills between a trace
// that runs left to right and a level or a second trace. A pixel's cover comes
// from its distance to the nearest segment, so no pixel is blended twice within
// one stroke; a trace whose x never falls is walked column by column, each
// column's pixels measured against the few segments near it. For traces with a
// point every pixel or two this is many times cheaper than building a stroke
// outline (arcs at every joint) and scanning its edges. ARGB and RGB images;
// message thread (each instance has its own scratch buffers).
class PolylineRaster
{
public:
    // An image placed at origin, drawn only inside clip, both in the image's pixels; the caller's
    // coordinates and widths are multiplied by scale (a picture kept at a display's pixel size).
    struct Target
    {
        juce::Image* image = nullptr;
        juce::Point<int> origin;
        juce::Rectangle<int> clip;
        float scale = 1.0f;
    };

    // A few targets drawn alike: a picture's opaque copy and the margins around it.
    struct Targets
    {
        std::array<Target, 5> items{};
        int count = 0;
        void add (const Target& t)
        {
            if (count < (int) items.size() && !t.clip.isEmpty())
                items[(size_t) count++] = t;
        }
    };

    // One stroke of a width and colour, or up to four over one another (a glow, the line, its
    // core): each pixel's distance to the line is found once for all of them.
    struct Layer
    {
        float width;
        juce::Colour colour;
    };
    // A column of a steep trace meets many segments over many rows (the column walk's work grows
    // with the square of the slope): a trace that climbs more than `riseOverRun` times what it
    // runs is walked segment by segment. No limit unless set (traces of a point a pixel).
    void setSteepLimit (float riseOverRun) noexcept { steepLimit = riseOverRun; }

    void stroke (const Target& target, const juce::Point<float>* points, int count, float width, juce::Colour colour);
    void stroke (const Target& target, const juce::Point<float>* points, int count, const Layer* layers, int layerCount);
    // Fills between the trace (x rising point by point) and the line y = level, each pixel
    // coloured from the vertical gradient c1 at y1 to c2 at y2 (held beyond both).
    void fillToLevel (const Target& target, const juce::Point<float>* points, int count, float level, juce::Colour c1, float y1,
                      juce::Colour c2, float y2);
    // Lays the vertical gradient (as fillToLevel's) over the rectangle, rounded to whole pixels.
    void fillGradient (const Target& target, juce::Rectangle<float> area, juce::Colour c1, float y1, juce::Colour c2, float y2);
    // The same area as fillToLevel, its pixels taken from filled (the target's image with the fill already laid
    // over the whole area: a copy a pixel instead of a blend); partly covered pixels mix the two.
    void fillToLevelFrom (const Target& target, const juce::Point<float>* points, int count, float level, const juce::Image& filled);
    // Fills between two traces (x rising point by point in each) in one colour, over the columns
    // both reach; the traces may cross.
    void fillBetween (const Target& target, const juce::Point<float>* a, int aCount, const juce::Point<float>* b, int bCount,
                      juce::Colour colour);

    void stroke (const Targets& targets, const std::vector<juce::Point<float>>& points, std::initializer_list<Layer> layers);
    void fillToLevel (const Targets& targets, const std::vector<juce::Point<float>>& points, float level, juce::Colour c1, float y1,
                      juce::Colour c2, float y2);

private:
    float steepLimit = std::numeric_limits<float>::infinity();
    std::vector<juce::uint8> cover;
    std::vector<float> edges, otherEdges;
    std::vector<juce::Point<float>> scaled, otherScaled;
    const juce::Point<float>* scaledPoints (const Target& t, const juce::Point<float>* p, int n, std::vector<juce::Point<float>>& into);
    struct Span
    {
        float from, to;
        int first, end;
    };
    std::vector<Span> spans;
    // The box a fill touches (in the image's pixels) and the rows any column's span reaches.
    struct Region
    {
        int x = 0, y = 0, width = 0, height = 0, firstRow = 0, endRow = 0;
    };
    // Spans between the trace p and either the trace q (when given) or the line y = level.
    bool measureSpans (const Target& t, const juce::Point<float>* p, int n, const juce::Point<float>* q, int qn, float level, Region& out);
    // Blends the measured spans with the vertical gradient (c1 at y1 to c2 at y2, image pixels).
    void fillSpans (const Target& t, const Region& r, juce::Colour c1, float y1, juce::Colour c2, float y2);
    // Each column's first and end whole row after its spans' ends, in wholeRows.
    void markWholeRows (const Region& r);
    std::vector<juce::PixelARGB> gradient;
    std::vector<int> wholeRows;
    std::vector<juce::uint32> touched; // (y << 16) | x in the stroke's box
    // The layers of one stroke in image pixels: how far each reaches, its share of a
    // pixel-wide line and its colour; reach is the farthest.
    struct Ink
    {
        std::array<float, 4> reachOf{}, shareOf{};
        std::array<juce::PixelARGB, 4> colourOf{};
        int used = 0;
        float reach = 0.0f;
    };
    // A trace whose x never falls, column by column: each pixel's distance to the few segments
    // near its column, then blended at once (no cover buffer, no second pass).
    void strokeAlongX (const Target& t, const juce::Point<float>* p, int n, const Ink& ink, int x0, int y0, int x1, int y1);
    std::vector<float> columnDistance;
    // A segment as the column walk reads it: its start, run, 1 / length squared, rise per x and
    // the stretch of its projection that draws (butt ends).
    struct Segment
    {
        float ax, ay, dx, dy, inv, slope, uMin, uMax;
    };
    std::vector<Segment> segments;
    std::array<std::array<juce::uint16, 256>, 4> alphaOf{};
};
} // namespace Virodad
