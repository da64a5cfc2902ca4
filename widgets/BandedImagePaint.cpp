#include "widgets/BandedImagePaint.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace Virodad::BandedImagePaint
{
namespace
{
// Below this many rows a band is not worth a thread.
constexpr int minimumBandRows = 96;

// Rows [top, top + rows) of the target, through its pixels opened once for writing
// by the caller; the bands touch disjoint rows.
void paintBand (const juce::Image::BitmapData& pixels, juce::Image::PixelFormat format, int top, int rows,
                const BandPainter& painter, bool overTarget)
{
    juce::Image band (format, pixels.width, rows, false, juce::SoftwareImageType());
    juce::Image::BitmapData bandPixels (band, juce::Image::BitmapData::readWrite);
    const auto rowBytes = (size_t)(pixels.width * pixels.pixelStride);
    if (overTarget)
        for (int y = 0; y < rows; ++y)
            std::memcpy (bandPixels.getLinePointer (y), pixels.getLinePointer (top + y), rowBytes);
    {
        juce::Graphics g (band);
        g.setOrigin ({0, -top});
        painter (g, band, top);
    }
    for (int y = 0; y < rows; ++y)
        std::memcpy (pixels.getLinePointer (top + y), bandPixels.getLinePointer (y), rowBytes);
}
} // namespace

int bandCountFor (int imageHeight, int maximumBands)
{
    const int cores = (int)std::max (1u, std::thread::hardware_concurrency());
    return std::clamp (imageHeight / minimumBandRows, 1, std::max (1, std::min (maximumBands, cores)));
}

void paint (juce::Image& target, const std::function<void (juce::Graphics&)>& painter, bool overTarget)
{
    paintBands (target, [&painter] (juce::Graphics& g, juce::Image&, int) { painter (g); }, overTarget);
}

void paintBands (juce::Image& target, const BandPainter& painter, bool overTarget, int maximumBands)
{
    const int bands = bandCountFor (target.getHeight(), maximumBands);
    if (bands <= 1)
    {
        juce::Graphics g (target);
        painter (g, target, 0);
        return;
    }
    const juce::Image::BitmapData pixels (target, juce::Image::BitmapData::readWrite);
    const auto format = target.getFormat();
    // Hand-off: each band thread gets the painter, the format and the opened pixels by
    // reference, and writes only its own rows; retired when this returns, after every band's
    // future is joined (get() also passes on what a band threw).
    std::vector<std::future<void>> others;
    auto bandTop = [&target, bands] (int i) { return target.getHeight() * i / bands; };
    for (int i = 1; i < bands; ++i)
        others.push_back (std::async (std::launch::async, [&, top = bandTop (i), rows = bandTop (i + 1) - bandTop (i)] {
            paintBand (pixels, format, top, rows, painter, overTarget);
        }));
    paintBand (pixels, format, 0, bandTop (1), painter, overTarget);
    for (auto& f : others)
        f.get();
}
} // namespace Virodad::BandedImagePaint
