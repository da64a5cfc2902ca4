#pragma once

#include "theme/PeakMeter.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace Virodad::Mixer
{
// What a strip's meter parts show, in pixels: enough to tell which rows of
// them a new reading changes, so a meter tick repaints only those.
struct MeterPicture
{
    struct Bar
    {
        juce::Rectangle<int> area;
        MeterBarFill fill;
        int holdRow = -1; // the peak hold line's row, -1 none
        bool holdHot = false;
        bool operator== (const Bar&) const = default;
    };
    // A multichannel master has a bar per speaker, each at least a pixel wide
    // and a pixel apart in its 34 px: seventeen at most.
    static constexpr int maxBars = 17;
    std::array<Bar, maxBars> bars{};
    int barCount = 0;
    juce::Rectangle<int> clipLeft, clipRight; // empty when no clip lights are drawn
    bool clipL = false, clipR = false;
    // The readout's text and everything else drawn in its area.
    juce::String readoutText;
    int readoutFlags = 0;
    bool operator== (const MeterPicture&) const = default;
};

// The rectangles whose pixels differ between the two pictures; the readout
// is the area given.
void addMeterChanges (const MeterPicture& shown, const MeterPicture& next, juce::Rectangle<int> readout,
                      juce::RectangleList<int>& out);

// The bar's hold line row, nothing without a line.
void addHoldRow (const MeterPicture::Bar& bar, juce::RectangleList<int>& out);
} // namespace Virodad::Mixer
