#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Paints one image as horizontal bands on a few threads at once. Each band is
// drawn into an image of its own (JUCE's shared pixel data tells its listeners
// of writes without a lock) in the target's pixel coordinates, then copied into
// its rows of the target. So a
// picture made of many long anti-aliased paths costs about one band's share of
// the time, and every pixel comes out as a single pass would make it (paths and
// glyphs are rasterised row by row). Called on the message thread, which paints
// the first band itself and waits for the others: a frame's work, never more.
// The painter runs on several threads at once: it may only read what it draws
// from, and anything it fills on first use must be filled before the call.
// JUCE's typefaces fill their glyph tables on first use without a lock, so a
// painter lays out its text one band at a time (under a lock of its own).
namespace Virodad::BandedImagePaint
{
// The machine is shared with the audio thread and other programs: at most this many bands,
// unless a painter whose bands never wait on one another asks for more.
constexpr int defaultMaximumBands = 4;

// The bands used for an image of this height (1 paints on the calling thread only).
int bandCountFor (int imageHeight, int maximumBands = defaultMaximumBands);

// A software image in the RGB or ARGB format. The painter draws over what the target
// holds when `overTarget` is set, else over undefined pixels it must cover.
void paint (juce::Image& target, const std::function<void (juce::Graphics&)>& painter, bool overTarget);

// The same, the painter also given the image its band draws into and the target row
// where that image starts (for drawing straight into the band's pixels).
using BandPainter = std::function<void (juce::Graphics&, juce::Image& band, int top)>;
void paintBands (juce::Image& target, const BandPainter& painter, bool overTarget, int maximumBands = defaultMaximumBands);
} // namespace Virodad::BandedImagePaint
