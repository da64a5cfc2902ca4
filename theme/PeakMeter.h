#pragma once

#include <juce_graphics/juce_graphics.h>

// The peak meter every level meter shows: the bar follows the newest peak,
// holds it 50 ms and falls at 30 dB/s; a peak-hold line stays 1.5 s (5 s
// after 0 dBFS); a sticky clip flag. dBFS on a -72..0 scale, -200 for
// silence. Message thread: meters update and paint from UI timers.
struct PeakMeterBallistics
{
    static constexpr float silenceDb = -200.0f;
    static constexpr float floorDb = -72.0f;

    float peakDb = silenceDb;
    double peakTimeMs = 0.0;
    float holdDb = silenceDb;
    double holdUntilMs = 0.0;
    bool clipped = false; // cleared by the owning meter, never here

    void update (float linearPeak, double nowMs);
    float decayedPeakDb (double nowMs) const;
    float heldPeakDb (double nowMs) const;

    static double nowMs();
};

struct MeterBarStyle
{
    juce::int32 accentMode = 1; // non-zero: one-colour gradient from barColour
    juce::Colour barColour{0xff4a90d9};
    juce::Colour backgroundColour{0xff1a2231};
    float secondaryOpacity = 0.45f;
    float widthFraction = 1.0f;
    juce::int32 horizontalInset = 0;
    bool showPeakHold = true;
    bool drawBackground = true;
    float saturation = 1.0f;
    float brightness = 1.0f;
    juce::Colour peakHoldColour{0xccffffff};
    juce::Colour outlineColour{0x00000000};
};

// 0 at or below -72 dB, 1 at or above 0 dB, linear between.
float meterFraction (float db);

// The rows a bar of the given height fills, counted from its foot: all of
// them, the secondary (RMS or VU) part drawn fainter, and whether the hot
// gradient is used. The one rule the paint and a partial repaint share.
struct MeterBarFill
{
    int filled = 0, secondary = 0;
    bool hot = false;
    bool operator== (const MeterBarFill&) const = default;
};
MeterBarFill meterBarFill (int height, float levelDb, float secondaryDb, const MeterBarStyle& style);

juce::ColourGradient makeMeterGradient (const MeterBarStyle& style, juce::Rectangle<float> bar, float levelDb);

// One vertical bar; secondaryDb and heldDb are -200 when the meter has none.
void drawPeakMeterBar (juce::Graphics& g, juce::Rectangle<int> bounds, float levelDb, float secondaryDb, float heldDb,
                       const MeterBarStyle& style);
