/*
 * Draws antialiased polylines, fills and vertical gradients straight into the pixels of a
 * juce::Image. Points, levels and widths are multiplied by the target's scale, while its clip and
 * origin are used as they are; taking the origin away gives the image pixel. A stroke goes either
 * column by column (strokeAlongX) or through a buffer of nearest distances. For a fill,
 * measureSpans leaves one vertical span per column in member buffers, and fillSpans or
 * fillToLevelFrom paints from them before anything else may overwrite them. The buffers are reused
 * from call to call, so one object serves one call at a time.
 */
#include "widgets/PolylineRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace Virodad
{
namespace
{
struct Box
{
    int x0, y0, x1, y1; // x1, y1 exclusive
    // Clipping a box that lies outside the area leaves its edges crossed, which counts as empty
    // here.
    bool empty() const noexcept { return x0 >= x1 || y0 >= y1; }
};

// The target's drawable area in the caller's coordinates.
juce::Rectangle<int> drawableArea (const PolylineRaster::Target& t)
{
    if (t.image == nullptr || !t.image->isValid())
        return {};
    // An image 50 pixels wide with its origin at x = 100 covers x 100 to 149; the clip can only
    // make that smaller.
    return t.clip.getIntersection (t.image->getBounds() + t.origin);
}

template <typename Pixel>
inline void blendPixel (juce::uint8* pixel, const juce::PixelARGB& src, float c)
{
    if (c >= 1.0f)
    {
        reinterpret_cast<Pixel*> (pixel)->blend (src);
        return;
    }
    if (const auto alpha = (juce::uint32) (c * 255.0f + 0.5f); alpha > 0)
        reinterpret_cast<Pixel*> (pixel)->blend (src, alpha);
}
// Blends one colour over a run of pixels as Pixel::blend does: each channel the colour's
// premultiplied value plus the old one scaled by (256 - alpha) / 256, held at 255. The same
// scale serves every channel, so the run is handled as bytes, 16 at a time where SSE2 is there
// (the pattern of added values repeats every 48 bytes for 3-byte pixels, 16 for 4-byte ones).
template <typename Pixel>
void blendRun (juce::uint8* line, int count, const juce::PixelARGB& src)
{
    constexpr int channels = (int) sizeof (Pixel);
    // Setting a real Pixel puts the colour's bytes in that format's own channel order, so the
    // loops below need not know it.
    Pixel pattern;
    pattern.set (src);
    juce::uint8 add[channels];
    std::memcpy (add, &pattern, (size_t) channels);
    // From 1 at alpha 255 to 256 at alpha 0. With alpha 128, an added value of 100 and an old
    // value of 200 give 100 + (200 * 128 >> 8) = 200.
    const auto keep = (juce::uint32) (256 - src.getAlpha());
    const int bytes = count * channels;
    int k = 0;
#if defined(__SSE2__)
    // The period must be a multiple of both 16 and the pixel size. Each step then starts on a
    // pixel's first channel, and so does the byte loop that takes over at k.
    constexpr int period = channels == 3 ? 48 : 16;
    if (bytes >= period)
    {
        juce::uint8 repeated[period];
        for (int i = 0; i < period; ++i)
            repeated[i] = add[i % channels];
        const __m128i zero = _mm_setzero_si128(), scale = _mm_set1_epi16 ((short) keep);
        __m128i addLow[period / 16], addHigh[period / 16];
        for (int j = 0; j < period / 16; ++j)
        {
            const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (repeated + 16 * j));
            addLow[j] = _mm_unpacklo_epi8 (v, zero), addHigh[j] = _mm_unpackhi_epi8 (v, zero);
        }
        // Only whole periods are done here: 20 RGB pixels are 60 bytes, so 48 go in this loop and
        // 12 in the one below.
        for (; k + period <= bytes; k += period)
            for (int j = 0; j < period / 16; ++j)
            {
                auto* at = reinterpret_cast<__m128i*> (line + k + 16 * j);
                const __m128i d = _mm_loadu_si128 (at);
                // 255 * 256 = 65280 still fits an unsigned 16-bit lane, so the low half of the
                // product is exact and the shift must be the logical one. The pack then holds sums
                // above 255 at 255.
                const __m128i low = _mm_add_epi16 (_mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), scale), 8), addLow[j]);
                const __m128i high = _mm_add_epi16 (_mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), scale), 8), addHigh[j]);
                _mm_storeu_si128 (at, _mm_packus_epi16 (low, high));
            }
    }
#endif
    for (; k < bytes; ++k)
        line[k] = (juce::uint8) juce::jmin (255u, (juce::uint32) add[k % channels] + (((juce::uint32) line[k] * keep) >> 8));
}
// Calls run (from, to) for each stretch of columns whose whole-pixel rows include row y
// (wholeFrom[x] <= y < wholeTo[x]), four columns a step where SSE2 is there: most steps lie
// wholly inside or outside a stretch.
template <typename Run>
void forEachWholeRun (const int* wholeFrom, const int* wholeTo, int width, int y, Run&& run)
{
    int start = -1, x = 0;
    // Opens a run on the first column inside and reports it on the first one outside. Both loops
    // below share start, so a run may begin in one and end in the other.
    auto step = [&] (int at, bool inside) {
        if (inside && start < 0)
            start = at;
        else if (!inside && start >= 0)
        {
            run (start, at);
            start = -1;
        }
    };
#if defined(__SSE2__)
    const __m128i row = _mm_set1_epi32 (y);
    for (; x + 4 <= width; x += 4)
    {
        const __m128i from = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (wholeFrom + x));
        const __m128i to = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (wholeTo + x));
        // Not (from > y) and (to > y), one bit per column, the lowest bit for column x.
        const int inside = _mm_movemask_ps (_mm_castsi128_ps (_mm_andnot_si128 (_mm_cmpgt_epi32 (from, row), _mm_cmpgt_epi32 (to, row))));
        // Four columns in the same state as the one before them change nothing. A mask of 1100
        // outside a run does not match 0, so it is stepped through and opens a run at x + 2.
        if (inside == (start >= 0 ? 0xf : 0))
            continue;
        for (int k = 0; k < 4; ++k)
            step (x + k, ((inside >> k) & 1) != 0);
    }
#endif
    for (; x < width; ++x)
        step (x, y >= wholeFrom[x] && y < wholeTo[x]);
    // A run that reaches the right edge has no outside column to end it.
    if (start >= 0)
        run (start, width);
}
} // namespace

// Makes to a pixel copy of from, or a null image when from is invalid. A kept to is written in
// place, and as juce::Image is a shared handle, other handles to the same pixels see the change.
void copyImagePixels (const juce::Image& from, juce::Image& to)
{
    if (!from.isValid())
    {
        to = {};
        return;
    }
    // A new image is made only when size or format differ. It need not be cleared, since every row
    // is overwritten below.
    if (!to.isValid() || to.getBounds() != from.getBounds() || to.getFormat() != from.getFormat())
        to = juce::Image (from.getFormat(), from.getWidth(), from.getHeight(), false, juce::SoftwareImageType());
    const juce::Image::BitmapData src (from, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (to, juce::Image::BitmapData::writeOnly);
    // Copied row by row because the two images may have different line strides.
    for (int y = 0; y < from.getHeight(); ++y)
        std::memcpy (dst.getLinePointer (y), src.getLinePointer (y), (size_t) from.getWidth() * (size_t) src.pixelStride);
}

// At scale 1 the caller's own points come back without a copy. Otherwise the result lives in into
// and holds until that vector is next changed, so two traces needed together must use two vectors,
// as in measureSpans.
const juce::Point<float>* PolylineRaster::scaledPoints (const Target& t, const juce::Point<float>* p, int n,
                                                       std::vector<juce::Point<float>>& into)
{
    if (t.scale == 1.0f || p == nullptr || n < 1)
        return p;
    into.resize ((size_t) n);
    for (int i = 0; i < n; ++i)
        into[(size_t) i] = p[i] * t.scale;
    return into.data();
}

void PolylineRaster::stroke (const Target& t, const juce::Point<float>* p, int n, float width, juce::Colour colour)
{
    const Layer layer{width, colour};
    stroke (t, p, n, &layer, 1);
}

// Strokes the line once for all layers, which are painted first to last on each pixel. It collects
// the visible layers, bounds the line, then picks the column walk or the distance buffer. In both,
// a pixel takes its nearest distance to the whole line, so overlapping segments do not darken a
// join.
void PolylineRaster::stroke (const Target& t, const juce::Point<float>* p, int n, const Layer* layers, int layerCount)
{
    const auto area = drawableArea (t);
    // Written as !(scale > 0) so that a NaN scale is turned away as well.
    if (area.isEmpty() || p == nullptr || n < 2 || layers == nullptr || layerCount < 1 || !(t.scale > 0.0f))
        return;
    p = scaledPoints (t, p, n, scaled);
    // A layer reaches half its width (at least half a pixel) plus half a pixel from the line;
    // widths under a pixel draw a pixel-wide line at that share of the colour.
    Ink ink;
    // Layers without width or alpha take no slot. Once the arrays of Ink are full, further layers
    // are left out.
    for (int i = 0; i < layerCount && ink.used < (int) ink.reachOf.size(); ++i)
        if (layers[i].width > 0.0f && layers[i].colour.getAlpha() > 0)
        {
            const float width = layers[i].width * t.scale;
            const auto l = (size_t) ink.used++;
            // Width 3 gives reach 2: cover is whole up to distance 1, half at 1.5 and nothing from
            // 2 on. Width 0.4 gives reach 1 and share 0.4.
            ink.reachOf[l] = 0.5f * juce::jmax (width, 1.0f) + 0.5f;
            ink.shareOf[l] = juce::jmin (width, 1.0f);
            ink.colourOf[l] = layers[i].colour.getPixelARGB();
            ink.reach = juce::jmax (ink.reach, ink.reachOf[l]);
        }
    if (ink.used == 0)
        return;
    const auto& reachOf = ink.reachOf;
    const auto& shareOf = ink.shareOf;
    const auto& colourOf = ink.colourOf;
    const int used = ink.used;
    const float reach = ink.reach;
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    bool alongX = true;
    float run = 0.0f, rise = 0.0f;
    for (int i = 1; i < n; ++i)
    {
        // The column walk relies on x never falling, so a single step back rules it out. Equal x,
        // a vertical step, is allowed.
        alongX = alongX && p[i].x >= p[i - 1].x;
        run += p[i].x - p[i - 1].x;
        rise += std::abs (p[i].y - p[i - 1].y);
        minX = juce::jmin (minX, p[i].x), maxX = juce::jmax (maxX, p[i].x);
        minY = juce::jmin (minY, p[i].y), maxY = juce::jmax (maxY, p[i].y);
    }
    // An infinite coordinate ends up in one of the extremes and makes this sum infinite or NaN; it
    // could not be turned into a pixel index below.
    if (!std::isfinite (minX + maxX + minY + maxY))
        return;
    // The far edges are exclusive. With reach 1.5, x from 10.2 to 20.2 gives floor (8.7) = 8 and
    // floor (21.7) + 1 = 22, so columns 8 to 21.
    const Box b{juce::jmax (area.getX(), (int) std::floor (minX - reach)), juce::jmax (area.getY(), (int) std::floor (minY - reach)),
                juce::jmin (area.getRight(), (int) std::floor (maxX + reach) + 1),
                juce::jmin (area.getBottom(), (int) std::floor (maxY + reach) + 1)};
    if (b.empty())
        return;
    // The column walk tests every row between a column's highest and lowest point, so its cost
    // grows with steepness. An infinite limit is asked for on its own because infinity times a run
    // of 0 is NaN, which would fail the comparison for a vertical line.
    if (alongX && (std::isinf (steepLimit) || rise <= steepLimit * run))
        return strokeAlongX (t, p, n, ink, b.x0, b.y0, b.x1, b.y1);
    if (b.x1 - b.x0 > 0xffff || b.y1 - b.y0 > 0xffff) // the touched list packs x and y in 16 bits
        return;
    const int bw = b.x1 - b.x0;
    // Each cell keeps reach - (its distance to the nearest segment) in 255ths of the reach, at least 1
    // once touched: a byte a pixel keeps the buffer in cache. It is all zeros between calls: only the
    // touched cells are blended and cleared.
    const size_t cells = (size_t) bw * (size_t) (b.y1 - b.y0);
    // A larger box gets a new zeroed buffer. A smaller one uses the front of the old one with its
    // own row width, which works only because every cell is zero between calls.
    if (cover.size() < cells)
        cover.assign (cells, 0);
    // With reach 2 a margin of 1 is stored as 128 and read back as about 1.004.
    const float toCell = 255.0f / reach, fromCell = reach / 255.0f;
    // Every cell is listed at most once: the list never grows while marking.
    if (touched.size() < cells)
        touched.resize (cells);
    auto* listed = touched.data();
    size_t listedCount = 0;
    const float reach2 = reach * reach;

    for (int i = 0; i + 1 < n; ++i)
    {
        const auto a = p[i], e = p[i + 1];
        // A zero-length segment has inv 0, so u stays 0 below and the distance is the one to the
        // point itself.
        const float dx = e.x - a.x, dy = e.y - a.y, len2 = dx * dx + dy * dy;
        const float inv = len2 > 0.0f ? 1.0f / len2 : 0.0f;
        // Butt ends: nothing before the first point or past the last one.
        const float uMin = i == 0 && len2 > 0.0f ? 0.0f : -1.0e30f, uMax = i + 2 == n ? 1.0f : 1.0e30f;
        const Box s{juce::jmax (b.x0, (int) std::floor (juce::jmin (a.x, e.x) - reach)),
                    juce::jmax (b.y0, (int) std::floor (juce::jmin (a.y, e.y) - reach)),
                    juce::jmin (b.x1, (int) std::floor (juce::jmax (a.x, e.x) + reach) + 1),
                    juce::jmin (b.y1, (int) std::floor (juce::jmax (a.y, e.y) + reach) + 1)};
        if (s.empty())
            continue;
        // Walk along the segment's longer axis; across it only the pixel centres within reach.
        const bool steep = std::abs (dy) >= std::abs (dx);
        const float along = steep ? dy : dx;
        // The band's half-width measured across the walk rather than at right angles to the line.
        // For dx 3, dy 4 and reach 2 it is 2 * 5 / 4 = 2.5 columns.
        const float across = along != 0.0f ? reach * std::sqrt (len2) / std::abs (along) : reach;
        const int outerFrom = steep ? s.y0 : s.x0, outerTo = steep ? s.y1 : s.x1;
        const int innerMin = steep ? s.x0 : s.y0, innerMax = steep ? s.x1 : s.y1;
        // Rows (columns, for a shallow segment) at least reach inside the segment's span only see
        // its middle: there the distance is the distance to the line, without a square root.
        const float spanFrom = steep ? juce::jmin (a.y, e.y) : juce::jmin (a.x, e.x);
        const float spanTo = steep ? juce::jmax (a.y, e.y) : juce::jmax (a.x, e.x);
        // The way back: an offset across the walk times this is the distance to the line, 4 / 5 =
        // 0.8 for the same segment.
        const float perpendicular = along != 0.0f ? std::abs (along) / std::sqrt (len2) : 0.0f;
        // Keeps the largest margin, meaning the nearest segment, for a pixel that several segments
        // reach. The lower bound of 1 matters: a touched cell left at 0 would be listed a second
        // time and overrun the list.
        auto mark = [&] (int px, int py, float margin) {
            const int index = (py - b.y0) * bw + (px - b.x0);
            auto& cell = cover[(size_t) index];
            const auto q = (juce::uint8) juce::jlimit (1, 255, (int) (margin * toCell + 0.5f));
            if (cell == 0)
                listed[listedCount++] = (juce::uint32) (py - b.y0) << 16 | (juce::uint32) (px - b.x0);
            cell = juce::jmax (cell, q);
        };
        for (int outer = outerFrom; outer < outerTo; ++outer)
        {
            const float oc = (float) outer + 0.5f;
            float centre;
            // along is the larger of the two differences, so 0 means that both points are the
            // same.
            if (along == 0.0f)
                centre = steep ? a.x : a.y;
            else if (steep)
                centre = a.x + (oc - a.y) * dx / dy;
            else
                centre = a.y + (oc - a.x) * dy / dx;
            if (along != 0.0f && oc >= spanFrom + reach && oc <= spanTo - reach)
            {
                // Picks the pixels whose centres lie in the band: centre 10 and across 1.5 give
                // from 8 and to 12, so centres 8.5 to 11.5.
                const int from = juce::jmax (innerMin, (int) std::ceil (centre - across - 0.5f));
                const int to = juce::jmin (innerMax, (int) std::floor (centre + across - 0.5f) + 1);
                for (int inner = from; inner < to; ++inner)
                    if (const float d = std::abs ((float) inner + 0.5f - centre) * perpendicular; d < reach)
                        mark (steep ? inner : outer, steep ? outer : inner, reach - d);
                continue;
            }
            // Near an end the extended line may run far past the segment. Holding the centre
            // within the segment keeps the window around its end point.
            if (along != 0.0f)
                centre = steep ? juce::jlimit (juce::jmin (a.x, e.x), juce::jmax (a.x, e.x), centre)
                               : juce::jlimit (juce::jmin (a.y, e.y), juce::jmax (a.y, e.y), centre);
            const int from = juce::jmax (innerMin, (int) std::ceil (centre - across - 0.5f));
            const int to = juce::jmin (innerMax, (int) std::floor (centre + across - 0.5f) + 1);
            for (int inner = from; inner < to; ++inner)
            {
                const int px = steep ? inner : outer, py = steep ? outer : inner;
                const float qx = (float) px + 0.5f - a.x, qy = (float) py + 0.5f - a.y;
                float u = (qx * dx + qy * dy) * inv;
                // Only the line's first and last segments have real limits here; elsewhere the
                // bounds are too wide to matter, and the clamp below rounds the joins.
                if (u < uMin || u > uMax)
                    continue;
                u = juce::jlimit (0.0f, 1.0f, u);
                const float ex = qx - u * dx, ey = qy - u * dy, d2 = ex * ex + ey * ey;
                // The squares are compared first, so only pixels within reach pay for a square
                // root.
                if (d2 < reach2)
                    mark (px, py, reach - std::sqrt (d2));
            }
        }
    }
    // Opened on the box alone, so the x and y packed in the touched list index it directly.
    juce::Image::BitmapData bd (*t.image, b.x0 - t.origin.x, b.y0 - t.origin.y, bw, b.y1 - b.y0, juce::Image::BitmapData::readWrite);
    // Each layer's alpha for each cell value, found once a stroke (256 stands for whole cover);
    // a short stroke touching few cells finds each one's alpha on its own.
    const bool tabled = listedCount >= 192;
    // Turns a stored margin back into a distance, then into one layer's alpha. With reach 3, a
    // layer reach of 2 and q 170, the margin is 2, the distance 1 and c is 1, so that layer covers
    // wholly. 256 is kept apart from 255 because it selects the plain blend.
    auto alphaFor = [&] (int l, int q) -> juce::uint16 {
        const float c = q == 0 ? 0.0f : reachOf[(size_t) l] - (reach - (float) q * fromCell);
        const float share = juce::jmin (c, 1.0f) * shareOf[(size_t) l];
        return (juce::uint16) (c <= 0.0f ? 0 : share >= 1.0f ? 256 : (int) (share * 255.0f + 0.5f));
    };
    if (tabled)
        for (int l = 0; l < used; ++l)
            for (int q = 0; q < 256; ++q)
                alphaOf[(size_t) l][(size_t) q] = alphaFor (l, q);
    // The argument is a null pointer that carries only the pixel type and is never read through.
    auto blendTouched = [&] (auto* pixelType) {
        using Pixel = std::remove_pointer_t<decltype (pixelType)>;
        for (size_t i = 0; i < listedCount; ++i)
        {
            const auto spot = listed[i];
            const int x = (int) (spot & 0xffff), y = (int) (spot >> 16);
            auto& cell = cover[(size_t) y * (size_t) bw + (size_t) x];
            auto* pixel = reinterpret_cast<Pixel*> (bd.getPixelPointer (x, y));
            for (int l = 0; l < used; ++l)
            {
                const auto alpha = tabled ? alphaOf[(size_t) l][cell] : alphaFor (l, cell);
                if (alpha == 256)
                    pixel->blend (colourOf[(size_t) l]);
                else if (alpha > 0)
                    pixel->blend (colourOf[(size_t) l], alpha);
            }
            // Restores the all-zero state the next stroke starts from. A value left here would
            // count as touched, so that stroke would neither list the cell nor paint it.
            cell = 0;
        }
    };
    if (bd.pixelFormat == juce::Image::ARGB)
        blendTouched ((juce::PixelARGB*) nullptr);
    else
        blendTouched ((juce::PixelRGB*) nullptr);
}

// Strokes a line whose x never falls, one pixel column at a time. Each column finds the segments
// within reach, takes the least squared distance for its rows, then blends the layers. It needs at
// least two points, already scaled, and a non-empty box inside the drawable area.
void PolylineRaster::strokeAlongX (const Target& t, const juce::Point<float>* p, int n, const Ink& ink, int x0, int y0, int x1, int y1)
{
    const float reach = ink.reach, reach2 = reach * reach, far = 1.0e30f;
    juce::Image::BitmapData bd (*t.image, x0 - t.origin.x, y0 - t.origin.y, x1 - x0, y1 - y0, juce::Image::BitmapData::readWrite);
    // Declared ahead of blendColumn, which captures it by reference, and set once the buffer below
    // has its size.
    float* d2 = nullptr;
    auto blendColumn = [&] (auto* pixelType, int column, int from, int to) {
        using Pixel = std::remove_pointer_t<decltype (pixelType)>;
        for (int row = from; row < to; ++row)
        {
            if (d2[row] >= reach2)
                continue;
            const float d = std::sqrt (d2[row]);
            auto* pixel = reinterpret_cast<Pixel*> (bd.getPixelPointer (column, row));
            for (int l = 0; l < ink.used; ++l)
            {
                const float c = ink.reachOf[(size_t) l] - d;
                if (c <= 0.0f)
                    continue;
                const float share = juce::jmin (c, 1.0f) * ink.shareOf[(size_t) l];
                if (share >= 1.0f)
                    pixel->blend (ink.colourOf[(size_t) l]);
                else if (const auto alpha = (juce::uint32) (share * 255.0f + 0.5f); alpha > 0)
                    pixel->blend (ink.colourOf[(size_t) l], alpha);
            }
        }
    };
    segments.resize ((size_t) (n - 1));
    for (int i = 0; i + 1 < n; ++i)
    {
        // Butt ends: nothing before the first point or past the last one; round joins between.
        const auto a = p[i], e = p[i + 1];
        const float dx = e.x - a.x, dy = e.y - a.y, len2 = dx * dx + dy * dy;
        // A vertical step gets slope 0; the row search below never uses it and takes the step's
        // full height instead.
        segments[(size_t) i] = {a.x, a.y, dx, dy, len2 > 0.0f ? 1.0f / len2 : 0.0f, dx > 0.0f ? dy / dx : 0.0f,
                                i == 0 && len2 > 0.0f ? 0.0f : -far, i + 2 == n ? 1.0f : far};
    }
    // Four rows at a time: the distance buffer runs up to three rows past the box.
    using Lanes = float __attribute__ ((vector_size (4 * sizeof (float))));
    // Adding a float to a vector adds it to all four lanes, so rowCentres holds the centres of
    // four rows in a row.
    const Lanes zero{}, one = zero + 1.0f, none = zero + far, rowCentres{0.5f, 1.5f, 2.5f, 3.5f};
    columnDistance.resize ((size_t) (y1 - y0) + 4);
    d2 = columnDistance.data();
    // Segments first .. last - 1 come within reach of the column's centre.
    int first = 0;
    for (int column = x0; column < x1; ++column)
    {
        const float cx = (float) column + 0.5f;
        // Passes segments that end left of the column's reach. It stops at the last segment, n -
        // 2, and never goes back, since both x and the columns rise.
        while (first + 1 < n - 1 && p[first + 1].x < cx - reach)
            ++first;
        int last = first;
        while (last < n - 1 && p[last].x <= cx + reach)
            ++last;
        // The rows the segments reach here: their y over the column's reach, widened by it.
        float top = far, bottom = -far;
        for (int i = first; i < last; ++i)
        {
            const auto& sg = segments[(size_t) i];
            float ya = sg.ay, ye = sg.ay + sg.dy;
            if (sg.dx > 0.0f)
            {
                // For a segment from (0, 0) to (100, 50), cx 20.5 and reach 1.5, y runs from 0.5 *
                // 19 = 9.5 to 0.5 * 22 = 11. Widened by the reach, that is rows 8 to 12.
                ya = sg.ay + sg.slope * juce::jlimit (0.0f, sg.dx, cx - reach - sg.ax);
                ye = sg.ay + sg.slope * juce::jlimit (0.0f, sg.dx, cx + reach - sg.ax);
            }
            top = juce::jmin (top, ya, ye), bottom = juce::jmax (bottom, ya, ye);
        }
        if (top > bottom)
            continue;
        const int from = juce::jmax (y0, (int) std::ceil (top - reach - 0.5f)) - y0;
        const int to = juce::jmin (y1, (int) std::floor (bottom + reach - 0.5f) + 1) - y0;
        if (from >= to)
            continue;
        // The last group may compute rows at or past to. They land in the buffer's spare room or
        // on rows blendColumn does not read for this column.
        for (int row = from; row < to; row += 4)
        {
            Lanes best = none;
            for (int i = first; i < last; ++i)
            {
                const auto& sg = segments[(size_t) i];
                const float qx = cx - sg.ax;
                const Lanes qy = rowCentres + ((float) (row + y0) - sg.ay);
                const Lanes u = (qx * sg.dx + qy * sg.dy) * sg.inv;
                Lanes v = u < zero ? zero : u;
                v = v > one ? one : v;
                const Lanes ex = qx - v * sg.dx, ey = qy - v * sg.dy;
                // The comparisons give a mask per lane, so a row beyond a butt end gets far while
                // its neighbours keep their distance.
                const Lanes dist = (u < sg.uMin) | (u > sg.uMax) ? none : ex * ex + ey * ey;
                best = dist < best ? dist : best;
            }
            std::memcpy (d2 + row, &best, sizeof (best));
        }
        if (bd.pixelFormat == juce::Image::ARGB)
            blendColumn ((juce::PixelARGB*) nullptr, column - x0, from, to);
        else
            blendColumn ((juce::PixelRGB*) nullptr, column - x0, from, to);
    }
}

namespace
{
// The trace's y at each of count column centres from column x0 on (x rising point by point).
void sampleColumns (const juce::Point<float>* p, int n, int x0, int count, float* out)
{
    // Seg only moves forward, so the whole pass costs about n + count steps. It needs at least two
    // points.
    int seg = 0;
    for (int x = 0; x < count; ++x)
    {
        const float cx = (float) (x0 + x) + 0.5f;
        while (seg + 2 < n && p[seg + 1].x < cx)
            ++seg;
        const auto a = p[seg], e = p[seg + 1];
        // Centres outside the trace take the y of its nearer end. At a segment without width u is
        // 1, which picks the later point and avoids a division by zero.
        const float u = e.x > a.x ? juce::jlimit (0.0f, 1.0f, (cx - a.x) / (e.x - a.x)) : 1.0f;
        out[x] = a.y + (e.y - a.y) * u;
    }
}
} // namespace

// Finds, for each pixel column, the span between trace p and either trace q or, when q is null,
// the level. On true, spans and out describe the area to paint, with rows counted from out.y. On
// false there is nothing to paint and the caller must not use them.
bool PolylineRaster::measureSpans (const Target& t, const juce::Point<float>* p, int n, const juce::Point<float>* q, int qn,
                                   float level, Region& out)
{
    const auto area = drawableArea (t);
    if (area.isEmpty() || p == nullptr || n < 2 || (q != nullptr && qn < 2) || !std::isfinite (level) || !(t.scale > 0.0f))
        return false;
    p = scaledPoints (t, p, n, scaled);
    if (q != nullptr)
        q = scaledPoints (t, q, qn, otherScaled);
    level *= t.scale;
    // Without a second trace the range starts at the level, so the box takes in the level as well
    // as the trace.
    float minY = q != nullptr ? p[0].y : level, maxY = minY;
    for (int i = 0; i < n; ++i)
        minY = juce::jmin (minY, p[i].y), maxY = juce::jmax (maxY, p[i].y);
    float left = p[0].x, right = p[n - 1].x;
    if (q != nullptr)
    {
        for (int i = 0; i < qn; ++i)
            minY = juce::jmin (minY, q[i].y), maxY = juce::jmax (maxY, q[i].y);
        // Two traces are filled only where their x ranges overlap.
        left = juce::jmax (left, q[0].x), right = juce::jmin (right, q[qn - 1].x);
    }
    if (!std::isfinite (minY + maxY + left + right))
        return false;
    // Columns whose centres lie within the traces' x range.
    Box b{juce::jmax (area.getX(), (int) std::ceil (left - 0.5f)), juce::jmax (area.getY(), (int) std::floor (minY)),
          juce::jmin (area.getRight(), (int) std::floor (right - 0.5f) + 1), juce::jmin (area.getBottom(), (int) std::ceil (maxY))};
    // With left 10.2 and right 20.4 the box holds columns 10 to 19, as the centre 20.5 lies past
    // the end. Traces that do not overlap give an empty box.
    if (b.empty())
        return false;
    int bw = b.x1 - b.x0;
    edges.resize ((size_t) bw);
    sampleColumns (p, n, b.x0, bw, edges.data());
    if (q != nullptr)
    {
        otherEdges.resize ((size_t) bw);
        sampleColumns (q, qn, b.x0, bw, otherEdges.data());
    }
    else
        otherEdges.assign ((size_t) bw, level);
    // Columns at either end whose span is too thin to move a pixel's value are left out: two
    // traces that meet outside one stretch then cost only that stretch.
    const float thin = 0.5f / 256.0f;
    auto thinAt = [&] (int x) { return std::abs (edges[(size_t) x] - otherEdges[(size_t) x]) < thin; };
    int skip = 0;
    // Only the two ends are trimmed; a thin column between thicker ones stays, so the columns
    // remain one unbroken range.
    while (skip < bw && thinAt (skip))
        ++skip;
    while (bw > skip && thinAt (bw - 1))
        --bw;
    if (skip >= bw)
        return false;
    const int bh = b.y1 - b.y0;
    const float* edge = edges.data() + skip;
    const float* other = otherEdges.data() + skip;
    // The samples stay where they are and the pointers above start at skip. If bw was cut from 100
    // to 80 and skip is 10, 70 columns are left.
    b.x0 += skip, bw -= skip;
    // Each column's span: partly covered pixels at its ends, whole ones between.
    spans.resize ((size_t) bw);
    // The first row starts at the height and the end row at 0, so that the loop can narrow them to
    // the rows in use.
    out = {b.x0, b.y0, bw, bh, bh, 0};
    for (int x = 0; x < bw; ++x)
    {
        auto& sp = spans[(size_t) x];
        // With a box top of 10, edges at 12.25 and 15.5 give from 2.25, to 5.5, first 2 and end 6:
        // row 2 is covered 0.75, rows 3 and 4 wholly, row 5 by half.
        sp.from = juce::jmin (edge[x], other[x]) - (float) b.y0, sp.to = juce::jmax (edge[x], other[x]) - (float) b.y0;
        sp.first = juce::jmax (0, (int) std::floor (sp.from)), sp.end = juce::jmin (bh, (int) std::ceil (sp.to));
        out.firstRow = juce::jmin (out.firstRow, sp.first), out.endRow = juce::jmax (out.endRow, sp.end);
    }
    return true;
}

void PolylineRaster::fillToLevel (const Target& t, const juce::Point<float>* p, int n, float level, juce::Colour c1, float y1,
                                  juce::Colour c2, float y2)
{
    if (Region r; measureSpans (t, p, n, nullptr, 0, level, r))
        fillSpans (t, r, c1, y1 * t.scale, c2, y2 * t.scale);
}

void PolylineRaster::fillBetween (const Target& t, const juce::Point<float>* a, int aCount, const juce::Point<float>* b, int bCount,
                                  juce::Colour colour)
{
    // A null b must stop here, as measureSpans would take it for a fill to level 0.
    if (colour.getAlpha() == 0 || b == nullptr)
        return;
    if (Region r; measureSpans (t, a, aCount, b, bCount, 0.0f, r))
        fillSpans (t, r, colour, 0.0f, colour, 0.0f);
}

// Paints the spans of the measureSpans call just before it. A row has one colour throughout, c1 at
// y1 changing to c2 at y2 and held beyond both, so the colours are worked out once per row.
void PolylineRaster::fillSpans (const Target& t, const Region& r, juce::Colour c1, float y1, juce::Colour c2, float y2)
{
    gradient.resize ((size_t) r.height);
    auto* rows = gradient.data();
    const auto top = c1.getPixelARGB(), bottom = c2.getPixelARGB();
    for (int y = 0; y < r.height; ++y)
    {
        const float cy = (float) (r.y + y) + 0.5f;
        // Equal ends would divide by zero, so they give c1 everywhere; fillBetween uses that for
        // its single colour. From 0 to 100, a centre of 25.5 gives u 0.255 and a tween amount of
        // 65.
        const float u = y2 != y1 ? juce::jlimit (0.0f, 1.0f, (cy - y1) / (y2 - y1)) : 0.0f;
        rows[y] = top;
        rows[y].tween (bottom, (juce::uint32) (u * 256.0f));
    }
    juce::Image::BitmapData bd (*t.image, r.x - t.origin.x, r.y - t.origin.y, r.width, r.height, juce::Image::BitmapData::readWrite);
    // Whole pixels row by row in runs of one colour, walked in memory order (a column walk misses
    // the cache on every pixel of a wide picture); then each column's partly covered end pixels.
    markWholeRows (r);
    const int* wholeFrom = wholeRows.data();
    const int* wholeTo = wholeFrom + r.width;
    const auto stride = (size_t) bd.pixelStride;
    auto fillRows = [&] (auto* pixelType, auto blend) {
        using Pixel = std::remove_pointer_t<decltype (pixelType)>;
        for (int y = r.firstRow; y < r.endRow; ++y)
        {
            const auto colour = rows[y];
            if (colour.getAlpha() == 0)
                continue;
            auto* line = bd.getLinePointer (y);
            forEachWholeRun (wholeFrom, wholeTo, r.width, y,
                             [&] (int from, int to) { blendRun<Pixel> (line + (size_t) from * stride, to - from, colour); });
        }
        for (int x = 0; x < r.width; ++x)
        {
            const auto& sp = spans[(size_t) x];
            auto end = [&] (int y) {
                if (rows[y].getAlpha() == 0)
                    return;
                // The part of row y that lies inside the span: 0.75 for row 2 of a span from 2.25,
                // or 0.25 if the span already ends at 2.5.
                const float c = juce::jmin ((float) y + 1.0f, sp.to) - juce::jmax ((float) y, sp.from);
                blend (bd.getLinePointer (y) + (size_t) x * stride, rows[y], c);
            };
            if (sp.first >= sp.end)
                continue;
            end (sp.first);
            // A span within one row has the same first and last pixel, which must not be blended
            // twice.
            if (sp.end - 1 > sp.first)
                end (sp.end - 1);
        }
    };
    if (bd.pixelFormat == juce::Image::ARGB)
        fillRows ((juce::PixelARGB*) nullptr, blendPixel<juce::PixelARGB>);
    else
        fillRows ((juce::PixelRGB*) nullptr, blendPixel<juce::PixelRGB>);
}

// Leaves the first and last row of every span to the caller's end-pixel step, even when they are
// wholly covered. A span with first 2 and end 6 gives rows 3 and 4.
void PolylineRaster::markWholeRows (const Region& r)
{
    wholeRows.resize ((size_t) r.width * 2);
    int* wholeFrom = wholeRows.data();
    int* wholeTo = wholeFrom + r.width;
    for (int x = 0; x < r.width; ++x)
    {
        const auto& sp = spans[(size_t) x];
        // For spans of one or two rows, or none, both limits are equal, so forEachWholeRun finds
        // nothing in that column.
        wholeFrom[x] = sp.first + 1, wholeTo[x] = juce::jmax (sp.first + 1, sp.end - 1);
    }
}

// Fills the area between trace and level by copying from an already filled picture instead of
// blending a colour. Whole pixels are replaced, and the end pixels move towards the picture by
// their cover.
void PolylineRaster::fillToLevelFrom (const Target& t, const juce::Point<float>* p, int n, float level, const juce::Image& filled)
{
    // The same position is read in filled as is written in the target, and whole rows are copied
    // as bytes, so size and format must match.
    if (t.image == nullptr || !filled.isValid() || filled.getBounds() != t.image->getBounds() || filled.getFormat() != t.image->getFormat())
        return;
    Region r;
    if (!measureSpans (t, p, n, nullptr, 0, level, r))
        return;
    juce::Image::BitmapData bd (*t.image, r.x - t.origin.x, r.y - t.origin.y, r.width, r.height, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (filled, r.x - t.origin.x, r.y - t.origin.y, r.width, r.height);
    const auto stride = (size_t) bd.pixelStride;
    // Whole pixels row by row in runs (column x is whole on rows wholeFrom[x] .. wholeTo[x] - 1);
    // then each column's one or two partly covered end pixels, the two pictures mixed by cover.
    markWholeRows (r);
    const int* wholeFrom = wholeRows.data();
    const int* wholeTo = wholeFrom + r.width;
    for (int y = r.firstRow; y < r.endRow; ++y)
    {
        auto* line = bd.getLinePointer (y);
        const auto* source = from.getLinePointer (y);
        forEachWholeRun (wholeFrom, wholeTo, r.width, y, [&] (int from, int to) {
            std::memcpy (line + (size_t) from * stride, source + (size_t) from * stride, (size_t) (to - from) * stride);
        });
    }
    auto mix = [&] (int x, int y, const Span& sp) {
        const float c = juce::jmin ((float) y + 1.0f, sp.to) - juce::jmax ((float) y, sp.from);
        // Cover 0.75 gives 192, so an old byte of 100 and a new one of 200 end at 100 + (100 * 192
        // >> 8) = 175. At 256 the new byte is taken exactly.
        const int share = juce::jlimit (0, 256, (int) (c * 256.0f + 0.5f));
        auto* d = bd.getLinePointer (y) + (size_t) x * stride;
        const auto* f = from.getLinePointer (y) + (size_t) x * stride;
        for (size_t k = 0; k < stride; ++k)
            d[k] = (juce::uint8) ((int) d[k] + ((((int) f[k] - (int) d[k]) * share) >> 8));
    };
    for (int x = 0; x < r.width; ++x)
    {
        const auto& sp = spans[(size_t) x];
        if (sp.first >= sp.end)
            continue;
        mix (x, sp.first, sp);
        if (sp.end - 1 > sp.first)
            mix (x, sp.end - 1, sp);
    }
}

void PolylineRaster::fillGradient (const Target& t, juce::Rectangle<float> r, juce::Colour c1, float y1, juce::Colour c2, float y2)
{
    if (!(t.scale > 0.0f))
        return;
    // The edges are rounded to whole pixels, so this fill has no partly covered border.
    const auto box = (r * t.scale).toNearestInt().getIntersection (drawableArea (t));
    if (box.isEmpty())
        return;
    y1 *= t.scale, y2 *= t.scale;
    juce::Image::BitmapData bd (*t.image, box.getX() - t.origin.x, box.getY() - t.origin.y, box.getWidth(), box.getHeight(),
                                juce::Image::BitmapData::readWrite);
    const auto top = c1.getPixelARGB(), bottom = c2.getPixelARGB();
    auto fillRows = [&] (auto* pixelType) {
        using Pixel = std::remove_pointer_t<decltype (pixelType)>;
        for (int y = 0; y < box.getHeight(); ++y)
        {
            // The box may be clipped at the top, but the row's place in the gradient comes from
            // its own y, so clipping does not shift the colours.
            const float cy = (float) (box.getY() + y) + 0.5f;
            const float u = y2 != y1 ? juce::jlimit (0.0f, 1.0f, (cy - y1) / (y2 - y1)) : 0.0f;
            auto colour = top;
            colour.tween (bottom, (juce::uint32) (u * 256.0f));
            if (colour.getAlpha() == 0)
                continue;
            if constexpr (std::is_same_v<Pixel, juce::PixelRGB>)
            {
                // PixelRGB::blend's arithmetic a byte at a time, which the compiler can run wide.
                const juce::uint32 keep = 256u - colour.getAlpha();
                const juce::uint32 add[3] = {colour.getBlue(), colour.getGreen(), colour.getRed()};
                constexpr int b = juce::PixelRGB::indexB, gi = juce::PixelRGB::indexG, r = juce::PixelRGB::indexR;
                auto* bytes = bd.getLinePointer (y);
                for (int x = 0; x < box.getWidth(); ++x, bytes += 3)
                {
                    // No cap is needed: a premultiplied channel is at most alpha, so alpha 128
                    // gives at most 128 + (255 * 128 >> 8) = 255.
                    bytes[b] = (juce::uint8) (add[0] + ((bytes[b] * keep) >> 8));
                    bytes[gi] = (juce::uint8) (add[1] + ((bytes[gi] * keep) >> 8));
                    bytes[r] = (juce::uint8) (add[2] + ((bytes[r] * keep) >> 8));
                }
            }
            else
            {
                auto* line = reinterpret_cast<Pixel*> (bd.getLinePointer (y));
                for (int x = 0; x < box.getWidth(); ++x)
                    line[x].blend (colour);
            }
        }
    };
    if (bd.pixelFormat == juce::Image::ARGB)
        fillRows ((juce::PixelARGB*) nullptr);
    else if (bd.pixelFormat == juce::Image::RGB)
        fillRows ((juce::PixelRGB*) nullptr);
}

// Repeats the stroke for each target with that target's own scale, origin and clip; the points are
// scaled anew each time. An empty vector is turned away by the check for two points.
void PolylineRaster::stroke (const Targets& targets, const std::vector<juce::Point<float>>& points, std::initializer_list<Layer> layers)
{
    for (int i = 0; i < targets.count; ++i)
        stroke (targets.items[(size_t) i], points.data(), (int) points.size(), layers.begin(), (int) layers.size());
}

void PolylineRaster::fillToLevel (const Targets& targets, const std::vector<juce::Point<float>>& points, float level, juce::Colour c1,
                                  float y1, juce::Colour c2, float y2)
{
    for (int i = 0; i < targets.count; ++i)
        fillToLevel (targets.items[(size_t) i], points.data(), (int) points.size(), level, c1, y1, c2, y2);
}
} // namespace Virodad
