#pragma once

// The drawing routines the EQ editors share: band colours, the analyser's
// spectrum fill, band-type icons, band handles, and the note named by a
// frequency. Frequencies run logarithmically from 20 Hz (left) to 20 kHz
// (right); handle gains from -24 dB (bottom) to +24 dB (top). Message thread
// (the painters read the theme).

#include "effects/eqcurve/EQCurveState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

struct EqSpectrumFrame
{
    static constexpr int bins = 96;
    std::array<float, bins> values{}; // 0..1 for -90..0 dB
    bool valid = false;
};

juce::Colour eqBandColour (int band);
float eqFrequencyToX (juce::Rectangle<float> area, float hz);
float eqXToFrequency (juce::Rectangle<float> area, float x);
float eqGainToY (juce::Rectangle<float> area, float db);
// The y of a band's handle: its gain for peaks and shelves, -3 dB for cuts, 0 dB otherwise.
float eqHandleY (juce::Rectangle<float> area, const EQBandState& band);

void drawEqSpectrum (const EqSpectrumFrame& frame, juce::Graphics& g, juce::Rectangle<float> area, double sampleRate);
void drawEqBandTypeIcon (juce::Graphics& g, int type, juce::Rectangle<float> area, float thickness);

struct EqHandleLook
{
    bool emphasised = false; // hovered, dragged or selected
    bool selected = false;
    bool dynamicEmphasised = false;
};
void drawEqBandHandle (juce::Graphics& g, juce::Rectangle<float> area, int bandIndex, const EQBandState& band,
                       const EqHandleLook& look);

// "B5 +21c" for 1000 Hz; empty below 8 Hz or beyond MIDI note 127.
juce::String eqNoteNameForFrequency (float hz);
